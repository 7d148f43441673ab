#pragma once
// The Window menu (ids 82 to 88): duplicates or closes every selected view,
// selects all views and chooses how the view manager arranges them; the
// arrangement is the "/MainWindow/LayoutStrategy" preference.

#include <framework/menus/menupattern.h>

class QActionGroup;

namespace Zp5d {

class CWindowMenu : public CActionMenu {
public:
    explicit CWindowMenu(QMenuBar* menuBar);
    ~CWindowMenu() override;

    void connectActions() override;
    void updateActions() override;

private:
    void setArrangement(int arrangement);
    QActionGroup* m_arrangements;
};

} // namespace Zp5d
