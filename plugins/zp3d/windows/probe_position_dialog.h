#pragma once
// The "Probe Position" dialog behind the probe window's "..." button: the
// current probe point in three edits; OK and Apply probe the structure at the
// typed point and refresh the probe window and the 3D view (Apply keeps the
// dialog open for another point).

#include <framework/dialogs/persistentgeometry.h>

#include <QDialog>

#include <optional>

class QAbstractButton;
class QDialogButtonBox;
class QDoubleValidator;
class QLabel;
class QLineEdit;

namespace Zp3d {

class ProbeViewUtilWin;
class View;
struct ProbeState;

class CProbePositionDlg : public QDialog, public Zp5d::TPersistentGeometry<CProbePositionDlg> {
public:
    // The probe must hold a cell and a probe point; all three outlive the dialog.
    CProbePositionDlg(ProbeViewUtilWin* window, View* view, ProbeState* probe);
    ~CProbePositionDlg() override;

    // OK and Apply probe at the typed point (OK then closes); a field that
    // does not read as a number is named, nothing is probed and the dialog
    // stays open. Other buttons do nothing here.
    void OnButtonClicked(QAbstractButton* button);
    // The coordinate typed in the edit; none when it is not a number.
    std::optional<double> value(const QLineEdit* edit) const;

    QLabel* label;
    QLineEdit* m_pXLineEdit;
    QLabel* label_2;
    QLineEdit* m_pYLineEdit;
    QLabel* label_3;
    QLineEdit* m_pZLineEdit;
    QDialogButtonBox* m_pButtonBox;

private:
    void buildForm();

    ProbeState* mProbe;
    ProbeViewUtilWin* mWindow;
    View* mView;
    QDoubleValidator* mValidator = nullptr;
};

} // namespace Zp3d
