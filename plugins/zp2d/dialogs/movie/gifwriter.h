#pragma once
// GIF89a output of rendered frames: one 8-bit indexed image per frame, each
// with its own 256-entry colour table and LZW-compressed indices; the
// animated writer adds a delay before every frame and optionally the looping
// extension. Failures are lines on standard error and the writer's
// errorText(), which the movie export shows.

#include <QImage>
#include <QString>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

class QIODevice;
class QPixmap;
class QWidget;

namespace Zp2d {

// Frames kept until the writer is destroyed.
constexpr int kGifMaxFrames = 512;
// The LZW table of one frame: 12-bit codes.
constexpr int kGifTableSize = 4096;

// Packs LZW codes least significant bit first into data sub-blocks.
class BitPacker {
public:
    explicit BitPacker(QIODevice& file);
    virtual ~BitPacker() = default;

    void putCode(int code, int bits);
    // Completes a partly filled byte and writes the bytes left as one block.
    void flush();
    int bytesWritten() const { return m_written; }

private:
    // A sub-block holds at most 255 bytes; a 12-bit code spills into at most
    // two more, so a few bytes past the block stay in the buffer.
    static constexpr int kBlock = 255;
    static constexpr int kBufferSize = 260;

    void pack(int code, int bits);

    QIODevice& m_file;
    std::array<uint8_t, kBufferSize> m_buffer{};
    int m_position = 0;  // the byte being filled
    int m_freeBits = 8;  // free bits of that byte
    int m_written = 0;
};

// The LZW encoder of one frame of width times height indices.
class GifCompressor {
public:
    GifCompressor(const uint8_t* pixels, int count);
    virtual ~GifCompressor() = default;

    // Writes the minimum code size, the packed codes and the terminator.
    void compress(QIODevice& file);

private:
    static constexpr int kMinCodeSize = 8;
    static constexpr int kClearCode = 256;
    static constexpr int kEndCode = 257;
    static constexpr int kFirstCode = 258;
    // The table is restarted once the next free code would be this one.
    static constexpr int kTableLimit = 4095;

    void clearTable();
    // One string: emits its code and adds the string plus the next pixel.
    // False when the pixels ran out.
    bool nextCode(BitPacker& packer);

    const uint8_t* m_pixels;
    int m_count;
    int m_position = 0;
    int m_pending = 0;
    int m_codeWidth = kMinCodeSize + 1;
    int m_nextCode = kFirstCode;
    std::vector<uint16_t> m_child;
    std::vector<uint16_t> m_sibling;
    std::vector<uint8_t> m_last;
};

class GifWriter {
public:
    GifWriter();
    virtual ~GifWriter();
    GifWriter(const GifWriter&) = delete;
    GifWriter& operator=(const GifWriter&) = delete;

    // Adds one frame: dithered to 256 colours, width rounded up to a
    // multiple of 4 so that its indices form one run without filler.
    void addPixmap(const QPixmap& pixmap);
    void addImage(const QImage& image);
    // A single-image file of the first frame.
    virtual bool write(const QString& fileName);

    // Why the last write failed (the line also written to standard error).
    const QString& errorText() const { return m_errorText; }

    bool hasImages() const { return m_hasImages; }
    int imageCount() const { return int(m_images.size()); }
    int screenWidth() const { return m_screenWidth; }
    int screenHeight() const { return m_screenHeight; }
    const QImage& image(int index) const { return *m_images[size_t(index)]; }

protected:
    // Replaces the file with the bytes in one checked write through a
    // temporary beside it; false (with a complaint naming the cause) when
    // anything failed, the old file then kept as it was.
    bool saveOutput(const QByteArray& bytes, const QString& fileName);
    void complain(const QString& line);
    void writeScreenDescriptor(QIODevice& file) const;
    void writeFrame(QIODevice& file, const QImage& frame) const;

    bool m_hasImages = false;
    int m_screenWidth = 0;
    int m_screenHeight = 0;
    std::vector<std::unique_ptr<QImage>> m_images;
    QString m_errorText;
};

class AnimatedGifWriter : public GifWriter {
public:
    bool write(const QString& fileName) override;

    bool loop = false;
    int frameDelay = 0; // hundredths of a second
    QWidget* progressParent = nullptr;
};

} // namespace Zp2d
