// zp2d-setfiletool: the elements of the 2D set file from the shell, on real
// 2D views of a data file (off-screen platform unless one is set).
//   zp2d-setfiletool mesh FILE [--contours NAME] [--shift LEVEL,XFORMULA,YFORMULA] [--cut X0,Y0,X1,Y1]...
//       writes the mesh plot's element, reads it onto a fresh view of FILE
//       (cutlines are cut again there), writes that view's element and says
//       whether both documents agree
//   zp2d-setfiletool xsection FILE --cut X0,Y0,X1,Y1 [--contours NAME]
//       the same for the cross-section plot of the cut
//   zp2d-setfiletool read FILE SETFILE
//       applies the set file's mesh2d and xsection elements to a view of
//       FILE and prints the element written back, or the error text
//   zp2d-setfiletool element FILE
//       the plot-type element (xygraph, rsm or hrx) of a view of FILE, as a
//       set-file document on standard output
//   zp2d-setfiletool roundtrip FILE
//       that element written from one view of FILE, parsed, and read onto a
//       second view of FILE; prints "same" or the display fields that differ
//   zp2d-setfiletool legacy FILE SETFILE
//       replays the legacy set file onto a view of FILE; prints the status,
//       the title, the flag words and the view's colour and display modes
// The mesh, xsection and read commands are in commands_mesh.cpp, the others
// in commands_elements.cpp.
#include <tools/zp2d-setfiletool/setfiletool.h>

#include <tools/zp2d-viewtool/session.h>

#include <QApplication>

#include <clocale>

using namespace SetFileTool;

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    const QStringList args = app.arguments();
    if (args.size() < 3)
        return usage();
    const QString& command = args[1];
    ViewSession session;
    if (command == QLatin1String("mesh"))
        return runMeshCommand(session, args);
    if (command == QLatin1String("xsection"))
        return runXSectionCommand(session, args);
    if (command == QLatin1String("read"))
        return runReadCommand(session, args);
    if (command == QLatin1String("element") || command == QLatin1String("roundtrip") ||
        command == QLatin1String("legacy"))
        return runElementCommand(session, args.mid(1));
    return usage();
}
