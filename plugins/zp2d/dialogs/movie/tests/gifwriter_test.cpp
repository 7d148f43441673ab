// The GIF writer: a stream another decoder cannot read back pixel for pixel,
// a header field that disagrees with the frames, or a table that overflows
// on a large frame is what fails here.

#include <zp2d/dialogs/movie/gifwriter.h>

#include <testsupport/file_size_limit.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace Zp2d;

QByteArray readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

int word(const QByteArray& bytes, int at)
{
    return uint8_t(bytes[at]) | (uint8_t(bytes[at + 1]) << 8);
}

QImage solid(int width, int height, QRgb colour)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

// A frame with many colours in many runs, so the LZW table fills up.
QImage noisy(int width, int height, unsigned seed)
{
    std::mt19937 random(seed);
    QImage image(width, height, QImage::Format_Indexed8);
    QVector<QRgb> table;
    for (int i = 0; i < 64; ++i)
        table << qRgb(i * 4, 255 - i * 4, (i * 37) % 256);
    image.setColorTable(table);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, random() % 64);
    return image;
}

// The LZW codes of the first frame of a file without extensions, read the way
// a decoder reads them (the width grows when its next entry reaches 2^width).
std::vector<int> frameCodes(const QByteArray& bytes)
{
    int at = 13 + 10 + 768 + 1; // header, descriptor, table, minimum code size
    QByteArray data;
    while (at < bytes.size() && uint8_t(bytes[at]) != 0) {
        const int length = uint8_t(bytes[at]);
        data += bytes.mid(at + 1, length);
        at += length + 1;
    }
    std::vector<int> codes;
    int bit = 0;
    int width = 9;
    int next = 258;
    bool first = true;
    while (bit + width <= data.size() * 8) {
        int code = 0;
        for (int i = 0; i < width; ++i, ++bit)
            code |= ((uint8_t(data[bit / 8]) >> (bit % 8)) & 1) << i;
        codes.push_back(code);
        if (code == 257)
            break;
        if (code == 256) {
            width = 9;
            next = 258;
            first = true;
            continue;
        }
        if (!first && ++next == (1 << width) && width < 12)
            ++width;
        first = false;
    }
    return codes;
}

struct GifTest : ::testing::Test {
    QTemporaryDir dir;
    QString path(const char* name) const { return dir.filePath(QLatin1String(name)); }
};

TEST_F(GifTest, TheWorkedExampleGivesItsImageDataBytes)
{
    // Four pixels of one colour: codes 256, 0, 258, 0, 257 at nine bits.
    GifWriter writer;
    QImage indexed(4, 1, QImage::Format_Indexed8);
    indexed.setColorTable({qRgb(10, 20, 30)});
    indexed.fill(0);
    writer.addImage(indexed);
    ASSERT_TRUE(writer.write(path("one.gif")));
    const QByteArray bytes = readAll(path("one.gif"));
    ASSERT_EQ(bytes.size(), 6 + 7 + 10 + 768 + 9 + 1) << bytes.mid(791).toHex().constData();
    EXPECT_EQ(bytes.left(6), QByteArray("GIF89a"));
    EXPECT_EQ(uint8_t(bytes[10]), 0x77);
    const QByteArray data = bytes.mid(6 + 7 + 10 + 768, 9);
    EXPECT_EQ(data.toHex(), QByteArray("080600010804101000"));
    EXPECT_EQ(uint8_t(bytes[bytes.size() - 1]), 0x3b);
    // The frame's single colour comes first, black fills the rest.
    const int table = 6 + 7 + 10;
    EXPECT_EQ(bytes.mid(table, 3).toHex(), QByteArray("0a141e"));
    EXPECT_EQ(bytes.mid(table + 3, 765), QByteArray(765, '\0'));
}

TEST_F(GifTest, AnimationCarriesLoopDelayAndRoundedWidth)
{
    const struct {
        int width;
        int written;
    } widths[] = {{640, 640}, {641, 644}, {643, 644}};
    for (const auto& w : widths) {
        for (bool loop : {false, true}) {
            AnimatedGifWriter writer;
            writer.loop = loop;
            writer.frameDelay = 150;
            writer.addImage(solid(w.width, 3, qRgb(255, 0, 0)));
            writer.addImage(solid(w.width, 3, qRgb(0, 0, 255)));
            ASSERT_TRUE(writer.write(path("anim.gif")));
            const QByteArray bytes = readAll(path("anim.gif"));
            EXPECT_EQ(word(bytes, 6), w.written);
            EXPECT_EQ(word(bytes, 8), 3);
            const int extension = bytes.indexOf("NETSCAPE2.0");
            if (loop) {
                ASSERT_EQ(extension, 16);
                EXPECT_EQ(word(bytes, extension + 13), 65535);
            } else {
                EXPECT_EQ(extension, -1);
            }
            const int control = 13 + (loop ? 19 : 0);
            EXPECT_EQ(bytes.mid(control, 4).toHex(), QByteArray("21f90400"));
            EXPECT_EQ(bytes.mid(control + 4, 2).toHex(), QByteArray("9600"));
            EXPECT_EQ(word(bytes, control + 8 + 5), w.written); // image descriptor width

            QImageReader reader(path("anim.gif"));
            ASSERT_TRUE(reader.canRead()) << w.width;
            QImage first = reader.read();
            ASSERT_FALSE(first.isNull());
            EXPECT_EQ(first.width(), w.written);
            EXPECT_EQ(QColor(first.pixel(w.written - 1, 2)), QColor(255, 0, 0));
            QImage second = reader.read();
            ASSERT_FALSE(second.isNull());
            EXPECT_EQ(QColor(second.pixel(0, 0)), QColor(0, 0, 255));
        }
    }
}

TEST_F(GifTest, LargeFramesRestartTheTableAndDecodeExactly)
{
    // 200 x 150 random pixels of 64 colours add far more than 4094 strings,
    // so the clear code comes mid-frame; widths not a multiple of 255 bytes
    // end in a partial sub-block.
    for (const auto& size : {std::pair<int, int>{200, 150}, {52, 7}, {4, 1}}) {
        AnimatedGifWriter writer;
        const QImage frame = noisy(size.first, size.second, 7);
        writer.addImage(frame);
        ASSERT_TRUE(writer.write(path("big.gif")));
        QImageReader reader(path("big.gif"));
        const QImage back = reader.read();
        ASSERT_FALSE(back.isNull()) << reader.errorString().toStdString();
        ASSERT_EQ(back.size(), frame.size());
        int wrong = 0;
        for (int y = 0; y < frame.height(); ++y)
            for (int x = 0; x < frame.width(); ++x)
                wrong += QColor(back.pixel(x, y)) != QColor(frame.pixel(x, y));
        EXPECT_EQ(wrong, 0) << size.first << "x" << size.second;
    }
}

TEST_F(GifTest, TheTableRestartsRightAfterItsLastCode)
{
    // After the opening clear code, 3837 codes add the strings 258 to 4094;
    // the clear code follows at once, and the rest decodes from 258 again.
    GifWriter writer;
    writer.addImage(noisy(200, 150, 11));
    ASSERT_TRUE(writer.write(path("table.gif")));
    const std::vector<int> codes = frameCodes(readAll(path("table.gif")));
    ASSERT_GT(codes.size(), 4000u);
    EXPECT_EQ(codes.front(), 256);
    EXPECT_EQ(codes.back(), 257);
    size_t second = 1;
    while (second < codes.size() && codes[second] != 256)
        ++second;
    EXPECT_EQ(second, 1u + 3837u);
}

TEST_F(GifTest, LimitsAndRefusals)
{
    AnimatedGifWriter empty;
    empty.loop = true;
    ASSERT_TRUE(empty.write(path("empty.gif")));
    const QByteArray bytes = readAll(path("empty.gif"));
    EXPECT_EQ(bytes.size(), 13 + 19 + 1);
    EXPECT_EQ(word(bytes, 6), 0);
    EXPECT_EQ(uint8_t(bytes[bytes.size() - 1]), 0x3b);

    GifWriter single;
    EXPECT_FALSE(single.write(path("none.gif")));
    EXPECT_FALSE(QFile::exists(path("none.gif")));

    AnimatedGifWriter full;
    const QImage tiny = solid(4, 2, qRgb(1, 2, 3));
    for (int i = 0; i < kGifMaxFrames + 1; ++i)
        full.addImage(tiny);
    EXPECT_EQ(full.imageCount(), kGifMaxFrames);

    // An existing file is replaced; a folder that cannot be written refuses.
    QFile old(path("old.gif"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write(QByteArray(5000, 'x'));
    old.close();
    AnimatedGifWriter replace;
    replace.addImage(tiny);
    ASSERT_TRUE(replace.write(path("old.gif")));
    EXPECT_LT(readAll(path("old.gif")).size(), 5000);
    EXPECT_FALSE(replace.write(path("missing/folder/x.gif")));

    // A disk that fills part-way leaves the old file as it was, and nothing
    // beside it.
    const QStringList files = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
    AnimatedGifWriter bigger;
    bigger.addImage(solid(64, 64, qRgb(9, 8, 7)));
    const QByteArray before = readAll(path("old.gif"));
    {
        ScopedFileSizeLimit fullDisk(32);
        ASSERT_TRUE(fullDisk.active());
        EXPECT_FALSE(bigger.write(path("old.gif")));
    }
    EXPECT_EQ(readAll(path("old.gif")), before);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), files);
}

} // namespace
