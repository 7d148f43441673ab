// Technology files (process title, nominals, distributions, experimental
// results and SPC limits of registered names) and measured-data files (a
// table of experiments). Lines are read whole: a long header or INFO line is
// one line, never several.

#include <zp2d/qtzpktf/ktftechnology.h>

#include <zp2d/qtzpktf/ktferror.h>
#include <zp2d/qtzpktf/ktflines.h>

#include <QRegularExpression>

#include <algorithm>
#include <cctype>
#include <cstdio>

namespace {

// The keyword "TECFILE" and the character after it.
constexpr int kTechnologyHeaderLength = 8;
// Measured rows hold one entry per column whatever they give, and a line of
// blanks is a row: a long header over many blank lines would ask for far more
// entries than the file has characters. A file that gives each entry its own
// characters never comes near this many entries per byte.
constexpr qint64 kMaxMeasuredEntriesPerByte = 2;
// A floor for small files: two entries per byte exceed it only above 32768 bytes.
constexpr qint64 kMinMeasuredEntries = 65536;

const QRegularExpression& whiteSpace()
{
    static const QRegularExpression re(QStringLiteral("\\s"));
    return re;
}

const QRegularExpression& whiteSpaceRuns()
{
    static const QRegularExpression re(QStringLiteral("\\s+"));
    return re;
}

// Looks at the first character alone, so a line of blanks, or one with a blank before the '#', is
// not skipped. The isEmpty test has to come before line[0].
bool skipped(const QString& line)
{
    if (line.isEmpty())
        return true;
    const QChar first = line[0];
    return first == QLatin1Char('#') || first == QLatin1Char('\r') || first == QLatin1Char('\n');
}

void formatError(const QString& text, int line)
{
    ktf_error(KTFErrorFileFormat, text, line);
}

// The name (quoted or up to the first blank) and the rest of a keyword line.
void nameAndRest(const QString& afterKeyword, QString* name, QString* rest)
{
    const QString text = afterKeyword.simplified();
    // The quote may stand anywhere, and text before it is dropped. '"gate length" 0.35' gives the
    // name 'gate length' and the rest '0.35'.
    const int quote = text.indexOf(QLatin1Char('"'));
    if (quote >= 0) {
        const int close = text.indexOf(QLatin1Char('"'), quote + 1);
        // A quote that is never closed names everything after it.
        *name = close < 0 ? text.mid(quote + 1) : text.mid(quote + 1, close - quote - 1);
        *rest = close < 0 ? QString() : text.mid(close + 1).simplified();
        return;
    }
    const int space = text.indexOf(whiteSpace());
    *name = space < 0 ? text : text.left(space);
    *rest = space < 0 ? QString() : text.mid(space + 1).simplified();
}

// The longest prefix of text from `at` that reads as a decimal number (after
// white space), as strtod reads it; `at` moves past it. 0 when there is none.
double numberPrefix(const QByteArray& text, int& at)
{
    int k = at;
    while (k < text.size() && std::isspace(static_cast<unsigned char>(text[k])))
        ++k;
    const int start = k;
    if (k < text.size() && (text[k] == '+' || text[k] == '-'))
        ++k;
    int digits = 0;
    while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) {
        ++k;
        ++digits;
    }
    if (k < text.size() && text[k] == '.') {
        ++k;
        while (k < text.size() && std::isdigit(static_cast<unsigned char>(text[k]))) {
            ++k;
            ++digits;
        }
    }
    if (digits == 0)
        return 0.0;
    // An exponent counts only when a digit follows it: '2e-3x' ends before the x, while '2em'
    // reads as 2 and stops before the e.
    if (k < text.size() && (text[k] == 'e' || text[k] == 'E')) {
        int e = k + 1;
        if (e < text.size() && (text[e] == '+' || text[e] == '-'))
            ++e;
        if (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e]))) {
            while (e < text.size() && std::isdigit(static_cast<unsigned char>(text[e])))
                ++e;
            k = e;
        }
    }
    at = k;
    return text.mid(start, k - start).toDouble();
}

} // namespace

// Splits at the quotes, so pieces are by turns inside and outside them; inside pieces stay whole,
// outside ones break at white space. '"a b" c d' gives 'a b', 'c' and 'd'.
QStringList ktf_tokenize(const QString& line)
{
    QStringList tokens;
    if (line.isEmpty())
        return tokens;
    // The split drops the empty piece before a leading quote, so the first character has to tell
    // where the turns start.
    bool inside = line[0] == QLatin1Char('"');
    for (const QString& piece : line.split(QLatin1Char('"'), Qt::SkipEmptyParts)) {
        if (inside)
            tokens << piece;
        else
            tokens << piece.split(whiteSpaceRuns(), Qt::SkipEmptyParts);
        inside = !inside;
    }
    return tokens;
}

// Returns false only when the device's text is refused at the start; a bad line is reported and
// reading goes on. Unregistered names are passed over in silence, so inputs and outputs must be
// added before the file is read.
bool KTFTechnology::readFile(QIODevice* device)
{
    if (const QString problem = ktf_textproblem(device); !problem.isEmpty()) {
        formatError(problem, 0);
        return false;
    }
    const QString header = ktf_readline(device);
    if (header.size() > kTechnologyHeaderLength) {
        const QString rest = header.mid(kTechnologyHeaderLength).simplified();
        if (!rest.isEmpty())
            title = rest;
    }
    bool info = false;
    for (int line = 1;; ++line) {
        const QByteArray raw = ktf_rawline(device);
        if (raw.isEmpty())
            break;
        const QString text = ktf_decodeline(raw);
        if (skipped(text))
            continue;
        const QString simplified = text.simplified();
        // Matches the start of the line in either case. The offsets given to mid() below are the
        // lengths of these words (7, 12, 8, 3) and have to change with them.
        auto keyword = [&simplified](const char* word) {
            return simplified.startsWith(QLatin1String(word), Qt::CaseInsensitive);
        };
        QString name;
        QString rest;
        if (keyword("NOMINAL")) {
            nameAndRest(simplified.mid(7), &name, &rest);
            bool ok = false;
            // setInputNominal also replaces mean and sdev, so a DISTRIBUTION line for the same
            // input keeps its parameters only if it comes after the NOMINAL line.
            const double v = ktf_todouble(rest, &ok);
            if (!ok)
                formatError(rest, line);
            else if (findInput(name) >= 0)
                setInputNominal(name, v);
        } else if (keyword("DISTRIBUTION")) {
            nameAndRest(simplified.mid(12), &name, &rest);
            if (rest.isEmpty()) {
                formatError(rest, line);
                continue;
            }
            const int space = rest.indexOf(QLatin1Char(' '));
            const QString kind = space < 0 ? rest : rest.left(space);
            const QString parameters = space < 0 ? rest : rest.mid(space + 1).simplified();
            const int i = findInput(name);
            if (i < 0)
                continue;
            KTFInput& in = inputs[i];
            if (kind == QLatin1String("FLAT")) {
                in.distribution = KTFDistributionFlat;
                in.mean = 1.0;
                in.sdev = 0.0;
            } else if (kind == QLatin1String("GAUSSIAN") || kind == QLatin1String("EXPONENTIAL")) {
                // A missing parameter reads as 0, like a word that is no number.
                const QStringList p = parameters.split(QLatin1Char(' '));
                const double mean = p.size() > 0 ? ktf_todouble(p[0]) : 0.0;
                const double sdev = p.size() > 1 ? ktf_todouble(p[1]) : 0.0;
                in.mean = mean;
                in.sdev = sdev;
                in.distribution = KTFDistributionGaussian;
                if (kind == QLatin1String("EXPONENTIAL")) {
                    // An exponential distribution has equal mean and standard deviation. Where the
                    // two differ sdev wins: 'EXPONENTIAL 2 3' is stored as 3 and 3.
                    if (mean != sdev) {
                        std::fputs("ktfstat: mean!=sdev for exponential\n", stderr);
                        std::fflush(stderr);
                        in.mean = sdev;
                    }
                    in.distribution = KTFDistributionExponential;
                }
            } else {
                formatError(parameters, line);
            }
        } else if (keyword("MEASURED")) {
            nameAndRest(simplified.mid(8), &name, &rest);
            bool ok = false;
            const double v = ktf_todouble(rest, &ok);
            if (!ok)
                formatError(rest, line);
            else if (findOutput(name) >= 0)
                setExperimentalResult(name, v);
        } else if (keyword("SPC")) {
            nameAndRest(simplified.mid(3), &name, &rest);
            if (rest.isEmpty()) {
                formatError(rest, line);
                continue;
            }
            double limits[kSpcLimitCount] = {};
            int enabled[kSpcLimitCount] = {};
            // Takes one field per limit. A field starting with '?' leaves its limit 0 and
            // disabled: '1 ? 3' sets the first limit to 1, leaves the second off and gives 3 to
            // the third and any after it.
            for (int k = 0; k < kSpcLimitCount; ++k) {
                const int space = rest.indexOf(QLatin1Char(' '));
                const QString field = space < 0 ? rest : rest.left(space);
                if (!rest.startsWith(QLatin1Char('?'))) {
                    limits[k] = ktf_todouble(field);
                    enabled[k] = 1;
                }
                // Without a further field the last one is used again.
                if (space >= 0)
                    rest = rest.mid(space + 1).simplified();
            }
            if (findOutput(name) >= 0)
                setSpcLimits(name, limits, enabled);
        } else if (keyword("INFO")) {
            // From here on unknown lines pass as free text, but a line that starts with a keyword
            // is still read as one.
            info = true;
        } else if (!info) {
            formatError(simplified, line);
        }
    }
    return true;
}

// Reads the device twice: once for the column names and the number of rows, then to fill a table
// of that size, so the device must know its size and allow rewinding. Returns -1 when the text is
// refused (the old table stays), 0 when the table would be too large (it is left empty), otherwise
// the number of rows.
int KTFTechnology::readMeasuredData(QIODevice* device)
{
    if (const QString problem = ktf_textproblem(device); !problem.isEmpty()) {
        formatError(problem, 0);
        return -1;
    }
    measured.clear();
    QStringList names;
    bool header = true;
    qint64 rows = 0;
    for (;;) {
        const QByteArray raw = ktf_rawline(device);
        if (raw.isEmpty())
            break;
        const QString text = ktf_decodeline(raw);
        if (skipped(text))
            continue;
        if (header) {
            names = ktf_tokenize(text.simplified());
            header = false;
        } else {
            ++rows;
        }
    }
    // Checked in 64 bits before anything is allocated. A header of 1000 one-letter names over
    // 10000 lines of one blank takes about 22000 bytes but asks for 10 million entries, against a
    // limit of 65536.
    const qint64 entries = rows * qint64(names.size());
    if (entries > std::max(kMaxMeasuredEntriesPerByte * device->size(), kMinMeasuredEntries)) {
        ktf_error(KTFErrorOverflow, QStringLiteral("Measured data: more values than the file holds."), 0);
        return 0;
    }
    ktf_rewind(device);
    measured.assign(size_t(rows), std::vector<KTFMeasuredValue>(size_t(names.size())));

    header = true;
    size_t row = 0;
    // This pass has to skip the same lines as the first, or the rows would no longer match the
    // count.
    while (row < measured.size()) {
        const QByteArray raw = ktf_rawline(device);
        if (raw.isEmpty())
            break;
        const QString text = ktf_decodeline(raw);
        if (skipped(text))
            continue;
        if (header) {
            header = false;
            continue;
        }
        const QByteArray latin = text.simplified().toLatin1();
        std::vector<KTFMeasuredValue>& entries = measured[row++];
        int at = 0;
        // When the line ends early, the remaining entries stay as assign() made them.
        for (size_t c = 0; c < entries.size(); ++c) {
            while (at < latin.size() && std::isspace(static_cast<unsigned char>(latin[at])))
                ++at;
            if (at >= latin.size())
                break;
            KTFMeasuredValue& v = entries[c];
            v.name = names[int(c)];
            int k = at;
            v.value = numberPrefix(latin, k);
            // Passes over the rest of the word, a unit or text that read as 0, to keep the columns
            // in step. '1.5um(1.2,1.8)' gives value 1.5, low 1.2 and high 1.8; a parenthesis after
            // a blank belongs to the next column.
            while (k < latin.size() && !std::isspace(static_cast<unsigned char>(latin[k])) && latin[k] != '(')
                ++k;
            if (k < latin.size() && latin[k] == '(') {
                const int close = latin.indexOf(')', k + 1);
                const int end = close < 0 ? latin.size() : close;
                int low = k + 1;
                v.low = numberPrefix(latin, low);
                // The comma found may belong to a later column, hence the test against end: in
                // '1(2) 3(4,5)' the first column gets 2 for both low and high.
                const int comma = latin.indexOf(',', k + 1);
                if (comma >= 0 && comma < end) {
                    int high = comma + 1;
                    v.high = numberPrefix(latin, high);
                } else {
                    v.high = v.low;
                }
                k = close < 0 ? latin.size() : close + 1;
            }
            at = k;
        }
    }
    return int(rows);
}
