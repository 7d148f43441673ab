/*
 * Turns stored images into GIF bytes in memory, then saves them in one step. addImage converts
 * each picture to indexed colour and keeps it, and the last one added sets the screen size used in
 * the header and the frame descriptors. A write call emits the header, the colour table and LZW
 * stream of each frame it saves, and a trailer. GifCompressor finds repeated strings and hands
 * their codes to BitPacker, which packs them into length-prefixed blocks.
 */
#include <zp2d/dialogs/movie/gifwriter.h>

#include <framework/errors/savefile.h>

#include <QCoreApplication>
#include <QBuffer>
#include <QPixmap>
#include <QProgressDialog>

#include <cstdio>

namespace Zp2d {

namespace {

void putByte(QIODevice& file, int value)
{
    const char byte = char(uint8_t(value));
    file.write(&byte, 1);
}

// Low byte first, as GIF stores its 16-bit fields: 504, or 0x01f8, goes out as f8 01.
void putWord(QIODevice& file, int value)
{
    putByte(file, value & 0xff);
    putByte(file, (value >> 8) & 0xff);
}

// 256 entries of three bytes each.
constexpr int kColourTableEntries = 256;

} // namespace

// ---- bit packer

BitPacker::BitPacker(QIODevice& file) : m_file(file) {}

// Places the low bits of the code above those already in the current byte and carries on in the
// next. From an empty buffer, 256 in 9 bits leaves byte 0 zero, sets bit 0 of byte 1 and leaves
// m_freeBits at 7.
void BitPacker::pack(int code, int bits)
{
    while (bits > 0) {
        const int used = 8 - m_freeBits;
        const int take = bits < m_freeBits ? bits : m_freeBits;
        m_buffer[size_t(m_position)] |= uint8_t((code & ((1 << take) - 1)) << used);
        code >>= take;
        bits -= take;
        m_freeBits -= take;
        if (m_freeBits == 0) {
            ++m_position;
            m_buffer[size_t(m_position)] = 0;
            m_freeBits = 8;
        }
    }
}

void BitPacker::putCode(int code, int bits)
{
    pack(code, bits);
    // m_position is at most 254 before a code is packed, so a 12-bit code takes it to 256 at most
    // and one block per call is enough.
    if (m_position >= kBlock) {
        putByte(m_file, kBlock);
        m_file.write(reinterpret_cast<const char*>(m_buffer.data()), kBlock);
        m_written += kBlock + 1;
        // With m_position at 256, bytes 255 and 256 move to the front: rest is 2 and m_position
        // becomes 1.
        const int rest = m_position - kBlock + 1; // the partly filled byte too
        for (int i = 0; i < rest; ++i)
            m_buffer[size_t(i)] = m_buffer[size_t(kBlock + i)];
        for (int i = rest; i < kBufferSize; ++i)
            m_buffer[size_t(i)] = 0;
        m_position -= kBlock;
    }
}

void BitPacker::flush()
{
    int count = m_position;
    if (m_freeBits < 8)
        ++count; // the last byte, completed with zero bits
    // A block of length zero would mark the end of the image data, so nothing is written when
    // nothing is left.
    if (count == 0)
        return;
    putByte(m_file, count);
    m_file.write(reinterpret_cast<const char*>(m_buffer.data()), count);
    m_written += count + 1;
    m_buffer.fill(0);
    m_position = 0;
    m_freeBits = 8;
}

// ---- compressor

GifCompressor::GifCompressor(const uint8_t* pixels, int count)
    : m_pixels(pixels), m_count(count), m_child(kGifTableSize, 0), m_sibling(kGifTableSize, 0),
      m_last(kGifTableSize, 0)
{
    for (int i = 0; i < 256; ++i)
        m_last[size_t(i)] = uint8_t(i);
}

// The strings form a tree: m_child holds a string's first extension, m_sibling the next one of the
// same prefix, m_last the pixel it ends in. Zero ends a list, since code 0 is a single pixel and
// never an extension. Resetting the 256 roots is enough, as nextCode initialises higher entries
// when it hands them out.
void GifCompressor::clearTable()
{
    for (int i = 0; i < 256; ++i)
        m_child[size_t(i)] = 0;
    m_codeWidth = kMinCodeSize + 1;
    m_nextCode = kFirstCode;
}

// Follows the longest string in the table, starting from m_pending. For pixels 7, 7, 7 the first
// call emits 7 and stores the pair as 258; the second matches 258, runs out of pixels, emits it
// and returns false.
bool GifCompressor::nextCode(BitPacker& packer)
{
    int string = m_pending;
    while (m_position < m_count) {
        const uint8_t c = m_pixels[m_position];
        int child = m_child[size_t(string)];
        while (child != 0 && m_last[size_t(child)] != c)
            child = m_sibling[size_t(child)];
        if (child != 0) {
            string = child;
            ++m_position;
            continue;
        }
        packer.putCode(string, m_codeWidth);
        // The new string goes last among the children of its prefix.
        const int code = m_nextCode;
        m_child[size_t(code)] = 0;
        m_sibling[size_t(code)] = 0;
        m_last[size_t(code)] = c;
        if (m_child[size_t(string)] == 0) {
            m_child[size_t(string)] = uint16_t(code);
        } else {
            int sibling = m_child[size_t(string)];
            while (m_sibling[size_t(sibling)] != 0)
                sibling = m_sibling[size_t(sibling)];
            m_sibling[size_t(sibling)] = uint16_t(code);
        }
        // The pixel that broke the match ends the new table entry and also starts the next string.
        m_pending = c;
        ++m_position;
        // A decoder's table lags one entry behind this one, so the width grows when 512 is stored,
        // not 511; the next code then takes 10 bits.
        if (code == (1 << m_codeWidth))
            ++m_codeWidth;
        ++m_nextCode;
        // The last code stored is 4094, so widths stay within 12 bits. The clear code still goes
        // out at the old width, before clearTable drops it to 9.
        if (m_nextCode == kTableLimit) {
            packer.putCode(kClearCode, m_codeWidth);
            clearTable();
        }
        return true;
    }
    packer.putCode(string, m_codeWidth);
    return false;
}

void GifCompressor::compress(QIODevice& file)
{
    putByte(file, kMinCodeSize);
    BitPacker packer(file);
    clearTable();
    packer.putCode(kClearCode, m_codeWidth);
    if (m_count > 0) {
        m_pending = m_pixels[0];
        m_position = 1;
        while (nextCode(packer)) {
        }
    }
    packer.putCode(kEndCode, m_codeWidth);
    // The end code can still sit in the buffer, so the flush must come before the zero byte that
    // closes the blocks.
    packer.flush();
    putByte(file, 0);
}

// ---- writers

GifWriter::GifWriter() = default;
GifWriter::~GifWriter() = default;

void GifWriter::addPixmap(const QPixmap& pixmap)
{
    addImage(pixmap.toImage());
}

void GifWriter::addImage(const QImage& source)
{
    if (int(m_images.size()) >= kGifMaxFrames) {
        complain(QStringLiteral("Can't add more than %1 to gif.").arg(kGifMaxFrames));
        return;
    }
    QImage indexed = source.convertToFormat(QImage::Format_Indexed8, Qt::ColorOnly | Qt::PreferDither);
    const int width = (indexed.width() + 3) / 4 * 4;
    // A width of 501 becomes 504. Fast scaling repeats existing pixels and blends none, so it
    // needs no new colours.
    if (width != indexed.width())
        indexed = indexed.scaled(width, indexed.height(), Qt::IgnoreAspectRatio, Qt::FastTransformation);
    m_screenWidth = indexed.width();
    m_screenHeight = indexed.height();
    m_images.push_back(std::make_unique<QImage>(indexed.copy()));
    m_hasImages = true;
}

void GifWriter::complain(const QString& line)
{
    m_errorText = line;
    std::fprintf(stderr, "%s\n", line.toLocal8Bit().constData());
}

bool GifWriter::saveOutput(const QByteArray& bytes, const QString& fileName)
{
    m_errorText.clear();
    Zp5d::SaveFile file(fileName);
    if (!file.open()) {
        // Both values go into one arg call, so a percent sign in the file name is not taken for a
        // placeholder.
        complain(QStringLiteral("Could not open: %1 - Please check permissions (%2)").arg(fileName, file.cause()));
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        complain(QStringLiteral("Could not write: %1 - %2").arg(fileName, file.cause()));
        return false;
    }
    return true;
}

void GifWriter::writeScreenDescriptor(QIODevice& file) const
{
    file.write("GIF89a", 6);
    putWord(file, m_screenWidth);
    putWord(file, m_screenHeight);
    putByte(file, 0x77); // no global table, 8-bit colour resolution, size field 7
    putByte(file, 0);    // background index
    putByte(file, 0);    // pixel aspect ratio
}

void GifWriter::writeFrame(QIODevice& file, const QImage& frame) const
{
    putByte(file, 0x2c);
    putWord(file, 0);
    putWord(file, 0);
    putWord(file, m_screenWidth);
    putWord(file, m_screenHeight);
    putByte(file, 0x87); // local table of 256 entries, not interlaced
    // The descriptor promises 256 entries, so a shorter table is filled up with black to 768
    // bytes.
    const QVector<QRgb> table = frame.colorTable();
    for (int i = 0; i < kColourTableEntries; ++i) {
        const QRgb rgb = i < table.size() ? table[i] : qRgb(0, 0, 0);
        putByte(file, qRed(rgb));
        putByte(file, qGreen(rgb));
        putByte(file, qBlue(rgb));
    }
    // Every frame holds screenWidth x screenHeight indices (the last frame
    // sets the screen); a frame of another size is read row by row within
    // that screen so the compressor never reads past its own pixels.
    std::vector<uint8_t> pixels(size_t(m_screenWidth) * size_t(m_screenHeight), 0);
    const int rows = frame.height() < m_screenHeight ? frame.height() : m_screenHeight;
    const int cols = frame.width() < m_screenWidth ? frame.width() : m_screenWidth;
    for (int y = 0; y < rows; ++y) {
        const uchar* line = frame.constScanLine(y);
        std::copy(line, line + cols, pixels.begin() + std::ptrdiff_t(size_t(y) * size_t(m_screenWidth)));
    }
    GifCompressor compressor(pixels.data(), int(pixels.size()));
    compressor.compress(file);
}

bool GifWriter::write(const QString& fileName)
{
    if (!m_hasImages) {
        complain(QStringLiteral("Gif: You must call addPixmap() first!"));
        return false;
    }
    // The image is made in memory and written in one step.
    QByteArray bytes;
    QBuffer file(&bytes);
    file.open(QIODevice::WriteOnly);
    writeScreenDescriptor(file);
    writeFrame(file, *m_images.front());
    putByte(file, 0x3b);
    return saveOutput(bytes, fileName);
}

bool AnimatedGifWriter::write(const QString& fileName)
{
    // The image is made in memory and written in one step.
    QByteArray bytes;
    QBuffer file(&bytes);
    file.open(QIODevice::WriteOnly);
    writeScreenDescriptor(file);
    if (loop) {
        // A char array gets no added terminator, so sizeof gives exactly the 19 bytes listed, the
        // closing zero included.
        const char extension[] = {'\x21', '\xff', '\x0b', 'N', 'E', 'T', 'S', 'C', 'A', 'P', 'E',
                                  '2',    '.',    '0',    '\x03', '\x01', '\xff', '\xff', '\x00'};
        file.write(extension, sizeof extension);
    }
    QProgressDialog progress(progressParent);
    progress.setRange(0, imageCount());
    progress.setValue(0);
    for (int i = 0; i < imageCount(); ++i) {
        progress.setLabelText(QCoreApplication::translate("MovieDlg", "Saving Frame %1").arg(i));
        progress.setValue(i + 1);
        // A control block applies to the image after it, so each frame gets its own. putWord keeps
        // only the low 16 bits of frameDelay.
        putByte(file, 0x21);
        putByte(file, 0xf9);
        putByte(file, 0x04);
        putByte(file, 0x00); // no disposal, no user input, no transparency
        putWord(file, frameDelay);
        putByte(file, 0x00);
        putByte(file, 0x00);
        writeFrame(file, *m_images[size_t(i)]);
    }
    putByte(file, 0x3b);
    return saveOutput(bytes, fileName);
}

} // namespace Zp2d
