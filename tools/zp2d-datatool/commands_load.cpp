// The text loaders from the shell: each file goes into a slot of its own with
// the loader of the given load type, and the slot is printed as key=value
// lines; the spreadsheet conversion writes its ".spr.csv" file.

#include "commands.h"

#include <ktffile.h>
#include <quantityinfo.h>
#include <spreadsheet.h>

#include <QFile>
#include <QStringList>

#include <algorithm>

namespace {

QString num(double v)
{
    return QString::number(v, 'g', 15);
}

QString joined(const std::vector<double>& values)
{
    QStringList parts;
    for (double v : values)
        parts << num(v);
    return parts.join(QLatin1Char(','));
}

void printStatistics(const KTFStructure& s)
{
    out(QStringLiteral("columns=%1 headerNumber=%2").arg(s.statColumns.size()).arg(s.headerNumber));
    for (size_t k = 0; k < s.statColumns.size(); ++k) {
        const KTFStatColumn& c = s.statColumns[k];
        const QString head = QStringLiteral("column%1 ").arg(k);
        const QString rest = QStringLiteral("number1=%1 number2=%2 name=\"%3\"").arg(c.number1).arg(c.number2).arg(c.name);
        if (c.number2 & 1) {
            out(head + QStringLiteral("text=\"%1\" ").arg(c.text) + rest);
            continue;
        }
        QStringList cells;
        for (const KTFStatCell& cell : c.cells)
            cells << QStringLiteral("(%1,%2,%3)").arg(cell.a).arg(cell.b).arg(num(cell.value));
        out(head + QStringLiteral("cells=%1 ").arg(c.cellCount) + rest + QStringLiteral(" values=") +
            cells.join(QLatin1Char(' ')));
    }
}

void printTables(const KTFStructure& s)
{
    const BiasSet* first = s.tables.empty() ? nullptr : s.tables[0].get();
    out(QStringLiteral("tables=%1 rows=%2 cols=%3 colour=%4")
            .arg(s.tables.size())
            .arg(first ? first->rowCount : 0)
            .arg(first ? first->columnCount : 0)
            .arg(first ? first->colour : -1));
    for (size_t t = 0; t < s.tables.size(); ++t) {
        const BiasSet& b = *s.tables[t];
        out(QStringLiteral("table%1 rows=%2 cols=%3 colour=%4 tags=%5")
                .arg(t)
                .arg(b.rowCount)
                .arg(b.columnCount)
                .arg(b.colour)
                .arg(QStringList(b.rowTags.begin(), b.rowTags.end()).join(QLatin1Char('|'))));
        for (int c = 0; c < b.columnCount; ++c) {
            ElectricalInfo e;
            e.id = b.columnIds[size_t(c)];
            e.resolve(ById);
            out(QStringLiteral("table%1 column%2 id=%3 name=\"%4\" min=%5 max=%6 values=%7")
                    .arg(t)
                    .arg(c)
                    .arg(b.columnIds[size_t(c)])
                    .arg(e.name, num(b.columnMin[size_t(c)]), num(b.columnMax[size_t(c)]),
                         joined(b.columns[size_t(c)])));
        }
    }
}

void printHrx(const KTFStructure& s)
{
    const std::vector<KTFColumn> none;
    const std::vector<KTFColumn>& columns = s.columns && s.columns->columns ? *s.columns->columns : none;
    QStringList inputs;
    for (const KTFColumn& c : columns)
        if (c.isInput)
            inputs << c.name;
    out(QStringLiteral("columns=%1 inputs=%2 rows=%3")
            .arg(columns.size())
            .arg(inputs.join(QLatin1Char(',')))
            .arg(columns.empty() ? 0 : columns[0].cellCount));
    for (const KTFColumn& c : columns) {
        QStringList values;
        for (const KTFCell& cell : c.cells)
            values << num(cell.value);
        out(QStringLiteral("column%1 name=\"%2\" input=%3 values=%4")
                .arg(c.index)
                .arg(c.name)
                .arg(int(c.isInput))
                .arg(values.join(QLatin1Char(','))));
    }
}

// Loads one file into a new slot the way the file opener does; the loader's
// result, or -1 when the file cannot be opened, -2 for an unknown type.
int loadFile(int type, const QString& path, int* slot)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "zp2d-datatool: cannot open %s\n", qPrintable(path));
        return -1;
    }
    const int index = ktf_newslot();
    if (index < 0)
        return -1;
    KTFStructure* s = ktf_slot(index);
    int result = -1;
    switch (type) {
    case KTFLoadStatistics: result = ktfstat_load(s, &file); break;
    case KTFLoadUserData:
        result = path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? ktf_load_csv(s, &file)
                                                                           : ktf_load_user(s, &file);
        break;
    case KTFLoadHrx: result = ktfhrx_load(s, &file); break;
    default:
        ktf_freeslot(index);
        return -2;
    }
    s->loadType = type;
    s->fileName = path;
    ktf_getdatatype(s);
    *slot = index;
    return result;
}

void printLoaded(int type, int index)
{
    const KTFStructure& s = *ktf_slot(index);
    switch (type) {
    case KTFLoadStatistics: printStatistics(s); break;
    case KTFLoadUserData: printTables(s); break;
    case KTFLoadHrx: printHrx(s); break;
    default: break;
    }
    dumpSlot(index);
}

} // namespace

int commandLoad(const Args& args)
{
    const char* usage = "load --type 4|7|11 FILE...";
    int type = 0;
    std::vector<QString> files;
    for (size_t k = 0; k < args.size(); ++k) {
        if (args[k] == "--type" && k + 1 < args.size() && parseInt(args[k + 1], type))
            ++k;
        else if (args[k].rfind("--", 0) == 0)
            return usageError(usage);
        else
            files.push_back(qs(args[k]));
    }
    if (files.empty() || type == 0)
        return usageError(usage);
    int status = 0;
    for (const QString& path : files) {
        int index = -1;
        const int result = loadFile(type, path, &index);
        if (result == -2)
            return usageError(usage);
        out(QStringLiteral("file=%1 result=%2").arg(path).arg(result));
        if (index >= 0)
            printLoaded(type, index);
        status = std::max(status, result == 0 ? 0 : 1);
    }
    std::fflush(stdout);
    for (int i = 0; i < kKTFSlotCount; ++i)
        ktf_freeslot(i);
    return status;
}

int commandSpreadsheet(const Args& args)
{
    if (args.size() != 1)
        return usageError("spreadsheet FILE");
    QString error;
    const QString next = spreadsheetToCsv(qs(args[0]), &error);
    out(QStringLiteral("next=") + next);
    if (!error.isEmpty())
        out(QStringLiteral("error=") + error);
    return error.isEmpty() ? 0 : 1;
}
