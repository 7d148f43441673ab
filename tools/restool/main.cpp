// Lists the compiled-in pictures: restool demo | restool list [DIR]
#include <framework/resources/resources.h>

#include <QCoreApplication>
#include <QDir>
#include <QImage>

#include <cstdio>
#include <cstring>

namespace {

// Goes through one folder in name order, without its subfolders. A file that QImage cannot load is
// still listed, as 0x0, and a folder with no files prints nothing yet returns 0.
int list(const QString& dir)
{
    const QStringList names = QDir(dir).entryList(QDir::Files, QDir::Name);
    for (const QString& name : names) {
        const QImage image(dir + QLatin1Char('/') + name);
        std::printf("%s/%s %dx%d\n", qPrintable(dir), qPrintable(name), image.width(), image.height());
    }
    return 0;
}

// Counts the files directly inside the two folders, adds them up, then loads four pictures by
// fixed path. One that fails to load shows as 0x0 and leaves the exit code at 0.
int demo()
{
    const QStringList dirs = {QStringLiteral(":/images"), QStringLiteral(":/icons/images")};
    int total = 0;
    for (const QString& dir : dirs) {
        const int n = QDir(dir).entryList(QDir::Files).size();
        std::printf("%s: %d files\n", qPrintable(dir), n);
        total += n;
    }
    std::printf("bundle: %d files\n", total);
    for (const char* path : {":/images/zp5d_splashscreen.png", ":/icons/images/std_open_file_16.png",
                             ":/icons/images/std_open_file_24.png", ":/icons/images/zephrane_48.png"}) {
        const QImage image(QString::fromLatin1(path));
        std::printf("%s: %dx%d\n", path, image.width(), image.height());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // Comes before either command, since both look up ":/" paths in Qt's resource system.
    Zp5d::registerResources();
    if (argc >= 2 && std::strcmp(argv[1], "demo") == 0)
        return demo();
    // DIR goes to QDir, so a folder on disk works as well as a ":/" path.
    if (argc >= 2 && std::strcmp(argv[1], "list") == 0)
        return list(argc >= 3 ? QString::fromLocal8Bit(argv[2]) : QStringLiteral(":/icons/images"));
    std::fprintf(stderr, "usage: restool demo | restool list [DIR]\n");
    return 1;
}
