// The save helper's device for Qt code. The danger is the user's old file: a
// stream, a writer that seeks back or plain bytes must replace it only on
// commit, and a save that fails at any step (the temporary, a write, the
// commit) or is dropped must leave it byte for byte, nothing beside it, and
// the system's reason in cause().
#include <framework/errors/savefile.h>

#include <testsupport/file_size_limit.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <functional>

namespace Zp5d {
namespace {

const QByteArray kOld = "the file the user keeps\n";

QByteArray contents(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
}

void put(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes);
}

QStringList entries(const QTemporaryDir& dir)
{
    return QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
}

QString reason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

TEST(SaveFileDevice, AStreamAndASeekingWriterReplaceTheFileOnlyOnCommit)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("t.txt");
    put(path, kOld);
    {
        SaveFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Text)) << file.cause().toStdString();
        QTextStream out(&file);
        out << "abcdef";
        out.flush();
        // A writer that patches what it wrote.
        ASSERT_TRUE(file.seek(2));
        EXPECT_EQ(file.write("XY", 2), 2);
        EXPECT_EQ(file.size(), 6);
        EXPECT_EQ(contents(path), kOld);
        EXPECT_EQ(entries(dir).size(), 2);
        ASSERT_TRUE(file.commit()) << file.cause().toStdString();
        EXPECT_TRUE(file.cause().isEmpty());
    }
    EXPECT_EQ(contents(path), QByteArray("abXYef"));
    EXPECT_EQ(entries(dir), QStringList("t.txt"));

    QString cause;
    EXPECT_TRUE(saveFileContents(path, "whole", &cause)) << cause.toStdString();
    EXPECT_EQ(contents(path), QByteArray("whole"));
}

TEST(SaveFileDevice, AFailedOrDroppedSaveKeepsTheOldFileAndNamesTheCause)
{
    const struct Case {
        const char* what;
        const char* name;
        std::function<bool(SaveFile&)> save; // true when the save claims success
        int error;                           // 0: no cause expected
    } cases[] = {
        {"a full disk under a stream", "t.txt",
         [](SaveFile& f) {
             if (!f.open())
                 return false;
             ScopedFileSizeLimit full(16);
             QTextStream out(&f);
             out << QByteArray(4096, 'n');
             out.flush();
             return f.commit();
         },
         EFBIG},
        {"a full disk under a writer that seeks", "t.txt",
         [](SaveFile& f) {
             if (!f.open())
                 return false;
             ScopedFileSizeLimit full(16);
             f.write(QByteArray(100, 'n'));
             f.seek(1);
             f.write("x", 1);
             return f.commit();
         },
         EFBIG},
        {"a missing folder", "missing/t.txt", [](SaveFile& f) { return f.open() && f.commit(); }, ENOENT},
        {"a new file where one exists", "t.txt",
         [](SaveFile& f) {
             f.setNewOnly(true);
             return f.open() && f.write("new", 3) == 3 && f.commit();
         },
         EEXIST},
        {"closed without a commit", "t.txt",
         [](SaveFile& f) {
             if (f.open())
                 f.write("dropped", 7);
             f.close();
             return false;
         },
         0},
        {"dropped without a commit", "t.txt",
         [](SaveFile& f) {
             f.open();
             f.write("dropped", 7);
             return false;
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        put(dir.filePath("t.txt"), kOld);
        QString cause;
        {
            SaveFile file(dir.filePath(QString::fromLatin1(c.name)));
            EXPECT_FALSE(c.save(file));
            cause = file.cause();
        }
        EXPECT_EQ(cause, c.error ? reason(c.error) : QString());
        EXPECT_EQ(contents(dir.filePath("t.txt")), kOld);
        EXPECT_EQ(entries(dir), QStringList("t.txt"));
    }
}

} // namespace
} // namespace Zp5d
