// zp3d_setfile_tool: the 3D set files from a shell, on a 3D view made off-screen.
//   zp3d_setfile_tool save STRUCTURE [-set IN] OUT
//       loads the structure into a 3D view, applies IN when given (Load Set
//       File), then writes OUT (Save Set File)
//   zp3d_setfile_tool load STRUCTURE FILE
//       applies FILE to a view of the structure and prints the undo label
// Errors are printed on standard error; the exit status is non-zero then.
#include <zp3d/setfile/setfile3d.h>

#include <zp3d/scene/scene.h>
#include <zp3d/view/view3d.h>

#include <framework/journal/journal.h>
#include <structuredb/kdb_structure.h>
#include <zp3d/fixtures/offscreen_view.h>
#include <zp3d/view/plugin3d.h>
#include <framework/errors/reporter.h>
#include <framework/settings/settings.h>
#include <platform/dw_gldriver.h>

#include <QApplication>
#include <QFile>

#include <cstdio>

using namespace Zp3d;

namespace {

int usage()
{
    std::fprintf(stderr, "usage: zp3d_setfile_tool save STRUCTURE [-set IN] OUT\n"
                         "       zp3d_setfile_tool load STRUCTURE FILE\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Its windows and contexts load the GL driver: kept to the exit.
    qAddPostRoutine(DW_keepGLDriverLoaded);
    QStringList args = app.arguments().mid(1);
    if (args.size() < 3 || (args[0] != "save" && args[0] != "load"))
        return usage();
    const bool save = args[0] == "save";
    QString setFile;
    const int setAt = args.indexOf("-set");
    if (setAt >= 0) {
        if (!save || setAt + 1 >= args.size())
            return usage();
        setFile = args[setAt + 1];
        args.erase(args.begin() + setAt, args.begin() + setAt + 2);
    }
    if (args.size() != 3)
        return usage();
    if (!save)
        setFile = args[2];

    Zp5d::Settings::createAll();
    // The objects the program's 3D plug-in installs at start-up.
    installSceneObjects();
    installSetFiles3D();
    int failures = 0;
    // Reported errors go to standard error, never to a box.
    Zp5d::setReportSink([&failures](const QKor::Error::Status& s) {
        ++failures;
        std::fprintf(stderr, "%s\n%s\n", s.title() ? s.title() : "", s.text() ? s.text() : "");
    });

    KDBStructure structure;
    if (!Fixtures::readStructureFile(structure, args[1], "zp3d_setfile_tool"))
        return 1;
    Fixtures::OffscreenViewManager manager;
    View view(&manager, 400, 300);
    if (!Fixtures::loadIntoView(view, args[1], &structure, "zp3d_setfile_tool"))
        return 1;
    Fixtures::startRecording(view);
    if (!setFile.isEmpty()) {
        const QKor::Error::Status status = view.loadSetFile(setFile);
        if (status.isError()) {
            Zp5d::reportError(status);
            return 1;
        }
        if (!save) {
            Zp5d::Journal::CJournal* journal = view.scene()->journal();
            std::printf("applied %s; undo: %s\n", qPrintable(setFile),
                        journal ? qPrintable(journal->undoLabel()) : "");
        }
    }
    if (save) {
        view.saveSetFile(args[2]);
        if (failures)
            return 1;
        std::printf("wrote %s\n", qPrintable(args[2]));
    }
    return 0;
}
