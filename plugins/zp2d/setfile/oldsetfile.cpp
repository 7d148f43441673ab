#include <zp2d/setfile/oldsetfile.h>

#include <zp2d/setfile/commandtarget2d.h>
#include <zp2d/setfile/setfile2ddocument.h>
#include <zp2d/setfile/setfile2delements.h>
#include <zp2d/setfile/userfunctions2d.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/cmdlang/qtzpcs.h>
#include <zp2d/cmdlang/zpcs_grammar.h>
#include <zp2d/cmdlang/zpcs_scanner.h>
#include <zp2d/view/tools/cutlinecore.h>
#include <zp2d/view/view2d.h>

#include <utility/dw_warnings.h>
#include <framework/errors/errors.h>
#include <framework/errors/readablefile.h>
#include <framework/xmlsetfile/setfileformats.h>
#include <framework/xmlsetfile/setfilelimits.h>
#include <misc/misc.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <cstring>
#include <iterator>
#include <utility>
#include <vector>

namespace Zp2d {

namespace {

// Special flag word bits that decide the view's modes.
constexpr int kMeshFlag = 0x1;
constexpr int kEdgesFlag = 0x2;
constexpr int kMaterialsFlag = 0x4;
constexpr int kContoursFlag = 0x8;
constexpr int kPointCloudFlag = 0x8000;
// Region selectors of a mesh plot coloured by material and by region.
constexpr int kSelectMaterials = -101;
constexpr int kSelectRegions = -102;

// A file is taken for a 3D keyword set file at its third line that begins
// with a 3D keyword no statement begins with (the 3D reader refuses a 2D
// command file at its third 2D command word).
constexpr int kRefusal3DWordCount = 3;

QString trLegacy(const char* text) { return QCoreApplication::translate("Zephrane", text); }

// The word a statement line begins with.
std::string firstWord(const QString& line)
{
    const QString simplified = line.simplified();
    return simplified.section(QLatin1Char(' '), 0, 0).toLatin1().toStdString();
}

bool is3DKeyword(const std::string& word)
{
    for (const char* keyword : Zp5d::kKeywordSetFile3DWords)
        if (word == keyword)
            return true;
    return false;
}

// Why a statement did not run, for its warning.
QString statusText(int status)
{
    switch (status) {
    case ZpcsSyntaxError: return trLegacy("no statement of the language");
    case ZpcsDivisionByZero: return trLegacy("a division by zero");
    case ZpcsNegativeRoot: return trLegacy("the root of a negative number");
    case ZpcsAsinDomain: return trLegacy("asin outside -1 .. 1");
    case ZpcsAcosDomain: return trLegacy("acos outside -1 .. 1");
    default: return trLegacy("status %1").arg(status);
    }
}

// The statement lines with their line numbers: the line as the file holds
// it, for the warnings, and where its statements end (before the comment
// that ends the line, if any).
struct StatementLine {
    int number;
    QString text;
    int statementsEnd;
};

// Where the statements of a line end: before the comment that ends it. A
// comment is no statement: it neither runs nor counts, and a statement it
// follows is whole at the line's end (handed over with it, the comment
// would make a line whose statement ran read as one that did not). Only a
// line with a hash sign can hold one, and only that line is scanned for it.
int statementsEnd(const QString& line)
{
    if (!line.contains(QLatin1Char('#')))
        return line.size();
    const QByteArray text = line.toLatin1();
    return int(zpcs_commentStart(text.constData(), size_t(text.size())));
}

// A line as the language takes it: Latin-1, without its comment, with its
// line end, so that a whole statement parses to the end and the status
// tells a line that ran from one that did not.
QByteArray statementText(const StatementLine& line)
{
    return line.text.leftRef(line.statementsEnd).toLatin1() + '\n';
}

// The command language's globals for one file: the plug-in as host, the
// view as target, and an evaluator, all handed back when the read ends.
class CommandSession {
public:
    explicit CommandSession(View& view) : m_host(view.application())
    {
        m_previousHost = CommandHost::install(&m_host);
        zpcs_targetView = m_host.targetOf(view);
    }
    ~CommandSession()
    {
        zpcs_targetView = nullptr;
        CommandHost::install(m_previousHost);
    }
    CommandSession(const CommandSession&) = delete;
    CommandSession& operator=(const CommandSession&) = delete;

    void settle() { m_host.settle(); }

private:
    PluginCommandHost m_host;
    CommandHost* m_previousHost = nullptr;
    QtZpCs m_evaluator; // after the host: it is gone before the host is
};

std::vector<FunctionLevel> levelsOf(const Plot& plot)
{
    std::vector<FunctionLevel> levels;
    for (const PlotLevel& level : plot.levels)
        levels.push_back({level.slot, level.biasSet});
    return levels;
}

} // namespace

OldSetFile::~OldSetFile() = default;

int OldSetFile::colourModeFor(int flags, int selector, int current)
{
    if (flags & kContoursFlag)
        return 2;
    if (flags & kMaterialsFlag) {
        if (selector == kSelectMaterials)
            return 0;
        if (selector == kSelectRegions)
            return 1;
    }
    return current;
}

int OldSetFile::displayModeFor(int flags)
{
    const auto has = [flags](int bits) { return (flags & bits) == bits; };
    if (has(kPointCloudFlag))
        return 4;
    if (has(kMaterialsFlag | kEdgesFlag | kMeshFlag))
        return 3;
    if (has(kMaterialsFlag | kEdgesFlag))
        return 0;
    if (has(kMeshFlag))
        return 1;
    if (has(kEdgesFlag))
        return 2; // edges without materials: the materials case is above
    return 0;
}

QKor::Error::Status OldSetFile::read(const QString& fileName)
{
    CommandSession session(m_view);
    // Impurity functions are current until the plot says otherwise.
    makeImpurityFunctionsCurrent();

    const QString nativeName = QDir::toNativeSeparators(fileName);
    // What the statements report about the file goes through one limiter.
    DW_WarningScope warnings(nativeName.toStdString());
    QFile file(fileName);
    QString problem;
    if (!Zp5d::openRegularFile(file, QIODevice::ReadOnly, &problem))
        return Zp5d::cannotReadFileBecause(nativeName, problem);

    // The whole text is looked at before any line runs, so that a refused
    // file changes nothing. A bad line is passed over, but binary zeros mean
    // no set file at all (a data or garbage file given by mistake): loading
    // it must not read as success. A last line without its line end is a
    // line like the others (hand-written files often end so).
    const MiscTextCheck check = misc_checkTextFile(QFile::encodeName(fileName).constData());
    if (check.zeroByte)
        return Zp5d::Errors::cannotReadSetFile(
            nativeName, QCoreApplication::translate("Zephrane", "Legacy Set File error: not a text file"));

    // Every line is counted as it is read, before any runs, and the read
    // ends at the first one past its kind's limit: each statement, split
    // from its line as the run splits it (at ';'), by its kind, with the
    // cutlines and labels the plot holds; a line the run would pass over
    // (text that is no statement) as one of those; and a file of another
    // view's kind. Blank and comment lines are no statements: they are
    // neither kept, counted nor run.
    std::vector<StatementLine> lines;
    {
        Zp5d::SetFileElementCount elements(Zp5d::SetFileFormat::Lines2D);
        if (const Plot* plot = m_view.plot()) {
            elements.setHeld(QStringLiteral("label"), plot->labelCount);
            if (plot->type == PlotTypeMesh)
                elements.setHeld(QStringLiteral("cutline"), storedCutlineCount(*plot));
        }
        const QString passedOver = QLatin1String(Zp5d::kSetFileNoStatementLine);
        int words3D = 0;
        QTextStream in(&file);
        for (int number = 1; !in.atEnd(); ++number) {
            QString text = in.readLine();
            text.remove(QLatin1Char('\r'));
            if (text.startsWith(QLatin1Char('#')))
                continue;
            const int end = statementsEnd(text);
            if (text.leftRef(end).trimmed().isEmpty())
                continue;
            StatementLine line{number, std::move(text), end};
            try {
                bool rest = false;
                const std::vector<int> rules = zpcs_statementsOf(statementText(line).constData(), &rest);
                for (const int rule : rules)
                    elements.add(QLatin1String(zpcs_statementWord(rule)));
                if (rest || rules.empty())
                    elements.add(passedOver);
            } catch (const QString& refusal) {
                return Zp5d::Errors::cannotReadSetFile(nativeName, refusal);
            }
            const std::string word = firstWord(line.text);
            if (is3DKeyword(word) && !zpcs_isKeyword(word) && ++words3D >= kRefusal3DWordCount) {
                const Plot* plot = m_view.plot();
                return Zp5d::Errors::cannotReadSetFile(
                    nativeName, trLegacy("The set file is for %1; the view shows %2.")
                                    .arg(trLegacy("a 3D view"), plotTypeText(plot ? plot->type : 0)));
            }
            lines.push_back(std::move(line));
        }
    }

    // A line that does not run is passed over and named (the warnings of a
    // file are limited); a file of which no statement runs is no set file.
    int statements = 0;
    int ran = 0;
    QString firstFailure;
    for (const StatementLine& line : lines) {
        const int status = zpcs_eval(kZpcsTagText, statementText(line).constData(), 0, nullptr, kZpcsTagEcho, 0);
        zpcs_repaintTarget();
        ++statements;
        if (status == ZpcsSuccess || status == ZpcsQuit) {
            ++ran;
            continue;
        }
        const QString why = trLegacy("line %1 does not run (%2)").arg(line.number).arg(statusText(status));
        if (firstFailure.isEmpty())
            firstFailure = why;
        DW_warn(QStringLiteral("Warning: %1: %2: \"%3\"\n").arg(nativeName, why, line.text).toStdString());
    }
    // The labels the statements gave are placed together.
    session.settle();
    if (statements > 0 && ran == 0)
        return Zp5d::Errors::cannotReadSetFile(
            nativeName, trLegacy("Legacy Set File error: no line of the file runs; %1").arg(firstFailure));
    file.close();

    Plot* plot = m_view.plot();
    if (!plot)
        return Zp5d::Errors::success();
    const int flags = plot->flags[1];
    // Recorded, so that Undo of the load and the rollback of a failed one
    // give back the choices the menus show.
    m_view.setViewChoices(colourModeFor(flags, plot->display.mesh.regions.selector, m_view.fillMode),
                          displayModeFor(flags));

    if (plot->type == PlotTypeXY) {
        if (!reevaluateUserFunctions(true, levelsOf(*plot)))
            return Zp5d::Errors::cannotReadSetFile(
                nativeName, QCoreApplication::translate("Zephrane", "Legacy Set File error: Can't define Graph function"));
    } else if (plot->type == PlotTypeMesh) {
        if (!reevaluateUserFunctions(false, levelsOf(*plot)))
            return Zp5d::Errors::cannotReadSetFile(
                nativeName,
                QCoreApplication::translate("Zephrane", "Legacy Set File error: Can't define Impurity function"));
    }
    return Zp5d::Errors::success();
}

QKor::Error::Status readLegacySetFile2D(View& view, const QString& fileName)
{
    OldSetFile reader(view);
    return reader.read(fileName);
}

} // namespace Zp2d
