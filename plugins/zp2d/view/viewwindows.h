#pragma once
// The windows a 2D view opens by command: the mouse tools of the Tools menu
// (through the one tool manager), the Object Browser dock, the modal dialogs
// of the Edit and View menus, the display dialog of the plot's type and the
// production-mode windows. The dialogs belong to their own layers, which
// install a maker per dialog at start-up; the view only decides which one
// opens, how it is made and kept, and what it is given.

#include <framework/registry/registry.h>
#include <framework/views/viewwatch.h>

#include <QPointer>

#include <array>
#include <functional>
#include <memory>

class QDialog;
class QWidget;

namespace Zp2d {

class CObjectBrowser;
class CView;
class Plot;
class ProdModeDlg;

// The dialogs the view asks a maker for.
enum ViewDialogKind : int {
    FunctionsDialog = 0,   // FunctionsDlg, built for every command
    ShiftCoordDialog,      // ShiftCoordDlg, kept
    Transform2DDialog,     // Transform2DDlg, kept
    TransformXygDialog,    // TransformXygDlg, kept
    AnnotationDialog,      // AnnotationDlg, built for every command
    LevelNamesDialog,      // LevelNamesDlg, built for every command
    DisplayXSecDialog,     // DisplayXSecDlg, kept, plot type 2
    Display2DDialog,       // Display2DDlg, kept, plot type 3
    DisplayXygDialog,      // DisplayXygDlg, kept, plot type 4
    DisplayStatsDialog,    // DisplayStatsDlg, kept, plot type 5
    DisplayRsmDialog,      // DisplayRsmDlg, kept, plot type 6
    DisplayHrxDialog,      // DisplayHrxDlg, kept, plot type 7
    kViewDialogKinds
};

// What the view calls on its dialogs to prepare them. A dialog made by a
// maker derives from QDialog and from this class; each overrides the calls
// its kind receives.
class ViewDialog {
public:
    virtual ~ViewDialog() = default;
    // Shift, annotation, level names and the display dialogs.
    virtual void setPlot(Plot* plot) { (void)plot; }
    // The two transform dialogs: one table row per selected 2D view.
    virtual void refresh() {}
    // The functions dialog.
    virtual void fillTables() {}
    // The response-surface and HRX display dialogs: the page of a mode 0-2.
    virtual void showModePage(int mode) { (void)mode; }
    // The response-surface display dialog's sample-count selector.
    virtual void setSampleCountIndex(int index) { (void)index; }
};

// Makes a dialog of one kind with the parent and the view; the dialog must
// derive from ViewDialog as well. An empty maker: the command has no dialog
// to open and does nothing. Returns the previous maker.
using ViewDialogMaker = std::function<QDialog*(QWidget* parent, CView* view)>;
ViewDialogMaker setViewDialogMaker(int kind, ViewDialogMaker maker);
// Keyed by the dialog's kind; each dialog library's install provides its own.
struct ViewDialogMakerKind {
    using Provider = ViewDialogMaker;
    static constexpr const char* name = "zp2d.view-dialog";
};

// Makes the view's production-mode dialog (parent: the plug-in's main
// window). Returns the previous maker.
using ProdModeDlgMaker = std::function<ProdModeDlg*(QWidget* parent, CView* view)>;
ProdModeDlgMaker setProdModeDlgMaker(ProdModeDlgMaker maker);
struct ProdModeDialogKind {
    using Provider = ProdModeDlgMaker;
    static constexpr const char* name = "zp2d.production-mode-dialog";
};
// The view dialogs' and the production-mode dialog's slots, as the plug-in
// asks for them.
std::vector<Zp5d::RegistrySlot> viewDialogSlots();

// The windows one view keeps: its object browser (made with the view) and
// the dialogs made on first use and deleted with the view. The view's close
// hides them at once: the view may wait for a run before it is deleted.
class ViewWindows {
public:
    explicit ViewWindows(CView* view);
    ~ViewWindows();
    ViewWindows(const ViewWindows&) = delete;
    ViewWindows& operator=(const ViewWindows&) = delete;

    // Runs the command of a window id; false for an id that is not one.
    bool trigger(int id, bool checked);
    // The checked state of a window id that the view does not decide itself
    // (the Object Browser dock); false for the others.
    bool isChecked(int id) const;

    // The Tools entries: checked opens the tool of the kind on the view,
    // unchecked closes it.
    void toggleTool(int kind, bool checked);
    void toggleObjectBrowser(bool checked);
    // Builds, prepares and runs one of the modal dialogs.
    void runModalDialog(int kind);
    void showDisplayDialog();
    // Production page 0-4: selector and stack, plot, controllers, the page's
    // own step, then the dialog shown and raised.
    void showProductionPage(int page);
    // Shows one of the six setup windows, not the production dialog.
    void showSetupWindow(int which);

    CObjectBrowser* objectBrowser() const { return m_browser.get(); }
    // A kept dialog of the kind, or none before its first use.
    QDialog* keptDialog(int kind) const;
    ProdModeDlg* prodModeDlg() const { return m_prodMode; }

private:
    QDialog* keep(int kind, QWidget* parent);
    ProdModeDlg* production();
    void hideAll();

    CView* m_view;
    std::unique_ptr<CObjectBrowser> m_browser;
    std::array<QPointer<QDialog>, kViewDialogKinds> m_kept{};
    // Deleted with the view; a dialog that is also a Qt object is deleted
    // only while it lives (its Qt parent may have taken it first).
    ProdModeDlg* m_prodMode = nullptr;
    QPointer<QObject> m_prodModeGuard;
    bool m_prodModeIsObject = false;
    Zp5d::CViewWatch m_closing;
};

} // namespace Zp2d
