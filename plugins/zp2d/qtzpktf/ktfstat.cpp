// Statistics files: a header line, one descriptor line per column, then one
// data line per column (text, or cells of two integers and a value). Values
// pass through single precision, as the producing tools store them.

#include <zp2d/qtzpktf/ktffile.h>

#include <zp2d/qtzpktf/ktflines.h>

#include <QRegularExpression>

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Bit values of a column's second number.
constexpr int kTextColumn = 1;
constexpr int kValueOnlyColumn = 4;
constexpr int kStatisticsPackage = 96;

const QRegularExpression& whiteSpace()
{
    static const QRegularExpression re(QStringLiteral("\\s"));
    return re;
}

const QRegularExpression& lineEnds()
{
    static const QRegularExpression re(QStringLiteral("[\\r\\n]"));
    return re;
}

// The reader's state: the device, the number of the line being read,
// whether the last line read had its line end, and whether the diagnostic
// trace is on.
struct StatReader {
    QIODevice* device;
    int line = 0;
    bool lastLineEnded = true;
    bool trace = false;

    QByteArray rawLine()
    {
        ++line;
        const QByteArray raw = ktf_rawline(device);
        lastLineEnded = raw.endsWith('\n') || raw.endsWith('\r');
        return raw;
    }
    QStringList simplifiedTokens()
    {
        return ktf_splitkeep(ktf_decodeline(rawLine()).simplified(), QLatin1Char(' '));
    }
    int fail(const char* message)
    {
        ktf_error(KTFErrorFileFormat, QString::fromLatin1(message), line);
        device->close();
        return 2;
    }
};

// Number of words: runs of non-white space, a quoted word running to the next
// quote. After an unmatched quote the rest of the line is that one word.
int countWords(const QString& text, bool* unmatched)
{
    *unmatched = false;
    int words = 0;
    int k = 0;
    const int n = text.size();
    while (k < n) {
        if (text[k].isSpace()) {
            ++k;
            continue;
        }
        ++words;
        if (text[k] == QLatin1Char('"')) {
            const int close = text.indexOf(QLatin1Char('"'), k + 1);
            if (close < 0) {
                *unmatched = true;
                return words;
            }
            k = close + 1;
            continue;
        }
        while (k < n && !text[k].isSpace())
            ++k;
    }
    return words;
}

// A decimal value stored as the single-precision number a tool wrote.
double singlePrecision(const QString& token)
{
    const double v = ktf_todouble(token);
    if (std::fabs(v) > double(FLT_MAX))
        return 0.0;
    return double(float(v));
}

// One logical data line: physical lines joined while they end in a backslash.
// *cut: the file ended where a continued line should have gone on.
QString logicalLine(StatReader& r, bool* cut)
{
    QString line;
    bool more = true;
    while (more) {
        if (line.size() > 0 && r.device->atEnd()) {
            *cut = true;
            break;
        }
        QString piece = ktf_decodeline(r.rawLine());
        piece.remove(lineEnds());
        more = piece.endsWith(QLatin1Char('\\'));
        if (more)
            piece.chop(1);
        if (line.isEmpty())
            line = piece.isEmpty() ? QStringLiteral(" ") : piece;
        else if (!piece.isEmpty())
            line += QLatin1Char(' ') + piece;
    }
    return line;
}

// Physical lines after the current position; the device is left at its end.
int linesLeft(QIODevice* device)
{
    int n = 0;
    while (!ktf_rawline(device).isEmpty())
        ++n;
    return n;
}

// The message of a file that ends before one of the lines its header counts.
QByteArray endsBefore(const char* what, int index, int count)
{
    return QByteArray("The file ends before ") + what + ' ' + QByteArray::number(index + 1) + " of " +
           QByteArray::number(count);
}

void readHeaderAgain(StatReader& r)
{
    ktf_rewind(r.device);
    r.line = 0;
    r.simplifiedTokens();
}

} // namespace

int ktfstat_load(KTFStructure* s, QIODevice* device)
{
    if (s->loadState != 0) {
        std::fputs("ktfstat_load: structure not empty\n", stderr);
        std::fflush(stderr);
        device->close();
        std::abort();
    }
    if (const QString problem = ktf_textproblem(device); !problem.isEmpty()) {
        ktf_error(KTFErrorFileFormat, problem, 0);
        device->close();
        return 2;
    }
    StatReader r{device};
    const QStringList header = r.simplifiedTokens();
    int count = 0;
    if (header.size() == 2) {
        count = ktf_toint(header[0]);
        s->headerNumber = ktf_toint(header[1]);
    } else if (header.size() == 3) {
        count = ktf_toint(header[1]);
        s->headerNumber = ktf_toint(header[2]);
    } else {
        return r.fail("Incorrect arg number");
    }
    if (count < 0) {
        r.trace = true;
        count = 0;
    }
    if (count == 0) {
        for (;;) {
            const QString line = ktf_readline(device).simplified();
            if (line.isEmpty() || !line.startsWith(QLatin1Char('C')))
                break;
            ++count;
        }
        readHeaderAgain(r);
    } else if (count > linesLeft(device)) {
        // Every column needs a line of its own: a count beyond the file is
        // a file cut short (or corrupt) and must not size the column list.
        readHeaderAgain(r);
        return r.fail(QByteArray("The file ends before the lines of its " + QByteArray::number(count) + " columns")
                          .constData());
    } else {
        readHeaderAgain(r);
    }
    if (count <= 0)
        return r.fail("Bad column count");
    if (r.trace)
        std::printf("%d columns\n", count);
    s->statColumns.resize(size_t(count));

    for (int i = 0; i < count; ++i) {
        KTFStatColumn& column = s->statColumns[size_t(i)];
        if (device->atEnd())
            return r.fail(endsBefore("the line of column", i, count).constData());
        const QStringList tokens = r.simplifiedTokens();
        if (tokens[0].isEmpty() || !tokens[0].startsWith(QLatin1Char('C')))
            return r.fail("Missing 'C' in column line");
        if (tokens.size() >= 5) {
            column.number1 = ktf_toint(tokens[1]);
            column.number2 = ktf_toint(tokens[2]);
            column.name = tokens.mid(4).join(QLatin1Char(' '));
            if (tokens[3] != QLatin1String("R"))
                ktf_error(KTFErrorFileFormat, QStringLiteral("Bad column type"), r.line);
        } else if (tokens.size() < 3) {
            ktf_error(KTFErrorFileFormat, QStringLiteral("Missing column data"), r.line);
            column.name = QString::asprintf("BAD COLUMN %d", i + 1);
        } else {
            column.name = tokens.size() == 3 ? QString::asprintf("Column %d", i + 1) : QString();
            ktf_error(KTFErrorFileFormat, QStringLiteral("Bad column type"), r.line);
        }
        if (r.trace)
            std::printf("column %d, name \"%s\"\n", i, column.name.toLocal8Bit().constData());
    }

    for (int i = 0; i < count; ++i) {
        KTFStatColumn& column = s->statColumns[size_t(i)];
        // The last data line may be empty and end the file without its line
        // end: after a whole line, nothing left is that empty line. Before
        // another, or after a line without its end, the file was cut short.
        const bool emptyLastLine = device->atEnd() && i == count - 1 && r.lastLineEnded;
        if (device->atEnd() && !emptyLastLine)
            return r.fail(endsBefore("the data line of column", i, count).constData());
        bool cut = false;
        const QString line = emptyLastLine ? QStringLiteral(" ") : logicalLine(r, &cut);
        if (emptyLastLine)
            ++r.line;
        if (cut)
            return r.fail("The file ends inside a data line continued by a backslash");
        if (r.trace)
            std::printf("data line for column %d was:\n%s\n", i, line.toLocal8Bit().constData());
        if (column.number2 & kTextColumn) {
            column.text = line;
            column.cells.clear();
            column.cellCount = 0;
            continue;
        }
        bool unmatched = false;
        const int words = countWords(line, &unmatched);
        if (unmatched)
            ktf_error(KTFErrorFileFormat, QStringLiteral("Unmatched quote"), r.line);
        const bool valueOnly = column.number2 & kValueOnlyColumn;
        int cells = words;
        if (!valueOnly) {
            // A short cell is said and left out, whether or not its line
            // has its line end.
            cells = words / 3;
            if (words % 3 != 0) {
                ktf_error(KTFErrorFileFormat, QStringLiteral("Missing data?"), r.line);
                if (r.trace)
                    std::printf("%d words on column data line\n", words);
            }
        }
        if (r.trace)
            std::printf("column %d, %d cells\n", i, cells);
        column.cellCount = cells;
        column.cells.assign(size_t(cells), KTFStatCell());
        const QStringList tokens = line.split(whiteSpace(), Qt::KeepEmptyParts);
        int t = 0;
        auto next = [&tokens, &t]() { return t < tokens.size() ? tokens[t++] : QString(); };
        for (KTFStatCell& cell : column.cells) {
            if (!valueOnly) {
                cell.a = ktf_toint(next());
                cell.b = ktf_toint(next());
            }
            cell.value = singlePrecision(next());
        }
    }
    std::fflush(stdout);
    s->loadState = 2;
    s->packageId = kStatisticsPackage;
    device->close();
    return 0;
}
