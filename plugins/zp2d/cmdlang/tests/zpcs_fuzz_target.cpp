// The fuzz entry of the command language: the libFuzzer target of make fuzz
// (../fuzz) and the replay test call the same functions.

#include <zp2d/cmdlang/tests/zpcs_fuzz_target.h>

#include <zp2d/cmdlang/tests/recordingview.h>

#include <zp2d/cmdlang/functionstore.h>
#include <zp2d/cmdlang/qtzpcs.h>
#include <zp2d/cmdlang/zpcs_scanner.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <QTemporaryDir>

#include <string>

// Drives the command language with arbitrary bytes, letting the input's length as well as its
// content steer the run. The first function scans the bytes, then evaluates them as statements and
// as a formula; the second evaluates them as a user function with macros and, for even sizes,
// loads them as a definitions file. Both keep static objects between calls, so the records or
// tables they use are cleared or refilled on each call.
int zpcsFuzzOneInput(const uint8_t* data, size_t size)
{
    using namespace Zp2d;
    const char* bytes = reinterpret_cast<const char*>(data);

    // The scanner gets the length, so it also sees bytes after a NUL, where the C string passed to
    // the evaluation ends.
    ZpcsBuffer* buffer = zpcs_yy_scan_bytes(bytes, int(size));
    ZpcsSemantic value;
    while (zpcs_yylex(value) != ZPCS_END) {
    }
    zpcs_yy_delete_buffer(buffer);

    // The statements act on a view of each plot type in turn, with a second
    // view to select.
    static ZpcsTest::RecordingView view;
    static ZpcsTest::RecordingView other;
    static ZpcsTest::RecordingHost host;
    // A static initializer runs once, so repeated inputs install the host a single time.
    static const bool installed = [] {
        host.plots = {&view, &other};
        CommandHost::install(&host);
        return true;
    }();
    (void)installed;
    const int types[] = {NoPlot, CrossSectionPlot, MeshPlot, XYGraphPlot, ResponseSurfacePlot, HrxTablePlot};
    // Size 20 gives MeshPlot (20 % 6 = 2), mode 2, and XYGraphPlot for the other view (20 / 6 =
    // 3).
    view.type = types[size % 6];
    view.mode = int(size % 3);
    other.type = types[(size / 6) % 6];
    view.calls.clear();
    view.displays.clear();
    other.calls.clear();
    other.displays.clear();
    host.calls.clear();

    const std::string text(bytes, size);
    {
        QtZpCs evaluator;
        zpcs_targetView = &view;
        double result = 0.0;
        zpcs_eval(kZpcsTagText, text.c_str(), kZpcsTagResult, &result, kZpcsTagEcho, 0);
        zpcs_repaintTarget();
    }
    double formulaValue = 0.0;
    zpcs_evalFormula(QString::fromLatin1(text.c_str()), &formulaValue);
    return 0;
}

int zpcsFuzzFunctions(const uint8_t* data, size_t size)
{
    using namespace Zp2d;
    const char* bytes = reinterpret_cast<const char*>(data);
    const std::string text(bytes, size);
    static int slot = -1;
    if (slot < 0) {
        ImpurityInfo::add(-9001, QStringLiteral("q"), QString(), false, -1);
        ImpurityInfo::add(-9002, QStringLiteral("r s"), QString(), false, -1);
        slot = ktf_newslot();
        FunctionStore::setMessageSink([](QWidget*, const QString&, const QString&) {});
        static QTemporaryDir home; // removed when the program ends
        // This changes HOME for the whole process, before the definitions path is asked for below.
        qputenv("HOME", home.path().toUtf8());
    }
    KTFStructure& s = *ktf_slots[slot];
    s.quantityIds = {-9001, -9002};
    s.points = {{0.0, 0.0}, {1.0, 0.0}};
    s.nodeValues = {{{1, 0, {1.0, 2.0}}}, {{1, 0, {3.0, 0.0}}, {2, 1, {4.0, -1.0}}}};
    const QString definition = QString::fromLatin1(text.c_str());
    FunctionStore store;
    FunctionStore::userMacros.clear();
    if (text.size() > 4) {
        // For "abcdef" the pairs are "ab" with "cdef" and "b" with "def"; Qt clips the slices when
        // a NUL made the definition shorter than the text.
        FunctionStore::userMacros.push_back({definition.left(2), definition.mid(2, 5)});
        FunctionStore::userMacros.push_back({definition.mid(1, 1), definition.right(3)});
    }
    FunctionStore::impurityFunctions = {{QStringLiteral("f"), definition, QString()}};
    store.evalImpurityFunction(slot, 0, store.expandMacros(0, 0));
    if (size % 2 == 0) {
        const QString path = FunctionStore::definitionsFilePath();
        // QFile does not create missing directories, so the path has to exist before the open.
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        if (file.open(QIODevice::WriteOnly)) {
            file.write(bytes, qint64(size));
            file.close();
            store.loadDefinitions();
        }
    }
    return 0;
}
