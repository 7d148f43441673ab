/*
 * Checks the compiled-in pictures through the ":/" resource paths: which files the bundle holds,
 * their sizes and pixels, and the mapping from icon path to desktop theme name. The tests rely on
 * the bundle being registered before main, so none has to set it up first. One test removes the
 * bundle and registers it again, and must leave it registered for the others. The exact file
 * counts repeat in several tests, so adding or removing an icon means changing each of them.
 */
#include <framework/resources/resources.h>
#include <testsupport/test_paths.h>

#include <QDir>
#include <QFile>
#include <QIcon>
#include <QCryptographicHash>
#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace {

TEST(Resources, RegisteredBeforeMainWithItsFixedPictures)
{
    struct Case {
        const char* path;
        // Expected width in pixels; 0 means that only loading is checked.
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
        // The constructor loads and decodes at once, so a null image covers both a missing path
        // and data that cannot be read as a picture.
        QImage image(QString::fromLatin1(c.path));
        ASSERT_FALSE(image.isNull()) << c.path;
        if (c.width) {
            EXPECT_EQ(image.width(), c.width) << c.path;
        }
    }
}

// The bundle's fixed make-up: 3 pictures and 310 icons, by name pattern.
TEST(Resources, BundleHoldsExactlyItsFiles)
{
    EXPECT_EQ(QDir(QStringLiteral(":/images")).entryList(QDir::Files).size(), 3);
    const QStringList icons = QDir(QStringLiteral(":/icons/images")).entryList(QDir::Files);
    EXPECT_EQ(icons.size(), 310);
    // The resource root may hold directories but no loose files, so a picture added without a path
    // prefix fails here.
    EXPECT_EQ(QDir(QStringLiteral(":/")).entryList(QDir::Files).size(), 0);
    // Counts the icons whose name starts with prefix. With sized set, only names ending in
    // "_16.png" or "_24.png" count, so hyphenated names such as "dup-16.png" and a 48 pixel icon
    // are left out.
    const auto count = [&icons](const QString& prefix, bool sized) {
        int n = 0;
        for (const QString& name : icons) {
            const bool hasSize = name.endsWith(QLatin1String("_16.png")) || name.endsWith(QLatin1String("_24.png"));
            // The condition is a bool that adds 1 or 0 to n.
            n += name.startsWith(prefix) && (!sized || hasSize);
        }
        return n;
    };
    // 44 is 22 stems at two sizes: the 20 in the theme name table plus show and hide. The equal
    // count without the size test shows that no std_ icon lacks a size ending.
    EXPECT_EQ(count(QStringLiteral("std_"), true), 44);
    EXPECT_EQ(count(QStringLiteral("std_"), false), 44);
    // The three zp3d_zephrane5d pictures are among the 3D names.
    EXPECT_EQ(count(QStringLiteral("zp3d_"), false), 111);
    // One fewer than the full count, because zp3d_zephrane5d_48.png has neither of the two size
    // endings.
    EXPECT_EQ(count(QStringLiteral("zp3d_"), true), 110);
    EXPECT_EQ(count(QStringLiteral("zp2d_"), false), 94);
    // The 2D names carry no size after an underscore; "zp2d_stop16.png" has its digits joined to
    // the word.
    EXPECT_EQ(count(QStringLiteral("zp2d_"), true), 0);
}

// Names that the actions, tool windows and dialogs ask for, separators as
// they spell them.
TEST(Resources, IconsUnderTheNamesTheirUsersAskFor)
{
    const char* const names[] = {
        "std_about_24.png", "std_add_16.png", "std_alt_delete_16.png", "std_new_file_24.png", "std_pref_16.png",
        "std_save_file_16.png", "std_zoom_full_24.png", "zp3d_obj_editor_24.png", "zp3d_release_notes_24.png",
        "zp3d_export_clip_16.png", "zp3d_obj_z_axis_16.png", "zp2d_3dmeshback.png", "zp2d_graphC.png",
        "zp2d_stop16.png", "zp2d_xyglines16.png", "zp2d_zerolines.png", "annot-24.png", "diff-16.png",
        "dup-16.png", "dup-24.png", "func-24.png", "hp4145-24.png", "info-16.png", "integ-24.png", "label-24.png",
        "level-16.png", "mesh2d-16.png", "movie-24.png", "overlay-16.png", "poisson-24.png", "prod-24.png",
        "scissors-24.png", "setload-16.png", "setsave-24.png", "shift-16.png", "split-24.png", "tracers-24.png",
        "red_flag_16.png", "sc_undo_all_24.png", "select_all_windows_16.png", "transform_xyg_24.png",
        "series_16.png", "zephrane_32.png", "triangle.png", "defsload.png",
        // The View menu's drawing modes, colourings, display and page steps.
        "zp3d_draw_solid_24.png", "zp3d_draw_mesh_16.png", "zp3d_draw_edges_24.png",
        "zp3d_draw_solid_mesh_16.png", "zp3d_draw_point_cloud_24.png", "zp3d_show_materials_16.png",
        "zp3d_show_regions_24.png", "zp3d_show_contours_16.png", "zp3d_show_ray_traces_24.png",
        "zp3d_show_vectors_16.png", "zp3d_disp_options_24.png", "std_next_page_16.png", "std_prev_page_24.png",
    };
    // EXPECT rather than ASSERT, so one run reports every missing name.
    for (const char* name : names)
        EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/images/") + QLatin1String(name))) << name;
}

TEST(Resources, EveryTwoSizeIconHasBothSizes)
{
    // No file filter is given here, so finding the same 310 entries also shows that no
    // subdirectory sits among the icons.
    const QStringList names = QDir(QStringLiteral(":/icons/images")).entryList();
    // Stops the test on a wrong listing; with an empty one the loop below would check nothing and
    // pass.
    ASSERT_EQ(names.size(), 310);
    for (const QString& name : names) {
        // Both separators occur in the bundle, as in "std_add_16.png" and "dup-16.png". A name
        // such as "zp2d_stop16.png" matches neither and needs no partner.
        for (const QString& sep : {QStringLiteral("_"), QStringLiteral("-")}) {
            if (name.endsWith(sep + QStringLiteral("16.png"))) {
                QString other = name;
                // "16.png" is six characters long, so size() - 6 is where the digits start:
                // "dup-16.png" has 10 characters, and replacing two at index 4 gives "dup-24.png".
                other.replace(other.size() - 6, 2, QStringLiteral("24"));
                // The zephrane_ pictures are exempt from the pairing with a 24 pixel icon.
                if (!name.startsWith(QStringLiteral("zephrane_"))) {
                    EXPECT_TRUE(QFile::exists(QStringLiteral(":/icons/images/") + other)) << name.toStdString();
                }
            }
        }
    }
}

TEST(Resources, SecondRegistrationKeepsOneAndMissingPathsGiveNullPictures)
{
    // Any bundled icon would serve; this one only shows whether the bundle can be reached.
    const QString path = QStringLiteral(":/icons/images/probe.png");
    EXPECT_EQ(Zp5d::registerResources(), 1); // already registered at start-up
    EXPECT_TRUE(QFile::exists(path));
    // One unregistration removes the bundle however often it was registered.
    EXPECT_EQ(Zp5d::unregisterResources(), 1);
    EXPECT_FALSE(QFile::exists(path));
    // Puts the bundle back, since tests that run later in this process read from it.
    EXPECT_EQ(Zp5d::registerResources(), 1);
    EXPECT_TRUE(QFile::exists(path));

    EXPECT_TRUE(QImage(QStringLiteral(":/icons/images/no_such_icon.png")).isNull());
    // A QIcon can be built from a missing path without complaint, so the failure shows only when a
    // pixmap is asked for.
    EXPECT_TRUE(QIcon(QStringLiteral(":/icons/images/no_such_icon.png")).pixmap(16).isNull());
}

// Every icon is a picture of its own: drawn at the size its name asks for,
// on a transparent ground, with more than a handful of colours (shading and
// antialiasing), and no two names share one picture.
TEST(Resources, EveryIconIsADistinctPictureOnATransparentGround)
{
    // An exclusive bound: an icon needs at least seven different pixel values, and a transparent
    // one counts among them.
    constexpr int kMinColours = 6;
    const QStringList names = QDir(QStringLiteral(":/icons/images")).entryList(QDir::Files);
    ASSERT_EQ(names.size(), 310);
    std::map<QByteArray, QString> seen;
    for (const QString& name : names) {
        // One common format makes the pixel comparison and the hash independent of how each file
        // is encoded. ARGB32 takes four bytes a pixel, so rows have no padding bytes that could
        // disturb the hash.
        const QImage image = QImage(QStringLiteral(":/icons/images/") + name).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(image.isNull()) << qPrintable(name);
        // The size counts only after a hyphen or underscore and directly before ".png":
        // "overlay-24.png" gives 24 and "zephrane_48.png" gives 48.
        const QRegularExpressionMatch size = QRegularExpression(QStringLiteral("[-_](16|24|32|48)\\.png$")).match(name);
        // Names without such an ending, like "triangle.png" or "zp2d_stop16.png", must be 16
        // pixels square.
        const int expected = size.hasMatch() ? size.captured(1).toInt() : 16;
        EXPECT_EQ(image.width(), expected) << qPrintable(name);
        EXPECT_EQ(image.height(), expected) << qPrintable(name);
        std::set<QRgb> colours;
        int transparent = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QRgb c = image.pixel(x, y);
                // Only fully transparent pixels count; half-transparent edges do not.
                transparent += qAlpha(c) == 0;
                colours.insert(c);
            }
        EXPECT_GT(int(colours.size()), kMinColours) << qPrintable(name);
        EXPECT_GT(transparent, 0) << qPrintable(name);
        const QByteArray bits(reinterpret_cast<const char*>(image.constBits()), int(image.sizeInBytes()));
        // emplace keeps the first entry when the hash is already there, so on a duplicate
        // it->second is the earlier icon that the message names.
        const auto [it, fresh] = seen.emplace(QCryptographicHash::hash(bits, QCryptographicHash::Sha1), name);
        EXPECT_TRUE(fresh) << qPrintable(name) << " looks like " << qPrintable(it->second);
    }
}

// Covers stems with an underscore of their own, where only the last one may be taken as the start
// of the size, and the three ways to an empty text: a stem outside the table, another prefix and a
// null path.
TEST(Resources, CommonCommandsNameTheirDesktopThemeIcon)
{
    EXPECT_STREQ(Zp5d::themeIconName(":/icons/images/std_open_file_24.png"), "document-open");
    EXPECT_STREQ(Zp5d::themeIconName(":/icons/images/std_zoom_in_16.png"), "zoom-in");
    EXPECT_STREQ(Zp5d::themeIconName(":/icons/images/std_prev_page_24.png"), "go-previous");
    // No standard name: the bundled picture stays.
    EXPECT_STREQ(Zp5d::themeIconName(":/icons/images/std_show_24.png"), "");
    EXPECT_STREQ(Zp5d::themeIconName(":/icons/images/zp3d_probe_24.png"), "");
    EXPECT_STREQ(Zp5d::themeIconName(nullptr), "");
}

// The icon theme's licence ships beside the program.
TEST(Resources, IconLicenceIsInstalledBesideTheProgram)
{
    QFile licence(QString(ZpTest::buildPath(ZP_ICON_LICENCE)));
    // Without an open file the text would be empty and both checks below would fail for a
    // misleading reason.
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    const QByteArray text = licence.readAll();
    // The search is case-sensitive, so the shipped text must keep this exact spelling.
    EXPECT_TRUE(text.contains("Oxygen icon theme"));
    EXPECT_TRUE(text.contains("GNU LESSER GENERAL PUBLIC LICENSE"));
}

} // namespace
