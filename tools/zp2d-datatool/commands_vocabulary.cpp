// Vocabulary, data-error and static-table commands.

#include <tools/zp2d-datatool/commands.h>

#include <zp2d/qtzpktf/ktferror.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/qtzpktf/statictables.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

// Converts text and numbers for the tool's commands and runs the commands on the error,
// static-table and vocabulary functions. The helpers stand outside the unnamed namespace, so the
// tool's other command files can call them. commandVocabulary turns the table name into a type,
// and the lookup and dump templates then print entries through the line() overload for that type.
// The vocabulary functions are static, so what one step adds or removes counts for the steps after
// it.
QString qs(const std::string& text)
{
    return QString::fromLocal8Bit(text.c_str());
}

// The length is passed to fwrite, so the text is not cut at a zero character. Writing through
// stdio keeps these lines in order with other stdio output to stdout.
void out(const QString& line)
{
    const QByteArray bytes = line.toLocal8Bit();
    std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
    std::fputc('\n', stdout);
}

// Accepts a whole decimal number and leaves value alone on failure, so a caller's default such as
// -1 survives.
bool parseInt(const std::string& text, int& value)
{
    char* end = nullptr;
    errno = 0;
    const long v = std::strtol(text.c_str(), &end, 10);
    // *end refuses trailing characters as in "12x", errno a number too large for long, and the
    // range test one that fits a 64-bit long but not an int.
    if (text.empty() || *end || errno || v < INT32_MIN || v > INT32_MAX)
        return false;
    value = int(v);
    return true;
}

// Follows the same rules as parseInt: the whole text must be used, and value changes on success
// alone. "1e999" is refused through errno, while "inf" is a form that strtod accepts.
bool parseDouble(const std::string& text, double& value)
{
    char* end = nullptr;
    errno = 0;
    const double v = std::strtod(text.c_str(), &end);
    if (text.empty() || *end || errno)
        return false;
    value = v;
    return true;
}

// Returns 2 so that a caller can print the message and leave in one statement.
int usageError(const char* what)
{
    std::fprintf(stderr, "zp2d-datatool: %s\n", what);
    return 2;
}

// The category and the line must be integers, while the message is free text. The result is 0 once
// the error has been passed on, whatever its category.
int commandError(const Args& args)
{
    int category = 0;
    int line = 0;
    if (args.size() != 3 || !parseInt(args[0], category) || !parseInt(args[2], line))
        return usageError("error CATEGORY MESSAGE LINE");
    ktf_error(category, qs(args[1]), line);
    return 0;
}

int commandTables(const Args&)
{
    // The entry starts with just its id; resolve(ById) works from that, and the name it leaves is
    // the last value printed.
    PackageInfo miss;
    miss.id = 94;
    miss.resolve(ById);
    out(QStringLiteral("packages=%1 regparams=%2 angles=%3 angle[6]=%4 package[94]=%5")
            .arg(PackageInfo::count())
            .arg(RegionParamInfo::count())
            .arg(angleLabels().size())
            .arg(angleLabels()[6], miss.name));
    return 0;
}

namespace {

QString flag(bool b)
{
    return b ? QStringLiteral("1") : QStringLiteral("0");
}

// The overloads differ in the entry type, which lets the templates below call line() without
// knowing the table. A new table needs its own overload.
QString line(const ElectricalInfo& e)
{
    return QStringLiteral("id=%1 name=%2 units=%3").arg(e.id).arg(e.name, e.units);
}

QString line(const ImpurityInfo& e)
{
    return QStringLiteral("id=%1 name=%2 units=%3 log=%4 next=%5")
        .arg(e.id)
        .arg(e.name, e.units, flag(e.logarithmic))
        .arg(e.nextComponent);
}

QString line(const MaterialInfo& e)
{
    return QStringLiteral("id=%1 name=%2 class=%3").arg(e.id).arg(e.name).arg(e.materialClass);
}

// Fills one key field and lets resolve work from it. False means that the id was not a number; the
// result of resolve is not tested, so a key without an entry prints a line too.
template <class Info>
bool lookup(const std::string& how, const std::string& key)
{
    Info e;
    if (how == "--lookup-name") {
        e.name = qs(key);
        e.resolve(ByName);
    } else {
        if (!parseInt(key, e.id))
            return false;
        e.resolve(ById);
    }
    out(line(e));
    return true;
}

// pos is the place in the table, not the id, so it can shift when entries are added or removed.
template <class Info>
void dump()
{
    for (int i = 0; i < Info::count(); ++i)
        out(QStringLiteral("pos=%1 ").arg(i) + line(Info::at(i)));
}

} // namespace

int commandVocabulary(const std::string& table, const Args& args)
{
    // A table name other than these two is treated as the materials in the branches below.
    const bool electricals = table == "electricals";
    const bool impurities = table == "impurities";
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& step = args[i];
        // Arguments after this step: with four in total and i at 0 it is 3, just enough for "add
        // ID NAME UNITS".
        const size_t left = args.size() - i - 1;
        if (step == "--lookup-name" || step == "--lookup-id") {
            if (left < 1)
                return usageError("a lookup needs its key");
            const std::string& key = args[++i];
            const bool ok = electricals ? lookup<ElectricalInfo>(step, key)
                            : impurities ? lookup<ImpurityInfo>(step, key)
                                         : lookup<MaterialInfo>(step, key);
            if (!ok)
                return usageError("bad id");
        } else if (step == "dump") {
            if (electricals)
                dump<ElectricalInfo>();
            else if (impurities)
                dump<ImpurityInfo>();
            else
                dump<MaterialInfo>();
        } else if (step == "remove" && !table.empty() && table != "materials") {
            // Removal is by name and is offered for electricals and impurities; for materials the
            // word ends as an unknown step.
            if (left < 1)
                return usageError("remove NAME");
            const QString name = qs(args[++i]);
            if (electricals)
                ElectricalInfo::remove(name);
            else
                ImpurityInfo::remove(name);
        } else if (step == "clear" && electricals) {
            ElectricalInfo::clear();
        } else if (step == "standard" && impurities) {
            ImpurityInfo::addStandardQuantities();
        } else if (step == "add") {
            int id = 0;
            if (electricals) {
                // The count is tested first, so the indexing after it stays inside args.
                if (left < 3 || !parseInt(args[i + 1], id))
                    return usageError("add ID NAME UNITS");
                ElectricalInfo::add(id, qs(args[i + 2]), qs(args[i + 3]));
                // Leaves i on the last value used; the loop then moves to the next step.
                i += 3;
            } else if (impurities) {
                int log = 0;
                int next = -1;
                if (left < 5 || !parseInt(args[i + 1], id) || !parseInt(args[i + 4], log) ||
                    !parseInt(args[i + 5], next))
                    return usageError("add ID NAME UNITS LOG NEXT");
                // LOG is given as a number, and anything but 0 turns the logarithmic flag on.
                ImpurityInfo::add(id, qs(args[i + 2]), qs(args[i + 3]), log != 0, next);
                i += 5;
            } else {
                int cls = 0;
                if (left < 3 || !parseInt(args[i + 1], id) || !parseInt(args[i + 3], cls))
                    return usageError("add ID NAME CLASS");
                MaterialInfo::add(id, qs(args[i + 2]), cls);
                i += 3;
            }
        } else {
            // A step that exists for another table, such as clear for impurities, also ends here,
            // so the message names the table.
            std::fprintf(stderr, "zp2d-datatool: unknown step '%s' for %s\n", step.c_str(), table.c_str());
            return 2;
        }
    }
    return 0;
}
