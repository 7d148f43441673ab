#include <framework/shell/localfilenames.h>

#include <QTextCodec>

namespace Zp5d {

namespace {

// The first character that stands for a byte that is not valid UTF-8:
// U+DC80 for 0x80 up to U+DCFF for 0xFF (lone low surrogates, which no valid
// UTF-8 text can hold).
constexpr ushort kEscapedByteBase = 0xDC00;

// Length of the valid UTF-8 sequence at bytes[0] (1 to 4) when all of it is
// there; 0 when it is not valid; -1 when it may be valid but is cut off.
int sequenceLength(const uchar* bytes, int available)
{
    const uchar c = bytes[0];
    if (c < 0x80)
        return 1;
    int n = 0;
    uchar low = 0x80;
    uchar high = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
        n = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
        n = 3;
        if (c == 0xE0)
            low = 0xA0;
        else if (c == 0xED)
            high = 0x9F; // no surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
        n = 4;
        if (c == 0xF0)
            low = 0x90;
        else if (c == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    for (int k = 1; k < n; ++k) {
        if (k >= available)
            return -1;
        const uchar b = bytes[k];
        if (k == 1 ? (b < low || b > high) : (b < 0x80 || b > 0xBF))
            return 0;
    }
    return n;
}

class FileNameCodec : public QTextCodec {
public:
    QByteArray name() const override { return QByteArrayLiteral("UTF-8 (bytes kept)"); }
    // A number no registered codec uses.
    int mibEnum() const override { return -4106; }

protected:
    QString convertToUnicode(const char* in, int length, ConverterState* state) const override
    {
        // Bytes of a sequence cut off at the end of the previous piece.
        QByteArray bytes;
        if (state && state->remainingChars > 0) {
            for (int k = 0; k < state->remainingChars; ++k)
                bytes.append(char((state->state_data[0] >> (8 * k)) & 0xFF));
            state->remainingChars = 0;
            state->state_data[0] = 0;
        }
        bytes.append(in, length);
        const uchar* p = reinterpret_cast<const uchar*>(bytes.constData());
        const int n = bytes.size();
        QString out;
        out.reserve(n);
        for (int i = 0; i < n;) {
            const int k = sequenceLength(p + i, n - i);
            if (k < 0 && state) {
                uint kept = 0;
                for (int j = 0; j < n - i; ++j)
                    kept |= uint(p[i + j]) << (8 * j);
                state->state_data[0] = kept;
                state->remainingChars = n - i;
                break;
            }
            if (k <= 0) {
                out.append(QChar(ushort(kEscapedByteBase + p[i])));
                ++i;
                continue;
            }
            uint code = k == 1 ? p[i] : uint(p[i] & (0x7F >> k));
            for (int j = 1; j < k; ++j)
                code = (code << 6) | (p[i + j] & 0x3F);
            if (code >= 0x10000) {
                out.append(QChar::highSurrogate(code));
                out.append(QChar::lowSurrogate(code));
            } else {
                out.append(QChar(ushort(code)));
            }
            i += k;
        }
        return out;
    }

    QByteArray convertFromUnicode(const QChar* in, int length, ConverterState* state) const override
    {
        QByteArray out;
        out.reserve(length * 3);
        const auto append = [&out](uint code) {
            if (code < 0x80) {
                out.append(char(code));
            } else if (code < 0x800) {
                out.append(char(0xC0 | (code >> 6)));
                out.append(char(0x80 | (code & 0x3F)));
            } else if (code < 0x10000) {
                out.append(char(0xE0 | (code >> 12)));
                out.append(char(0x80 | ((code >> 6) & 0x3F)));
                out.append(char(0x80 | (code & 0x3F)));
            } else {
                out.append(char(0xF0 | (code >> 18)));
                out.append(char(0x80 | ((code >> 12) & 0x3F)));
                out.append(char(0x80 | ((code >> 6) & 0x3F)));
                out.append(char(0x80 | (code & 0x3F)));
            }
        };
        for (int i = 0; i < length; ++i) {
            const ushort u = in[i].unicode();
            if (u >= kEscapedByteBase + 0x80 && u <= kEscapedByteBase + 0xFF) {
                out.append(char(u - kEscapedByteBase));
            } else if (QChar::isHighSurrogate(u) && i + 1 < length && QChar::isLowSurrogate(in[i + 1].unicode())) {
                append(QChar::surrogateToUcs4(u, in[i + 1].unicode()));
                ++i;
            } else if (QChar::isSurrogate(u)) {
                out.append('?');
                if (state)
                    ++state->invalidChars;
            } else {
                append(u);
            }
        }
        return out;
    }
};

} // namespace

QTextCodec* fileNameCodec()
{
    // Codecs are registered with and owned by Qt for the life of the process.
    static QTextCodec* codec = new FileNameCodec;
    return codec;
}

void installFileNameCodec()
{
    QTextCodec* current = QTextCodec::codecForLocale();
    if (current == fileNameCodec() || !current || current->mibEnum() != 106)
        return;
    QTextCodec::setCodecForLocale(fileNameCodec());
}

} // namespace Zp5d
