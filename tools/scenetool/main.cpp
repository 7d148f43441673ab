// scenetool: the 3D plug-in's scene from the shell.
//   scenetool --scene FILE                a structure file loaded into a scene: titles, material and
//                                         region objects with their colours, the structure box and
//                                         the display settings made for it
//   scenetool --scene FILE --undo-redo    then a few edits (draw mode, hiding a region, a label
//                                         text), each undone and redone through the view's journal
//   scenetool FILE --probe-element N      the probe cell of element N: its region, nodes, faces
//                                         with normals and node values
//   scenetool --camera FILE [--aspect A] [--show-from top|bottom|front|back|left|right]
//                                         the zoom limits, then the projection height, the eye
//                                         distance and the view matrix after the camera fit, and
//                                         again after the standard direction
//   scenetool demo                        the above on the cube2 fixture

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/probe_cell.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_camera.h>
#include <zp3d/scene/scene_services.h>

#include <structuredb/kdb_structure.h>

#include <framework/journal/journal.h>
#include <framework/errors/reporter.h>
#include <framework/settings/settings.h>

#include <QFile>
#include <QGuiApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <string>
#include <cstdio>
#include <memory>
#include <vector>

using namespace Zp3d;

namespace {

// The QByteArray from toUtf8() is a temporary that lives until the end of the statement, so its
// pointer is still valid while fputs reads it. Results go to standard output here, while the
// errors in this tool go to standard error.
void print(const QString& text) { std::fputs(text.toUtf8().constData(), stdout); }

int usage()
{
    std::fprintf(stderr, "usage: scenetool --scene FILE [--undo-redo]\n"
                         "       scenetool --camera FILE [--aspect A] [--show-from DIRECTION]\n"
                         "       scenetool FILE --probe-element N\n"
                         "       scenetool demo\n");
    return 2;
}

// Gives the word right after the option, or null when the option is absent or is the last word.
// With {"--camera", "f.str"} the index is 0 and 1 < 2 holds, so the result points at "f.str"; with
// {"--camera"} alone 1 < 1 fails and the result is null. The pointer goes into args itself, so the
// list must stay alive and unchanged while it is used.
const QString* optionValue(const QStringList& args, const char* option)
{
    const int i = args.indexOf(QLatin1String(option));
    return i >= 0 && i + 1 < args.size() ? &args[i + 1] : nullptr;
}

// Six significant digits, with an exponent for very small or large values: 0.123456789 becomes
// "0.123457" and 0.0000001 becomes "1e-07".
QString number(double v) { return QString::number(v, 'g', 6); }
QString point(const Point3d& p) { return QString("(%1,%2,%3)").arg(number(p.x), number(p.y), number(p.z)); }

// A structure file read by the structure database; null (reported) when it cannot be.
std::unique_ptr<KDBStructure> readStructure(const QString& path)
{
    // Encoded once up front, because both messages and readFile() need the name as plain bytes in
    // the file system's encoding.
    const QByteArray name = QFile::encodeName(path);
    // Checked apart from reading, so that an absent file and a file that does not parse get
    // different messages.
    if (!QFile::exists(path)) {
        std::fprintf(stderr, "scenetool: %s: cannot be opened\n", name.constData());
        return nullptr;
    }
    std::unique_ptr<KDBStructure> s(new KDBStructure());
    if (!s->readFile(name.constData())) {
        std::fprintf(stderr, "scenetool: %s: not a readable structure file\n", name.constData());
        return nullptr;
    }
    return s;
}

// The view as the scene sees it: a journal that starts recording once the
// structure is loaded, as the program's views do.
class ToolView : public SceneHost {
public:
    // The interface makes this method const yet wants a journal that can be changed, hence the
    // cast. It is well defined as long as the ToolView object itself is not const, which holds for
    // the local variables in the commands below.
    Zp5d::Journal::CJournal* journal() const override { return const_cast<Zp5d::Journal::CJournal*>(&mJournal); }
    void refreshAfterCommand() override {}
    void setRefinementLevels(int, int) override {}
    bool isNormalized() const override { return false; }

    // Public because the commands start recording, undo and redo on it directly, without going
    // through the scene.
    Zp5d::Journal::CJournal mJournal;
};

// The scene of a structure file; null when the file cannot be read or the
// scene refuses it (the scene has reported why).
std::unique_ptr<Scene> loadScene(const QString& path, ToolView& view)
{
    // Ownership stays here: the scene is handed a plain pointer, and the KDBStructure is destroyed
    // when this function returns. The commands afterwards work on the scene's own geometry.
    std::unique_ptr<KDBStructure> s = readStructure(path);
    if (!s)
        return nullptr;
    // The scene gets the address of the caller's view, so the view has to outlive the returned
    // scene.
    auto scene = std::make_unique<Scene>(&view);
    if (!scene->loadStructure(path, s.get(), nullptr))
        return nullptr;
    view.mJournal.startRecording();
    return scene;
}

// Indexed by the draw mode number, so the order matters: applyDrawMode(1) below is reported as
// "Meshed" and applyDrawMode(2) as "Edges".
const char* const kDrawModes[] = {"Solid", "Meshed", "Edges", "Solid and Meshed", "Point Cloud", "(Default)"};

QString drawModeName(int mode)
{
    // A number outside the table is printed as it is instead of being used as an index: 5 gives
    // "(Default)", 6 gives "6" and -1 gives "-1".
    return mode >= 0 && mode < int(std::size(kDrawModes)) ? kDrawModes[mode] : QString::number(mode);
}

// Prints the state that the edits change: hidden flags, draw modes, colours and label texts, for
// the structure, then each material, then its regions. It is called before and after every edit,
// undo and redo, so the blocks can be compared line by line.
void printObjects(Scene& scene)
{
    CObjectStruct& s = *scene.structureObject();
    // The structure's line shows the draw mode of the scene's display settings, while the material
    // and region lines show the mode held by each object.
    print(QString("%1: %2, draw mode %3\n")
              .arg(s.name(), s.isHidden() ? "hidden" : "shown", drawModeName(scene.displayMode()->drawMode())));
    for (const CObjectMaterial* m : s.materials()) {
        QStringList regions;
        for (const CObjectRegion* r : m->regions())
            regions << QString("%1 %2").arg(r->name(), r->colour().name());
        print(QString("  %1%2: %3, draw mode %4 (regions: %5)\n")
                  .arg(m->name(), m->isElectrode() ? " [electrode]" : "", m->isHidden() ? "hidden" : "shown",
                       drawModeName(m->drawMode()), regions.join(", ")));
        for (const CObjectRegion* r : m->regions())
            print(QString("    %1: %2, draw mode %3, label \"%4\" %5\n")
                      .arg(r->name(), r->isHidden() ? "hidden" : "shown", drawModeName(r->drawMode()),
                           r->labelText(), r->showLabel() ? "shown" : "not shown"));
    }
}

void printScene(Scene& scene)
{
    print(QString("title %1\n").arg(scene.sceneTitle()));
    print(QString("subtitle %1\n").arg(scene.sceneSubtitle()));
    print("material objects\n");
    for (const CObjectMaterial* m : scene.structureObject()->materials()) {
        QStringList regions;
        for (const CObjectRegion* r : m->regions())
            regions << QString("%1 %2").arg(r->name(), r->colour().name());
        print(QString("  %1 (regions: %2)\n").arg(m->name(), regions.join(", ")));
    }
    const BoundingBox box = scene.structureBoundingBox();
    print(QString("structure box %1-%2\n").arg(point(box.minimum()), point(box.maximum())));
    const CDisplayMode& d = *scene.displayMode();
    // The call with five strings fills %1 to %5 in one pass. That leaves %6 and %7 as the lowest
    // markers, which the two single calls then fill in turn, so the order of the calls must be
    // kept.
    print(QString("display: draw mode %1, contoured quantity %2, isosurface %3 in [%4, %5], cut plane %6 at %7\n")
              .arg(drawModeName(d.drawMode()), d.dopingName(), number(d.isosurfaceValue()),
                   number(d.isosurfaceMin()), number(d.isosurfaceMax()))
              .arg(d.cutplane().mode)
              .arg(number(d.cutplane().position)));
    // Only the number of impurities is taken from here. The names come from scene.impurityName(),
    // asked by index, whereas printCell() prints the name stored in the geometry.
    const std::vector<GDBImpurity*>& impurities = scene.structureObject()->geometry()->impurities;
    QStringList menu;
    for (size_t i = 0; i < impurities.size(); ++i)
        menu << scene.impurityName(int(i));
    print(QString("impurity menu: %1\n").arg(menu.join(", ")));
}

// Runs one edit as a labelled command, then shows it undone and redone.
template <class Edit>
void undoRedo(Scene& scene, ToolView& view, const QString& label, Edit edit)
{
    Zp5d::Journal::CJournal& journal = view.mJournal;
    {
        // The inner block ends the transaction scope before undo() is called. The edit and the
        // commit must both stay inside it, so that the edit is recorded as one step under the
        // given label.
        Zp5d::Journal::CTransactionScope scope(&journal);
        edit();
        journal.commitTransaction(label);
    }
    print(QString("--- %1 (undo: \"%2\")\n").arg(label, journal.undoLabel()));
    printObjects(scene);
    journal.undo();
    print(QString("--- undone (redo: \"%1\")\n").arg(journal.redoLabel()));
    printObjects(scene);
    // The edit is left in force, so edits add up from one call to the next: the region hidden by
    // "Hide" is still hidden while "Region Label" runs.
    journal.redo();
    print(QString("--- redone (undo: \"%1\")\n").arg(journal.undoLabel()));
    printObjects(scene);
}

int commandScene(const QString& path, bool edits)
{
    // Declared before the scene and therefore destroyed after it, which the scene needs because it
    // holds a pointer to this view. The other commands keep the same order.
    ToolView view;
    std::unique_ptr<Scene> scene = loadScene(path, view);
    if (!scene)
        return 1;
    printScene(*scene);
    if (!edits)
        return 0;
    print("--- as loaded\n");
    printObjects(*scene);
    // The view's Draw Meshed with nothing selected: the scene's draw mode.
    scene->applyDrawMode(1);
    print(QString("--- Draw Meshed (undo: \"%1\")\n").arg(view.mJournal.undoLabel()));
    printObjects(*scene);
    view.mJournal.undo();
    print("--- undone\n");
    printObjects(*scene);
    // Redone without printing, so the blocks that follow start from the meshed draw mode and not
    // from the state as loaded.
    view.mJournal.redo();
    CObjectStruct& s = *scene->structureObject();
    // back() and front() are undefined on an empty vector, so a structure without materials, or
    // whose last material has no regions, skips the object edits and still ends with success.
    if (!s.materials().empty() && !s.materials().back()->regions().empty()) {
        CObjectRegion& region = *s.materials().back()->regions().front();
        // The lambda captures the region by reference. That is sound because undoRedo() calls it
        // before returning and does not keep it; undo and redo go through the journal, not through
        // the lambda.
        undoRedo(*scene, view, "Hide", [&] { region.setHidden(true); });
        undoRedo(*scene, view, "Region Label", [&] { region.setLabelText("edited"); });
        // A material selected: the draw mode goes to it and its regions in one step.
        scene->clearSelection();
        s.materials().back()->setSelected(true);
        scene->applyDrawMode(2);
        print(QString("--- Draw Edges on %1 (undo: \"%2\")\n")
                  .arg(s.materials().back()->name(), view.mJournal.undoLabel()));
        printObjects(*scene);
        // Unlike the earlier edits this one is not redone, so the run ends with the material's
        // draw mode undone.
        view.mJournal.undo();
        print("--- undone\n");
        printObjects(*scene);
    }
    return 0;
}

void printCell(const GDBStructure& g, const ProbeCell& cell, int32_t region)
{
    print(QString("cell %1 region %2 nodes %3 faces %4\n")
              .arg(cell.name)
              .arg(region)
              .arg(cell.nodes.size())
              .arg(cell.faces.size()));
    for (size_t f = 0; f < cell.faces.size(); ++f) {
        QStringList nodes;
        for (int32_t n : cell.faces[f].nodes)
            nodes << QString::number(n);
        // The single arg() fills %1 with the face index first; the call with two strings then
        // fills %2 and %3 together.
        print(QString("  face %1 nodes %2 normal %3\n").arg(f).arg(nodes.join(' '), point(cell.faces[f].normal)));
    }
    for (size_t n = 0; n < cell.nodes.size(); ++n) {
        QStringList values;
        const std::vector<double>& v = cell.nodes[n].values;
        // Stops at the shorter of the two lists, since values and impurities are paired by index.
        // With three values and two impurities, the third value is not printed.
        for (size_t q = 0; q < v.size() && q < g.impurities.size(); ++q)
            values << QString("%1=%2").arg(g.impurities[q]->name, number(v[q]));
        print(QString("  node %1 %2 %3\n").arg(n).arg(point(cell.nodes[n].position), values.join(' ')));
    }
}

int commandProbeElement(const QString& path, const QString& elementText)
{
    bool ok = false;
    // The whole text has to be an integer: "1.5", "2x" and an empty string all clear ok. That
    // counts as wrong usage and returns 2, while a number that names no element returns 1.
    const int element = elementText.toInt(&ok);
    if (!ok) {
        std::fprintf(stderr, "scenetool: --probe-element needs an integer\n");
        return 2;
    }
    ToolView view;
    std::unique_ptr<Scene> scene = loadScene(path, view);
    if (!scene)
        return 1;
    const CObjectStruct& s = *scene->structureObject();
    const GDBStructure& g = *s.geometry();
    // Valid numbers run from 0 to size - 1, so 12 elements accept 0 to 11. The sign is tested
    // before the cast to the unsigned size type.
    if (element < 0 || size_t(element) >= g.elements.size()) {
        std::fprintf(stderr, "scenetool: no element %d (the structure has %zu)\n", element, g.elements.size());
        return 1;
    }
    const GDBElement& e = *g.elements[size_t(element)];
    const CObjectRegion* region = nullptr;
    // Finds the region object whose geometry region has the element's region id. Region objects
    // without a geometry region are passed over before the id is read, and region stays null when
    // nothing matches.
    for (const CObjectMaterial* m : s.materials())
        for (const CObjectRegion* r : m->regions())
            if (r->geometryRegion() && r->geometryRegion()->id == e.region())
                region = r;
    // Without a region no cell is asked for, so both failures end in the same message below. The
    // unique_ptr takes over the returned cell.
    std::unique_ptr<ProbeCell> cell(region ? s.probeCellForElement(*region, e, g.filePath) : nullptr);
    if (!cell) {
        std::fprintf(stderr, "scenetool: element %d gives no cell\n", element);
        return 1;
    }
    printCell(g, *cell, e.region());
    return 0;
}

int commandDemo()
{
    // The folder is removed when dir is destroyed, so dir has to live until both commands have
    // read the file.
    QTemporaryDir dir;
    const QString path = dir.filePath("cube2.str");
    const QByteArray name = QFile::encodeName(path);
    std::string cause;
    if (!Fixtures::cube2()->writeFile(name.constData(), &cause)) {
        std::fprintf(stderr, "scenetool: %s\n", cause.c_str());
        return 1;
    }
    print("=== the cube2 fixture loaded into a scene, with edits undone and redone\n");
    // A nonzero result ends the demo with that exit code, before the probe step. Both commands
    // load the file afresh, so the edits made here do not reach the probe.
    if (const int rc = commandScene(path, true))
        return rc;
    print("=== the probe cell of element 0\n");
    return commandProbeElement(path, "0");
}

} // namespace

void printCamera(const Scene& scene, const char* what)
{
    // Needed to call camera() and projection() through the const parameter; they are only read
    // here. The caller passes a scene that is not const.
    Scene& s = const_cast<Scene&>(scene);
    const QMatrix4x4& view = s.camera().viewMatrix;
    // Element (2, 3) is row 2, column 3: the translation along the view's z axis. The eye looks
    // down negative z, so the sign is turned: -5 in the matrix prints as distance 5.
    print(QString("%1: height %2 distance %3\n")
              .arg(what, number(s.projection().height), number(-double(view(2, 3)))));
    for (int r = 0; r < 4; ++r)
        print(QString("  view %1 %2 %3 %4\n")
                  .arg(number(view(r, 0)), number(view(r, 1)), number(view(r, 2)), number(view(r, 3))));
}

int commandCamera(const QString& path, const QStringList& args)
{
    ToolView view;
    auto scene = loadScene(path, view);
    if (!scene)
        return 1;
    // The limits are divided by the preferred angle, which makes them factors relative to it: 1
    // would be the preferred angle itself.
    const double fovy = preferenceFovy();
    print(QString("zoom limits %1 %2\n").arg(number(kMinFieldOfView / fovy), number(kMaxFieldOfView / fovy)));
    // Set before resetCamera() so that the aspect is already in place when the camera is fitted.
    if (const QString* aspect = optionValue(args, "--aspect"))
        scene->projection().aspect = aspect->toFloat();
    scene->resetCamera();
    printCamera(*scene, "resetCamera");
    if (const QString* direction = optionValue(args, "--show-from")) {
        // The position in this list is the number given to showFrom(), so the order must match
        // that method's numbering: "left" gives 4. The input is lowered first, so "Left" works
        // too.
        const QStringList names = {"top", "bottom", "front", "back", "left", "right"};
        const int index = names.indexOf(direction->toLower());
        if (index < 0)
            return usage();
        scene->showFrom(index);
        printCamera(*scene, qPrintable("show from " + names[index]));
    }
    return 0;
}

int main(int argc, char** argv)
{
    // Must be set before the application object is built, because that is when Qt picks its
    // platform plug-in. A value already in the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    Zp5d::Settings::createAll();
    // Taken from Qt rather than from argv, since Qt removes the options it handles itself, such as
    // -platform. The program name is dropped next, so args[0] is the first real word.
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    if (args.isEmpty())
        return usage();
    if (args[0] == "demo")
        return commandDemo();
    if (const QString* path = optionValue(args, "--camera"))
        return commandCamera(*path, args);
    if (const QString* path = optionValue(args, "--scene"))
        return commandScene(*path, args.contains("--undo-redo"));
    // An option in first place that gets this far is unknown or lacks its value, as with "--scene"
    // alone. It must be turned away here, because the form below takes args[0] as a file name.
    if (args[0].startsWith('-'))
        return usage();
    if (const QString* element = optionValue(args, "--probe-element"))
        return commandProbeElement(args[0], *element);
    return usage();
}
