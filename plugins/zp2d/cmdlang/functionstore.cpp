// The user-function store and its definitions file. Only the macros are kept
// in the file; functions live until the process ends unless a set file saves
// them. The file is written and read as UTF-8.

#include <zp2d/cmdlang/functionstore.h>

#include <zp2d/cmdlang/commandseams.h>

#include <framework/errors/errors.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <framework/errors/readablefile.h>
#include <framework/errors/reporter.h>
#include <framework/errors/savefile.h>
#include <framework/errors/unattended.h>
#include <framework/views/toolkitdialogs.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QTextStream>

#include <cstdio>

namespace Zp2d {

std::vector<UserFunction> FunctionStore::graphFunctions;
std::vector<UserFunction> FunctionStore::impurityFunctions;
std::vector<UserMacro> FunctionStore::userMacros;
int FunctionStore::graphFunctionCount = 0;
int FunctionStore::impurityFunctionCount = 0;
int FunctionStore::macroCount = 0;
FunctionType FunctionStore::currentFunctionType = Impurity;

namespace {

// The comment every save writes last: a file without it was cut short.
constexpr char kDefinitionsTrailer[] = "# end of function-macro information";

QString tr(const char* text)
{
    return QCoreApplication::translate("FunctionsDlg", text);
}

FunctionMessageSink& messageSink()
{
    static FunctionMessageSink sink;
    return sink;
}

void reportFunctionError(const QString& text)
{
    Zp5d::reportError(Zp5d::Errors::customError(tr("Function Error"), text));
}

std::vector<UserFunction>& listOf(int type)
{
    return type == Impurity ? FunctionStore::impurityFunctions : FunctionStore::graphFunctions;
}

// setFunction drops a function without a definition.
bool storable(const UserFunction& function)
{
    return !function.definition.isEmpty();
}

// Storing at the index adds an entry: the list keeps no holes, so an index
// at its length or beyond it appends.
bool appends(size_t length, int index)
{
    return size_t(index) >= length;
}

void syncCounts()
{
    FunctionStore::graphFunctionCount = int(FunctionStore::graphFunctions.size());
    FunctionStore::impurityFunctionCount = int(FunctionStore::impurityFunctions.size());
    FunctionStore::macroCount = int(FunctionStore::userMacros.size());
}

void registerGraphQuantity(int index, const UserFunction& f)
{
    ElectricalInfo known;
    known.name = f.name;
    known.resolve(ByName);
    if (known.id == -1) {
        ElectricalInfo::add(kFirstGraphFunctionId + index, f.name, f.units);
        return;
    }
    if (known.units == f.units)
        return;
    // Every registry entry of the id takes the function's units; the
    // registry is rebuilt in its own order.
    std::vector<ElectricalInfo> entries;
    for (int i = 0; i < ElectricalInfo::count(); ++i)
        entries.push_back(ElectricalInfo::at(i));
    ElectricalInfo::clear();
    for (const ElectricalInfo& e : entries)
        ElectricalInfo::add(e.id, e.name, e.id == known.id ? f.units : e.units);
}

void registerImpurityQuantity(int index, const UserFunction& f)
{
    ImpurityInfo known;
    known.name = f.name;
    known.resolve(ByName);
    if (known.id == -1) {
        ImpurityInfo::add(kFirstImpurityFunctionId - index, f.name, f.units, false, 0);
        return;
    }
    if (known.units == f.units)
        return;
    // The registry keeps one entry per id; it is replaced in place.
    ImpurityInfo::add(known.id, known.name, f.units, known.logarithmic, known.nextComponent);
}

struct LoadState {
    QString error;
    QString offendingLine;

    void record(const QString& text, const QString& line)
    {
        error = text;
        offendingLine = line;
    }
};

} // namespace

FunctionStore::FunctionStore(CommandView* view)
{
    currentFunctionType = view && view->plotType() == XYGraphPlot ? Graph : Impurity;
}

FunctionStore::~FunctionStore() = default;

void FunctionStore::setMessageSink(FunctionMessageSink sink)
{
    messageSink() = std::move(sink);
}

void FunctionStore::inform(QWidget* parent, const QString& title, const QString& text) const
{
    if (messageSink()) {
        messageSink()(parent, title, text);
        return;
    }
    // A set file's function in a batch run or a remote request: nobody is
    // there to close a box.
    if (Zp5d::isUnattended() || !qobject_cast<QApplication*>(QCoreApplication::instance())) {
        Zp5d::tellUnattended(Zp5d::Errors::customNotice(title, text));
        return;
    }
    // Said by the functions dialog, which holds its view.
    Zp5d::runBox(Zp5d::kNoView, QMessageBox::Information, parent, title, text, QMessageBox::Ok);
}

int FunctionStore::setMacro(const QString& oldName, UserMacro& macro)
{
    if (macro.name.isEmpty() || macro.definition.isEmpty())
        return 1;
    int match = -1;
    for (size_t i = 0; i < userMacros.size() && match < 0; ++i) {
        if (userMacros[i].name == oldName) {
            userMacros[i].name = macro.name;
            match = int(i);
        } else if (userMacros[i].name == macro.name) {
            match = int(i);
        }
    }
    if (match < 0) {
        userMacros.push_back(macro);
        match = int(userMacros.size()) - 1;
    }
    macro.definition.replace(QLatin1Char('\n'), QLatin1Char(' '));
    userMacros[size_t(match)].definition = macro.definition;
    syncCounts();
    return match;
}

void FunctionStore::removeMacro(int row)
{
    if (row < 0 || size_t(row) >= userMacros.size())
        return;
    userMacros.erase(userMacros.begin() + row);
    syncCounts();
}

int FunctionStore::setFunction(int type, int index, const UserFunction& function)
{
    if (!storable(function) || index < 0)
        return 1;
    std::vector<UserFunction>& list = listOf(type);
    if (appends(list.size(), index)) {
        if (int(list.size()) >= kMaxUserFunctions)
            return 0;
        // The quantity is registered under the function's real position.
        index = int(list.size());
        list.push_back(UserFunction());
        syncCounts();
        if (type == Impurity)
            registerImpurityQuantity(index, function);
        else
            registerGraphQuantity(index, function);
    }
    list[size_t(index)] = function;
    return 1;
}

int FunctionStore::lengthAfter(int type, const std::vector<UserFunction>& functions)
{
    size_t length = listOf(type).size();
    for (size_t i = 0; i < functions.size(); ++i)
        if (storable(functions[i]) && appends(length, int(i)))
            ++length;
    return int(length);
}

QString FunctionStore::fullListText(int type)
{
    return (type == Impurity ? tr("At most %1 impurity functions can be defined: delete one before adding another.")
                             : tr("At most %1 graph functions can be defined: delete one before adding another."))
        .arg(kMaxUserFunctions);
}

void FunctionStore::removeFunction(int index)
{
    std::vector<UserFunction>& list = listOf(currentFunctionType);
    if (index < 0 || size_t(index) >= list.size())
        return;
    const UserFunction entry = list[size_t(index)];
    if (currentFunctionType == Impurity)
        ImpurityInfo::remove(entry.name);
    else
        ElectricalInfo::remove(entry.name);
    list.erase(list.begin() + index);
    syncCounts();
}

QString FunctionStore::functionName(int type, int index) const
{
    return listOf(type).at(size_t(index)).name;
}

QString FunctionStore::functionDefinition(int type, int index) const
{
    return listOf(type).at(size_t(index)).definition;
}

QString FunctionStore::functionUnits(int type, int index) const
{
    return listOf(type).at(size_t(index)).units;
}

QString FunctionStore::definitionsFilePath()
{
    const QString home = QDir::homePath();
    if (home.isEmpty())
        return QStringLiteral("zpfunctions");
    return QStringLiteral("%1/.config/korvane/zpfunctions").arg(home);
}

bool FunctionStore::saveDefinitions()
{
    const QString path = definitionsFilePath();
    const QString directory = QFileInfo(path).path();
    if (!QDir::homePath().isEmpty() && !QDir().mkpath(directory)) {
        reportFunctionError(tr("Directory %1 could not be created.").arg(directory));
        return false;
    }
    // Written beside the old file and renamed over it: a save that fails
    // part-way keeps the functions saved before.
    Zp5d::SaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        reportFunctionError(tr("The file: %1 could not be opened.").arg(path) + QLatin1Char('\n') + file.cause());
        return false;
    }
    QTextStream out(&file);
    out.setCodec("UTF-8");
    out << "# Zephrane\n"
        << "# Function & Function Macro Information\n"
        << "#\n"
        << "# DO NOT EDIT BY HAND!\n"
        << "#\n";
    for (size_t k = 0; k < userMacros.size(); ++k) {
        out << QStringLiteral("m %1\n").arg(k + 1);
        out << QStringLiteral("n %1\n").arg(userMacros[k].name);
        out << QStringLiteral("d %1\n").arg(userMacros[k].definition);
        out << "e\n";
    }
    out << kDefinitionsTrailer << "\n";
    out.flush();
    if (!file.commit()) {
        reportFunctionError(tr("The file: %1 could not be written.").arg(path) + QLatin1Char('\n') + file.cause());
        return false;
    }
    inform(messageParent(), tr("Function Information"), tr("Functions saved."));
    return true;
}

void FunctionStore::loadDefinitions()
{
    const QString path = definitionsFilePath();
    if (!QFileInfo(path).isReadable()) {
        reportFunctionError(tr("The file: %1 could not be read.").arg(path));
        return;
    }
    QFile file(path);
    if (!Zp5d::openRegularFile(file)) {
        reportFunctionError(tr("The file: %1 could not be opened.").arg(path));
        return;
    }
    QWidget* const active = qobject_cast<QApplication*>(QCoreApplication::instance())
                                ? QApplication::activeWindow()
                                : nullptr;
    LoadState state;
    auto showError = [&] {
        if (state.error.isEmpty())
            return;
        inform(active, tr("Function Error"), state.error + QLatin1Char('\n') + state.offendingLine);
        state.error.clear();
    };
    char buffer[kMaxDefinitionsLine + 1];
    int lineNumber = 0;
    bool lineEnded = true;
    auto readLine = [&](QString* line) {
        const qint64 n = file.readLine(buffer, sizeof buffer);
        if (n <= 0)
            return false;
        // A piece of a longer line goes on in the next read.
        if (lineEnded)
            ++lineNumber;
        lineEnded = buffer[n - 1] == '\n';
        *line = QString::fromUtf8(buffer, int(n));
        return true;
    };

    // The whole file is read before anything is stored: a file cut short
    // (inside a line, inside a section, or before the closing comment that
    // every save writes last) stores nothing of it.
    std::vector<UserMacro> read;
    QString cut;
    bool closed = false;
    QString line;
    while (readLine(&line)) {
        if (line.startsWith(QLatin1Char('#'))) {
            closed = closed || line.simplified() == QLatin1String(kDefinitionsTrailer);
            continue;
        } else if (line.startsWith(QLatin1Char('m'))) {
            closed = false;
            const int opened = lineNumber;
            UserMacro macro;
            bool sectionClosed = false;
            QString inner;
            while (!sectionClosed && readLine(&inner)) {
                const QString simple = inner.simplified();
                const QChar key = simple.isEmpty() ? QChar() : simple.at(0);
                const int blank = simple.indexOf(QLatin1Char(' '));
                const QString value = blank < 0 ? simple : simple.mid(blank + 1);
                if (key == QLatin1Char('n')) {
                    macro.name = value;
                } else if (key == QLatin1Char('d')) {
                    macro.definition = value;
                } else if (key == QLatin1Char('e')) {
                    read.push_back(macro);
                    sectionClosed = true;
                } else {
                    state.record(tr("Unknown line in function-macro section."), simple);
                }
            }
            if (!sectionClosed) {
                cut = tr("inside the macro section that begins on line %1").arg(opened);
                break;
            }
        } else {
            closed = closed && line.simplified().isEmpty();
            state.record(tr("Unknown section encountered."), line);
        }
        showError();
    }
    showError();
    file.close();
    if (cut.isEmpty() && !lineEnded)
        cut = tr("inside line %1").arg(lineNumber);
    if (cut.isEmpty() && !closed)
        cut = tr("after line %1, before its closing comment").arg(lineNumber);
    if (!cut.isEmpty()) {
        reportFunctionError(tr("The file: %1 ends %2: it was cut short, and no macro of it was loaded.").arg(path, cut));
        return;
    }
    for (UserMacro& macro : read)
        setMacro(QString(), macro);
    fillTables();
    inform(messageParent(), tr("Function Information"), tr("Functions loaded."));
}

} // namespace Zp2d
