// The text loaders from the shell: each file goes into a slot of its own with
// the loader of the given load type, and the slot is printed as key=value
// lines; the spreadsheet conversion writes its ".spr.csv" file.

#include <tools/zp2d-datatool/commands.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/qtzpktf/spreadsheet.h>

#include <QFile>
#include <QStringList>

#include <algorithm>

namespace {

// Loads text files of four load types into slots and prints each in the layout that suits its
// type, followed by the general slot dump. commandLoad installs a technology before the first
// file, because models register into it while loading; loadFile chooses the loader and printLoaded
// the matching printer. Technology and measured-data files are read after all models, and the
// evaluation, lookup and technology dump follow in that order. The slots are freed last.
// commandSpreadsheet is independent of this and uses no slot itself.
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
        // The lowest bit of number2 marks a text column: 3 prints the text, 2 prints the cells. A
        // text column has no cell list in the output.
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
    // The summary line describes the first table only. Without any table it reports 0 rows, 0
    // columns and colour -1.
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
        // columnCount sets the range, so the ids, minima, maxima and value lists must all be at
        // least that long.
        for (int c = 0; c < b.columnCount; ++c) {
            // A table stores only column ids; the readable name is looked up from the id for each
            // column.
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
    // Either pointer may be null. The empty local list then takes the place of the real one, so
    // the code below needs no special case; it has to live as long as this reference.
    const std::vector<KTFColumn>& columns = s.columns && s.columns->columns ? *s.columns->columns : none;
    QStringList inputs;
    for (const KTFColumn& c : columns)
        if (c.isInput)
            inputs << c.name;
    // The row count is the first column's cellCount, while the lines below print however many
    // cells each column really holds.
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

// Expects s.rsm to be set; printLoaded sends only response-surface slots here. inputCount limits
// every list that is indexed by input.
void printModel(const KTFStructure& s)
{
    const KTFRsm& m = *s.rsm;
    QStringList inputs;
    for (int i = 0; i < m.inputCount; ++i)
        inputs << QStringLiteral("%1[%2,%3]").arg(m.inputs[i].name, num(m.inputs[i].low), num(m.inputs[i].high));
    out(QStringLiteral("title=%1 model=%2 polyTerms=%3 inputs=%4")
            .arg(m.title)
            .arg(m.model)
            .arg(m.polyTerms)
            .arg(inputs.join(QLatin1Char(','))));
    out(QStringLiteral("output=%1 scale=[%2,%3] measuredShift=%4")
            .arg(m.outputName, num(m.outputLow), num(m.outputHigh), num(m.measuredShift)));
    QStringList transforms;
    for (int i = 0; i < m.inputCount; ++i)
        transforms << QString::number(m.inputs[i].transform);
    out(QStringLiteral("transforms=%1 constant=%2 expression=%3").arg(transforms.join(QLatin1Char(',')), num(m.constant), m.expression));
    // Copies the first inputCount entries of each coefficient array into a vector that joined
    // accepts. With two inputs, linear[0] and linear[1] are printed and anything beyond them is
    // left out.
    std::vector<double> linear(m.linear, m.linear + m.inputCount);
    std::vector<double> quadratic(m.quadratic, m.quadratic + m.inputCount);
    std::vector<double> cubic(m.cubic, m.cubic + m.inputCount);
    out(QStringLiteral("linear=%1 quadratic=%2 cubic=%3").arg(joined(linear), joined(quadratic), joined(cubic)));
    // Each pass prints row i of both interaction tables, cut to inputCount entries. The
    // placeholder %1 occurs twice in the format, and a single arg(i) fills both.
    for (int i = 0; i < m.inputCount; ++i) {
        std::vector<double> a(m.interaction[i], m.interaction[i] + m.inputCount);
        std::vector<double> b(m.interaction2[i], m.interaction2[i] + m.inputCount);
        out(QStringLiteral("interaction[%1]=%2 interaction2[%1]=%3").arg(i).arg(joined(a), joined(b)));
    }
    for (int c = 0; c < m.coefficientCount; ++c)
        out(QStringLiteral("coefficient %1=%2").arg(m.coefficientNames[c], num(m.coefficientValues[c])));
    // Bounded by the stored count and by the vector's real size, so the smaller of the two
    // decides.
    for (int d = 0; d < m.dataCount && size_t(d) < m.data.size(); ++d)
        out(QStringLiteral("datapoint[%1]=%2").arg(d).arg(joined(m.data[size_t(d)])));
    out(QStringLiteral("infoCount=%1").arg(m.infoCount));
    // Trimming removes line ends kept in the stored text, which would otherwise split an entry
    // over two output lines.
    for (int k = 0; k < m.infoCount; ++k)
        out(QStringLiteral("info[%1]=%2").arg(k).arg(m.info[size_t(k)].trimmed()));
}

void dumpTechnology(const KTFTechnology& t)
{
    out(QStringLiteral("title=") + t.title);
    for (int i = 0; i < t.inputCount; ++i) {
        const KTFInput& in = t.inputs[i];
        // Strings go in as groups and the integer alone: the first arg fills %1 to %5, the
        // distribution takes the lowest one left, %6, and the last call fills %7 and %8. Moving a
        // call therefore moves its value to another key.
        out(QStringLiteral("%1 range=[%2,%3] nominal=%4 value=%5 distribution=%6 mean=%7 sdev=%8")
                .arg(in.name, num(in.rangeLow), num(in.rangeHigh), num(in.nominal), num(in.value))
                .arg(in.distribution)
                .arg(num(in.mean), num(in.sdev)));
    }
    for (int o = 0; o < t.outputCount; ++o) {
        // The trailing underscore keeps this name from hiding the function out, which is called a
        // few lines below.
        const KTFOutput& out_ = t.outputs[o];
        QStringList limits, enabled;
        // Limit k and enabled flag k belong together, and both are printed for every k, so a
        // disabled limit still shows its value.
        for (int k = 0; k < kSpcLimitCount; ++k) {
            limits << num(out_.spc[k]);
            enabled << QString::number(out_.spcEnabled[k]);
        }
        // A measured experiment is optional; "none" keeps a missing one apart from a real value of
        // 0.
        out(QStringLiteral("%1 spc=%2 enabled=%3 experiment=%4")
                .arg(out_.name, limits.join(QLatin1Char(',')), enabled.join(QLatin1Char(',')),
                     out_.hasExperiment ? num(out_.experiment) : QStringLiteral("none")));
    }
    for (size_t r = 0; r < t.measured.size(); ++r) {
        QStringList entries;
        for (const KTFMeasuredValue& v : t.measured[r])
            entries << QStringLiteral("%1=%2(%3,%4)").arg(v.name, num(v.value), num(v.low), num(v.high));
        out(QStringLiteral("measured[%1] ").arg(r) + entries.join(QLatin1Char(' ')));
    }
}

// Loads one file into a new slot the way the file opener does; the loader's
// result, or -1 when the file cannot be opened, -2 for an unknown type.
int loadFile(int type, const QString& path, int* slot)
{
    // Opened before a slot is requested, so a missing file uses none.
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
        // The extension alone chooses the reader, without regard to case: "DATA.CSV" goes to
        // ktf_load_csv, and any other name to ktf_load_user.
        result = path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? ktf_load_csv(s, &file)
                                                                           : ktf_load_user(s, &file);
        break;
    case KTFLoadHrx: result = ktfhrx_load(s, &file); break;
    case KTFLoadResponseSurface:
        // This case finishes by itself because the slot is named after the model's title; the
        // shared ending below would overwrite that with the path.
        result = ktfrsm_load(s, &file);
        s->loadType = type;
        s->fileName = s->rsm->title; // what the file opener records for a model
        ktf_getdatatype(s);
        *slot = index;
        return result;
    default:
        // The type is unknown only once the switch is reached, so the slot taken above is given
        // back, and the caller's index keeps its initial value.
        ktf_freeslot(index);
        return -2;
    }
    // Reached whatever the loader returned. The slot is handed over even after an error, so the
    // caller can still print what was read and remains responsible for freeing it.
    s->loadType = type;
    s->fileName = path;
    ktf_getdatatype(s);
    *slot = index;
    return result;
}

// The type must be the one the slot was loaded with, since each printer reads different members of
// the structure.
void printLoaded(int type, int index)
{
    const KTFStructure& s = *ktf_slot(index);
    switch (type) {
    case KTFLoadStatistics: printStatistics(s); break;
    case KTFLoadUserData: printTables(s); break;
    case KTFLoadHrx: printHrx(s); break;
    case KTFLoadResponseSurface: printModel(s); break;
    default: break;
    }
    dumpSlot(index);
}

} // namespace

int commandLoad(const Args& args)
{
    const char* usage = "load --type 4|6|7|11 FILE... [--then-tech FILE] [--then-measured FILE] [--eval-nominal] "
                        "[--dump-tech] [--find NAME]";
    // 0 means that no type was given and is refused after the loop, together with an empty file
    // list.
    int type = 0;
    std::vector<QString> files;
    QString technologyFile;
    QString measuredFile;
    QString find;
    bool evalNominal = false;
    bool dumpTech = false;
    for (size_t k = 0; k < args.size(); ++k) {
        // Tells whether another word follows. An option that needs a value but stands last fails
        // its own test and reaches the check for a leading "--", which ends in the usage message.
        // Options may stand before, between or after the file names.
        const bool value = k + 1 < args.size();
        if (args[k] == "--type" && value && parseInt(args[k + 1], type))
            ++k;
        else if (args[k] == "--then-tech" && value)
            technologyFile = qs(args[++k]);
        else if (args[k] == "--then-measured" && value)
            measuredFile = qs(args[++k]);
        else if (args[k] == "--find" && value)
            find = qs(args[++k]);
        else if (args[k] == "--eval-nominal")
            evalNominal = true;
        else if (args[k] == "--dump-tech")
            dumpTech = true;
        else if (args[k].rfind("--", 0) == 0)
            return usageError(usage);
        else
            files.push_back(qs(args[k]));
    }
    if (files.empty() || type == 0)
        return usageError(usage);
    // The plug-in's one technology, which models register into.
    KTFTechnology technology;
    // Has to precede the loading loop, because models register while they are being loaded.
    ktf_settechnology(&technology);
    int status = 0;
    std::vector<int> loaded;
    for (const QString& path : files) {
        int index = -1;
        const int result = loadFile(type, path, &index);
        // The type applies to all files, so an unknown one ends the command at once instead of
        // being reported for each file.
        if (result == -2)
            return usageError(usage);
        out(QStringLiteral("file=%1 result=%2").arg(path).arg(result));
        // A file that could not be opened leaves the index at -1 and prints only its result line.
        if (index >= 0) {
            loaded.push_back(index);
            printLoaded(type, index);
        }
        // The worst outcome is kept: loader results 0, 3, 0 give an exit code of 1, and later
        // successes do not reset it.
        status = std::max(status, result == 0 ? 0 : 1);
    }
    // Read after the models, so it acts on a technology that already holds what they registered.
    if (!technologyFile.isEmpty()) {
        QFile f(technologyFile);
        if (!f.open(QIODevice::ReadOnly))
            return usageError(usage);
        technology.readFile(&f);
    }
    // Comes after the technology file, so the measured values are added to the final state that
    // --dump-tech prints.
    if (!measuredFile.isEmpty()) {
        QFile f(measuredFile);
        if (!f.open(QIODevice::ReadOnly))
            return usageError(usage);
        out(QStringLiteral("experiments=%1").arg(technology.readMeasuredData(&f)));
    }
    // Only response-surface slots carry a model, so the others are passed over. The load type
    // tested here was recorded by loadFile.
    if (evalNominal)
        for (int index : loaded)
            if (ktf_slot(index)->loadType == KTFLoadResponseSurface)
                out(QStringLiteral("evalnominal=%1").arg(num(ktfrsm_evalnominal(*ktf_slot(index)->rsm))));
    // The lookup runs while the models are still in their slots; after the freeing loop there
    // would be nothing to find.
    if (!find.isEmpty())
        out(QStringLiteral("findrsm=%1").arg(ktf_findrsm(find)));
    if (dumpTech)
        dumpTechnology(technology);
    std::fflush(stdout);
    // The slots go first and the technology pointer is cleared after them. It refers to a local
    // object of this function, so it must not stay installed once the function returns.
    for (int i = 0; i < kKTFSlotCount; ++i)
        ktf_freeslot(i);
    ktf_settechnology(nullptr);
    return status;
}

int commandSpreadsheet(const Args& args)
{
    if (args.size() != 1)
        return usageError("spreadsheet FILE");
    QString error;
    // The returned name is printed even when the conversion reports an error. Only the error text
    // decides the exit code, and it goes to standard output as a key=value line like the rest.
    const QString next = spreadsheetToCsv(qs(args[0]), &error);
    out(QStringLiteral("next=") + next);
    if (!error.isEmpty())
        out(QStringLiteral("error=") + error);
    return error.isEmpty() ? 0 : 1;
}
