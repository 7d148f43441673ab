#include "resources.h"

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(Resources, RegisteredBeforeMainWithItsFixedPictures)
{
    struct Case {
        const char* path;
        int width;
    };
    const Case cases[] = {
        {":/images/zp5d_splashscreen.png", 0},
        {":/images/generic_about_graphic.png", 0},
        {":/images/korvane_logo.png", 0},
        {":/icons/images/std_open_file_16.png", 16},
        {":/icons/images/std_open_file_24.png", 24},
        {":/icons/images/zp3d_obj_region_16.png", 16},
        {":/icons/images/zp3d_show_top_24.png", 24},
        {":/icons/images/zp3d_cutplane_16.png", 16},
        {":/icons/images/zp2d_contfill.png", 0},
        {":/icons/images/zp2d_key_tl.png", 0},
        {":/icons/images/zp2d_playf.png", 0},
        {":/icons/images/overlay-24.png", 24},
        {":/icons/images/sc_redo_all_16.png", 16},
        {":/icons/images/zp5d_quantity_24.png", 24},
        {":/icons/images/zephrane_48.png", 48},
        {":/icons/images/zp3d_zephrane5d_48.png", 48},
        {":/icons/images/defssave.png", 0},
    };
    for (const Case& c : cases) {
        QImage image(QString::fromLatin1(c.path));
        ASSERT_FALSE(image.isNull()) << c.path;
        if (c.width) {
            EXPECT_EQ(image.width(), c.width) << c.path;
        }
    }
}

TEST(Resources, EveryTwoSizeIconHasBothSizes)
{
    const QStringList names = QDir(QStringLiteral(":/icons/images")).entryList();
    ASSERT_GT(names.size(), 300);
    for (const QString& name : names) {
        for (const QString& sep : {QStringLiteral("_"), QStringLiteral("-")}) {
            if (name.endsWith(sep + QStringLiteral("16.png"))) {
                QString other = name;
                other.replace(other.size() - 6, 2, QStringLiteral("24"));
                if (!name.startsWith(QStringLiteral("zephrane_"))) {
                    EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/images/") + other)) << name.toStdString();
                }
            }
        }
    }
}

TEST(Resources, SecondRegistrationKeepsOneAndMissingPathsGiveNullPictures)
{
    const QString path = QStringLiteral(":/icons/images/probe.png");
    EXPECT_EQ(Zp5d::registerResources(), 1); // already registered at start-up
    EXPECT_TRUE(QFile::exists(path));
    // One unregistration removes the bundle however often it was registered.
    EXPECT_EQ(Zp5d::unregisterResources(), 1);
    EXPECT_FALSE(QFile::exists(path));
    EXPECT_EQ(Zp5d::registerResources(), 1);
    EXPECT_TRUE(QFile::exists(path));

    EXPECT_TRUE(QImage(QStringLiteral(":/icons/images/no_such_icon.png")).isNull());
    EXPECT_TRUE(QIcon(QStringLiteral(":/icons/images/no_such_icon.png")).pixmap(16).isNull());
}

} // namespace
