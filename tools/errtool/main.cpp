// errtool: builds catalogue statuses from the shell and reports them.
//   errtool list
//   errtool fulltext NAME [ARGS...]
//   errtool report [--console] NAME [ARGS...]
//   errtool demo

#include <framework/errors/errors.h>
#include <framework/errors/reporter.h>
#include <framework/errors/shellservices.h>

#include <QApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <string>

using QKor::Error::Status;
namespace E = Zp5d::Errors;

namespace {

// One catalogue entry: how many text arguments its status takes, and the call that makes it. The
// makers read a[0], a[1] and so on without a bounds check, so whoever calls make must first have
// exactly argc texts in the list.
struct Maker {
    int argc;
    std::function<Status(const QStringList&)> make;
};

// Built on the first call and shared after that. The map sorts by name, which gives the list
// command its order. In a new entry the count must equal the highest index its maker reads plus
// one, and list has sample texts for at most three.
const std::map<std::string, Maker>& catalogue()
{
    static const std::map<std::string, Maker> table = {
        {"success", {0, [](const QStringList&) { return E::success(); }}},
        {"badArgument", {1, [](const QStringList& a) { return E::badArgument(a[0]); }}},
        {"cannotGrabOpenGLBuffer", {0, [](const QStringList&) { return E::cannotGrabOpenGLBuffer(); }}},
        {"unableToOpenViewer", {1, [](const QStringList& a) { return E::unableToOpenViewer(a[0]); }}},
        {"cannotReadFile", {1, [](const QStringList& a) { return E::cannotReadFile(a[0]); }}},
        {"cannotWriteFile", {1, [](const QStringList& a) { return E::cannotWriteFile(a[0]); }}},
        {"cannotOverwriteSetFile", {0, [](const QStringList&) { return E::cannotOverwriteSetFile(); }}},
        {"empty3DStructure", {1, [](const QStringList& a) { return E::empty3DStructure(a[0]); }}},
        {"invalidImpurityValue", {0, [](const QStringList&) { return E::invalidImpurityValue(); }}},
        {"fileNotFound", {1, [](const QStringList& a) { return E::fileNotFound(a[0]); }}},
        {"customError", {2, [](const QStringList& a) { return E::customError(a[0], a[1]); }}},
        {"internalError", {1, [](const QStringList& a) { return E::internalError(a[0]); }}},
        {"invalidImpurityIndex", {1, [](const QStringList& a) { return E::invalidImpurityIndex(a[0].toInt()); }}},
        {"invalidNumberOfSamples", {3, [](const QStringList& a) {
             return E::invalidNumberOfSamples(a[0].toUInt(), a[1].toUInt(), a[2].toUInt()); }}},
        {"notA3DStructure", {1, [](const QStringList& a) { return E::notA3DStructure(a[0]); }}},
        {"structureWithNoRegion", {1, [](const QStringList& a) { return E::structureWithNoRegion(a[0]); }}},
        {"emptyView", {0, [](const QStringList&) { return E::emptyView(); }}},
        {"preferencesExportAccessError", {0, [](const QStringList&) { return E::preferencesExportAccessError(); }}},
        {"preferencesExportFormatError", {0, [](const QStringList&) { return E::preferencesExportFormatError(); }}},
        {"preferencesImportAccessError", {0, [](const QStringList&) { return E::preferencesImportAccessError(); }}},
        {"preferencesImportFormatError", {0, [](const QStringList&) { return E::preferencesImportFormatError(); }}},
        {"cannotReadSetFile", {2, [](const QStringList& a) { return E::cannotReadSetFile(a[0], a[1]); }}},
        {"interProcessCommunicationsError", {0, [](const QStringList&) { return E::interProcessCommunicationsError(); }}},
        {"threePointsCollinear", {0, [](const QStringList&) { return E::threePointsCollinear(); }}},
        {"customNotice", {2, [](const QStringList& a) { return E::customNotice(a[0], a[1]); }}},
        {"emptyPlanarStructure", {0, [](const QStringList&) { return E::emptyPlanarStructure(); }}},
        {"emptyScene", {0, [](const QStringList&) { return E::emptyScene(); }}},
        {"noVectorsExtracted", {0, [](const QStringList&) { return E::noVectorsExtracted(); }}},
        {"undefinedEnvironmentVariable", {1, [](const QStringList& a) {
             return E::undefinedEnvironmentVariable(a[0].toUtf8().constData()); }}},
    };
    return table;
}

// An interactive shell without a main window, for message boxes from the tool.
class ToolShell : public Zp5d::CShellServices {
public:
    bool interactive() const override { return true; }
    QWidget* mainWindow() const override { return nullptr; }
    QWidget* splashScreen() const override { return nullptr; }
};

int usage()
{
    std::fprintf(stderr,
                 "usage: errtool list\n"
                 "       errtool fulltext NAME [ARGS...]\n"
                 "       errtool report [--console] NAME [ARGS...]\n"
                 "       errtool demo\n");
    return 2;
}

// Looks up the name at argv[first], turns the words after it into the argument list and runs the
// maker. On false, out is untouched; a missing name gives no message of its own, since both
// callers print the usage text after a failure.
bool build(int argc, char** argv, int first, Status& out)
{
    if (first >= argc)
        return false;
    auto it = catalogue().find(argv[first]);
    if (it == catalogue().end()) {
        std::fprintf(stderr, "errtool: no catalogue entry '%s' (see 'errtool list')\n", argv[first]);
        return false;
    }
    QStringList args;
    for (int i = first + 1; i < argc; ++i)
        args << QString::fromLocal8Bit(argv[i]);
    // The count must match exactly. For "report --console customError A B", first is 3, the words
    // at 4 and 5 are the arguments, and their number, 2, equals the entry's count.
    if (args.size() != it->second.argc) {
        std::fprintf(stderr, "errtool: %s takes %d argument(s)\n", argv[first], it->second.argc);
        return false;
    }
    out = it->second.make(args);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "list") {
        for (const auto& entry : catalogue()) {
            // mid cuts the three sample texts to the entry's count, down to an empty list for 0.
            // The third is a digit because invalidNumberOfSamples, the entry with three arguments,
            // converts them: %1 and %2 turn into 0 there and 3 stays 3.
            const Status s = entry.second.make(QStringList{"%1", "%2", "3"}.mid(0, entry.second.argc));
            std::printf("%-32s kind %d code %2d  %s\n", entry.first.c_str(), s.kind(), s.code(), s.title());
        }
        return 0;
    }
    if (command == "fulltext") {
        Status s;
        if (!build(argc, argv, 2, s))
            return usage();
        std::fputs(s.fullText(), stdout);
        return 0;
    }
    if (command == "report") {
        int first = 2;
        bool console = false;
        // The option counts only right after report; anywhere later it would be taken for one of
        // the status's arguments.
        if (first < argc && std::strcmp(argv[first], "--console") == 0) {
            console = true;
            ++first;
        }
        Status s;
        if (!build(argc, argv, first, s))
            return usage();
        // This way out comes before a QApplication or a shell instance is set up, so reportError
        // runs here without either.
        if (console) {
            Zp5d::reportError(s);
            return 0;
        }
        // Widgets need a QApplication, so it comes before the message box. The arguments are
        // already read into s by then, which matters because Qt may take its own options out of
        // argc and argv.
        QApplication app(argc, argv);
        ToolShell shell;
        Zp5d::CShellServices::setInstance(&shell);
        Zp5d::reportError(s);
        // setInstance was given the address of a local object, so it has to be cleared before
        // shell goes out of scope.
        Zp5d::CShellServices::setInstance(nullptr);
        return 0;
    }
    if (command == "demo") {
        std::printf("errtool fulltext cannotReadFile sample.str:\n%s", E::cannotReadFile("sample.str").fullText());
        std::printf("errtool report --console emptyScene:\n");
        // Buffered stdout text is pushed out first, so that the heading stays ahead of a report
        // written through another stream.
        std::fflush(stdout);
        Zp5d::reportError(E::emptyScene());
        return 0;
    }
    return usage();
}
