#pragma once
// The Edit menu (ids 0 to 17): undo and redo of the current view's journal,
// one step or all, labelled with the step's name; the editing commands that
// the current view carries out; and the preferences dialog.

#include <framework/menus/menupattern.h>

namespace Zp5d {

class CEditMenu : public CActionMenu {
public:
    explicit CEditMenu(QMenuBar* menuBar);
    ~CEditMenu() override;

    void connectActions() override;
    void updateActions() override;

    void undo();
    void redo();
    void undoAll();
    void redoAll();

private:
    // One Undo or Redo as the user takes it: the journal's step when there
    // is one, then the view's after-hook.
    void takeStep(CView* view, bool redo);
    // After one or all steps: one repaint and a refresh.
    void finishUndo(CView* view);
    void showPreferences();
};

} // namespace Zp5d
