// The export of a 2D plot's data. Every file is checked after writing: a
// file that did not reach the disk whole is reported, never passed off as
// saved.

#include <zp2d/view/filesave.h>

#include <zp2d/qtzpktf/biasset.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/graphics/utils.h>

#include <rawlib/raw_message.h>
#include <rawlib/raw_plot.h>
#include <rawlib/raw_sweep.h>
#include <rawlib/raw_write.h>

#include <framework/errors/savefile.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <functional>
#include <new>
#include <vector>

namespace Zp2d {

namespace {

// Translations are looked up under this context together with the source text, so changing either
// makes the catalogue entry miss and the English text appear.
const char kContext[] = "FileSave";

QString tr(const char* text) { return QCoreApplication::translate(kContext, text); }

QString infoTitle() { return tr("Zephrane Information"); }

// Quantity id ranges of user functions: impurity functions store their nodes
// under -100 - k, graph functions are electricals from 5001.
constexpr int kFirstImpurityFunction = -300;
// Both ends belong to the range. The node selector ids -101 and -100 fall inside it too, so
// exports that drop functions leave them out as well.
constexpr int kLastImpurityFunction = -100;
constexpr int kFirstGraphFunction = 5001;
constexpr int kLastGraphFunction = 5199;
// User quantity ids start here; those registered from a graph function
// column carry its first id as their source.
constexpr int kFirstUserQuantity = 10000000;

// Structure parameter 11 selects the data type a reader gives the file:
// 7 cross-section, 6 XY; parameter 20 marks the XY table.
constexpr int kDataTypeParameter = 11;
constexpr int kCrossSectionType = 7;
constexpr int kXyTableParameter = 20;
constexpr int kXyType = 6;

// The raw export: the ASCII form, and the flags of its vectors (real, and
// the mark of an exported vector).
constexpr int kRawVectorFlags = VF_REAL | VF_EXPORTED;
const char kRawTitle[] = "EXPORTED XY-GRAPH DATA";
const char kRawPlotName[] = "Exported XY-Graph Data";
// A name only: the export has no input deck.
const char kRawDeckName[] = "/tmp/deckfile.in";

// Ten digits after the point, whatever the size: 1.5 gives "1.5000000000e+00". The plain %1 marker
// ignores the user's locale, so the decimal sign stays a point in every file.
QString e10(double v) { return QStringLiteral("%1").arg(v, 0, 'e', 10); }
QString g(double v) { return QStringLiteral("%1").arg(v, 0, 'g', -1); }


// The level's data set, or none.
const KTFStructure* levelData(const Plot& plot, int level)
{
    // The level counts from 0 here and is not checked, so callers must keep it below
    // plot.levels.size(). The writers test the result for null.
    return ktf_slot(plot.levels[size_t(level)].slot);
}

// The level's bias set, or none.
const BiasSet* levelTable(const Plot& plot, int level)
{
    // A null result covers a missing data set, a negative bias set index and one past the tables.
    // The writers then return without output, and the raw export makes a plot without vectors. The
    // pointer is borrowed from the structure, which keeps ownership.
    const KTFStructure* s = levelData(plot, level);
    const int index = plot.levels[size_t(level)].biasSet;
    if (!s || index < 0 || size_t(index) >= s->tables.size())
        return nullptr;
    return s->tables[size_t(index)].get();
}

// Positions of the selected ids: function quantities dropped unless kept,
// and with displayedOnly set the quantities the plot does not show.
std::vector<size_t> selected(const Plot& plot, const std::vector<int>& ids, size_t count, bool keepFunctions,
                             bool displayedOnly)
{
    // The result holds positions, not ids, because the same position finds both the id and the
    // value in a node record. With ids {1, 5001, 7} and functions dropped the result is {0, 2}.
    std::vector<size_t> out;
    // A count larger than the id list is cut to the list, so each position returned can index ids.
    count = std::min(count, ids.size());
    for (size_t i = 0; i < count; ++i) {
        if (!keepFunctions && FileSave::isFunctionQuantity(ids[i]))
            continue;
        if (displayedOnly && !plot.usesQuantity(ids[i]))
            continue;
        out.push_back(i);
    }
    return out;
}

// A negative column count is taken as no columns. Only the XY data and neural-net writers pass
// keepFunctions as true; the other table writers drop user function columns.
std::vector<size_t> tableColumns(const Plot& plot, const BiasSet& t, bool keepFunctions, bool displayedOnly)
{
    return selected(plot, t.columnIds, size_t(std::max(t.columnCount, 0)), keepFunctions, displayedOnly);
}

// The raw library's warnings, shown while the export runs.
void rawWarningBox(const char* text)
{
    messageBox(BoxWarning, tr("Zephrane Warning"), QString::fromLocal8Bit(text));
}

// A record shorter than the id list gives 0 for the values it lacks, so each line keeps as many
// columns as the header announced.
double recordValue(const KTFNodeValues& r, size_t i) { return i < r.values.size() ? r.values[i] : 0.0; }

using LevelWriter = std::function<void(QTextStream& out, int level)>;

// The cause of the last failure, for the box after the status text.
QString& lastCause()
{
    // One text shared by all exports: save() clears it, the writers set it on failure, and
    // failureText() and lastErrorText() read it. A later failure replaces an earlier one.
    static QString cause;
    return cause;
}

// One file per level after the overwrite question; Done, NotOpened when a
// file could not be created, or NotWritten when one did not reach the disk
// whole (the other levels are still written). Each file replaces its target
// only when complete: a failure leaves the old file as it was.
int writePerLevel(QFile& file, const Plot& plot, const QString& fileName, const LevelWriter& write)
{
    // The status is that of the last level that failed, since success does not reset it. If level
    // 1 cannot be created and level 2 is not written whole, the result is NotWritten.
    int status = FileSave::Done;
    for (int n = 0; n < int(plot.levels.size()); ++n) {
        const QString name = FileSave::levelFileName(fileName, n + 1);
        // Declining the overwrite skips this level alone and is no failure: the status stays as it
        // was, and the next level gets its own question. The QFile only takes the name; the data
        // goes through the SaveFile below.
        if (!FileSave::openTarget(file, name))
            continue;
        Zp5d::SaveFile save(name);
        if (!save.open(QIODevice::WriteOnly)) {
            lastCause() = save.cause();
            // This box names the file concerned. The status returned at the end makes savePlot()
            // show its general box as well.
            messageBox(BoxInformation, infoTitle(),
                       tr("Could not create the following file:\n%1\nCheck permissions and filename and try again.")
                           .arg(name));
            status = FileSave::NotOpened;
            continue;
        }
        {
            // The stream lives in its own block, so it is flushed and gone before commit() decides
            // whether the file is complete. Text still in its buffer at that point would be
            // missing from the file.
            QTextStream out(&save);
            write(out, n);
            out.flush();
        }
        if (!save.commit()) {
            lastCause() = save.cause();
            std::fprintf(stderr, "FileSave: %s: %s\n", qPrintable(name), qPrintable(lastCause()));
            status = FileSave::NotWritten;
        }
    }
    return status;
}

} // namespace

bool FileSave::isFunctionQuantity(int id)
{
    // The impurity range is negative, so its "first" is the lower number: -300 <= id <= -100.
    if (id >= kFirstImpurityFunction && id <= kLastImpurityFunction)
        return true;
    if (id >= kFirstGraphFunction && id <= kLastGraphFunction)
        return true;
    int source = 0;
    // The registry is asked only for ids from 10000000 on. An id it does not know fails the test,
    // and a registered one counts only if its source is exactly 5001, not another id of the graph
    // function range.
    return id >= kFirstUserQuantity && ktf_registeredquantity(id, &source, nullptr) && source == kFirstGraphFunction;
}

QString FileSave::levelFileName(const QString& fileName, int level)
{
    // The level goes between the complete base name and the last suffix: "/data/run.v2.str" with
    // level 3 gives "/data/run.v23.str". A relative name becomes absolute against the current
    // directory.
    const QFileInfo info(fileName);
    return QStringLiteral("%1/%2%3.%4").arg(info.absolutePath(), info.completeBaseName()).arg(level).arg(info.suffix());
}

QString FileSave::lastErrorText() { return lastCause(); }

QString FileSave::failureText(int status)
{
    // Statuses without a recorded cause, such as RefusedType after save() has cleared the text,
    // give the status text alone with no empty second line.
    const QString cause = lastCause();
    return cause.isEmpty() ? statusText(status) : statusText(status) + QLatin1Char('\n') + cause;
}

QString FileSave::statusText(int status)
{
    switch (status) {
    case NotOpened: return tr("Save failed: Couldn't open file.");
    case RefusedType: return tr("Save failed: Cannot save this plot type.");
    case UnknownType: return tr("Save failed: Trying to save an unknown plot type.");
    case NotWritten: return tr("Save failed: Couldn't write the whole file.");
    default: return QString();
    }
}

bool FileSave::openTarget(QFile& file, const QString& fileName)
{
    // The question comes only if the target exists; a new name is accepted silently. On refusal
    // the file object keeps its name and its open state.
    if (QFileInfo::exists(fileName) &&
        !askQuestion(infoTitle(),
                     tr("A file already exists with the name\n%1\nDo you want to overwrite this file?").arg(fileName)))
        return false;
    // QFile must not be renamed while it is open, hence the close first. Nothing is opened or
    // truncated here, so the old file stays intact until a writer replaces it.
    if (file.isOpen())
        file.close();
    file.setFileName(fileName);
    return true;
}

int FileSave::writeCrossSectionStructure(QFile& file, Plot& plot, bool displayedOnly, const QString& fileName)
{
    return writePerLevel(file, plot, fileName, [&](QTextStream& out, int level) {
        const KTFStructure* s = levelData(plot, level);
        if (!s)
            return;
        // The level's shift is added to each x written, here and in the column data, so both
        // formats place the level at the same coordinates.
        const double dx = xsec_levelshift(plot, level);
        const std::vector<size_t> columns = selected(plot, s->quantityIds, s->quantityIds.size(), false, displayedOnly);
        out << "v ZEPHRANE\n";
        // The j line gives a count and the parameter numbers, the k line their values in the same
        // order: "j 1 11" and "k 7" set parameter 11 to 7.
        out << QStringLiteral("j 1 %1\n").arg(kDataTypeParameter);
        out << QStringLiteral("k %1\n").arg(kCrossSectionType);
        // pointCount may be larger than the array, so the smaller of the two bounds the loop.
        const int points = std::min(s->pointCount, int(s->points.size()));
        for (int i = 0; i < points; ++i)
            out << QStringLiteral("c %1 %2 0.0 0.0\n").arg(i + 1).arg(g(s->points[size_t(i)].x + dx));
        // The s line fixes the column order: the count, then the ids. The values on the n lines
        // follow in that same order.
        out << QStringLiteral("s %1").arg(columns.size());
        for (size_t c : columns)
            out << QStringLiteral(" %1").arg(s->quantityIds[c]);
        out << "\n";
        const int withRecords = std::min(s->pointCount, int(s->nodeValues.size()));
        // Node lines count points from 0 while the c lines above count from 1, so the first point
        // is "c 1" and its records are "n 0".
        for (int j = 0; j < withRecords; ++j) {
            // A point can hold several records. Each gets its own n line with the same point
            // number and its own material.
            for (const KTFNodeValues& r : s->nodeValues[size_t(j)]) {
                out << QStringLiteral("n %1 %2").arg(j).arg(r.material);
                for (size_t c : columns)
                    out << QStringLiteral(" %1").arg(e10(recordValue(r, c)));
                out << "\n";
            }
        }
    });
}

int FileSave::writeCrossSectionData(QFile& file, Plot& plot, bool displayedOnly, const QString& fileName)
{
    return writePerLevel(file, plot, fileName, [&](QTextStream& out, int level) {
        const KTFStructure* s = levelData(plot, level);
        if (!s)
            return;
        const double dx = xsec_levelshift(plot, level);
        const std::vector<size_t> columns = selected(plot, s->quantityIds, s->quantityIds.size(), false, displayedOnly);
        // Each line needs both a coordinate and records, so the shortest of the three counts
        // decides how many points are written.
        const int points = std::min({s->pointCount, int(s->nodeValues.size()), int(s->points.size())});
        // The header states the number of lines before any is written, so the records are counted
        // in a pass of their own over the same points.
        size_t records = 0;
        for (int j = 0; j < points; ++j)
            records += s->nodeValues[size_t(j)].size();
        const int q = int(columns.size());
        out << "EXPORTED CROSS SECTION DATA\n";
        // The x coordinate counts as a column, hence the +1. Two points with one and two records
        // and three quantities give "3 4 4".
        out << QStringLiteral("%1 %2 %3\n").arg(records).arg(q + 1).arg(q + 1);
        out << "x coordinate\n";
        for (size_t c : columns)
            out << impurityName(s->quantityIds[c]) << "\n";
        for (int j = 0; j < points; ++j) {
            for (const KTFNodeValues& r : s->nodeValues[size_t(j)]) {
                out << QStringLiteral("%1 ").arg(e10(s->points[size_t(j)].x + dx));
                for (size_t c : columns) {
                    // v is a copy, so the conversion below leaves the plot's record alone. The
                    // structure writer does without this step and writes the value as stored.
                    double v = recordValue(r, c);
                    impurityLogValue(s->quantityIds[c], v);
                    out << QStringLiteral("%1 ").arg(e10(v));
                }
                out << "\n";
            }
        }
    });
}

int FileSave::writeXyStructure(QFile& file, Plot& plot, bool displayedOnly, const QString& fileName)
{
    return writePerLevel(file, plot, fileName, [&](QTextStream& out, int level) {
        const BiasSet* t = levelTable(plot, level);
        if (!t)
            return;
        const std::vector<size_t> columns = tableColumns(plot, *t, false, displayedOnly);
        out << "v ZEPHRANE\n";
        // Two parameters this time: "j 2 11 20" followed by "k 6 1" sets parameter 11 to 6 and
        // parameter 20 to 1.
        out << QStringLiteral("j 2 %1 %2\n").arg(kDataTypeParameter).arg(kXyTableParameter);
        out << QStringLiteral("k %1 %2\n").arg(kXyType).arg(1);
        out << QStringLiteral("p %1 ").arg(columns.size());
        for (size_t c : columns)
            out << QStringLiteral("%1 ").arg(t->columnIds[c]);
        out << "\n";
        // A row count of zero or less gives no d lines, and the file ends after its column list.
        for (int step = 0; step < t->rowCount; ++step) {
            out << "d ";
            for (size_t c : columns)
                out << QStringLiteral("%1 ").arg(e10(t->value(t->columnIds[c], step)));
            out << "\n";
        }
    });
}

int FileSave::writeXyData(QFile& file, Plot& plot, bool displayedOnly, const QString& fileName)
{
    return writePerLevel(file, plot, fileName, [&](QTextStream& out, int level) {
        const BiasSet* t = levelTable(plot, level);
        if (!t)
            return;
        // Function columns are kept here, unlike in the XY structure file, so the two exports of
        // one plot can differ in their columns.
        const std::vector<size_t> columns = tableColumns(plot, *t, true, displayedOnly);
        out << "EXPORTED XY-GRAPH DATA\n";
        // The rows come first, then the column count twice. No extra x column is added, so 20 rows
        // of 3 columns give "20 3 3".
        out << QStringLiteral("%1 %2 %3\n").arg(t->rowCount).arg(columns.size()).arg(columns.size());
        for (size_t c : columns)
            out << electricalName(t->columnIds[c]) << "\n";
        for (int step = 0; step < t->rowCount; ++step) {
            for (size_t c : columns)
                out << QStringLiteral("%1 ").arg(e10(t->value(t->columnIds[c], step)));
            out << "\n";
        }
    });
}

int FileSave::writeStatsData(QFile& file, Plot& plot, bool, const QString& fileName)
{
    return writePerLevel(file, plot, fileName, [&](QTextStream& out, int level) {
        const BiasSet* t = levelTable(plot, level);
        if (!t)
            return;
        // displayedOnly has no effect in this format: all columns except functions are written. A
        // table of 6 columns with one function gives "STATS 4" followed by five R lines.
        const std::vector<size_t> columns = tableColumns(plot, *t, false, false);
        // The reader of this format expects the table's count less two,
        // whatever number of R lines follows.
        out << QStringLiteral("STATS %1\n").arg(t->columnCount - 2);
        for (size_t c : columns)
            out << QStringLiteral("R %1 %2\n").arg(t->rowCount).arg(electricalName(t->columnIds[c]));
        for (int step = 0; step < t->rowCount; ++step) {
            for (size_t c : columns)
                out << QStringLiteral("%1 ").arg(e10(t->value(t->columnIds[c], step)));
            out << "\n";
        }
    });
}

int FileSave::writeNeuralNetData(QFile& file, Plot& plot, bool, const QString& fileName)
{
    return writePerLevel(file, plot, fileName, [&](QTextStream& out, int level) {
        const BiasSet* t = levelTable(plot, level);
        if (!t)
            return;
        // All columns are written, functions included and whether displayed or not. The names
        // share the first line, and each table row becomes one line in the same order.
        const std::vector<size_t> columns = tableColumns(plot, *t, true, false);
        for (size_t c : columns)
            out << QStringLiteral("%1 ").arg(electricalName(t->columnIds[c]));
        out << "\n";
        for (int step = 0; step < t->rowCount; ++step) {
            for (size_t c : columns)
                out << QStringLiteral("%1 ").arg(e10(t->value(t->columnIds[c], step)));
            out << "\n";
        }
    });
}

int FileSave::writeCsv(QFile& file, Plot& plot, bool, const QString& fileName)
{
    return writePerLevel(file, plot, fileName, [&](QTextStream& out, int level) {
        const BiasSet* t = levelTable(plot, level);
        if (!t)
            return;
        const std::vector<size_t> columns = tableColumns(plot, *t, false, false);
        QString line;
        for (size_t c : columns)
            line += QStringLiteral("\"%1\",").arg(electricalName(t->columnIds[c]));
        // Each name adds a comma after itself, so the last one is cut off. Without columns the
        // line is empty and nothing is cut.
        line.chop(line.isEmpty() ? 0 : 1);
        out << line << "\n";
        for (int step = 0; step < t->rowCount; ++step) {
            line.clear();
            for (size_t c : columns)
                line += QStringLiteral("%1,").arg(e10(t->value(t->columnIds[c], step)));
            line.chop(line.isEmpty() ? 0 : 1);
            out << line << "\n";
        }
    });
}

int FileSave::writeRawFile(QFile& file, Plot& plot, bool, const QString& fileName)
{
    if (!openTarget(file, fileName))
        return NotOpened;
    // The library's warnings become boxes for as long as the export runs.
    struct WarningsShown {
        // The hook in force is kept and put back by the destructor, so each return below restores
        // it, early ones included.
        RawTextHook previous = raw_setWarningHook(rawWarningBox);
        ~WarningsShown() { raw_setWarningHook(previous); }
    } shown;
    // The raw library takes UTF-8 paths.
    const QByteArray path = fileName.toUtf8();
    const QByteArray date = QDateTime::currentDateTime().toString(Qt::TextDate).toLatin1();
    const QByteArray plotName = plot.title.isEmpty() ? QByteArray(kRawPlotName) : plot.title.toLatin1();

    // The plots form a list that this function owns through first; raw_freePlots(first) releases
    // it on both the failure and the normal path.
    RawPlot* first = nullptr;
    RawPlot* last = nullptr;
    int index = 0;
    bool ok = true;
    for (int level = 0; level < int(plot.levels.size()) && ok; ++level) {
        const BiasSet* t = levelTable(plot, level);
        const std::vector<size_t> columns =
            t ? tableColumns(plot, *t, false, false) : std::vector<size_t>();
        const int m = t ? std::max(t->rowCount, 0) : 0;
        RawPlot* raw = raw_newPlot(kRawTitle, date.constData(), plotName.constData(),
                                   QStringLiteral("transient%1").arg(level).toLatin1().constData(), kRawDeckName);
        if (!raw) {
            ok = false;
            break;
        }
        (last ? last->next : first) = raw;
        // The plot joins the list before it is filled, so a failure in a later step still finds it
        // there and frees it with the others.
        last = raw;
        raw->temperature = 0;
        raw->sweepMode = -1;
        for (size_t c : columns) {
            const QByteArray name = electricalName(t->columnIds[c]).replace(QLatin1Char(' '), QLatin1Char('_')).toLatin1();
            dvec* v = raw_newVector(name.constData(), 0, uint16_t(kRawVectorFlags), m);
            if (!v) {
                // The break leaves only the column loop; the cleared ok then ends the level loop
                // and keeps the partly filled plot from being written.
                ok = false;
                break;
            }
            for (int step = 0; step < m; ++step)
                v->realdata[step] = t->value(t->columnIds[c], step);
            // The index runs on across levels: if level 0 has three columns, level 1 starts at 3.
            v->index = index++;
            raw_pushVector(raw, v);
        }
        // The nothrow form turns a failed allocation into a null pointer, handled by the same
        // clean-up as the library's own failures instead of an exception that would skip it.
        raw->fileInfo = new (std::nothrow) RawFileInfo;
        if (!raw->fileInfo || !raw_setText(&raw->fileInfo->fileName, path.constData())) {
            ok = false;
            break;
        }
        raw->fileInfo->format = RAW_FORMAT_ASCII;
        raw->fileInfo->variableCount = index;
        raw->fileInfo->pointCount = m;
        raw_read(raw);
        // The first vector made is the scale.
        raw->scale = raw->vectors;
    }
    // Output has not been opened yet, so an existing file is untouched. No cause is recorded on
    // this path.
    if (!ok) {
        raw_freePlots(first);
        return NotOpened;
    }
    for (RawPlot* raw = first; raw; raw = raw->next) {
        // Sorting can put another vector at the head, so the result must be stored back before the
        // next two calls use the plot.
        raw->vectors = raw_sortVectors(raw->vectors);
        raw_scaleFirst(raw);
        raw_findSweeps(raw);
    }
    // Every level's plot goes into the file, one after the other, in ASCII.
    const QByteArray previousFormat = raw_currentFormatName();
    // The format name is a setting of the library, not of this export. The earlier name is held as
    // a copy and set again after writing, whether that succeeded or not.
    raw_setFormatName("ascii");
    // One output for all levels: the old file is replaced only when every
    // level was written.
    FILE* out = raw_openOutput(path.constData(), first, false);
    bool written = out != nullptr;
    for (RawPlot* raw = first; raw && written; raw = raw->next) {
        RawPlot* next = raw->next;
        raw->next = nullptr; // the writer takes one plot
        // Cleared before each write, so that the number passed to raw_failOutput() is not left
        // over from an earlier call.
        errno = 0;
        written = raw_write(out, raw);
        if (!written)
            raw_failOutput(errno);
        // Linked again after a failed write too; otherwise raw_freePlots(first) would stop here
        // and leave the later plots allocated.
        raw->next = next;
    }
    // raw_closeOutput() stands first in the && so that it runs even after a failed write. With the
    // operands swapped, a failure would leave the output open.
    if (out)
        written = raw_closeOutput() && written;
    // Covers an output that did not open as well as a failed write or close.
    if (!written)
        lastCause() = QString::fromLocal8Bit(raw_lastError());
    raw_setFormatName(previousFormat.constData());
    raw_freePlots(first);
    // The library has reported why on the error stream; the user is told here.
    return written ? Done : NotOpened;
}

int FileSave::save(QFile& file, Plot& plot, int format, bool displayedOnly, const QString& fileName)
{
    // Without this, a refusal could show the reason of an earlier export's failure.
    lastCause().clear();
    using Writer = int (*)(QFile&, Plot&, bool, const QString&);
    struct Row {
        int type;
        int format;
        const char* extension;
        Writer writer;
    };
    // Type and format together choose the writer: format 7 means cross-section data for one type
    // and XY data for the other, both with ".dat".
    static const Row kTable[] = {
        {PlotTypeXSection, 2, ".str", writeCrossSectionStructure}, {PlotTypeXSection, 7, ".dat", writeCrossSectionData},
        {PlotTypeXY, 2, ".str", writeXyStructure},                 {PlotTypeXY, 4, ".dat", writeStatsData},
        {PlotTypeXY, 5, ".net", writeNeuralNetData},               {PlotTypeXY, 7, ".dat", writeXyData},
        {PlotTypeXY, 9, ".raw", writeRawFile},                     {PlotTypeXY, 10, ".csv", writeCsv},
    };
    // Mesh plots pass this test but have no row in the table, so they end as RefusedType; other
    // types are unknown.
    if (plot.type != PlotTypeXSection && plot.type != PlotTypeXY && plot.type != PlotTypeMesh)
        return UnknownType;
    for (const Row& row : kTable) {
        if (row.type == plot.type && row.format == format)
            // Appended also to a name that already ends with it: scripts that
            // collect the files know them by that form ("x.dat" gives "x.dat1.dat").
            return row.writer(file, plot, displayedOnly, fileName + QLatin1String(row.extension));
    }
    return RefusedType;
}

void FileSave::savePlot(QFile& file, Plot& plot, int format, bool displayedOnly, const QString& fileName)
{
    const int status = save(file, plot, format, displayedOnly, fileName);
    // Done shows nothing, and that includes a per-level export in which the user declined every
    // overwrite.
    if (status != Done)
        messageBox(BoxInformation, infoTitle(), failureText(status));
}

} // namespace Zp2d
