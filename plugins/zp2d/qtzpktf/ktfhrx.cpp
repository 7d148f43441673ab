// HRX tables: comma-separated simulation runs, a line of column names, a tag
// line marking inputs and outputs, then one line of numbers per run.

#include <zp2d/qtzpktf/ktffile.h>

#include <zp2d/qtzpktf/ktflines.h>

#include <cstdio>
#include <cstdlib>

namespace {

// Loads a table in two passes over the device. The first checks the tag line and the cell count of
// each row and counts the rows; the second, after a rewind, fills one cell per row in every
// column. Failures found in the input go through one helper that reports the message, closes the
// device and returns 2. Success closes the device as well and returns 0. The structure must come
// in with loadState 0, which changes only after the last row is stored.
constexpr int kHrxPackage = 98;

QStringList cells(const QString& simplified)
{
    return ktf_splitkeep(simplified, QLatin1Char(','));
}

int fail(QIODevice* device, const char* message, int line)
{
    ktf_error(KTFErrorFileFormat, QString::fromLatin1(message), line);
    device->close();
    return 2;
}

} // namespace

int ktfhrx_load(KTFStructure* s, QIODevice* device)
{
    if (s->loadState != 0) {
        std::fputs("ktfhrx_load: structure not empty\n", stderr);
        std::fflush(stderr);
        device->close();
        std::abort();
    }
    if (const QString problem = ktf_textproblem(device); !problem.isEmpty())
        return fail(device, problem.toLatin1().constData(), 0);
    const QStringList names = cells(ktf_readline(device).simplified());
    const int columnCount = names.size();
    const QStringList tags = cells(ktf_readline(device).simplified());
    bool number = false;
    ktf_todouble(tags[0].toLower(), &number);
    if (number)
        return fail(device, "Missing input/output tag line.", 2);
    if (tags.size() != columnCount)
        return fail(device, "Incorrectly formatted line.", 2);
    s->columns->columns = std::make_unique<std::vector<KTFColumn>>(size_t(columnCount));

    // Rows are counted, and their cells checked, before any cell is made: a
    // bad row fails the load anyway, and the cells of the whole table are
    // then never more than the file holds.
    int rows = 0;
    for (int line = 3;; ++line) {
        const QByteArray raw = ktf_rawline(device);
        // Only the end of the device gives an empty raw line; a blank line still holds its line
        // end and is skipped further down.
        if (raw.isEmpty())
            break;
        const QString text = ktf_decodeline(raw).simplified();
        if (text.isEmpty())
            continue;
        if (cells(text).size() != columnCount)
            return fail(device, "Incorrectly formatted line.", line);
        ++rows;
    }
    if (rows == 0)
        return fail(device, "Missing row information.", 2);

    ktf_rewind(device);
    ktf_readline(device);
    ktf_readline(device);
    std::vector<KTFColumn>& columns = *s->columns->columns;
    for (int k = 0; k < columnCount; ++k) {
        KTFColumn& c = columns[size_t(k)];
        c.index = k;
        c.name = names[k].simplified();
        // The match is case-sensitive and may sit inside a longer tag: "input" counts, "Input"
        // does not.
        c.isInput = tags[k].simplified().contains(QLatin1String("input"), Qt::CaseSensitive);
        c.cells.assign(size_t(rows), KTFCell());
        c.cellCount = rows;
    }
    int line = 2;
    // r moves on only after a stored row, so blank lines leave no gaps in the cells.
    for (int r = 0; r < rows;) {
        ++line;
        const QByteArray raw = ktf_rawline(device);
        if (raw.isEmpty())
            break;
        const QString text = ktf_decodeline(raw).simplified();
        if (text.isEmpty())
            continue;
        const QStringList values = cells(text);
        if (values.size() != columnCount)
            return fail(device, "Incorrectly formatted line.", line);
        for (int k = 0; k < columnCount; ++k) {
            KTFCell& cell = columns[size_t(k)].cells[size_t(r)];
            cell.row = r;
            // Text that is not a finite number is stored as 0 and does not fail the load.
            cell.value = ktf_todouble(values[k]);
        }
        ++r;
    }
    s->loadState = 2;
    s->packageId = kHrxPackage;
    device->close();
    return 0;
}
