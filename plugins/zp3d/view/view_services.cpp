#include "view_services.h"

namespace Zp3d {

namespace {

ViewNeighbours& table()
{
    static ViewNeighbours neighbours;
    return neighbours;
}

} // namespace

const ViewNeighbours& viewNeighbours() { return table(); }

ViewNeighbours setViewNeighbours(const ViewNeighbours& neighbours)
{
    const ViewNeighbours previous = table();
    table() = neighbours;
    return previous;
}

QWidget* mainWindowWidget() { return table().mainWindow ? table().mainWindow() : nullptr; }

QAction* mainWindowAction(int actionId) { return table().action ? table().action(actionId) : nullptr; }

void updateMainWindowActions()
{
    if (table().updateActions)
        table().updateActions();
}

} // namespace Zp3d
