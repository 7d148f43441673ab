/*
 * Looks up the view's neighbours in the registry on each call, so a provider that comes or goes
 * counts from the next call, and falls back to null, to nothing or to the shader library's
 * programs.
 */
#include <zp3d/view/view_services.h>

#include <zp3d/scene/probe_cell.h>
#include <framework/views/shaderlibrary.h>

namespace Zp3d {

// Defined here because the header only forward-declares ProbeCell, which the unique_ptr must see
// whole to delete.
ProbeState::ProbeState() = default;
ProbeState::~ProbeState() = default;

QWidget* mainWindowWidget()
{
    const auto window = neighbour<MainWindowKind>();
    return window ? window() : nullptr;
}

QAction* mainWindowAction(int actionId)
{
    const auto action = neighbour<MainWindowActionKind>();
    return action ? action(actionId) : nullptr;
}

void updateMainWindowActions()
{
    if (const auto update = neighbour<UpdateMainWindowActionsKind>())
        update();
}

PassPrograms passPrograms()
{
    // A view made without the plug-in (a tool, a test of one layer) draws
    // with the shader library's too.
    const auto programs = neighbour<PassProgramsKind>();
    return programs ? programs() : shaderLibraryPrograms();
}

PassPrograms shaderLibraryPrograms()
{
    PassPrograms p;
    Zp5d::ShaderLibrary* library = Zp5d::ShaderLibrary::instance();
    // bind stays empty here too, and calling an empty std::function throws, so callers test it
    // first.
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
        // A null program or one of another type binds nothing; the program current before stays in
        // use.
        if (auto* typed = dynamic_cast<Zp5d::CTypedShaderProgram*>(program))
            typed->bind();
    };
    return p;
}

} // namespace Zp3d
