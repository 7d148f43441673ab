/*
 * Registers one maker function for each of five dialog kinds, so that the view code can open a
 * dialog by its kind without knowing the class. A maker captures nothing and returns a new dialog
 * for the parent and view it is given.
 */
#include <zp2d/dialogs/plotedit/plotedit.h>

#include <zp2d/dialogs/plotedit/annotationdlg.h>
#include <zp2d/dialogs/plotedit/displayxsecdlg.h>
#include <zp2d/dialogs/plotedit/displayxygdlg.h>
#include <zp2d/dialogs/plotedit/levelnamesdlg.h>
#include <zp2d/dialogs/plotedit/shiftcoorddlg.h>

#include <zp2d/view/viewwindows.h>

namespace Zp2d {

// Has to run before the first of these dialogs is requested.
void installPlotEditDialogs()
{
    setViewDialogMaker(AnnotationDialog, [](QWidget* parent, CView* view) -> QDialog* {
        return new AnnotationDlg(parent, view);
    });
    setViewDialogMaker(LevelNamesDialog, [](QWidget* parent, CView* view) -> QDialog* {
        return new LevelNamesDlg(parent, view);
    });
    setViewDialogMaker(ShiftCoordDialog, [](QWidget* parent, CView* view) -> QDialog* {
        return new ShiftCoordDlg(parent, view);
    });
    setViewDialogMaker(DisplayXSecDialog, [](QWidget* parent, CView* view) -> QDialog* {
        return new DisplayXSecDlg(parent, view);
    });
    setViewDialogMaker(DisplayXygDialog, [](QWidget* parent, CView* view) -> QDialog* {
        return new DisplayXygDlg(parent, view);
    });
}

} // namespace Zp2d
