// A batch image of the generated MOSFET with its set file, read back by
// pixels: a set file that did not reach the view, a contour without its
// bands or a doping whose junction moved would still write an image. Along
// a row just under the surface the n-type source, the p-type channel and the
// n-type drain follow each other, and the channel's share of the silicon's
// width is the one the doping formulas give (the x mapping is linear, so
// shares of a row need no world-to-pixel mapping).
#include <tools/make_samples/mosfet_model.h>

#include <QImage>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <vector>

#include <testsupport/group_process.h>
#include <testsupport/hang_bound.h>
#include <testsupport/test_paths.h>

namespace {

// Under the sanitizers the program draws the 20k triangles in seconds; a
// run that takes this long is stuck.
constexpr int kRunLimitMs = kHangBoundMs;

enum Band { Other, NType, PType };

// The rainbow's n-type end is red to yellow, its p-type end blue to violet.
Band bandOf(QRgb c)
{
    const int r = qRed(c), g = qGreen(c), b = qBlue(c);
    if (r > 180 && b < 110 && g < 200)
        return NType;
    if (b > 170 && g < 90 && r < 200)
        return PType;
    return Other;
}

struct BandRun {
    Band band;
    int from, to; // pixel columns, inclusive
};

std::vector<BandRun> runsOf(const QImage& image, int y)
{
    std::vector<BandRun> runs;
    for (int x = 0; x < image.width(); ++x) {
        const Band b = bandOf(image.pixel(x, y));
        if (!runs.empty() && runs.back().band == b)
            runs.back().to = x;
        else
            runs.push_back({b, x, x});
    }
    return runs;
}

TEST(GeneratedImage, TheMosfetShowsItsBandsAndJunctionsWhereTheDopingPutsThem)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString image = dir.filePath(QStringLiteral("mosfet.png"));
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.filePath(QStringLiteral("config")));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    ZpTest::GroupProcess process;
    process.setProcessEnvironment(env);
    process.start(QString(ZpTest::buildPath(ZP_PROGRAM)),
                  {QStringLiteral("-nosplash"), QStringLiteral("-nokipc"), QStringLiteral("-geom"),
                   QStringLiteral("1200x900"), QStringLiteral("-png"), image,
                   QString(ZpTest::buildPath(ZP_GENERATED_SAMPLES "/mosfet2d.str")), QStringLiteral("-set"),
                   QString(ZpTest::buildPath(ZP_GENERATED_SAMPLES "/mosfet2d.setx"))});
    ASSERT_TRUE(process.waitForStarted(kRunLimitMs));
    if (!process.finishWithin(kRunLimitMs)) {
        FAIL() << "zephrane5d did not end";
    }
    ASSERT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    QImage picture(image);
    ASSERT_FALSE(picture.isNull());

    // The first row, from the top, that crosses n, p and n bands: the row
    // just below the gate oxide.
    using namespace MakeSamples::Mosfet;
    const double junction = junctionOnSegment(0.0, 0.0, kHalfWidth, 0.0) * kHalfWidth;
    const double channelShare = 2.0 * junction / (2.0 * kHalfWidth);
    bool found = false;
    for (int y = 0; y < picture.height() && !found; ++y) {
        std::vector<BandRun> runs;
        for (const BandRun& r : runsOf(picture, y))
            if (r.band != Other && r.to - r.from >= 2)
                runs.push_back(r);
        if (runs.size() != 3 || runs[0].band != NType || runs[1].band != PType || runs[2].band != NType)
            continue;
        found = true;
        const double left = runs[0].from, right = runs[2].to;
        const double width = right - left;
        ASSERT_GT(width, 200.0) << "row " << y;
        // The channel sits in the middle of the silicon...
        const double centre = 0.5 * (runs[1].from + runs[1].to);
        EXPECT_NEAR((centre - left) / width, 0.5, 0.02) << "row " << y;
        // ...and spans the share between the two junctions, within two
        // pixels at each junction (a band edge is drawn inside a triangle).
        const double share = (runs[1].to - runs[1].from + 1) / width;
        EXPECT_NEAR(share, channelShare, 4.0 / width + 0.02) << "row " << y;
    }
    EXPECT_TRUE(found) << "no row crosses source, channel and drain bands";
}

} // namespace
