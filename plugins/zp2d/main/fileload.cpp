// Opening 2D data files: decompression, kind recognition, loading into a
// slot, and the plot or overlay made of it.

#include <zp2d/main/fileload.h>

#include <zp2d/main/qtzpapp.h>

#include <framework/errors/errors.h>
#include <framework/errors/warning.h>
#include <zp2d/qtzpktf/ktferror.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <framework/errors/readablefile.h>
#include <framework/errors/savefile.h>
#include <zp2d/qtzpktf/spreadsheet.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/views/abstractviewmanager.h>

#include <utility/dw_warnings.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTextStream>

#include <zlib.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <vector>

namespace Zp2d {

namespace {

// A data set's slot from its load until a plot holds it: a failure thrown
// on the way (a failed allocation, which the open turns into the file's
// refusal) gives the slot back as it passes, before the refusal is made.
// The returns that fail on their own give it back themselves.
class SlotUntilHeld {
public:
    SlotUntilHeld(QtZpApp* app, const int& slot) : m_app(app), m_slot(slot), m_failures(std::uncaught_exceptions()) {}
    ~SlotUntilHeld()
    {
        if (m_held || std::uncaught_exceptions() <= m_failures || m_slot < 0 || !ktf_slot(m_slot))
            return;
        if (m_app)
            m_app->unwatch(m_slot);
        ktf_freeslot(m_slot);
    }
    SlotUntilHeld(const SlotUntilHeld&) = delete;
    SlotUntilHeld& operator=(const SlotUntilHeld&) = delete;

    // A plot holds the slot now: it goes with the plot.
    void held() { m_held = true; }

private:
    QtZpApp* m_app;
    const int& m_slot;
    const int m_failures;
    bool m_held = false;
};

// Bytes read and inflated at a time, at most; a smaller file is read in one
// go, and inflated a few times its size at a time (at least a page).
constexpr qint64 kChunk = 256 * 1024;
constexpr qint64 kOutputChunkRatio = 4;
constexpr qint64 kSmallestOutputChunk = 4096;
// Bounds of the inflation of a ".gz": a hostile file of a few megabytes can
// inflate to many gigabytes. Data files compress a few to a few tens of
// times; a file may inflate to kMaxInflationRatio times its size, always to
// kInflationAllowance (small files of very regular data), and never past
// kMaxInflatedBytes, more than a 2D data set the loaders can hold.
constexpr qint64 kMaxInflationRatio = 200;
constexpr qint64 kInflationAllowance = qint64(32) << 20;
constexpr qint64 kMaxInflatedBytes = qint64(4) << 30;
// Numbered names tried for a decompressed file whose plain name is taken by a
// different file.
constexpr int kMaxNumberedNames = 1000;
// Bytes of a ".csv" header looked at for its separator.
constexpr qint64 kMaxCsvHeader = 64 * 1024;
// The source position named by the line of a data type without a plot.
constexpr int kWriteMeLine = 746;

// The curves a data set gives an XY plot: one per block (bias set) for the
// data kinds that hold curves, none for the others. Opening a file and
// overlaying it both go by it, so an overlay shows what the file alone shows.
int curveBlockCount(int slot)
{
    KTFStructure* data = ktf_slot(slot);
    if (!data)
        return 0;
    switch (ktf_getdatatype(data)) {
    case 2:
    case 3:
    case 5:
        return int(data->tables.size());
    default:
        return 0;
    }
}

QString tr(const char* text)
{
    return QCoreApplication::translate("QtZpFileLoad", text);
}

QString boxTitle()
{
    return tr("Zephrane Information");
}

void criticalBox(const QString& text)
{
    messageBox(BoxCritical, boxTitle(), text);
}

// The most bytes a gzip file of the given size may inflate to.
qint64 inflationLimit(qint64 compressedBytes)
{
    const qint64 byRatio = compressedBytes > kMaxInflatedBytes / kMaxInflationRatio
                               ? kMaxInflatedBytes
                               : compressedBytes * kMaxInflationRatio;
    return std::min(kMaxInflatedBytes, std::max(kInflationAllowance, byRatio));
}

// Inflates every gzip member of `in` into `out`, at most `limit` bytes.
// Empty on success, else the cause: a damaged or cut stream, too much data,
// or the read or write error. Bytes after the last member that start no new
// member are ignored, as gzip does.
QString gunzip(QFile& in, Zp5d::SaveFile& out, qint64 limit)
{
    z_stream z;
    std::memset(&z, 0, sizeof z);
    // 16 added to the window bits: a gzip header and trailer, not zlib's.
    if (inflateInit2(&z, 16 + MAX_WBITS) != Z_OK)
        return tr("Out of memory.");
    // Buffers no larger than the file asks for: a small file costs little.
    const qint64 inputBytes = std::min(kChunk, std::max<qint64>(in.size(), 1));
    const qint64 outputBytes = std::min(kChunk, std::max(kSmallestOutputChunk, inputBytes * kOutputChunkRatio));
    const std::unique_ptr<unsigned char[]> input(new unsigned char[size_t(inputBytes)]);
    const std::unique_ptr<unsigned char[]> output(new unsigned char[size_t(outputBytes)]);
    bool ended = false;
    QString cause;
    qint64 total = 0;
    while (cause.isEmpty()) {
        if (z.avail_in == 0) {
            const qint64 n = in.read(reinterpret_cast<char*>(input.get()), inputBytes);
            if (n < 0)
                cause = in.errorString();
            if (n <= 0)
                break;
            z.next_in = input.get();
            z.avail_in = uInt(n);
        }
        if (ended) {
            if (z.next_in[0] != 0x1f)
                break;
            inflateReset(&z);
            ended = false;
        }
        z.next_out = output.get();
        z.avail_out = uInt(outputBytes);
        const int rc = inflate(&z, Z_NO_FLUSH);
        if (rc != Z_OK && rc != Z_STREAM_END && !(rc == Z_BUF_ERROR && z.avail_in == 0)) {
            cause = tr("The compressed data are damaged.");
            break;
        }
        const qint64 produced = outputBytes - qint64(z.avail_out);
        total += produced;
        if (total > limit) {
            cause = tr("The data inflate to more than %1 MB, too much for a compressed file of %2 bytes.")
                        .arg(limit >> 20)
                        .arg(in.size());
            break;
        }
        if (produced > 0 && out.write(reinterpret_cast<const char*>(output.get()), produced) != produced)
            cause = out.cause();
        if (rc == Z_STREAM_END)
            ended = true;
    }
    inflateEnd(&z);
    if (cause.isEmpty() && !ended)
        cause = tr("The compressed data are cut short.");
    return cause;
}

// Bytes of a ".Z" file at absolute positions, read ahead in chunks; the
// decoder only ever moves forward.
class ByteWindow {
public:
    // A chunk at most, and no more than the file holds.
    explicit ByteWindow(QFile& in)
        : m_in(in), m_chunk(std::min(kChunk, std::max<qint64>(in.size(), 1))), m_bytes(static_cast<size_t>(m_chunk))
    {
    }
    // The byte at the position, or -1 at the end of the file (or on a read error).
    int at(qint64 position)
    {
        while (position >= m_first + m_held) {
            if (m_ended)
                return -1;
            m_first += m_held;
            m_held = m_in.read(reinterpret_cast<char*>(m_bytes.data()), m_chunk);
            if (m_held < 0)
                m_error = m_in.errorString();
            if (m_held <= 0) {
                m_held = 0;
                m_ended = true;
            }
        }
        return position < m_first ? -1 : m_bytes[size_t(position - m_first)];
    }
    const QString& error() const { return m_error; }

private:
    QFile& m_in;
    qint64 m_chunk;
    std::vector<unsigned char> m_bytes;
    qint64 m_first = 0;
    qint64 m_held = 0;
    bool m_ended = false;
    QString m_error;
};

// Decodes the LZW stream of a ".Z" file (the compress format: a three-byte
// header, then codes of 9 to 16 bits, least significant bit first, in
// groups of eight codes; a change of code width or a table reset skips to
// the end of the current group) into `out`, at most `limit` bytes. Empty on
// success, else the cause. The format has no end marker: the data end
// where the file ends. As in the decoders that define the format, codes
// widen from 9 to 10 bits when the table fills even when the header's
// maximum is 9 (the table stays at 512 entries): encoders write such
// streams that way.
QString unlzw(QFile& in, Zp5d::SaveFile& out, qint64 limit)
{
    constexpr int kFirstWidth = 9;
    constexpr int kClear = 256;
    ByteWindow window(in);
    if (window.at(0) != 0x1f || window.at(1) != 0x9d)
        return tr("The file is not in the compress format.");
    const int flags = window.at(2);
    const int maxWidth = flags < 0 ? 0 : flags & 0x1f;
    const bool blockMode = flags >= 0 && (flags & 0x80);
    if (maxWidth < kFirstWidth || maxWidth > 16 || (flags & 0x60))
        return tr("The compressed data are damaged.");
    const int tableSize = 1 << maxWidth;
    std::vector<uint16_t> prefix(size_t(tableSize), 0);
    std::vector<unsigned char> suffix(size_t(tableSize), 0);
    for (int c = 0; c < 256; ++c)
        suffix[size_t(c)] = static_cast<unsigned char>(c);
    std::vector<unsigned char> stack(size_t(tableSize) + 1);
    std::vector<unsigned char> output;
    output.reserve(size_t(kChunk));

    const qint64 start = 3 * 8; // bits before the first code
    qint64 position = start;    // bit position of the next code
    qint64 groupBase = start;   // where codes of the current width began
    int width = kFirstWidth;
    int nextFree = blockMode ? kClear + 1 : kClear;
    int oldCode = -1;
    int lastByte = 0;
    qint64 total = 0;
    // Skips to the end of the current group of eight codes.
    const auto endGroup = [&] {
        const qint64 group = qint64(width) * 8;
        const qint64 used = position - groupBase;
        position = groupBase + (used + group - 1) / group * group;
        groupBase = position;
    };
    const auto flush = [&]() -> QString {
        total += qint64(output.size());
        if (total > limit)
            return tr("The data inflate to more than %1 MB, too much for a compressed file of %2 bytes.")
                .arg(limit >> 20)
                .arg(in.size());
        if (!output.empty() &&
            out.write(reinterpret_cast<const char*>(output.data()), qint64(output.size())) != qint64(output.size()))
            return out.cause();
        output.clear();
        return QString();
    };
    for (;;) {
        if (nextFree > (1 << width) - 1 && (width < maxWidth || width == kFirstWidth)) {
            endGroup();
            ++width;
        }
        // The code's bits lie in at most three bytes.
        int code = 0;
        bool complete = true;
        const qint64 first = position >> 3;
        const qint64 last = (position + width - 1) >> 3;
        for (qint64 b = first; b <= last; ++b) {
            const int byte = window.at(b);
            if (byte < 0) {
                complete = false;
                break;
            }
            code |= byte << (8 * (b - first));
        }
        if (!complete)
            break;
        code = (code >> (position & 7)) & ((1 << width) - 1);
        position += width;
        if (oldCode == -1) {
            if (code >= 256)
                return tr("The compressed data are damaged.");
            oldCode = lastByte = code;
            output.push_back(static_cast<unsigned char>(code));
            continue;
        }
        if (code == kClear && blockMode) {
            endGroup();
            width = kFirstWidth;
            nextFree = kClear;
            continue;
        }
        const int newCode = code;
        size_t depth = 0;
        if (code >= nextFree) {
            if (code > nextFree)
                return tr("The compressed data are damaged.");
            stack[depth++] = static_cast<unsigned char>(lastByte);
            code = oldCode;
        }
        while (code >= 256) {
            if (depth >= stack.size())
                return tr("The compressed data are damaged.");
            stack[depth++] = suffix[size_t(code)];
            code = prefix[size_t(code)];
        }
        lastByte = code;
        stack[depth++] = static_cast<unsigned char>(code);
        while (depth > 0)
            output.push_back(stack[--depth]);
        if (nextFree < tableSize) {
            prefix[size_t(nextFree)] = static_cast<uint16_t>(oldCode);
            suffix[size_t(nextFree)] = static_cast<unsigned char>(lastByte);
            ++nextFree;
        }
        oldCode = newCode;
        if (output.size() >= size_t(kChunk)) {
            const QString cause = flush();
            if (!cause.isEmpty())
                return cause;
        }
    }
    if (!window.error().isEmpty())
        return window.error();
    return flush();
}

// Whether two files hold the same bytes.
bool sameContents(const QString& a, const QString& b)
{
    QFile fa(a);
    QFile fb(b);
    if (!fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly) || fa.size() != fb.size())
        return false;
    while (!fa.atEnd()) {
        const QByteArray x = fa.read(kChunk);
        if (x.isEmpty() || x != fb.read(kChunk))
            return false;
    }
    return true;
}

// "<dir>/<base>.<n>.<suffix>" (or "<name>.<n>" without a suffix) for the
// first n from 1 that names no file; the last suffix stays last, so the
// ".csv" rule still sees it. Empty when every number is taken.
QString numberedName(const QString& name)
{
    const QFileInfo info(name);
    const QString suffix = info.suffix();
    const QString stem = info.path() + QLatin1Char('/') + (suffix.isEmpty() ? info.fileName() : info.completeBaseName());
    for (int n = 1; n <= kMaxNumberedNames; ++n) {
        const QString candidate = suffix.isEmpty() ? QStringLiteral("%1.%2").arg(stem).arg(n)
                                                   : QStringLiteral("%1.%2.%3").arg(stem).arg(n).arg(suffix);
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
    return QString();
}

using Inflater = QString (*)(QFile& in, Zp5d::SaveFile& out, qint64 limit);

// A compressed file (".gz" or ".Z", suffixBytes long) inflated beside
// itself, through a save file: a damaged or oversized stream or a full disk
// leaves nothing behind, and an existing file of the stripped name is never
// replaced. When that file holds other data, the decompressed one takes a
// numbered name. The compressed file goes once its data are safely in a
// file of their own. On failure it stays, the cause is reported and the
// name is empty.
QString inflateFile(const QString& fileName, int suffixBytes, Inflater inflate)
{
    const QString stripped = fileName.left(fileName.size() - suffixBytes);
    const auto fail = [&](const QString& cause) {
        criticalBox(tr("Could not decompress %1:\n%2").arg(fileName, cause));
        return QString();
    };
    // Unbuffered: it is read in chunks of its own.
    QFile in(fileName);
    QString problem;
    if (!Zp5d::openRegularFile(in, QIODevice::ReadOnly | QIODevice::Unbuffered, &problem))
        return fail(problem.isEmpty() ? in.errorString() : problem);
    const bool taken = QFileInfo::exists(stripped);
    const QString name = taken ? numberedName(stripped) : stripped;
    if (name.isEmpty())
        return fail(tr("Every numbered name for the decompressed file is taken."));
    Zp5d::SaveFile out(name);
    out.setNewOnly(true);
    if (!out.open())
        return fail(out.cause());
    QString cause = inflate(in, out, inflationLimit(in.size()));
    if (cause.isEmpty() && !out.commit())
        cause = out.cause();
    if (!cause.isEmpty())
        return fail(cause);
    QFile::setPermissions(name, in.permissions());
    in.close();
    // The file of the stripped name held the same data: it is the one kept.
    if (taken && sameContents(stripped, name)) {
        QFile::remove(name);
        QFile::remove(fileName);
        return stripped;
    }
    QFile::remove(fileName);
    return name;
}

// A structure reader's reason, or the general one when it gave none.
QString withReason(const QString& reason)
{
    return reason.isEmpty() ? tr("The file is damaged or ends before its declared content.") : reason + QLatin1Char('.');
}

// Opens a data file for reading; false after the box that says why (a
// missing file, or one that is no regular file).
bool openOrTell(QFile& file)
{
    QString problem;
    if (Zp5d::openRegularFile(file, QIODevice::ReadOnly, &problem))
        return true;
    if (Zp5d::fileIsMissing(file.fileName()))
        criticalBox(tr("Could not find: %1 - Check name, path and permissions.").arg(file.fileName()));
    else
        criticalBox(tr("Couldn't load: %1 - %2").arg(file.fileName(), problem));
    return false;
}

// Whether the file's first non-blank line starts a spreadsheet.
bool isSpreadsheet(QFile& file)
{
    QTextStream in(&file);
    in.setCodec("UTF-8");
    return nextNonBlankLine(in, nullptr).startsWith(QLatin1String("#spreadsheet"));
}

// The separator a ".csv" file uses when it is not the comma: a header line
// with semicolons and no comma. The readers split at commas only,
// so such a file would load as one column of text and draw nothing.
QChar foreignCsvSeparator(const QString& fileName)
{
    if (!fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return QChar();
    QFile file(fileName);
    if (!Zp5d::openRegularFile(file))
        return QChar();
    const QByteArray header = file.readLine(kMaxCsvHeader);
    if (header.contains(','))
        return QChar();
    return header.contains(';') ? QLatin1Char(';') : QChar();
}

} // namespace

int QtZpFileLoad::compressionKind(const QString& fileName)
{
    if (fileName.endsWith(QLatin1String(".gz")))
        return 1;
    if (fileName.endsWith(QLatin1String(".Z")))
        return 2;
    return 0;
}

QString QtZpFileLoad::uncompress(const QString& fileName, int kind)
{
    switch (kind) {
    case 1: return inflateFile(fileName, 3, &gunzip);
    case 2: return inflateFile(fileName, 2, &unlzw);
    default: return QString();
    }
}

Plot* QtZpFileLoad::open(const QString& fileName, int mode, bool* failed, Plot* target)
{
    bool unused = false;
    if (!failed)
        failed = &unused;
    // Only a regular file is read: a FIFO would hold the open for ever.
    if (QFileInfo::exists(fileName)) {
        const QString problem = Zp5d::regularFileProblem(fileName);
        if (!problem.isEmpty()) {
            criticalBox(tr("Couldn't load: %1 - %2").arg(fileName, problem));
            *failed = true;
            return nullptr;
        }
    }
    QString name = fileName;
    const int compression = compressionKind(name);
    if (compression != 0) {
        name = uncompress(fileName, compression);
        // A failed inflation has told why; there is nothing to load.
        if (name.isEmpty()) {
            *failed = true;
            return nullptr;
        }
    }
    const int kind = ktf_filekind(name);

    if (const QChar separator = foreignCsvSeparator(name); !separator.isNull()) {
        criticalBox(tr("Couldn't load: %1 - The values are separated by '%2'; a CSV file separates them by ','.")
                        .arg(name, QString(separator)));
        *failed = true;
        return nullptr;
    }

    if (kind == KTFLoadHrx) {
        QFile file(name);
        if (!Zp5d::openRegularFile(file, QIODevice::ReadOnly | QIODevice::Text)) {
            criticalBox(tr("Error opening file: %1").arg(name));
            *failed = true;
        } else if (isSpreadsheet(file)) {
            file.close();
            QString error;
            name = spreadsheetToCsv(name, &error);
            if (!error.isEmpty()) {
                criticalBox(error);
                *failed = true;
            }
            // An output that could not be written leaves nothing to load.
            if (name.isEmpty())
                return nullptr;
        }
        // Loaded in every case, under the name the conversion returned.
    } else if (kind == KTFLoadTechnology) {
        // A technology file only sets values of inputs and outputs that
        // response-surface files registered: read before any, it changes
        // nothing but the process title, and opens no view to show that.
        const KTFTechnology* technology = ktf_technology();
        const bool nothingRegistered = !technology || (technology->inputCount == 0 && technology->outputCount == 0);
        if (load(name, KTFLoadTechnology) == -2) {
            *failed = true;
            return nullptr;
        }
        if (nothingRegistered) {
            Zp5d::reportWarning(tr("%1: a technology file sets the inputs and outputs of the response surfaces opened "
                             "before it; none is open, so it set none of its values (open the response-surface "
                             "files first)")
                              .arg(QDir::toNativeSeparators(name)));
        }
        // The response surfaces are drawn with the new technology.
        if (plots) {
            for (Plot* plot : *plots) {
                if (!plot || plot->type != PlotTypeRsm || !plot->view)
                    continue;
                if (!plot->view->redrawsHeld())
                    plot->view->setRerender(true);
                if (Zp5d::CAbstractViewManager* manager = plot->view->viewManager())
                    manager->updateView(plot->view);
            }
        }
        // Read without error: the warning above is the whole of its notice,
        // and the open did not fail.
        *failed = false;
        return nullptr;
    } else if (kind == 0 && *failed) {
        QFile file(name);
        criticalBox(Zp5d::openRegularFile(file) ? tr("Unknown file type: %1").arg(name)
                                                   : tr("Error opening file: %1").arg(name));
        return nullptr;
    }

    const int slot = load(name, kind);
    if (slot < 0) {
        *failed = true;
        return nullptr;
    }
    SlotUntilHeld given(app, slot);
    if (mode == 1 && target) {
        const int targetKind = target->levels.empty() ? 0 : ktf_plotkind(target->levels.front().slot);
        if (targetKind != ktf_plotkind(slot)) {
            // The refused data set stays loaded and watched, as before.
            reportError(Zp5d::Errors::customError(
                QCoreApplication::translate("QtZpOverlay", "Unable to create an overlay"),
                tr("Overlay load failed. Selected plot is of different type.")));
            *failed = true;
            return nullptr;
        }
        // Every block of a file of curves becomes a curve, as when the file
        // is opened alone: one level for the first would drop the rest.
        const int blocks = target->type == PlotTypeXY ? curveBlockCount(slot) : 1;
        for (int block = 0; block < std::max(blocks, 1); ++block) {
            const int level = target->addLevel(slot, QString());
            given.held();
            target->levels[size_t(level)].biasSet = block;
        }
        target->transformData();
        *failed = false;
        return target;
    }
    Plot* plot = createPlot(slot);
    if (!plot) {
        // Nothing shows the data set: it is not kept, and the caller hears
        // that the file failed.
        if (app)
            app->unwatch(slot);
        ktf_freeslot(slot);
    }
    *failed = plot == nullptr;
    return plot;
}

int QtZpFileLoad::load(const QString& fileName, int loadType)
{
    // Every loader of the plug-in runs here: a failed allocation while one
    // reads goes on to the open's refusal (Zp5d::readWithinMemory) without
    // the data set it was filling.
    int slot = -1;
    const SlotUntilHeld given(app, slot);
    return loadSlot(fileName, loadType, &slot);
}

int QtZpFileLoad::loadSlot(const QString& fileName, int loadType, int* taken)
{
    // The loaders' warnings about this file go through one limiter.
    DW_WarningScope warnings(QFile::encodeName(fileName).toStdString());
    QFile file(fileName);
    if (!openOrTell(file))
        return -1;
    if (file.size() == 0) {
        criticalBox(tr("Couldn't load: %1 - File is empty.").arg(fileName));
        return -1;
    }

    int& slot = *taken;
    int status = 0;
    QString recordedName = fileName;
    ktf_clearlasterror();
    switch (loadType) {
    case 0:
        criticalBox(tr("Couldn't load: %1 - The file type is unknown.").arg(fileName));
        return -1;
    case KTFLoadStructure:
        slot = ktf_newslot();
        if (slot < 0)
            return -1;
        status = ktf_load_structure(ktf_slot(slot), &file, nullptr);
        if (status < 0) {
            criticalBox(status == kKTFUnreadableStructure
                            ? tr("Couldn't load: %1 - %2").arg(fileName, withReason(ktf_lasterror()))
                            : tr("Couldn't load: %1 - Can't load 3D structures.").arg(fileName));
            // Nothing uses the empty data set; keeping it would use up the table.
            ktf_freeslot(slot);
            return -1;
        }
        status = 0; // the checksum status says nothing about success
        break;
    case KTFLoadStatistics:
        slot = ktf_newslot();
        if (slot < 0)
            return -1;
        status = ktfstat_load(ktf_slot(slot), &file);
        break;
    case KTFLoadResponseSurface:
        slot = ktf_newslot();
        if (slot < 0)
            return -1;
        status = ktfrsm_load(ktf_slot(slot), &file);
        if (status == 0)
            recordedName = ktf_slot(slot)->rsm->title;
        break;
    case KTFLoadUserData:
        slot = ktf_newslot();
        if (slot < 0)
            return -1;
        status = fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive) ? ktf_load_csv(ktf_slot(slot), &file)
                                                                               : ktf_load_user(ktf_slot(slot), &file);
        break;
    case KTFLoadTechnology:
        if (KTFTechnology* technology = ktf_technology(); technology && !technology->readFile(&file)) {
            criticalBox(tr("Couldn't load: %1 - %2").arg(fileName, withReason(ktf_lasterror())));
            return -2;
        }
        return -1;
    case KTFLoadHrx:
        slot = ktf_newslot();
        if (slot < 0)
            return -1;
        status = ktfhrx_load(ktf_slot(slot), &file);
        break;
    default:
        criticalBox(tr("Can't load format"));
        return -1;
    }
    file.close();

    if (status != 0) {
        QString text = status == 1 ? tr("Couldn't load file: %1 - The file type is illegal.").arg(fileName)
                                   : tr("File: %1 contained bad data. Please check the file format.").arg(fileName);
        if (!ktf_lasterror().isEmpty())
            text += QLatin1Char('\n') + ktf_lasterror();
        criticalBox(text);
        ktf_freeslot(slot);
        return -1;
    }
    KTFStructure* data = ktf_slot(slot);
    data->fileName = recordedName;
    data->loadType = loadType;
    ktf_getdatatype(data);
    if (app)
        app->watch(slot);
    if (ktf_hasregularmesh(data)) {
        ktf_buildregularmesh(slot);
        ktf_setextent(data);
    }
    return slot;
}

Plot* QtZpFileLoad::openStructure(KDBStructure* structure, const QString& fileName)
{
    if (!fileName.isEmpty()) {
        QFile file(fileName);
        if (!openOrTell(file))
            return nullptr;
        if (file.size() == 0) {
            criticalBox(tr("Couldn't load: %1 - File is empty.").arg(fileName));
            return nullptr;
        }
    }
    const int slot = ktf_newslot();
    if (slot < 0)
        return nullptr;
    const SlotUntilHeld given(app, slot);
    KTFStructure* data = ktf_slot(slot);
    // Before the conversion, whose warnings name the file.
    data->fileName = fileName;
    const int converted = ktf_load_structure(data, nullptr, structure);
    if (converted < 0) {
        // Freeing leaves the caller's structure alone: the data set only
        // refers to it.
        ktf_freeslot(slot);
        return nullptr;
    }
    data->loadType = KTFLoadStructure;
    ktf_getdatatype(data);
    if (app)
        app->watch(slot);
    if (ktf_hasregularmesh(data)) {
        ktf_buildregularmesh(slot);
        ktf_setextent(data);
    }
    Plot* plot = createPlot(slot);
    if (!plot) {
        if (app)
            app->unwatch(slot);
        ktf_freeslot(slot);
    }
    return plot;
}

Plot* QtZpFileLoad::createPlot(int slot)
{
    KTFStructure* data = ktf_slot(slot);
    const int dataType = data ? ktf_getdatatype(data) : 0;
    // Goes with a failure in the conversion of its levels, before their slot.
    auto plot = std::make_unique<Plot>();
    const int tables = curveBlockCount(slot);
    switch (dataType) {
    case 0:
        messageBox(BoxInformation, boxTitle(),
                   tr("Unable to create plot(s) from structure.\nThe data format is unknown.\nPlease check file "
                      "format and contents."));
        return nullptr;
    case 1:
    case 6:
    case 8:
    case 9:
        plot->setType(PlotTypeMesh);
        addLevel(plot.get(), PlotTypeMesh, slot, 0);
        break;
    case 2:
    case 5:
        for (int i = 0; i < tables; ++i) {
            plot->setType(PlotTypeXY);
            addLevel(plot.get(), PlotTypeXY, slot, i);
        }
        break;
    case 3:
        plot->setType(PlotTypeMesh);
        addLevel(plot.get(), PlotTypeMesh, slot, 0);
        for (int i = 0; i < tables; ++i) {
            plot->setType(PlotTypeXY);
            addLevel(plot.get(), PlotTypeXY, slot, i);
        }
        break;
    case 4:
        plot->setType(PlotTypeXSection);
        addLevel(plot.get(), PlotTypeXSection, slot, 0);
        break;
    case 10:
        plot->setType(PlotTypeStats);
        addLevel(plot.get(), PlotTypeStats, slot, 0);
        break;
    case 12:
        plot->setType(PlotTypeRsm);
        addLevel(plot.get(), PlotTypeRsm, slot, 0);
        break;
    case 13:
        plot->setType(PlotTypeHrx);
        addLevel(plot.get(), PlotTypeHrx, slot, 0);
        break;
    default: {
        const QByteArray line = QByteArray("Write me! ") + "plugins\\zp2d\\main\\fileload" + ", " +
                                QByteArray::number(kWriteMeLine) + "(unsupported ktf data type, " +
                                QByteArray::number(dataType) + "\n";
        std::fputs(line.constData(), stderr);
        std::fflush(stderr);
        break;
    }
    }
    return plot.release();
}

void QtZpFileLoad::addLevel(Plot* plot, int plotType, int slot, int tableIndex)
{
    const int level = plot->addLevel(slot, QString());
    plot->type = plotType;
    plot->levels[size_t(level)].biasSet = tableIndex;
    plot->setDefaultDisplay();
    if (plotType == PlotTypeXSection || plotType == PlotTypeMesh)
        plot->transformLevels();
    else if (plotType == PlotTypeStats)
        plot->transformStats();
}

} // namespace Zp2d
