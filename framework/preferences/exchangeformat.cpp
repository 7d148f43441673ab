/*
 * Turns the bytes of an exchange file into typed key/value pairs. nextLine cuts the data into
 * logical lines, and parseIni takes each as a section header or an entry, passing keys through
 * unescapeKey and values through unescapeValue, then toVariant or listToVariant. The settings
 * class gets here through the format that settingsFormat registers, whose read function leads to
 * readDevice and from there to parseIni. The only parsing state that outlives a call is the
 * problem text, which parseIni clears when it starts, so lastProblem has to be asked before the
 * next parse.
 */
#include <framework/preferences/exchangeformat.h>

#include <QColor>
#include <QDataStream>
#include <QFont>
#include <QIODevice>
#include <QStringList>
#include <QVariant>

#include <algorithm>

namespace Zp5d {
namespace Exchange {

namespace {

// Type numbers of "@Variant(" payloads as the settings class writes them
// (data-stream version 4.0, so in the older numbering).
enum StreamType : quint32 {
    // A payload begins with one of these numbers; decodeStreamedVariant refuses any number that is
    // not listed here.
    kBool = 1,
    kInt = 2,
    kUInt = 3,
    kLongLong = 4,
    kULongLong = 5,
    kDouble = 6,
    kString = 10,
    kStringList = 11,
    kByteArray = 12,
    kFont = 64,
    kColor = 67,
    kFloat = 135,
};

// A string in the stream is at least its four-byte length.
constexpr qint64 kMinStreamedStringBytes = 4;

// Blanks and line breaks are tested apart because blanks around a key or value are dropped, while
// a break outside quotes ends the entry.
bool isBlank(char c) { return c == ' ' || c == '\t'; }
bool isLineBreak(char c) { return c == '\n' || c == '\r'; }

// Offsets into the data, with end one past the last character. For "a=1" followed by a line break
// at the start of the data, start is 0, equals 1 and end 3; equals stays -1 when no '=' stands
// outside quotes.
struct SLine {
    int start = 0;
    int end = 0;
    int equals = -1;
    // The data ended inside the line: in a quoted text or after a backslash.
    bool cut = false;
};

// "@Variant(", "@ByteArray(" and "@String(" values end with ")": one
// without it was cut inside its payload.
bool payloadCut(const QString& value)
{
    // "@Variant(abc" counts as cut, "@Variant(abc)" does not, and text with none of these prefixes
    // falls through to false.
    for (const char* start : {"@Variant(", "@ByteArray(", "@String("})
        if (value.startsWith(QLatin1String(start)))
            return !value.endsWith(QLatin1Char(')'));
    return false;
}

// The next logical line from pos: it ends at a line break outside quotes or
// at a ';' outside quotes (the rest is a comment); a backslash keeps the
// character after it (a line break included) in the line.
bool nextLine(const QByteArray& data, int& pos, SLine& line)
{
    const int n = data.size();
    for (;;) {
        // Blank and comment lines are passed over in this loop, so a returned line holds at least
        // one character and parseIni may read data[line.start] without a check.
        while (pos < n && (isBlank(data[pos]) || isLineBreak(data[pos])))
            ++pos;
        if (pos >= n)
            return false;
        if (data[pos] != ';')
            break;
        while (pos < n && !isLineBreak(data[pos]))
            ++pos;
    }
    line.start = pos;
    line.equals = -1;
    bool inQuotes = false;
    int i = pos;
    while (i < n) {
        const char ch = data[i];
        if (isLineBreak(ch) && !inQuotes)
            break;
        if (ch == ';' && !inQuotes)
            break;
        if (ch == '\\') {
            i += 2;
            // "\r\n" and "\n\r" after a backslash are one line break.
            if (i < n && isLineBreak(data[i - 1]) && isLineBreak(data[i]) && data[i] != data[i - 1])
                ++i;
            continue;
        }
        if (ch == '"')
            inQuotes = !inQuotes;
        else if (ch == '=' && !inQuotes && line.equals < 0)
            line.equals = i;
        ++i;
    }
    line.end = qMin(i, n);
    line.cut = inQuotes || i > n;
    // The position stays on the line break or ';' that ended the line; the next call skips it,
    // together with the rest of a comment.
    pos = line.end;
    return true;
}

int lineNumberAt(const QByteArray& data, int position)
{
    return int(std::count(data.constBegin(), data.constBegin() + position, '\n')) + 1;
}

// One text for the whole process, made on first use; parseIni writes it through the reference and
// lastProblem copies it out.
QString& lastProblemText()
{
    static QString text;
    return text;
}

// Key text: "%XX" and "%UXXXX" are characters, a backslash is the group separator.
QString unescapeKey(const QByteArray& data, int from, int to)
{
    QString result;
    int i = from;
    while (i < to) {
        const uchar ch = uchar(data[i]);
        if (ch == '\\') {
            result += QLatin1Char('/');
            ++i;
            continue;
        }
        // A '%' in the last place cannot start an escape and is kept as text. This test also keeps
        // data[i + 1] below within the range.
        if (ch != '%' || i == to - 1) {
            result += QLatin1Char(char(ch));
            ++i;
            continue;
        }
        int digits = 2;
        int first = i + 1;
        if (data[i + 1] == 'U') {
            ++first;
            digits = 4;
        }
        bool ok = false;
        // The digits must all lie before the end of the range. "%20" gives a space and "%U20AC"
        // one character from four digits; in "%4" or "%zz" the '%' stays and the characters after
        // it are read as ordinary text.
        const int code = first + digits <= to ? data.mid(first, digits).toInt(&ok, 16) : 0;
        if (!ok) {
            result += QLatin1Char('%');
            ++i;
            continue;
        }
        result += QChar(ushort(code));
        i = first + digits;
    }
    return result;
}

// Characters before limit are kept even when blank, because they came from quotes or an escape.
// With limit 3, "ab" and two spaces lose just the second space.
void chopTrailingBlanks(QString& text, int limit)
{
    int n = text.size() - 1;
    while (n >= limit && (text.at(n) == QLatin1Char(' ') || text.at(n) == QLatin1Char('\t')))
        text.truncate(n--);
}

// The -1 for other characters also serves as the stop test when unescapeValue collects hex digits.
int hexValue(char ch)
{
    if (ch >= '0' && ch <= '9')
        return ch - '0';
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    return -1;
}

// Value text: escape sequences, quotes, and unquoted commas that make a list.
// Returns true when the value is a list (then in list, else in text).
bool unescapeValue(const QByteArray& data, int from, int to, QString& text, QStringList& list)
{
    static const char kEscapes[][2] = {{'a', '\a'}, {'b', '\b'}, {'f', '\f'}, {'n', '\n'},  {'r', '\r'}, {'t', '\t'},
                                       {'v', '\v'}, {'"', '"'},  {'?', '?'},  {'\'', '\''}, {'\\', '\\'}};
    bool isList = false;
    bool inQuotes = false;
    bool quoted = false;
    int i = from;
    auto skipBlanks = [&]() {
        while (i < to && isBlank(data[i]))
            ++i;
    };
    skipBlanks();
    // Text up to chopLimit came from an escape or from quotes and keeps its blanks; unquoted
    // blanks after it are trimmed when the element ends. It returns to 0 for each new list
    // element.
    int chopLimit = 0;
    while (i < to) {
        const char ch = data[i];
        if (ch == '\\') {
            ++i;
            if (i >= to)
                break;
            const char code = data[i++];
            bool known = false;
            for (const auto& escape : kEscapes) {
                if (code == escape[0]) {
                    text += QLatin1Char(escape[1]);
                    known = true;
                    break;
                }
            }
            // An \x escape takes as many hex digits as follow, so \x41 is 'A' but \x41b is the
            // single character 0x41B. The mask keeps the low 16 bits of a longer run.
            if (!known && code == 'x' && i < to && hexValue(data[i]) >= 0) {
                uint value = 0;
                while (i < to && hexValue(data[i]) >= 0)
                    value = ((value << 4) + uint(hexValue(data[i++]))) & 0xFFFF;
                text += QChar(ushort(value));
            } else if (!known && code >= '0' && code <= '7') {
                // Octal digits are gathered the same way: \101 goes 1, 8, 65 and gives 'A'.
                uint value = uint(code - '0');
                while (i < to && data[i] >= '0' && data[i] <= '7')
                    value = ((value << 3) + uint(data[i++] - '0')) & 0xFFFF;
                text += QChar(ushort(value));
            } else if (!known && isLineBreak(code)) {
                // An escaped line break joins two lines and adds no text. The second half of a
                // "\r\n" pair is swallowed too, in step with nextLine.
                if (i < to && isLineBreak(data[i]) && data[i] != code)
                    ++i;
            }
            chopLimit = text.size();
            continue;
        }
        if (ch == '"') {
            ++i;
            quoted = true;
            inQuotes = !inQuotes;
            // Blanks after a closing quote are not part of the value, while those inside the
            // quotes are protected by moving chopLimit: "a " followed by a space and a comma gives
            // "a ".
            if (!inQuotes) {
                skipBlanks();
                chopLimit = text.size();
            }
            continue;
        }
        // The first unquoted comma turns the value into a list. Each comma stores the element
        // before it and the one after the last comma is stored when the loop is done, so "1, 2"
        // gives "1" and "2", and "a," gives "a" and an empty text.
        if (ch == ',' && !inQuotes) {
            if (!quoted)
                chopTrailingBlanks(text, chopLimit);
            if (!isList) {
                isList = true;
                list.clear();
            }
            list.append(text);
            text.clear();
            quoted = false;
            ++i;
            skipBlanks();
            chopLimit = 0;
            continue;
        }
        // The run takes the character at i without testing it, which is how a comma inside quotes
        // gets into the text.
        int j = i + 1;
        while (j < to && data[j] != '\\' && data[j] != '"' && data[j] != ',')
            ++j;
        for (int k = i; k < j; ++k)
            text += QLatin1Char(data[k]);
        i = j;
    }
    if (!quoted)
        chopTrailingBlanks(text, chopLimit);
    if (isList)
        list.append(text);
    return isList;
}

// The type argument decides how many bytes are read. The out value is set even if the stream ran
// short, so callers must go by the result.
template <class T>
bool readStreamed(QDataStream& stream, QVariant& out)
{
    T value;
    stream >> value;
    out = QVariant::fromValue(value);
    return stream.status() == QDataStream::Ok;
}

// A "@Variant(" payload of a type that preference items have.
bool decodeStreamedVariant(const QByteArray& payload, QVariant& out)
{
    QDataStream stream(payload);
    // The version has to be set before the first read, since it governs how the values after the
    // type number are laid out.
    stream.setVersion(QDataStream::Qt_4_0);
    quint32 type = 0;
    stream >> type;
    if (stream.status() != QDataStream::Ok)
        return false;
    switch (type) {
    case kBool:
        return readStreamed<bool>(stream, out);
    case kInt:
        return readStreamed<qint32>(stream, out);
    case kUInt:
        return readStreamed<quint32>(stream, out);
    case kLongLong:
        return readStreamed<qint64>(stream, out);
    case kULongLong:
        return readStreamed<quint64>(stream, out);
    case kDouble:
        return readStreamed<double>(stream, out);
    case kFloat:
        return readStreamed<float>(stream, out);
    case kString:
        return readStreamed<QString>(stream, out);
    case kByteArray:
        return readStreamed<QByteArray>(stream, out);
    case kColor:
        return readStreamed<QColor>(stream, out);
    case kFont:
        return readStreamed<QFont>(stream, out);
    case kStringList: {
        quint32 count = 0;
        stream >> count;
        // The count is compared with the bytes left before any string is read. A payload of 48
        // bytes has 40 left after type and count, which allows at most 10 strings; a larger count
        // is refused without looping.
        const qint64 left = payload.size() - stream.device()->pos();
        if (stream.status() != QDataStream::Ok || qint64(count) > left / kMinStreamedStringBytes)
            return false;
        QStringList strings;
        for (quint32 k = 0; k < count; ++k) {
            QString s;
            stream >> s;
            if (stream.status() != QDataStream::Ok)
                return false;
            strings.append(s);
        }
        out = strings;
        return true;
    }
    // One value of an unlisted type makes parseIni refuse the whole file.
    default:
        return false;
    }
}

// One value as the settings class reads it; false for a payload we refuse.
bool toVariant(const QString& s, QVariant& out)
{
    if (s.startsWith(QLatin1Char('@')) && s.endsWith(QLatin1Char(')'))) {
        if (s.startsWith(QLatin1String("@ByteArray("))) {
            // The prefix has 11 characters and the closing parenthesis makes 12: "@ByteArray(ab)"
            // is 14 long, so 2 are taken.
            out = s.mid(11, s.size() - 12).toLatin1();
            return true;
        }
        if (s.startsWith(QLatin1String("@String("))) {
            out = s.mid(8, s.size() - 9);
            return true;
        }
        // Each character up to 255 becomes one byte again. The closing parenthesis stays at the
        // end of the payload, and the decoder reads just the bytes that the type takes.
        if (s.startsWith(QLatin1String("@Variant(")))
            return decodeStreamedVariant(s.mid(9).toLatin1(), out);
        if (s == QLatin1String("@Invalid()")) {
            out = QVariant();
            return true;
        }
    }
    // A doubled '@' stands for text that itself begins with '@': "@@home" reads as "@home".
    if (s.startsWith(QLatin1String("@@"))) {
        out = s.mid(1);
        return true;
    }
    // Numbers are not recognised here; "12" stays a string and its reader has to convert it.
    out = s;
    return true;
}

// A list without typed elements becomes a string list. A single element such as "@Variant(...)"
// makes it a list of variants instead, in which the others are converted one by one and one
// refused element refuses the list.
bool listToVariant(const QStringList& strings, QVariant& out)
{
    bool plain = true;
    for (const QString& s : strings)
        if (s.startsWith(QLatin1Char('@')) && !s.startsWith(QLatin1String("@@")))
            plain = false;
    if (plain) {
        QStringList texts = strings;
        for (QString& s : texts)
            if (s.startsWith(QLatin1String("@@")))
                s.remove(0, 1);
        out = texts;
        return true;
    }
    QVariantList values;
    for (const QString& s : strings) {
        QVariant v;
        if (!toVariant(s, v))
            return false;
        values.append(v);
    }
    out = values;
    return true;
}

// "a//b/" and "/a/b" name the key "a/b", as the settings class normalises them.
QString normalisedKey(const QString& key)
{
    return key.split(QLatin1Char('/'), Qt::SkipEmptyParts).join(QLatin1Char('/'));
}

bool readDeviceFunction(QIODevice& device, QSettings::SettingsMap& map) { return readDevice(device, map); }

// The false result tells the settings class that nothing was written.
bool refuseWriting(QIODevice&, const QSettings::SettingsMap&) { return false; }

} // namespace

// Failures come in two kinds. A malformed line only clears ok, and the entries after it are still
// read; a cut entry or a refused value stops at once. Both leave the entries read so far in the
// map, so callers must check the result before they use it.
bool parseIni(const QByteArray& data, QSettings::SettingsMap& map)
{
    bool ok = true;
    QString section;
    int pos = 0;
    SLine line;
    lastProblemText().clear();
    while (nextLine(data, pos, line)) {
        if (line.cut) {
            lastProblemText() = QStringLiteral("The file ends inside the entry that begins on line %1.")
                                    .arg(lineNumberAt(data, line.start));
            return false;
        }
        if (data[line.start] == '[') {
            // The bracket has to be inside this line. Without one, the rest of the line serves as
            // the name, so that later entries still get a group, but the result will be false.
            int close = data.indexOf(']', line.start);
            QByteArray name;
            if (close < 0 || close >= line.end) {
                ok = false;
                name = data.mid(line.start + 1, line.end - line.start - 1);
            } else {
                name = data.mid(line.start + 1, close - line.start - 1);
            }
            name = name.trimmed();
            // Entries under [General] get no prefix, so x=1 there has the key "x". A group really
            // called General is written [%General] and gives "General/x".
            if (name.compare("general", Qt::CaseInsensitive) == 0)
                section.clear();
            else if (name.compare("%general", Qt::CaseInsensitive) == 0)
                section = QString::fromLatin1(name.mid(1)) + QLatin1Char('/');
            else
                section = unescapeKey(name, 0, name.size()) + QLatin1Char('/');
            continue;
        }
        if (line.equals < 0) {
            ok = false;
            continue;
        }
        int keyEnd = line.equals;
        while (keyEnd > line.start && isBlank(data[keyEnd - 1]))
            --keyEnd;
        const QString key = normalisedKey(section + unescapeKey(data, line.start, keyEnd));
        QString text;
        QStringList list;
        QVariant value;
        const bool isList = unescapeValue(data, line.equals + 1, line.end, text, list);
        // Only the last list element can be cut by the end of the data. The test on line.end
        // matters: a value that lacks its ")" but has more data after it is taken as plain text.
        bool cut = isList ? !list.isEmpty() && payloadCut(list.last()) : payloadCut(text);
        if (cut && line.end >= data.size()) {
            lastProblemText() = QStringLiteral("The file ends inside the value of \"%1\" on line %2.")
                                    .arg(key)
                                    .arg(lineNumberAt(data, line.start));
            return false;
        }
        // A refused payload leaves the problem text empty, because the file was not cut short.
        if (!(isList ? listToVariant(list, value) : toVariant(text, value)))
            return false;
        // Of two entries with the same key the later one wins.
        if (!key.isEmpty())
            map.insert(key, value);
    }
    return ok;
}

bool readDevice(QIODevice& device, QSettings::SettingsMap& map)
{
    // This refuses an oversized file before reading it. A sequential device may not know its full
    // size, so the loop below counts as well.
    if (device.size() > kMaxFileBytes)
        return false;
    // In pieces: one read of the whole limit would reserve the limit for
    // every file, however small.
    constexpr qint64 kPieceBytes = 64 * 1024;
    QByteArray data;
    while (data.size() <= kMaxFileBytes) {
        // At most one byte beyond the limit is requested, which is enough to tell the two cases
        // apart: a file of exactly 4194304 bytes passes after 64 full pieces, and one more byte
        // makes it too large.
        const QByteArray piece = device.read(qMin(kPieceBytes, kMaxFileBytes + 1 - data.size()));
        if (piece.isEmpty())
            break;
        data += piece;
    }
    if (data.size() > kMaxFileBytes)
        return false;
    return parseIni(data, map);
}

QString lastProblem()
{
    return lastProblemText();
}

QSettings::Format settingsFormat()
{
    // The static makes registration happen once. Every registerFormat call takes another of a
    // limited number of custom formats.
    static const QSettings::Format format = QSettings::registerFormat(QStringLiteral("spf"), &readDeviceFunction,
                                                                      &refuseWriting);
    return format;
}

} // namespace Exchange
} // namespace Zp5d
