#pragma once
// The Rays page of the display-properties dialog: the structure's ray traces
// with their wavelengths; selecting rows selects those rays in the scene (no
// undo step). The page has no settings: the dialog's Apply only switches the
// ray-trace display on.

#include <QWidget>

class QTreeWidget;

namespace Zp3d {

class DisplayPropDlg;
class View;

class RaysDisplayPnl : public QWidget {
    Q_OBJECT
public:
    // Significant digits of the wavelengths.
    static constexpr int kWavelengthDigits = 12;

    explicit RaysDisplayPnl(DisplayPropDlg* dialog);

    // Brings the table in line with the view's rays (rows reused while the
    // count is unchanged); the selection is set with the table's signals
    // blocked, so a fill never feeds back into the scene's selection.
    void Fill(View* view);
    void OnSelectionChanged();

    QTreeWidget* m_pTreeWidget;

private:
    DisplayPropDlg* mDialog;
};

} // namespace Zp3d
