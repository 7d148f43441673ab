#pragma once
// The "Options" page under "Mesh" of the display-properties dialog: the mesh
// mode (Face, Element, Volume) and the cylindrical volume that goes with the
// Volume mode. It keeps no copy of the settings: each fill reads them from the
// view's display mode, each apply writes them back through its undoable
// setters inside the dialog's transaction.

#include <QWidget>

class QComboBox;
class QDoubleValidator;
class QGroupBox;
class QLabel;
class QLineEdit;

namespace Zp3d {

class View;

class OptionsMeshPnl : public QWidget {
    Q_OBJECT
public:
    explicit OptionsMeshPnl(QWidget* parent);

    void Fill(View* view);
    void Apply(View* view);
    // The seven cylinder fields are enabled for index 2 (Volume) only.
    void UpdateCylinderEnabled(int index);

    QComboBox* m_pMeshComboBox;
    QGroupBox* m_pCylVolumeGroupBox;
    QLineEdit* m_pStartXLineEdit;
    QLineEdit* m_pStartYLineEdit;
    QLineEdit* m_pStartZLineEdit;
    QLineEdit* m_pEndXLineEdit;
    QLineEdit* m_pEndYLineEdit;
    QLineEdit* m_pEndZLineEdit;
    QLineEdit* m_pRadiusLineEdit;
    QLabel* m_pUnitsLabel;

private:
    void buildForm();

    QDoubleValidator* mValidator;
};

} // namespace Zp3d
