// Line and number reading of the text loaders.

#include <zp2d/qtzpktf/ktflines.h>

#include <algorithm>
#include <cmath>

// Reading is layered: a raw line is taken from the device, then decoded, and ktf_readline joins
// the two steps. Loaders that must tell a blank line from the end of the data use the raw step,
// because both can decode to empty text. The number readers return 0 on failure, so only the ok
// flag separates a real 0 from bad text.
QByteArray ktf_rawline(QIODevice* device)
{
    if (!device || !device->isReadable())
        return QByteArray();
    return device->readLine();
}

QString ktf_decodeline(const QByteArray& raw)
{
    const int nul = raw.indexOf('\0');
    return QString::fromUtf8(raw.constData(), nul < 0 ? raw.size() : nul);
}

QString ktf_readline(QIODevice* device)
{
    return ktf_decodeline(ktf_rawline(device));
}

bool ktf_rewind(QIODevice* device)
{
    return device && device->isOpen() && device->seek(0);
}

QString ktf_textproblem(QIODevice* device)
{
    if (!device || !device->isOpen() || device->isSequential())
        return QString();
    const qint64 at = device->pos();
    QString problem;
    if (device->seek(0)) {
        constexpr qint64 kBlock = 1 << 16;
        qint64 line = 1;
        for (;;) {
            const QByteArray block = device->read(kBlock);
            if (block.isEmpty())
                break;
            const int nul = block.indexOf('\0');
            if (nul >= 0) {
                line += std::count(block.constData(), block.constData() + nul, '\n');
                problem = QStringLiteral("The file is damaged at line %1 (a NUL byte: binary data, not text)").arg(line);
                break;
            }
            line += std::count(block.constData(), block.constData() + block.size(), '\n');
        }
    }
    device->seek(at);
    return problem;
}

double ktf_todouble(const QString& text, bool* ok)
{
    bool good = false;
    const double v = text.trimmed().toDouble(&good);
    good = good && std::isfinite(v);
    if (ok)
        *ok = good;
    return good ? v : 0.0;
}

int ktf_toint(const QString& text, bool* ok)
{
    bool good = false;
    const int v = text.toInt(&good, 10);
    if (ok)
        *ok = good;
    return good ? v : 0;
}

QStringList ktf_splitkeep(const QString& text, QChar separator)
{
    return text.split(separator, Qt::KeepEmptyParts);
}
