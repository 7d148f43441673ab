// The fuzz entry of the command language. Built with ZPCS_LIBFUZZER it is a
// libFuzzer target; the replay test calls the same function.

#include "zpcs_fuzz_target.h"

#include "recordingview.h"

#include <qtzpcs.h>
#include <zpcs_scanner.h>

#include <QString>

#include <string>

int zpcsFuzzOneInput(const uint8_t* data, size_t size)
{
    using namespace Zp2d;
    const char* bytes = reinterpret_cast<const char*>(data);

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
    static const bool installed = [] {
        host.plots = {&view, &other};
        CommandHost::install(&host);
        return true;
    }();
    (void)installed;
    const int types[] = {NoPlot, CrossSectionPlot, MeshPlot, XYGraphPlot, ResponseSurfacePlot, HrxTablePlot};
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

#ifdef ZPCS_LIBFUZZER
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    return zpcsFuzzOneInput(data, size);
}
#endif
