// Line and number reading of the text loaders.

#include <zp2d/qtzpktf/ktflines.h>

#include <algorithm>
#include <cctype>
#include <cmath>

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

bool ktf_endsinsideline(QIODevice* device)
{
    if (!device || !device->isOpen() || device->isSequential())
        return false;
    const qint64 at = device->pos();
    // Backwards from the end: a line end first means a whole last line; any
    // other byte than white space first means a cut one.
    constexpr qint64 kBlock = 4096;
    bool cut = false;
    for (qint64 end = device->size(); end > 0;) {
        const qint64 start = std::max<qint64>(0, end - kBlock);
        if (!device->seek(start))
            break;
        const QByteArray block = device->read(end - start);
        if (block.size() != end - start)
            break;
        int k = int(block.size());
        while (k > 0 && block[k - 1] != '\n' && block[k - 1] != '\r' &&
               std::isspace(static_cast<unsigned char>(block[k - 1])))
            --k;
        if (k > 0) {
            cut = block[k - 1] != '\n' && block[k - 1] != '\r';
            break;
        }
        end = start;
    }
    device->seek(at);
    return cut;
}

QString ktf_cutmessage()
{
    return QStringLiteral("The file ends inside its last line");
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
