#pragma once
// The Functions dialog: the user's editor of the class-wide function store
// (macros, graph functions, impurity functions), which applies the functions
// to the plots of the selected 2D views and saves or loads the macros. The
// 2D view opens a fresh one for every Functions command; other code may
// build one, never shown, only to reach the store.

#include <zp2d/cmdlang/functionstore.h>
#include <zp2d/view/viewwindows.h>

#include <QDialog>

#include <functional>
#include <memory>

class QResizeEvent;

namespace Ui {
class FunctionsDlgBase;
}

namespace Zp2d {

class CView;

class FunctionsDlg : public QDialog, public FunctionStore, public ViewDialog {
public:
    // Sets the current function type from the view's plot (Graph for an xy
    // graph, Impurity otherwise or without a view); reads no file and leaves
    // the tables empty until fillTables.
    FunctionsDlg(QWidget* parent, CView* view);
    ~FunctionsDlg() override;

    // Both tables rebuilt from the store; the function table shows the list
    // the type combo selects.
    void fillTables() override;
    // Stores the function table's rows, then evaluates every function over
    // the plots of the selected 2D views; reports the first failure only
    // when nothing succeeded.
    void apply();

    void onAddMacro();
    void onDeleteMacro();
    void onAddFunction();
    void onDeleteFunction();
    void onLoadDefinitions() { loadDefinitions(); }
    void onSaveDefinitions() { saveDefinitions(); }
    void onOk();
    void onFunctionTypeActivated(int index);

    CView* view() const { return m_view; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool isShown() const override { return isVisible(); }
    QWidget* messageParent() const override { return const_cast<FunctionsDlg*>(this); }

private:
    // Takes the quantity of a function being deleted out of the plots of
    // every 2D view of the view's manager.
    void removeQuantityFromViews(int type, int id);

    std::unique_ptr<Ui::FunctionsDlgBase> m_ui;
    CView* m_view;
};

// Installs the Functions dialog as the 2D view's Functions command and the
// plug-in's function store for re-evaluations after a reload.
void installFunctionsDialog();

} // namespace Zp2d
