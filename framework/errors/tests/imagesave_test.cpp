// Image files written through a save file beside the target: a write that
// fails part-way (a full disk), a missing folder, a format without a writer
// and a final rename that fails after a good encoding each leave an existing
// file byte for byte and no temporary, with the cause in the error; a good
// write replaces the file.
#include <framework/errors/imagesave.h>

#include <testsupport/file_size_limit.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <cstdio>

#include <fcntl.h>

namespace Zp5d {
namespace {

// Set while the system's rename is to fail: the last step of a save, which
// neither a full disk nor a permission can make fail alone (the tests may
// run as the superuser, whom permissions do not stop).
std::atomic<bool> g_renameFails{false};

} // namespace
} // namespace Zp5d

// Stands in for the C library's rename for the whole test program; Qt's save
// file replaces its target through it.
extern "C" int rename(const char* from, const char* to) noexcept
{
    if (Zp5d::g_renameFails) {
        errno = EBUSY;
        return -1;
    }
    return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

namespace Zp5d {
namespace {

class FailingRenames {
public:
    explicit FailingRenames(bool on) { g_renameFails = on; }
    ~FailingRenames() { g_renameFails = false; }
    FailingRenames(const FailingRenames&) = delete;
    FailingRenames& operator=(const FailingRenames&) = delete;
};

const QByteArray kOldContents = "the picture the user keeps";

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Noise, so that neither encoder can make the file small.
QImage noise(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            seed = seed * 1103515245u + 12345u;
            image.setPixel(x, y, seed >> 8);
        }
    }
    return image;
}

TEST(ImageSave, GoodWriteReplacesTheFile)
{
    QTemporaryDir dir;
    for (const char* format : {"PNG", "JPG"}) {
        const QString path = dir.filePath(QStringLiteral("out.") + QString::fromLatin1(format).toLower());
        QFile old(path);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write(kOldContents);
        old.close();
        const QKor::Error::Status status = saveImageFile(noise(64, 48), path, format);
        EXPECT_FALSE(status.isError()) << format << ": " << status.text();
        EXPECT_EQ(QImage(path).size(), QSize(64, 48)) << format;
    }
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

TEST(ImageSave, FailedWritesKeepTheOldFile)
{
    // Far below what a noisy 200 x 200 image needs in either format.
    constexpr rlim_t kWritableBytes = 4096;
    const struct {
        const char* what;
        QString name;
        const char* format;
        bool full;
        bool renameFails;
        const char* cause;
    } cases[] = {
        {"full disk, PNG", QStringLiteral("plot.png"), "PNG", true, false, "File too large"},
        {"full disk, JPG", QStringLiteral("plot.jpg"), "JPG", true, false, "File too large"},
        {"missing folder", QStringLiteral("missing/plot.png"), "PNG", false, false, "No such file or directory"},
        {"no writer for the format", QStringLiteral("plot.xyz"), "XYZ", false, false, "Unsupported image format"},
        {"the encoding done, the rename fails", QStringLiteral("plot.png"), "PNG", false, true,
         "Device or resource busy"},
    };
    const QImage image = noise(200, 200);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        const QString path = dir.filePath(c.name);
        QFile old(path);
        const bool hasOld = old.open(QIODevice::WriteOnly) && old.write(kOldContents) == kOldContents.size();
        old.close();
        QKor::Error::Status status;
        {
            ScopedFileSizeLimit limit(c.full ? kWritableBytes : RLIM_INFINITY);
            ASSERT_TRUE(limit.active());
            const FailingRenames renames(c.renameFails);
            status = saveImageFile(image, path, c.format);
        }
        EXPECT_TRUE(status.isError());
        EXPECT_STREQ(status.title(), "Can Not Write File");
        const QString text = QString::fromUtf8(status.text());
        EXPECT_TRUE(text.contains(path)) << text.toStdString();
        EXPECT_TRUE(text.contains(QLatin1String(c.cause), Qt::CaseInsensitive)) << text.toStdString();
        if (hasOld) {
            EXPECT_EQ(contents(path), kOldContents);
        }
        // Nothing but the old file (if its folder exists) is left.
        const QStringList left = QDir(dir.path()).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(left, hasOld ? QStringList(c.name) : QStringList()) << left.join(' ').toStdString();
    }
}

} // namespace
} // namespace Zp5d
