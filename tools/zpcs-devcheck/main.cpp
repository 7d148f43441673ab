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
//   zpcs-devcheck --expand DEF [NAME=DEF...]
//                                   DEF with the macros expanded
//   zpcs-devcheck --graph-function DEF NAME=V,V,... [NAME=V,V,...]
//                                   graph function 1 over a bias set of these
//                                   columns: its values per step, or the report
//   zpcs-devcheck --impurity-function DEF
//                                   impurity function 1 over a three-node mesh
//                                   (quantities "Donors", "Acceptors"; the
//                                   middle node on an interface)
//   zpcs-devcheck --definitions FILE
//                                   loads FILE as the definitions file; the
//                                   macros, the boxes shown, and the file saved
//                                   back
//   zpcs-devcheck --nodes           node value lists and column length of a
//                                   small data set, lookups outside included

#include <zp2d/cmdlang/tests/recordingview.h>

#include <zp2d/cmdlang/functionstore.h>
#include <zp2d/cmdlang/qtzpcs.h>
#include <zp2d/cmdlang/zpcs_parser.h>
#include <zp2d/cmdlang/zpcs_scanner.h>
#include <zp2d/cmdlang/zpcs_tokens.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <framework/errors/savefile.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <clocale>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <iterator>
#include <string>

using namespace Zp2d;

namespace {

// Returns the exit status 2, so that callers can write "return usage()". Failures while a command
// runs use 1 instead.
int usage()
{
    std::fprintf(stderr,
                 "usage: zpcs-devcheck --tokens [TEXT]\n"
                 "       zpcs-devcheck --trace [--view TYPE] [TEXT]\n"
                 "       zpcs-devcheck --eval [--no-newline]   (lines from standard input)\n"
                 "       zpcs-devcheck --expand DEF [NAME=DEF...]\n"
                 "       zpcs-devcheck --graph-function DEF NAME=V,V,... [NAME=V,V,...]\n"
                 "       zpcs-devcheck --impurity-function DEF\n"
                 "       zpcs-devcheck --definitions FILE\n"
                 "       zpcs-devcheck --nodes\n");
    return 2;
}

// Stream buffer iterators skip no white space, so blanks and line ends reach the scanner as they
// were typed.
std::string readAll()
{
    return std::string(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
}

// Control bytes, quotes and backslashes escaped so that every value is one line.
std::string shown(const std::string& text)
{
    std::string out = "\"";
    // The bytes are taken as unsigned so that those from 128 up do not compare as negative and get
    // escaped by the c < 32 test. UTF-8 text thus passes through unchanged, while byte 1 becomes
    // \x01.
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

// Gives an empty result for kinds that carry no value, which commandTokens uses to leave out the
// separating blank. An empty string token is still told apart, because shown() returns it as a
// pair of quotes.
std::string valueText(int kind, const ZpcsSemantic& v)
{
    char buffer[64];
    switch (kind) {
    case ZPCS_INT:
        std::snprintf(buffer, sizeof buffer, "%d", v.intValue);
        return buffer;
    case ZPCS_FLOAT:
        // 17 significant digits are enough to get the same double back, at the price of output
        // such as 0.10000000000000001 for 0.1.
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
        // The end token is printed as well before the loop stops, so even an empty text gives a
        // line.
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
    // The host and the view are locals, so the host installed before must be put back before this
    // function returns. A view type of 0 means no view, and then the installed host is left alone.
    CommandHost* previous = viewType ? CommandHost::install(&host) : nullptr;
    // The hook stays in force until it is cleared, hence the reset to nullptr after the
    // evaluation. A value of a kind without text still prints its blank, so positions in a rule
    // can be counted.
    zpcs_setTraceHook([](int rule, const std::vector<ZpcsArg>& values) {
        std::printf("rule %d", rule);
        for (const ZpcsArg& a : values)
            std::printf(" %s", valueText(a.kind, a.value).c_str());
        std::printf("\n");
    });
    int status = 0;
    double result = 0.0;
    {
        // The evaluation and the repaint both run while the evaluator lives, and the block ends it
        // before the hook and the host are taken away. The target view is set before zpcs_eval so
        // that the statements find it.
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

// Prints one result line per input line, empty lines included, so output and input can be matched
// by number. The value comes before the status here, the other way round from --trace.
int commandEval(bool newline)
{
    std::string line;
    while (std::getline(std::cin, line)) {
        // getline takes the line end off, and this puts it back. A last line that had none in the
        // input gets one too.
        if (newline)
            line += '\n';
        // Each line gets an evaluator and a result of its own, so a line whose evaluation stores
        // no value prints 0 and not the value of the line before.
        QtZpCs evaluator;
        double result = 0.0;
        const int status = zpcs_eval(kZpcsTagText, line.c_str(), kZpcsTagResult, &result, kZpcsTagEcho, 0);
        zpcs_repaintTarget();
        std::printf("%.17g %d\n", result, status);
    }
    return 0;
}

// Sends the store's message boxes to standard output, where they appear in order among the
// results. The commands that use a FunctionStore call this before they make one.
void showMessages()
{
    FunctionStore::setMessageSink([](QWidget*, const QString& title, const QString& text) {
        std::printf("box \"%s\": %s\n", title.toUtf8().constData(), shown(text.toStdString()).c_str());
    });
}

QString arg(const char* text)
{
    return QString::fromLocal8Bit(text);
}

int commandExpand(int argc, char** argv)
{
    showMessages();
    for (int i = 3; i < argc; ++i) {
        const QString m = arg(argv[i]);
        // Splits at the first '=', so "A=B=C" defines A as "B=C". Without a '=' the index is -1,
        // for which left() returns the whole text: the word becomes a macro with an empty
        // definition.
        const int eq = m.indexOf(QLatin1Char('='));
        UserMacro macro{m.left(eq), eq < 0 ? QString() : m.mid(eq + 1)};
        FunctionStore::userMacros.push_back(macro); // as a definitions file brings them
    }
    // The count is kept apart from the list and has to be brought into step by hand after the list
    // is filled.
    FunctionStore::macroCount = int(FunctionStore::userMacros.size());
    FunctionStore store;
    FunctionStore::graphFunctions = {{QStringLiteral("f"), arg(argv[2]), QString()}};
    std::printf("%s\n", shown(store.expandMacros(Graph, 0).toStdString()).c_str());
    return 0;
}

// Builds a data set with a single bias set from the arguments, puts the definition in as function
// index 0 and evaluates its expanded form. The exit status is 0 even when the evaluation fails;
// callers must read the printed status.
int commandGraphFunction(int argc, char** argv)
{
    showMessages();
    const int slot = ktf_newslot();
    auto* b = new BiasSet;
    for (int i = 3; i < argc; ++i) {
        const QString column = arg(argv[i]);
        const int eq = column.indexOf(QLatin1Char('='));
        const QString name = column.left(eq);
        // The arguments start at 3, so the first column is registered as 7003, the next as 7004.
        // The id is then read back by name, and the column is filed under whatever id that lookup
        // gives.
        ElectricalInfo::add(7000 + i, name, QString());
        ElectricalInfo known;
        known.name = name;
        known.resolve(ByName);
        std::vector<double> values;
        // Empty parts are dropped and text that is not a number counts as 0: "1,,2" gives 1 and 2,
        // "1,x,3" gives 1, 0 and 3.
        for (const QString& v : column.mid(eq + 1).split(QLatin1Char(','), Qt::SkipEmptyParts))
            values.push_back(v.toDouble());
        b->columnIds.push_back(known.id);
        b->columns.push_back(values);
        // Each column overwrites the row count, so the last one decides. The columns have to be
        // given with equal lengths.
        b->rowCount = int(values.size());
    }
    b->columnCount = int(b->columnIds.size());
    ktf_slots[slot]->tables.emplace_back(b);
    FunctionStore store;
    store.setFunction(Graph, 0, {QStringLiteral("Function 1"), arg(argv[2]), QString()});
    const int status = store.evalGraphFunction(slot, 0, 0, store.expandMacros(Graph, 0));
    std::printf("status %d\n", status);
    if (status != 0)
        std::printf("%s\n", FunctionStore::evalErrorText(Graph, 0, status).toUtf8().constData());
    else
        for (double v : b->valuesOf(kFirstGraphFunctionId))
            std::printf("%.10g\n", v);
    ktf_freeslot(slot);
    return 0;
}

// Returns a new slot, which the caller must free with ktf_freeslot.
int smallMesh()
{
    ImpurityInfo::add(-7401, QStringLiteral("Donors"), QStringLiteral("cm^-3"), true, -1);
    ImpurityInfo::add(-7402, QStringLiteral("Acceptors"), QStringLiteral("cm^-3"), true, -1);
    const int slot = ktf_newslot();
    KTFStructure& s = *ktf_slots[slot];
    s.quantityIds = {-7401, -7402};
    s.points = {{0.0, 0.0}, {0.5, 0.0}, {2.0, 0.0}};
    s.pointCount = 3;
    // The values follow the order of quantityIds: node 0 has Donors 10 and Acceptors 1. Node 1 has
    // a record for region 1 (20, 2) and another for region 2 (30, 3), so Donors minus Acceptors is
    // 9 at node 0, 18 and 27 at node 1, and 36 at node 2.
    s.nodeValues = {{{1, 0, {10, 1}}}, {{1, 0, {20, 2}}, {2, 1, {30, 3}}}, {{2, 1, {40, 4}}}};
    return slot;
}

void printNodes(int slot)
{
    KTFStructure& s = *ktf_slots[slot];
    std::printf("quantities");
    for (int id : s.quantityIds)
        std::printf(" %d", id);
    std::printf("\n");
    for (size_t i = 0; i < s.nodeValues.size(); ++i) {
        std::printf("node %zu:", i);
        // The lookup is dereferenced without a test, so i must stay within the node list;
        // commandNodes shows what comes back outside it.
        for (const KTFNodeValues& r : *ktf_nodevalues(slot, int(i))) {
            std::printf(" [region %d", r.region);
            for (double v : r.values)
                std::printf(" %.10g", v);
            std::printf("]");
        }
        std::printf("\n");
    }
}

int commandImpurityFunction(const char* definition)
{
    showMessages();
    const int slot = smallMesh();
    FunctionStore store;
    store.setFunction(Impurity, 0, {QStringLiteral("Function 1"), arg(definition), QString()});
    const int status = store.evalImpurityFunction(slot, 0, store.expandMacros(Impurity, 0));
    std::printf("status %d\n", status);
    if (status != 0)
        std::printf("%s\n", FunctionStore::evalErrorText(Impurity, 0, status).toUtf8().constData());
    // Printed after a failed evaluation too, to show in what state it left the mesh.
    printNodes(slot);
    ktf_freeslot(slot);
    return 0;
}

int commandDefinitions(const char* path)
{
    showMessages();
    QTemporaryDir home;
    // HOME is moved before the store is first asked for its file path, so that a path built on it
    // leads into the temporary directory. That directory is removed when home goes out of scope,
    // so the saved file must be printed before the return.
    qputenv("HOME", home.path().toUtf8());
    QDir().mkpath(home.path() + QStringLiteral("/.config/korvane"));
    QFile given(arg(path));
    QString cause;
    // A FILE that cannot be opened is passed over and loading goes on without a copy of it; just a
    // failed write ends the command here.
    if (given.open(QIODevice::ReadOnly)
        && !Zp5d::saveFileContents(FunctionStore::definitionsFilePath(), given.readAll(), &cause)) {
        std::fprintf(stderr, "zpcs-devcheck: cannot write %s: %s\n",
                     qPrintable(FunctionStore::definitionsFilePath()), qPrintable(cause));
        return 1;
    }
    FunctionStore store;
    store.loadDefinitions();
    for (const UserMacro& m : FunctionStore::userMacros)
        std::printf("macro %s = %s\n", shown(m.name.toStdString()).c_str(), shown(m.definition.toStdString()).c_str());
    // Saves and then reads the file back from disk, so the listing shows what a later load would
    // find. The exit status follows the save alone.
    const bool written = store.saveDefinitions();
    QFile saved(FunctionStore::definitionsFilePath());
    if (saved.open(QIODevice::ReadOnly))
        std::printf("--- saved\n%s", saved.readAll().constData());
    return written ? 0 : 1;
}

int commandNodes()
{
    const int slot = smallMesh();
    printNodes(slot);
    // Puts the node lines out before the lookups beyond the ends, so they are not lost in the
    // buffer should one of those end the process.
    std::fflush(stdout);
    // The mesh has nodes 0 to 2, so -1 and 3 are the nearest indexes outside it on either side.
    std::printf("node -1 %s\n", ktf_nodevalues(slot, -1) ? "found" : "null");
    std::printf("node 3 %s\n", ktf_nodevalues(slot, 3) ? "found" : "null");
    KTFColumns columns;
    std::printf("column length without a list %d\n", ktf_columnlength(&columns));
    columns.columns.reset(new std::vector<KTFColumn>(2));
    for (KTFColumn& c : *columns.columns) {
        // The cell count is a field of its own and must agree with the size of cells.
        c.cellCount = 25;
        c.cells.resize(25);
    }
    std::printf("column length of two columns of 25 %d\n", ktf_columnlength(&columns));
    ktf_freeslot(slot);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Takes over the user's locale for numbers too: where it has a decimal comma, printf writes
    // 0,5 for 0.5. Outputs can be compared just between runs under the same locale.
    std::setlocale(LC_ALL, "");
    if (argc < 2)
        return usage();
    const std::string command = argv[1];
    if (command == "--tokens") {
        // Standard input is read when the argument is absent; an empty argument counts as a text.
        const std::string text = argc > 2 ? std::string(argv[2]) : readAll();
        return commandTokens(text);
    }
    if (command == "--trace") {
        int next = 2;
        int viewType = 0;
        if (argc > 3 && std::strcmp(argv[2], "--view") == 0) {
            // A type that is not a number becomes 0, which traces without a view.
            viewType = std::atoi(argv[3]);
            next = 4;
        }
        const std::string text = argc > next ? std::string(argv[next]) : readAll();
        return commandTrace(text, viewType);
    }
    // The commands that need operands test for them in their conditions, so a call with too few
    // matches nothing and reaches usage() at the end.
    if (command == "--expand" && argc > 2)
        return commandExpand(argc, argv);
    if (command == "--graph-function" && argc > 3)
        return commandGraphFunction(argc, argv);
    if (command == "--impurity-function" && argc > 2)
        return commandImpurityFunction(argv[2]);
    if (command == "--definitions" && argc > 2)
        return commandDefinitions(argv[2]);
    if (command == "--nodes")
        return commandNodes();
    if (command == "--eval") {
        const bool newline = !(argc > 2 && std::strcmp(argv[2], "--no-newline") == 0);
        return commandEval(newline);
    }
    return usage();
}
