// zp2d-plottool: the 2D plug-in's plot model from the shell, for tests and
// developers. Every command prints stable key=value lines; reports that the
// application shows in message boxes are printed as "BOX kind: title | text".
//   zp2d-plottool newplot [--type T] [--dump] [--print legends,display]
//   zp2d-plottool display-defaults
//   zp2d-plottool demo
//   zp2d-plottool loadlist LIST        (one view per "load" line, opened by
//                                        the plug-in's file opener)
//   zp2d-plottool canopen FILE...
//   zp2d-plottool open FILE [--print type,area,margins,titles,reversed,quantities,levels,limits,display.PATH]
//   zp2d-plottool overlay-close FILE FILE... (a file named twice shares its slot)
//   zp2d-plottool labels TEXT...       (labels added in order: sorted list and returns)
//   zp2d-plottool render FILE [--print points] [--probe-world x,y] [--out file.png]
//   zp2d-plottool axes --xrange a,b --yrange a,b [--xlog] [--ylog] [--print ticks] [--out file.png]
//   zp2d-plottool smith [--set xy.smith.show=2] [--map x,y] [--out file.png]
//   zp2d-plottool pixel FILE.png X Y   (the colour of one pixel)
//   zp2d-plottool render MESHFILE [--probe-world x,y] [--print edges,levels] [--out file.png]
//   zp2d-plottool cut FILE --from x,y --to x,y [--print nodes] [--out file.png]
//   zp2d-plottool junctions FILE --from x,y --to x,y
//   zp2d-plottool statfile OUT NAME=v,v,... ...   (a statistics file of value columns)
//   zp2d-plottool render STATFILE [--set stats.columns=A,B] [--print bins,boxstats,legendtexts,limits]
//   zp2d-plottool render FILE [--print legends,legendtexts] [--no-legends]
//                                      (the legends are drawn unless --no-legends;
//                                       legends: each record's rectangle and every
//                                       swatch with its colour and centre)
// The axis number width is 0 in the margins until the axis drawing exists.
//   zp2d-plottool open FILE --print limits --map x,y --unmap X,Y [--zoom ox,oy,fx,fy] [--xyratio N]
// Common options: --size WxH, --limits x=min,max y=min,max y2=min,max, --set key=value (set-file keys or record paths
// such as mesh.contours[0].steps, and title/subtitle/xlabel/ylabel/y2label/
// footer_left/footer_right/flip_x/flip_y, legend.N=code or legend.N=7,x,y), --flags0 N, --flags1 N,
// --pref Section/Key=value, --print what[,what].

#include <tools/zp2d-plottool/commands.h>

#include <zp2d/testsupport/fakes.h>
#include <framework/settings/settings.h>

#include <framework/errors/savefile.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <cstring>

namespace {

int usage()
{
    err(QStringLiteral("usage: zp2d-plottool newplot [--type T] [--dump] [--print legends,display] [options]\n"
                       "       zp2d-plottool display-defaults\n"
                       "       zp2d-plottool demo\n"
                       "       zp2d-plottool loadlist LIST\n"
                       "       zp2d-plottool canopen FILE...\n"
                       "       zp2d-plottool open FILE [--print type,area,margins,titles,reversed,quantities,levels,limits,display.PATH]\n"
                       "       zp2d-plottool overlay-close FILE FILE...\n"
                       "       zp2d-plottool labels TEXT...\n"
                       "       zp2d-plottool render FILE [--print points] [--probe-world x,y] [--out F]\n"
                       "       zp2d-plottool axes --xrange a,b --yrange a,b [--xlog] [--ylog] [--print ticks] [--out F]\n"
                       "       zp2d-plottool smith [--map x,y] [--out F]\n"
                       "       zp2d-plottool pixel F X Y\n"
                       "       zp2d-plottool render MESHFILE [--probe-world x,y] [--print edges,levels,arrows,junctions,labels,list-summary] [--out F]\n"
                       "       zp2d-plottool cut F --from x,y --to x,y [--print nodes] [--out F]\n"
                       "       zp2d-plottool junctions F --from x,y --to x,y\n"
                       "       zp2d-plottool preview-cube [--twice] [--size WxH] [--out F]\n"
                       "       zp2d-plottool blank [--size WxH] [--out F]\n"
                       "       zp2d-plottool statfile OUT NAME=v,v,...\n"
                       "       zp2d-plottool render STATFILE [--print bins,boxstats,legendtexts,limits] [--out F]\n"
                       "       zp2d-plottool render RSMFILE [--tech F] [--measured F] [--print curve,experiments,target,bands,texts]\n"
                       "       zp2d-plottool render HRXFILE [--print curves,triangles,bands]\n"
                       "       zp2d-plottool undo-script < SCRIPT\n"
                       "options: --size WxH --set key=value --flags0 N --flags1 N --pref Section/Key=value "
                       "--print what[,what] --limits x=a,b y=a,b y2=a,b --zoom ox,oy,fx,fy --xyratio N "
                       "--map x,y --unmap X,Y\n"
                       "render: --print legends,legendtexts; --no-legends paints without the legends"));
    return 2;
}

// Writes a small list file and two data files, then runs the commands on them.
int commandDemo()
{
    QTemporaryDir dir;
    if (!dir.isValid())
        return 1;
    auto write = [&](const char* name, const QByteArray& text) {
        Zp5d::saveFileContents(dir.filePath(QLatin1String(name)), text);
    };
    write("a.dat", "IV curve\n3 2\n0 1\n1 2\n2 4\n");
    write("b c.dat", "Second\n2 2\n0 5\n1 6\n");
    write("list.txt", "# demo\nLOAD a.dat\nload \"b c.dat\"\nplot x\n");
    QDir::setCurrent(dir.path());
    ToolOptions options;
    out(QStringLiteral("--- newplot --type 3 --dump"));
    options.type = 3;
    options.dump = true;
    commandNewPlot(options);
    out(QStringLiteral("--- loadlist list.txt (its last line is not a load line)"));
    options = ToolOptions();
    options.positional = QStringList{QStringLiteral("list.txt")};
    commandLoadList(options);
    out(QStringLiteral("--- open a.dat --size 800x600 --print area,margins,reversed"));
    options = ToolOptions();
    options.positional = QStringList{QStringLiteral("a.dat")};
    options.print = QStringList{QStringLiteral("area"), QStringLiteral("margins"), QStringLiteral("reversed")};
    commandOpen(options);
    out(QStringLiteral("--- overlay-close a.dat a.dat"));
    options = ToolOptions();
    options.positional = QStringList{QStringLiteral("a.dat"), QStringLiteral("a.dat")};
    commandOverlayClose(options);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    QApplication app(argc, argv);
    std::setlocale(LC_NUMERIC, "C");
    // The user's stored preferences, as the program starts with them.
    Zp2dTest::resetPreferences();
    Zp5d::Settings::loadAll();
    Zp2dTest::MessageRecorder boxes(true);

    const QString command = QString::fromLocal8Bit(argv[1]);
    ToolOptions options;
    if (!parseOptions(argc, argv, 2, options))
        return 2;
    if (command == QLatin1String("demo"))
        return commandDemo();
    if (command == QLatin1String("undo-script"))
        return commandUndoScript(options);
    if (command == QLatin1String("newplot"))
        return commandNewPlot(options);
    if (command == QLatin1String("display-defaults"))
        return commandDisplayDefaults(options);
    if (command == QLatin1String("loadlist"))
        return commandLoadList(options);
    if (command == QLatin1String("canopen"))
        return commandCanOpen(options);
    if (command == QLatin1String("open"))
        return commandOpen(options);
    if (command == QLatin1String("overlay-close"))
        return commandOverlayClose(options);
    if (command == QLatin1String("labels"))
        return commandLabels(options);
    if (command == QLatin1String("render")) {
        // Mesh plots print their regions, levels and edges; others the generic lines.
        const int rc = commandRenderMesh(options);
        return rc == kNotAMeshPlot ? commandRender(options) : rc;
    }
    if (command == QLatin1String("axes"))
        return commandAxes(options);
    if (command == QLatin1String("smith"))
        return commandSmith(options);
    if (command == QLatin1String("pixel"))
        return commandPixel(options);
    if (command == QLatin1String("cut"))
        return commandCut(options);
    if (command == QLatin1String("junctions"))
        return commandJunctions(options);
    if (command == QLatin1String("preview-cube"))
        return commandPreviewCube(options);
    if (command == QLatin1String("blank"))
        return commandBlank(options);
    if (command == QLatin1String("statfile"))
        return commandStatFile(options);
    return usage();
}
