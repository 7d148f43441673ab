#pragma once
// The modal "Marker Properties" dialog of one marker: visibility, colour,
// name and text colour. OK and Apply write all four as one undo step and then
// tell the subscribers (the view that shows the marker), also when nothing
// changed; the chosen colours wait in the swatches' palettes until then.

#include <framework/dialogs/persistentgeometry.h>
#include <framework/settings/publisher.h>
#include <framework/registry/registry.h>

#include <QDialog>

class QAbstractButton;
class QCheckBox;
class QDialogButtonBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace Zp3d {

class CMarkerObject;

class MarkerPropertiesDlg : public QDialog,
                            public Zp5d::CPublisher,
                            public Zp5d::TPersistentGeometry<MarkerPropertiesDlg> {
public:
    explicit MarkerPropertiesDlg(QWidget* parent);
    ~MarkerPropertiesDlg() override;

    // Binds the marker (not owned) and fills the form from it.
    void SetMarker(CMarkerObject* marker);
    void OnChooseColor();
    void OnChooseTextColor();
    // OK and Apply write the marker; every other button does nothing here.
    void OnButtonClicked(QAbstractButton* button);

    CMarkerObject* marker() const { return mMarker; }
    // The colours OK and Apply would write.
    QColor chosenColor() const;
    QColor chosenTextColor() const;

    QLabel* m_pVisibilityLabel;
    QCheckBox* m_pVisibleCheckBox;
    QLabel* m_pMarkerColorLabel;
    QLabel* m_pMarkerColorSwatchLabel;
    QPushButton* m_pMarkerColorPushButton;
    QLineEdit* m_pNameLineEdit;
    QLabel* m_pTextColorLabel;
    QLabel* m_pTextColorSwatchLabel;
    QPushButton* m_pTextColorPushButton;
    QDialogButtonBox* m_pButtonBox;

private:
    void buildForm();
    void choose(QLabel* swatch);

    CMarkerObject* mMarker = nullptr;
};

} // namespace Zp3d
