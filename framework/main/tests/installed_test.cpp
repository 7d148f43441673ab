// The program as a user installs it: `cmake --install` of this build into a
// fresh prefix, then the installed program, started without KORVANE, writes
// a batch image and finds its documents beside it; the desktop entry and the
// icon are where a desktop looks for them.
#include <framework/errors/unattended.h>
#include <framework/shell/application.h>
#include <testsupport/group_process.h>
#include <testsupport/hang_bound.h>
#include <testsupport/test_paths.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The install copies a few files; a batch run takes seconds under the
// sanitizers. A run still going by then has hung.
constexpr int kRunLimitMs = kHangBoundMs;

struct Finished {
    bool finished = false;
    int code = -1000;
    QString out;
};

Finished run(const QString& program, const QStringList& args, const QProcessEnvironment& env,
        const QString& workingDirectory = QString())
{
    ZpTest::GroupProcess process;
    process.setProcessEnvironment(env);
    process.setWorkingDirectory(workingDirectory);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, args);
    Finished r;
    if (!process.waitForStarted(kRunLimitMs))
        return r;
    r.finished = process.finishWithin(kRunLimitMs);
    r.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -999;
    r.out = QString::fromUtf8(process.readAll());
    return r;
}

TEST(Installed, ProgramDocumentsDesktopEntryAndIconInAFreshPrefix)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString prefix = dir.filePath("prefix");
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("KORVANE");
    env.remove("K_VERSION_DIR");
    env.remove("QT_QPA_PLATFORM");
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", dir.path());

    const Finished install =
        run(QStringLiteral(ZP_CMAKE), {"--install", ZpTest::buildPath(ZP_BUILD_DIR), "--prefix", prefix}, env);
    ASSERT_TRUE(install.finished);
    ASSERT_EQ(install.code, 0) << install.out.toStdString();

    const QString program = prefix + "/bin/zephrane5d";
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << install.out.toStdString();
    const QString data = prefix + "/share/zephrane5d";
    for (const char* file : {"docs/zephrane_users1.pdf", "docs/zephrane_notes.pdf", "licences/ICONS.txt"})
        EXPECT_GT(QFileInfo(data + "/" + file).size(), 0) << file;

    // The installed program's own lookup finds the installed documents.
    for (const char* name : {"zephrane_users1.pdf", "zephrane_notes.pdf"}) {
        EXPECT_EQ(QDir::cleanPath(Zp5d::documentPath(prefix + "/bin", name, QString())),
                  data + "/docs/" + name);
    }

    for (int size : {16, 32, 48}) {
        const QString icon = QStringLiteral("%1/share/icons/hicolor/%2x%2/apps/zephrane5d.png").arg(prefix).arg(size);
        const QImage image(icon);
        ASSERT_FALSE(image.isNull()) << icon.toStdString();
        EXPECT_EQ(image.size(), QSize(size, size)) << icon.toStdString();
    }

    const QString desktop = prefix + "/share/applications/zephrane5d.desktop";
    ASSERT_TRUE(QFileInfo::exists(desktop));
    const QString validator = QStandardPaths::findExecutable("desktop-file-validate");
    ASSERT_FALSE(validator.isEmpty()) << "desktop-file-validate is missing: run scripts/install-deps.sh";
    const Finished validate = run(validator, {desktop}, env);
    ASSERT_TRUE(validate.finished);
    EXPECT_EQ(validate.code, 0) << validate.out.toStdString();
    EXPECT_EQ(validate.out, QString()) << validate.out.toStdString();

    // Started from the user's own folder, as from a shell.
    const QString image = dir.filePath("o.png");
    const Finished batch =
        run(program, {"-nosplash", "-nokipc", "-png", image, ZpTest::sourcePath(ZP_SAMPLES_DIR "/cube3d.str")}, env,
            dir.path());
    ASSERT_TRUE(batch.finished);
    EXPECT_EQ(batch.code, 0) << batch.out.toStdString();
    EXPECT_FALSE(batch.out.contains("KORVANE")) << batch.out.toStdString();
    EXPECT_FALSE(batch.out.contains(Zp5d::kModalWhileUnattendedMarker)) << batch.out.toStdString();
    const QImage picture(image);
    ASSERT_FALSE(picture.isNull());
    // Not one flat colour: the cube was drawn.
    const QRgb corner = picture.pixel(0, 0);
    bool drawn = false;
    for (int y = 0; y < picture.height() && !drawn; y += 4)
        for (int x = 0; x < picture.width() && !drawn; x += 4)
            drawn = picture.pixel(x, y) != corner;
    EXPECT_TRUE(drawn);
}

} // namespace
