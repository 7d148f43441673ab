// User data files (blocks of a title, a count line, column names and rows)
// and plain CSV files: each block or file becomes one bias set whose columns
// are bound to electrical quantities by name.

#include <zp2d/qtzpktf/ktffile.h>

#include <zp2d/qtzpktf/ktflines.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// Both loaders store this in packageId once they have added a table, so a structure that received
// none keeps the package id it came with.
constexpr int kUserDataPackage = 97;
// Column ids searched upward from the registered id start at this code plus
// the column's index.
constexpr int kUserColumnCode = 5200;
// Ids for columns named exactly "Function 1" and "Function 2" when the vocabulary has no such name
// yet. Only the user data loader asks for them; the CSV loader passes false and such columns get
// an ordinary searched id.
constexpr int kFunction1Id = 5001;
constexpr int kFunction2Id = 5002;
// Every column becomes an electrical quantity, and the vocabulary is searched
// linearly in insertion order: beyond this many columns a file would take
// minutes to register. No measured or simulated table comes near it.
constexpr int kMaxDataColumns = 10000;
// The "# Color" line carries one digit at this position.
constexpr int kColourDigitPosition = 8;

// Only the very first character decides about a comment: "# note" is skipped, but " # note" with a
// leading blank counts as data.
bool significant(const QString& line)
{
    if (line.isEmpty())
        return false;
    const QChar first = line[0];
    if (first == QLatin1Char('#') || first == QLatin1Char('\r') || first == QLatin1Char('\n'))
        return false;
    return !line.simplified().isEmpty();
}

QStringList spaceTokens(const QString& simplified)
{
    return ktf_splitkeep(simplified, QLatin1Char(' '));
}

// Expects simplified text, where one space stands between words: "1 2 3" has two spaces and so
// three tokens. Empty text is tested apart because the sum would give 1 for it.
int tokenCount(const QString& simplified)
{
    return simplified.isEmpty() ? 0 : simplified.count(QLatin1Char(' ')) + 1;
}

struct BlockSize {
    int rows = 0;
    int columns = 0;
    int names = 0;
    QString comment;
};

// The counts of the block whose title is lines[start]; the lines are the
// significant lines of the file, simplified.
BlockSize blockSize(const QStringList& lines, int start)
{
    BlockSize b;
    const QString countLine = start + 1 < lines.size() ? lines[start + 1] : QString();
    const QStringList t = spaceTokens(countLine);
    // The count line reads rows, columns, number of names, comment: "100 3 3 test" gives 100 rows,
    // 3 columns and 3 name lines. With fewer than two or more than four tokens the counts stay 0,
    // and rows and columns are worked out from the layout below.
    if (t.size() >= 2 && t.size() <= 4) {
        b.rows = ktf_toint(t[0]);
        b.columns = ktf_toint(t[1]);
        if (t.size() >= 3)
            b.names = ktf_toint(t[2]);
        if (t.size() == 4)
            b.comment = t[3];
    }
    // Lines are numbered from the block's title; the first row is line F + 2.
    const qint64 firstRow = qint64(b.names) + 2;
    // No column count: take it from the words of the first row. The sums are done in 64 bits
    // because the name count comes from the file and may lie near the int limit; the index is
    // narrowed only after it was found to be inside the list.
    if (b.columns == 0)
        b.columns = firstRow >= 0 && start + firstRow < lines.size() ? tokenCount(lines[int(start + firstRow)]) : 0;
    // No row count: the block takes all lines left after title, count line and names. Ten lines
    // from start 0 with 3 names give 10 - 0 - 3 - 2 = 5 rows. A file that ends too early gives
    // zero or less, which ktf_load_user rejects.
    if (b.rows == 0) {
        const qint64 rest = qint64(lines.size()) - start - qint64(b.names) - 2;
        b.rows = int(std::max<qint64>(std::min<qint64>(rest, INT32_MAX), INT32_MIN));
    }
    return b;
}

// The electrical quantity id a column of that name is bound to.
int columnId(const QString& name, int column, bool functionNames)
{
    ElectricalInfo known;
    known.name = name;
    // This lookup ignores case, so columns "VD" and "vd" share one id. A miss overwrites
    // known.name, which is why the code below goes on with the parameter.
    known.resolve(ByName);
    int id = known.id;
    if (id == -1 && functionNames && (name == QLatin1String("Function 1") || name == QLatin1String("Function 2"))) {
        id = name == QLatin1String("Function 1") ? kFunction1Id : kFunction2Id;
        ElectricalInfo::add(id, name, QString());
    } else if (id == -1) {
        id = ktf_registerquantity(kUserColumnCode + column, name);
        // The id got above is only a starting point: step upward until no entry of the vocabulary
        // has it, so that a new column does not share the id of another quantity.
        for (;;) {
            ElectricalInfo e;
            e.id = id;
            e.resolve(ById);
            if (e.id == -1)
                break;
            ++id;
        }
        ElectricalInfo::add(id, QString(), QString());
    }
    // An entry that matched in another case takes over the spelling of this column. A nameless
    // column leaves the entry's name alone.
    if (!name.isEmpty())
        ElectricalInfo::rename(id, name);
    return id;
}

// The digit of the first "# Color" line, or -1 when there is no such line or no digit at the
// place. Later colour lines are not looked at. The device is at its start again afterwards.
int fileColour(QIODevice* device)
{
    ktf_rewind(device);
    int colour = -1;
    for (;;) {
        const QByteArray raw = ktf_rawline(device);
        if (raw.isEmpty())
            break;
        const QString line = ktf_decodeline(raw);
        if (!line.startsWith(QLatin1String("# Color")))
            continue;
        // "# Color" and one blank fill positions 0 to 7, so "# Color 3" has its 3 at position 8.
        // The size test keeps a shorter line from being read past its end.
        if (line.size() > kColourDigitPosition) {
            const QChar digit = line[kColourDigitPosition];
            if (digit >= QLatin1Char('0') && digit <= QLatin1Char('9'))
                colour = digit.unicode() - '0';
        }
        break;
    }
    ktf_rewind(device);
    return colour;
}

// Reads from the device's current position, not from its start, so the caller decides where the
// list begins.
QStringList significantLines(QIODevice* device)
{
    QStringList lines;
    for (;;) {
        const QByteArray raw = ktf_rawline(device);
        if (raw.isEmpty())
            break;
        const QString line = ktf_decodeline(raw);
        if (significant(line))
            lines << line.simplified();
    }
    return lines;
}

// The first row sets both bounds because they start at 0.0: without that, a column holding 5 and 7
// would report a minimum of 0.
void setRange(BiasSet& set, int column, int row, double v)
{
    if (row == 0 || v < set.columnMin[size_t(column)])
        set.columnMin[size_t(column)] = v;
    if (row == 0 || v > set.columnMax[size_t(column)])
        set.columnMax[size_t(column)] = v;
}

// The loaders only fill a structure whose loadState is still 0. Anything else counts as a
// programming error and ends the process instead of returning a code.
void notEmpty(KTFStructure* s, const char* loader)
{
    if (s->loadState == 0)
        return;
    std::fprintf(stderr, "%s: structure not empty\n", loader);
    std::fflush(stderr);
    std::abort();
}

} // namespace

// Gives the length of the next significant line after simplification. Such a line has at least one
// character, so 0 can only mean that the device is at its end. The line pointer may be null when
// just the length is wanted.
int ktf_userline(QIODevice* device, QString* line)
{
    for (;;) {
        const QByteArray raw = ktf_rawline(device);
        if (raw.isEmpty())
            break;
        const QString text = ktf_decodeline(raw);
        if (significant(text)) {
            if (line)
                *line = text.simplified();
            return line ? line->size() : text.simplified().size();
        }
    }
    if (line)
        line->clear();
    return 0;
}

// Looks ahead without consuming: the rest of the device is read to work out missing counts, then
// the position is put back, so the device must be seekable. Each of the four results may be left
// out by passing null.
void ktf_userblocksize(QIODevice* device, int* rowCount, int* columnCount, int* nameCount, QString* comment)
{
    const qint64 start = device->pos();
    const QStringList lines = significantLines(device);
    device->seek(start);
    const BlockSize b = blockSize(lines, 0);
    if (rowCount)
        *rowCount = b.rows;
    if (columnCount)
        *columnCount = b.columns;
    if (nameCount)
        *nameCount = b.names;
    if (comment)
        *comment = b.comment;
}

// Returns 0 on success and 2 on failure. Each block is appended as soon as it is complete, so the
// blocks before a bad one remain in the structure even when 2 comes back.
int ktf_load_user(KTFStructure* s, QIODevice* device)
{
    notEmpty(s, "ktf_load_user");
    // The colour has to be fetched from the device itself, since the list built below drops
    // comment lines. All blocks of the file share it.
    const int colour = fileColour(device);
    if (const QString problem = ktf_textproblem(device); !problem.isEmpty()) {
        ktf_error(KTFErrorFileFormat, problem, 0);
        return 2;
    }
    // The significant lines once, in order: every block reads its counts from
    // the rest of the file, which must not mean re-reading it per block.
    const QStringList lines = significantLines(device);
    bool tagged = false;
    int at = 0;
    while (at < lines.size()) {
        const BlockSize b = blockSize(lines, at);
        QString title = lines[at++];
        title.replace(QLatin1Char('"'), QLatin1Char(' '));
        // The flag lives outside the loop: once a block sets it, the blocks after it keep their
        // row tags too.
        if (title == QLatin1String("ZYDB Tagged Data"))
            tagged = true;
        ++at; // the count line
        const int n = b.columns;
        const int p = b.rows;
        if (n <= 0 || p <= 0 || n > kMaxDataColumns)
            return 2;
        // What the rows will need is checked before anything is registered
        // or allocated: counts from the file can be far beyond it.
        const int nameLines = std::max(std::min(b.names, n), 0);
        // Summed in 64 bits, as a row count near the int limit would overflow. Passing this test
        // is also what makes the unchecked lines[at++] below valid.
        if (qint64(at) + nameLines + p > lines.size()) {
            ktf_error(KTFErrorFileFormat,
                      QStringLiteral("The file ends before the %1 rows of %2 values its block \"%3\" declares")
                          .arg(p)
                          .arg(n)
                          .arg(title.simplified()),
                      0);
            return 2;
        }
        // The first row exists because p is at least 1. Testing its width here refuses a wrong
        // column count before any quantity is registered; later rows are tested while they are
        // read.
        if (tokenCount(lines[at + nameLines]) < n)
            return 2;

        QStringList names;
        // Columns beyond the declared names get a numbered one: with 2 names for 3 columns the
        // third is called "User data 03".
        for (int i = 0; i < n; ++i)
            names << (i < b.names ? lines[at++] : QString::asprintf("User data %02d", i + 1));
        auto set = std::make_unique<BiasSet>();
        set->columnCount = n;
        set->rowCount = p;
        set->colour = colour;
        set->title = title;
        for (int i = 0; i < n; ++i)
            set->columnIds.push_back(columnId(names[i], i, true));
        set->columns.resize(size_t(n));
        set->columnMin.assign(size_t(n), 0.0);
        set->columnMax.assign(size_t(n), 0.0);
        for (int j = 0; j < p; ++j) {
            const QString row = lines[at++];
            int from = 0;
            for (int k = 0; k < n; ++k) {
                if (from >= row.size()) {
                    ktf_error(KTFErrorFileFormat,
                              QStringLiteral("Row %1 of block \"%2\" holds %3 of its %4 values")
                                  .arg(j + 1)
                                  .arg(title.simplified())
                                  .arg(k)
                                  .arg(n),
                              0);
                    return 2;
                }
                // Values are cut out in place, and from moves one past each space. For the row "1
                // 2 run A" with two columns it ends at 4.
                const int space = row.indexOf(QLatin1Char(' '), from);
                const int end = space < 0 ? row.size() : space;
                const double v = ktf_todouble(row.mid(from, end - from));
                set->columns[size_t(k)].push_back(v);
                setRange(*set, k, j, v);
                from = space < 0 ? row.size() : space + 1;
            }
            // What follows the last value is the tag, "run A" in that row, or an empty text when
            // the row ends with its values. In untagged blocks such extra words are ignored.
            if (tagged)
                set->rowTags.push_back(row.mid(from));
        }
        s->tables.push_back(std::move(set));
        // The structure keeps the first title that is not empty, but the comment of the last
        // block.
        if (s->title.isEmpty())
            s->title = title;
        s->comment = b.comment;
        s->loadState = 2;
        s->packageId = kUserDataPackage;
    }
    return 0;
}

// Works in two passes, one to count the rows and one to fill columns of that size. Lines starting
// with '#' have no special meaning here: each line after the header is a row.
int ktf_load_csv(KTFStructure* s, QIODevice* device)
{
    notEmpty(s, "ktf_load_csv");
    // A row read up to a NUL byte would lose its last values.
    if (const QString problem = ktf_textproblem(device); !problem.isEmpty()) {
        ktf_error(KTFErrorFileFormat, problem, 0);
        return 2;
    }
    ktf_rewind(device);
    const QStringList header = ktf_splitkeep(ktf_readline(device), QLatin1Char(','));
    const int c = header.size();
    int r = 0;
    for (;;) {
        const QByteArray raw = ktf_rawline(device);
        if (raw.isEmpty())
            break;
        // Only rows as wide as the header are counted. The second pass stops at the first row of
        // another width, so its row index stays below r and inside the columns.
        if (ktf_decodeline(raw).count(QLatin1Char(',')) + 1 == c)
            ++r;
    }
    if (r == 0 || c > kMaxDataColumns)
        return 2;
    auto set = std::make_unique<BiasSet>();
    set->columnCount = c;
    set->rowCount = r;
    // All cells start at 0.0, which is what a cell that is not a number keeps.
    set->columns.assign(size_t(c), std::vector<double>(size_t(r), 0.0));
    set->columnMin.assign(size_t(c), 0.0);
    set->columnMax.assign(size_t(c), 0.0);

    ktf_rewind(device);
    ktf_readline(device);
    for (int j = 0; j < c; ++j)
        set->columnIds.push_back(columnId(header[j].simplified(), j, false));
    for (int j = 0;; ++j) {
        const QByteArray raw = ktf_rawline(device);
        if (raw.isEmpty())
            break;
        const QStringList cells = ktf_splitkeep(ktf_decodeline(raw), QLatin1Char(','));
        if (cells.size() != c) {
            ktf_error(KTFErrorFileFormat,
                      QStringLiteral("Row %1 holds %2 of the %3 cells of the header").arg(j + 1).arg(cells.size()).arg(c),
                      j + 2);
            return 2;
        }
        for (int k = 0; k < c; ++k) {
            bool number = false;
            const double v = ktf_todouble(cells[k].simplified(), &number);
            // A text cell does not touch the column's range either.
            if (!number)
                continue;
            set->columns[size_t(k)][size_t(j)] = v;
            setRange(*set, k, j, v);
        }
    }
    // The structure is touched only here, after the last row passed, so a failed load leaves it as
    // it was. Quantities registered for the header stay in the vocabulary all the same.
    s->tables.push_back(std::move(set));
    s->title = QStringLiteral("Spreadsheet Data");
    s->loadState = 2;
    s->packageId = kUserDataPackage;
    return 0;
}
