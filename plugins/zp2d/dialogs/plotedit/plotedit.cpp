#include "plotedit.h"

#include "annotationdlg.h"
#include "displayxsecdlg.h"
#include "displayxygdlg.h"
#include "levelnamesdlg.h"
#include "shiftcoorddlg.h"

#include <viewwindows.h>

namespace Zp2d {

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
