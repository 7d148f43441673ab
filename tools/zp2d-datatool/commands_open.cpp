// open: a data file through the plug-in's file opener, as the 2D view opens
// it, with message boxes printed as "BOX kind: title | text" lines. The plot
// is summed up in one key=value line.

#include <tools/zp2d-datatool/commands.h>

#include <zp2d/testsupport/fakes.h>
#include <zp2d/main/fileload.h>
#include <zp2d/view/filesave.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/graphics/utils.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>
#include <memory>

namespace {

// Runs the plug-in's text conversion, title building, file opening and saving as plain commands
// whose results go to stdout. The three commands that need the plug-in read their arguments first,
// so a usage error returns 2 before a PluginFixture is built. open and export then share one path:
// a QtZpFileLoad bound to the fixture's monitor and its plots yields a plot, which the command
// owns in a unique_ptr. The fixture is declared before the plots, so they are destroyed first.
const char kUsage[] = "open FILE [--failed] [--title] [--overlay FILE]...";

// "failed=… slot=… loadType=… dataType=… plotType=… levels=… table[i]=… watched=…"
void summarise(const Zp2d::Plot* plot, bool failed, Zp2d::QtZpApp& monitor)
{
    // Without a plot the line holds just the flag, such as "failed=1"; a reader must not expect
    // the slot and level keys.
    if (!plot) {
        out(QStringLiteral("failed=%1").arg(failed ? 1 : 0));
        return;
    }
    // The first level stands for the whole plot. With no levels the slot is -1, and a null data
    // pointer prints loadType and dataType as 0.
    const int slot = plot->levels.empty() ? -1 : plot->levels.front().slot;
    const KTFStructure* data = ktf_slot(slot);
    QString line = QStringLiteral("failed=%1 slot=%2 loadType=%3 dataType=%4 plotType=%5 levels=%6")
                       .arg(failed ? 1 : 0)
                       .arg(slot)
                       .arg(data ? data->loadType : 0)
                       .arg(data ? data->dataType : 0)
                       .arg(plot->type)
                       .arg(plot->levelCount);
    // levelCount bounds the loop while levels is indexed directly, so the two must agree. Levels
    // with biasSet 0 and 3 add " table[0]=0 table[1]=3".
    for (int i = 0; i < plot->levelCount; ++i)
        line += QStringLiteral(" table[%1]=%2").arg(i).arg(plot->levels[size_t(i)].biasSet);
    line += QStringLiteral(" watched=%1").arg(monitor.isWatched(slot) ? 1 : 0);
    out(line);
}

} // namespace

int commandTilde(const Args& args)
{
    if (args.size() != 1)
        return usageError("tilde TEXT");
    out(Zp2d::tildeCodesToText(qs(args[0])));
    return 0;
}

// Prints the default title and subtitle of a cut line without reading a file: two empty slots get
// file names, a mesh plot and a cut plot are built on them, and the cut refers to the mesh.
int commandTitle(const Args& args)
{
    const char* usage = "title --section N --source FILE --line X0,Y0,X1,Y1 [--interface]";
    int section = -1;
    QString source;
    std::vector<double> line;
    bool interfaceCut = false;
    for (size_t k = 0; k < args.size(); ++k) {
        // The one option without a value is handled before the test for a following argument, so
        // it may stand last.
        if (args[k] == "--interface") {
            interfaceCut = true;
            continue;
        }
        if (k + 1 >= args.size())
            return usageError(usage);
        // From here the option is args[k - 1] and its value args[k].
        const std::string& value = args[++k];
        // The body is empty because parseInt has already stored the number. A bad number matches
        // no later branch and ends in the usage error.
        if (args[k - 1] == "--section" && parseInt(value, section)) {
        } else if (args[k - 1] == "--source") {
            source = qs(value);
        } else if (args[k - 1] == "--line") {
            for (const QString& part : qs(value).split(QLatin1Char(','))) {
                double v = 0.0;
                if (!parseDouble(part.toStdString(), v))
                    return usageError(usage);
                // Numbers are appended, so a second --line makes eight of them and fails the size
                // test below.
                line.push_back(v);
            }
        } else {
            return usageError(usage);
        }
    }
    // The starting value -1 marks a missing --section, so a negative section is refused in the
    // same way.
    if (section < 0 || source.isEmpty() || line.size() != 4)
        return usageError(usage);
    Zp2dTest::PluginFixture fixture;
    const int meshSlot = ktf_newslot();
    const int cutSlot = ktf_newslot();
    ktf_slot(meshSlot)->fileName = source;
    ktf_slot(cutSlot)->fileName = QStringLiteral("Cutline");
    Zp2d::Plot mesh;
    mesh.setType(Zp2d::PlotTypeMesh);
    mesh.addLevel(meshSlot, QString());
    Zp2d::Plot cut;
    cut.setType(Zp2d::PlotTypeXSection);
    cut.addLevel(cutSlot, QString());
    // The cut keeps a plain pointer to mesh; mesh is declared first and therefore outlives it.
    cut.display.xsection.source = &mesh;
    cut.display.xsection.sourceIndex = section;
    cut.display.xsection.interfaceCut = interfaceCut;
    // "0,1,2,3" runs from (0,1) to (2,3).
    cut.display.xsection.cutStart = {line[0], line[1]};
    cut.display.xsection.cutEnd = {line[2], line[3]};
    out(cut.defaultTitle());
    out(cut.defaultSubTitle());
    return 0;
}

int commandOpen(const Args& args)
{
    QString file;
    bool failedOnEntry = false;
    bool titles = false;
    QStringList overlays;
    for (size_t k = 0; k < args.size(); ++k) {
        if (args[k] == "--failed") {
            failedOnEntry = true;
        } else if (args[k] == "--title") {
            titles = true;
        } else if (args[k] == "--overlay" && k + 1 < args.size()) {
            // Overlays are collected here and opened after the main file, in the order given,
            // wherever they stand among the arguments.
            overlays << qs(args[++k]);
        } else if (file.isEmpty() && !args[k].empty()) {
            file = qs(args[k]);
        } else {
            return usageError(kUsage);
        }
    }
    if (file.isEmpty())
        return usageError(kUsage);

    Zp2dTest::PluginFixture fixture;
    Zp2dTest::MessageRecorder boxes(true);
    Zp2d::QtZpApp& monitor = *fixture.plugin->monitor();
    Zp2d::QtZpFileLoad opener(&monitor, &monitor.plots);
    // --failed presets the flag that the opener receives by address, to show how a load behaves
    // when an earlier failure is already noted.
    bool failed = failedOnEntry;
    std::unique_ptr<Zp2d::Plot> plot(opener.open(file, 0, &failed, nullptr));
    std::fflush(stdout);
    summarise(plot.get(), failed, monitor);
    if (titles && plot) {
        out(QStringLiteral("title=%1").arg(plot->defaultTitle()));
        out(QStringLiteral("subtitle=%1").arg(plot->defaultSubTitle()));
    }
    for (const QString& overlay : overlays) {
        bool overlayFailed = false;
        // The result is read but not owned, as plot keeps the ownership. If the main file gave no
        // plot, overlays are still tried with a null one.
        Zp2d::Plot* result = opener.open(overlay, 1, &overlayFailed, plot.get());
        std::fflush(stdout);
        out(QStringLiteral("overlay %1: failed=%2 levels=%3")
                .arg(overlay)
                .arg(overlayFailed ? 1 : 0)
                .arg(result ? result->levelCount : (plot ? plot->levelCount : 0)));
    }
    std::fflush(stdout);
    // The exit code is 1 just when there is no plot and the flag is set. A failed overlay does not
    // change it.
    return plot || !failed ? 0 : 1;
}

int commandExport(const Args& args)
{
    const char* usage = "export FILE --format N --out NAME [--displayed] [--answer yes|no]";
    QString file;
    QString target;
    int format = -1;
    bool displayedOnly = false;
    bool answer = true;
    for (size_t k = 0; k < args.size(); ++k) {
        const bool value = k + 1 < args.size();
        // parseInt fills format inside the condition, and the step over the value follows only on
        // success.
        if (args[k] == "--format" && value && parseInt(args[k + 1], format)) {
            ++k;
        } else if (args[k] == "--out" && value) {
            target = qs(args[++k]);
        } else if (args[k] == "--answer" && value && (args[k + 1] == "yes" || args[k + 1] == "no")) {
            answer = args[++k] == "yes";
        } else if (args[k] == "--displayed") {
            // A word starting with "--" is not taken as the file, so a misspelt option gives the
            // usage error.
            displayedOnly = true;
        } else if (file.isEmpty() && !args[k].empty() && args[k].rfind("--", 0) != 0) {
            file = qs(args[k]);
        } else {
            return usageError(usage);
        }
    }
    if (file.isEmpty() || target.isEmpty() || format < 0)
        return usageError(usage);

    Zp2dTest::PluginFixture fixture;
    Zp2dTest::MessageRecorder boxes(true);
    // Sets the recorder's reply before the load and the save run; it is yes unless --answer no is
    // given.
    boxes.answer = answer;
    Zp2d::QtZpApp& monitor = *fixture.plugin->monitor();
    Zp2d::QtZpFileLoad opener(&monitor, &monitor.plots);
    bool failed = false;
    std::unique_ptr<Zp2d::Plot> plot(opener.open(file, 0, &failed, nullptr));
    // Without a plot there is nothing to save, so the command ends here and prints no status line.
    if (!plot) {
        std::fflush(stdout);
        return 1;
    }
    // The folder of the chosen name is made, as a file dialog would offer one.
    QDir().mkpath(QFileInfo(target).absolutePath());
    QFile device;
    const int status = Zp2d::FileSave::save(device, *plot, format, displayedOnly, target);
    // A failed save is also reported as a box, so its text appears before the status line.
    if (status != Zp2d::FileSave::Done)
        Zp2d::messageBox(Zp2d::BoxInformation, QStringLiteral("Zephrane Information"), Zp2d::FileSave::failureText(status));
    std::fflush(stdout);
    out(QStringLiteral("status=%1").arg(status));
    return status == Zp2d::FileSave::Done ? 0 : 1;
}
