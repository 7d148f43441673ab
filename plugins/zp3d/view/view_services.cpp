#include "view_services.h"

#include <probe_cell.h>
#include <shaderlibrary.h>

namespace Zp3d {

namespace {

ViewNeighbours& table()
{
    static ViewNeighbours neighbours;
    return neighbours;
}

} // namespace

ProbeState::ProbeState() = default;
ProbeState::~ProbeState() = default;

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

PassPrograms passPrograms()
{
    if (table().programs)
        return table().programs();
    PassPrograms p;
    Zp5d::ShaderLibrary* library = Zp5d::ShaderLibrary::instance();
    if (!library)
        return p;
    p.passThrough = library->passThrough();
    p.colorVaryingPassThrough = library->colorVaryingPassThrough();
    p.regionLighting = library->regionLighting();
    p.colorVaryingRegionLighting = library->colorVaryingRegionLighting();
    p.texture = library->texture();
    p.billboard = library->billboard();
    p.pick = library->pick();
    p.bind = [](Zp5d::CShaderProgram* program) {
        if (auto* typed = dynamic_cast<Zp5d::CTypedShaderProgram*>(program))
            typed->bind();
    };
    return p;
}

} // namespace Zp3d
