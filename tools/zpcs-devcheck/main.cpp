// zpcs-devcheck: the 2D command language from the shell, for tests and
// developers. Texts come from the arguments or from standard input.
//   zpcs-devcheck --tokens [TEXT]   one line per token: code, name, value
//   zpcs-devcheck --trace [--view TYPE] [TEXT]
//                                   one evaluation of the whole text; every
//                                   reduced rule with its values, then the
//                                   status and the value. With --view the
//                                   statements act on a logging 2D view whose
//                                   plot has the type (2 cross-section, 3 mesh,
//                                   4 xy graph, 6 response surface, 7 HRX) and
//                                   its calls are listed as "view: ..." lines
//   zpcs-devcheck --eval [--no-newline]
//                                   one evaluation per input line (with its
//                                   line end unless --no-newline): "value status"

#include "recordingview.h"

#include <qtzpcs.h>
#include <zpcs_parser.h>
#include <zpcs_scanner.h>
#include <zpcs_tokens.h>

#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

using namespace Zp2d;

namespace {

int usage()
{
    std::fprintf(stderr,
                 "usage: zpcs-devcheck --tokens [TEXT]\n"
                 "       zpcs-devcheck --trace [--view TYPE] [TEXT]\n"
                 "       zpcs-devcheck --eval [--no-newline]   (lines from standard input)\n");
    return 2;
}

std::string readAll()
{
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

// Control bytes, quotes and backslashes escaped so that every value is one line.
std::string shown(const std::string& text)
{
    std::string out = "\"";
    for (unsigned char c : text) {
        if (c == '\n')
            out += "\\n";
        else if (c == '\r')
            out += "\\r";
        else if (c == '\t')
            out += "\\t";
        else if (c == '"' || c == '\\')
            out += std::string("\\") + char(c);
        else if (c < 32 || c == 127) {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\x%02x", c);
            out += buffer;
        } else
            out += char(c);
    }
    return out + "\"";
}

std::string valueText(int kind, const ZpcsSemantic& v)
{
    char buffer[64];
    switch (kind) {
    case ZPCS_INT:
        std::snprintf(buffer, sizeof buffer, "%d", v.intValue);
        return buffer;
    case ZPCS_FLOAT:
        std::snprintf(buffer, sizeof buffer, "%.17g", v.doubleValue);
        return buffer;
    case ZPCS_STRING:
    case ZPCS_ONOFF:
    case ZPCS_COMMENT: return shown(v.text);
    default: return std::string();
    }
}

int commandTokens(const std::string& text)
{
    ZpcsBuffer* buffer = zpcs_yy_scan_bytes(text.data(), int(text.size()));
    for (;;) {
        ZpcsSemantic value;
        const int code = zpcs_yylex(value);
        const std::string v = valueText(code, value);
        std::printf("%d %s%s%s\n", code, zpcs_tokenName(code), v.empty() ? "" : " ", v.c_str());
        if (code == ZPCS_END)
            break;
    }
    zpcs_yy_delete_buffer(buffer);
    return 0;
}

int commandTrace(const std::string& text, int viewType)
{
    ZpcsTest::RecordingView view;
    ZpcsTest::RecordingHost host;
    view.type = viewType;
    view.echo = [](const std::string& line) { std::printf("view: %s\n", line.c_str()); };
    host.echo = [](const std::string& line) { std::printf("plug-in: %s\n", line.c_str()); };
    host.plots = {&view};
    CommandHost* previous = viewType ? CommandHost::install(&host) : nullptr;
    zpcs_setTraceHook([](int rule, const std::vector<ZpcsArg>& values) {
        std::printf("rule %d", rule);
        for (const ZpcsArg& a : values)
            std::printf(" %s", valueText(a.kind, a.value).c_str());
        std::printf("\n");
    });
    int status = 0;
    double result = 0.0;
    {
        QtZpCs evaluator;
        if (viewType)
            zpcs_targetView = &view;
        status = zpcs_eval(kZpcsTagText, text.c_str(), kZpcsTagResult, &result, kZpcsTagEcho, 0);
        zpcs_repaintTarget();
    }
    zpcs_setTraceHook(nullptr);
    if (viewType)
        CommandHost::install(previous);
    std::printf("status %d value %.17g\n", status, result);
    return 0;
}

int commandEval(bool newline)
{
    std::string line;
    while (std::getline(std::cin, line)) {
        if (newline)
            line += '\n';
        QtZpCs evaluator;
        double result = 0.0;
        const int status = zpcs_eval(kZpcsTagText, line.c_str(), kZpcsTagResult, &result, kZpcsTagEcho, 0);
        zpcs_repaintTarget();
        std::printf("%.17g %d\n", result, status);
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_ALL, "");
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "--tokens") {
        const std::string text = argc > 2 ? std::string(argv[2]) : readAll();
        return commandTokens(text);
    }
    if (command == "--trace") {
        int next = 2;
        int viewType = 0;
        if (argc > 3 && std::strcmp(argv[2], "--view") == 0) {
            viewType = std::atoi(argv[3]);
            next = 4;
        }
        const std::string text = argc > next ? std::string(argv[next]) : readAll();
        return commandTrace(text, viewType);
    }
    if (command == "--eval") {
        const bool newline = !(argc > 2 && std::strcmp(argv[2], "--no-newline") == 0);
        return commandEval(newline);
    }
    return usage();
}
