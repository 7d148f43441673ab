// The kind of a 2D data file from its first two lines and its name: what the
// file opener loads it with, and what the monitor re-reads it with.

#include <zp2d/qtzpktf/ktffile.h>

#include <zp2d/qtzpktf/ktflines.h>

#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

// Kind detection looks at the start of line 1 and the first tokens of line 2;
// a longer line is read only this far (the rest is skipped, not stored), so a
// file of one enormous line costs no memory.
constexpr qint64 kMaxDetectedLine = 1 << 20;
// Bytes read at a time.
constexpr qint64 kSkipChunk = 4096;

// The next physical line without its line end, at most kMaxDetectedLine bytes
// of it; the device stands behind the line end afterwards. False for a line
// with a NUL byte: no text file the loaders read holds one, and the rest of
// such a file (gigabytes of zeros) is then not read through.
bool detectionLine(QIODevice& device, QString* line)
{
    QByteArray raw;
    char chunk[kSkipChunk];
    for (;;) {
        const qint64 n = device.readLine(chunk, kSkipChunk);
        if (n <= 0)
            break;
        if (std::memchr(chunk, 0, size_t(n)))
            return false;
        if (raw.size() < kMaxDetectedLine)
            raw.append(chunk, int(std::min<qint64>(n, kMaxDetectedLine - raw.size())));
        if (chunk[n - 1] == '\n')
            break;
    }
    if (raw.endsWith('\n'))
        raw.chop(1);
    if (raw.endsWith('\r'))
        raw.chop(1);
    *line = ktf_decodeline(raw).simplified();
    return true;
}

bool isInt32(const QString& token)
{
    bool ok = false;
    token.toInt(&ok, 10);
    return ok;
}

} // namespace

int ktf_filekind(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return 0;
    QString first;
    QString second;
    // A first line that is no text names no kind (only the name of a
    // ".csv" file still does).
    if (detectionLine(file, &first))
        detectionLine(file, &second);
    file.close();

    int kind = 0;
    const QStringList tokens = ktf_splitkeep(second, QLatin1Char(' '));
    if (first.startsWith(QLatin1String("korvane.file")))
        kind = KTFLoadStructure;
    else if (first.size() >= 2 && (first[0] == QLatin1Char('v') || first[0] == QLatin1Char('V')) &&
             first[1] == QLatin1Char(' '))
        kind = KTFLoadStructure;
    else if (first.startsWith(QLatin1String("RSMFILE")))
        kind = KTFLoadResponseSurface;
    else if (first.startsWith(QLatin1String("TECFILE")))
        kind = KTFLoadTechnology;
    else if (first.startsWith(QLatin1String("STATFILE")))
        kind = KTFLoadStatistics;
    else if (tokens.size() >= 2 && isInt32(tokens[0]) && isInt32(tokens[1]))
        kind = KTFLoadUserData;

    // A comma-separated file's header says nothing; its first data row does.
    if (fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive)) {
        bool number = false;
        ktf_splitkeep(second, QLatin1Char(','))[0].toDouble(&number);
        kind = number ? KTFLoadUserData : KTFLoadHrx;
    }
    return kind;
}
