// The 3D sample as users get it: written, read back by the structure
// library, and drawn by the real program from its set file. The danger is a
// sample that reads but shows nothing: a mesh with holes or inverted
// elements, quantities out of any physical range, a junction that is not
// where the doping formula puts it, or a set file whose isosurface adds
// nothing to the picture.
#include <tools/sample3d/finfet3d.h>

#include <structuredb/kdb_dump.h>
#include <structuredb/kdb_material.h>
#include <structuredb/kdb_structure.h>

#include <QFile>
#include <QImage>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include <testsupport/group_process.h>
#include <testsupport/hang_bound.h>
#include <testsupport/test_paths.h>

namespace {

// Small enough for the sanitizers, fine enough to keep every thin layer.
constexpr double kTestDensity = 0.4;
// Each run of the program ends within this, or the test fails.
constexpr int kProgramLimitMs = kHangBoundMs;

enum Column { NetDoping, Donors, Acceptors, TotalDoping, Potential, FieldMagnitude, FieldX, FieldY, FieldZ, Columns };
const int32_t kColumnIds[Columns] = {115, 71, 72, 149, 100, 103, 120, 121, 613};

struct Sample {
    QTemporaryDir dir;
    std::unique_ptr<KDBStructure> read;
    int32_t written = 0;
    QString structurePath() const { return dir.filePath(Sample3D::kStructureFileName); }
    QString setFilePath() const { return dir.filePath(Sample3D::kSetFileName); }
};

// One sample for the whole file: writing and reading it is the slow part.
Sample& sample()
{
    static Sample* s = [] {
        auto* made = new Sample;
        Sample3D::FinFetOptions options;
        options.density = kTestDensity;
        QString error;
        EXPECT_TRUE(Sample3D::writeFinFetSample(made->dir.path(), options, &error, &made->written))
            << error.toStdString();
        made->read.reset(new KDBStructure());
        EXPECT_TRUE(made->read->readFile(QFile::encodeName(made->structurePath()).constData()));
        return made;
    }();
    return *s;
}

std::string regionName(const KDBRegion* r) { return r && r->textAttribute43() ? r->textAttribute43() : ""; }

TEST(FinFetStructure, ReadsBackWithItsElementsRegionsAndElectrodes)
{
    KDBStructure& s = *sample().read;
    ASSERT_FALSE(s.formatError);
    EXPECT_EQ(s.tetrahedronCount(), sample().written);
    EXPECT_GT(s.tetrahedronCount(), 10000);
    EXPECT_EQ(s.dimension(), 3);
    // The title a view shows without a set file: the device, not the generator.
    ASSERT_NE(s.aText.text(), nullptr);
    EXPECT_EQ(std::string(s.aText.text(), s.aText.length()), "n-channel FinFET");

    // Names, materials and the electrode flag, region by region.
    const struct {
        const char* name;
        const char* material;
        bool electrode;
    } expected[Sample3D::kRegionCount] = {
        {"silicon", "Silicon", false},      {"sti", "SiO2", false},          {"gate_oxide", "SiO2", false},
        {"spacer_source", "Si3N4", false},  {"spacer_drain", "Si3N4", false}, {"gate_poly", "Polysilicon", false},
        {"source", "Aluminum", true},       {"drain", "Aluminum", true},      {"gate", "Aluminum", true},
        {"substrate", "Aluminum", true}};
    ASSERT_EQ(s.regionCount(), Sample3D::kRegionCount);
    std::vector<int32_t> elements(size_t(s.regionCount()), 0);
    for (int32_t t = 0; t < s.tetrahedronCount(); ++t) {
        const KDBTetrahedron* e = s.items[t];
        ASSERT_GE(e->region, 0);
        ASSERT_LT(e->region, s.regionCount());
        ++elements[size_t(e->region)];
    }
    for (int32_t i = 0; i < s.regionCount(); ++i) {
        const KDBRegion* r = s.regionList[i];
        ASSERT_NE(r, nullptr);
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(regionName(r), expected[i].name);
        const DW_String material = KDBMaterialVocabulary::materialName(s, r->material);
        EXPECT_EQ(std::string(material.text() ? material.text() : "", material.length()), expected[i].material);
        EXPECT_EQ(r->integerAttribute42() != 0, expected[i].electrode);
        EXPECT_GT(elements[size_t(i)], 0);
    }
}

// The sample written again by the structure writer reads back as the
// sample, fact by fact: a user's save of it loses nothing.
TEST(FinFetStructure, ItsRewriteReadsBackTheSame)
{
    KDBStructure& s = *sample().read;
    const QString path = sample().dir.filePath(QStringLiteral("rewrite.str"));
    std::string error;
    ASSERT_TRUE(s.writeFile(QFile::encodeName(path).constData(), &error)) << error;
    KDBStructure back;
    ASSERT_TRUE(back.readFile(QFile::encodeName(path).constData())) << back.readError;
    EXPECT_EQ(KDBDump::rewriteDifference(s, back), "");
    QFile::remove(path);
}

TEST(FinFetStructure, ElementsArePositiveAndNeighboursAgree)
{
    KDBStructure& s = *sample().read;
    int32_t outside = 0;
    for (int32_t t = 0; t < s.tetrahedronCount(); ++t) {
        const KDBTetrahedron* e = s.items[t];
        ASSERT_GT(s.tetrahedronVolume(*e), 0.0) << "element " << t;
        for (int f = 0; f < 4; ++f) {
            const int32_t n = e->neighbours[f];
            if (n < 0) {
                ++outside;
                continue;
            }
            ASSERT_LT(n, s.tetrahedronCount());
            const int32_t* back = s.items[n]->neighbours;
            EXPECT_TRUE(std::count(back, back + 4, t) == 1) << "elements " << t << " and " << n;
        }
    }
    // A closed surface of two triangles per outer cell face: far fewer than the faces inside.
    EXPECT_GT(outside, 0);
    EXPECT_LT(outside, s.tetrahedronCount());
}

// The values of each node, with the region it belongs to.
struct NodeRow {
    const KDBCoordinate* point;
    std::string region;
    const double* values;
};

std::vector<NodeRow> nodeRows(KDBStructure& s, int32_t* columnAt)
{
    for (int c = 0; c < Columns; ++c)
        columnAt[c] = s.KDBNodes::columnOf(kColumnIds[c]);
    std::vector<NodeRow> rows;
    for (int32_t i = 0; i < s.KDBNodes::nodeCount(); ++i) {
        const KDBNode* node = s.KDBNodes::nodes[i];
        if (node && node->point && node->region && node->values)
            rows.push_back({node->point, regionName(node->region), node->values});
    }
    return rows;
}

TEST(FinFetStructure, EveryQuantityStaysInItsPhysicalRange)
{
    KDBStructure& s = *sample().read;
    int32_t at[Columns];
    const std::vector<NodeRow> rows = nodeRows(s, at);
    for (int c = 0; c < Columns; ++c)
        ASSERT_GE(at[c], 0) << "quantity " << kColumnIds[c];
    ASSERT_GT(rows.size(), size_t(s.pointCount()));

    // Per region: [min, max] of each column.
    std::map<std::string, std::vector<std::pair<double, double>>> range;
    for (const NodeRow& row : rows) {
        auto& r = range[row.region];
        if (r.empty())
            r.assign(Columns, {HUGE_VAL, -HUGE_VAL});
        for (int c = 0; c < Columns; ++c) {
            const double v = row.values[at[c]];
            ASSERT_TRUE(std::isfinite(v));
            r[size_t(c)].first = std::min(r[size_t(c)].first, v);
            r[size_t(c)].second = std::max(r[size_t(c)].second, v);
        }
        const double* v = row.values;
        EXPECT_NEAR(v[at[NetDoping]], v[at[Donors]] - v[at[Acceptors]], 1e-9 * v[at[TotalDoping]]);
        EXPECT_NEAR(v[at[TotalDoping]], v[at[Donors]] + v[at[Acceptors]], 1e-9 * v[at[TotalDoping]]);
        const double magnitude = std::sqrt(v[at[FieldX]] * v[at[FieldX]] + v[at[FieldY]] * v[at[FieldY]] +
                                           v[at[FieldZ]] * v[at[FieldZ]]);
        EXPECT_NEAR(v[at[FieldMagnitude]], magnitude, 1e-6 * magnitude + 1e-9);
    }
    const auto& si = range["silicon"];
    // n+ source/drain at 1e20, a p-type body of 1e17 with its stopper below 3.1e18.
    EXPECT_NEAR(si[Donors].second, 1e20, 1e17);
    EXPECT_GE(si[Donors].first, 0.0);
    EXPECT_NEAR(si[Acceptors].first, 1e17, 1e15);
    EXPECT_LE(si[Acceptors].second, 3.1e18);
    EXPECT_GT(si[Acceptors].second, 2e18);
    EXPECT_LT(si[NetDoping].first, -2e18);
    EXPECT_GT(si[NetDoping].second, 9e19);
    // Equilibrium potential: V_T asinh(N / 2 n_i), within +-0.6 V.
    EXPECT_GT(si[Potential].first, -0.55);
    EXPECT_LT(si[Potential].first, -0.4);
    EXPECT_GT(si[Potential].second, 0.55);
    EXPECT_LT(si[Potential].second, 0.6);
    // Junction fields of 1e5 to 1e6 V/cm in silicon; no field in the metals.
    EXPECT_GT(si[FieldMagnitude].second, 1e5);
    EXPECT_LT(si[FieldMagnitude].second, 5e6);
    for (const char* metal : {"source", "drain", "gate", "substrate"})
        EXPECT_EQ(range[metal][FieldMagnitude].second, 0.0) << metal;
    // Doping lives in the semiconductors only; the gate is n+.
    for (const char* insulator : {"sti", "gate_oxide", "spacer_source", "spacer_drain"}) {
        EXPECT_EQ(range[insulator][TotalDoping].second, 0.0) << insulator;
        // Between the silicon surface and the gate potential.
        EXPECT_GE(range[insulator][Potential].first, si[Potential].first - 1e-9) << insulator;
        EXPECT_LE(range[insulator][Potential].second, 0.6) << insulator;
    }
    EXPECT_EQ(range["gate_poly"][NetDoping].first, 1e20);
    // The gate oxide carries the largest field: about a volt over 2 nm; no
    // insulator much more (a potential that jumps would give 1e8 and above).
    EXPECT_GT(range["gate_oxide"][FieldMagnitude].second, 1e6);
    for (const char* insulator : {"sti", "gate_oxide", "spacer_source", "spacer_drain"})
        EXPECT_LT(range[insulator][FieldMagnitude].second, 1e7) << insulator;
}

// Along the fin's middle (file Z = 0) at each height above the implant
// plateau, the net doping changes sign once on each side of the gate, between
// the two mesh points around the distance the doping formula gives.
TEST(FinFetStructure, JunctionLiesWhereTheDopingFormulaPutsIt)
{
    KDBStructure& s = *sample().read;
    int32_t at[Columns];
    const std::vector<NodeRow> rows = nodeRows(s, at);
    std::map<double, std::vector<std::pair<double, double>>> lines; // height -> (x, net doping)
    for (const NodeRow& row : rows)
        if (row.region == "silicon" && row.point->z == 0.0 && row.point->y > Sample3D::FinFet::kImplantTop &&
            row.point->y < Sample3D::FinFet::kFinTop)
            lines[row.point->y].push_back({row.point->x, row.values[at[NetDoping]]});
    ASSERT_GE(lines.size(), size_t(3));
    for (auto& line : lines) {
        const double height = line.first;
        std::vector<std::pair<double, double>>& points = line.second;
        std::sort(points.begin(), points.end());
        SCOPED_TRACE(height);
        std::vector<std::pair<double, double>> changes;
        for (size_t i = 1; i < points.size(); ++i)
            if ((points[i - 1].second > 0) != (points[i].second > 0))
                changes.push_back({points[i - 1].first, points[i].first});
        ASSERT_EQ(changes.size(), size_t(2));
        const double junction = Sample3D::junctionDistance(height);
        EXPECT_LE(changes[0].first, -junction);
        EXPECT_GE(changes[0].second, -junction);
        EXPECT_LE(changes[1].first, junction);
        EXPECT_GE(changes[1].second, junction);
        // The formula itself: donors and acceptors balance there.
        EXPECT_NEAR(Sample3D::donorConcentration(junction, 0, height) /
                        Sample3D::acceptorConcentration(junction, 0, height),
                    1.0, 1e-9);
    }
}

// The program drawing the sample from its set file, and from the same set
// file without its isosurface.
class FinFetImage : public ::testing::Test {
protected:
    QImage draw(const QString& setFile, const QString& image)
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_CONFIG_HOME", sample().dir.filePath("config"));
        env.insert("XDG_RUNTIME_DIR", sample().dir.path());
        env.remove("QT_QPA_PLATFORM");
        ZpTest::GroupProcess process;
        process.setProcessEnvironment(env);
        process.start(
            QString(ZpTest::buildPath(ZP_PROGRAM)),
            {"-nosplash", "-nokipc", "-geom", "640x480", "-png", image, sample().structurePath(), "-set", setFile});
        const bool finished = process.waitForStarted(kProgramLimitMs) && process.finishWithin(kProgramLimitMs);
        EXPECT_TRUE(finished);
        EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
        return QImage(image);
    }
};

int differingPixels(const QImage& a, const QImage& b)
{
    int differing = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q)) > 48)
                ++differing;
        }
    return differing;
}

// The set file as generated against itself with one part taken out: the
// junction isosurface, and the cut plane with its doping slice. Each part
// changes a visible share of the picture.
TEST_F(FinFetImage, IsosurfaceAndCutPlaneEachAddToTheDopingColours)
{
    QFile full(sample().setFilePath());
    ASSERT_TRUE(full.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(full.readAll());
    const QImage whole = draw(sample().setFilePath(), sample().dir.filePath("whole.png"));
    ASSERT_FALSE(whole.isNull());

    // A device, not a block of one colour: many colours off the background.
    std::map<QRgb, int> colours;
    for (int y = 0; y < whole.height(); ++y)
        for (int x = 0; x < whole.width(); ++x)
            ++colours[whole.pixel(x, y)];
    EXPECT_GT(colours.size(), size_t(1000));

    const struct {
        const char* name;
        const char* pattern;
        const char* replacement;
    } parts[] = {
        {"isosurface", "<isosurfaces.*</isosurfaces>\\s*", ""},
        {"cut plane", "<cutplane hidden=\"false\"", "<cutplane hidden=\"true\""},
    };
    for (const auto& part : parts) {
        SCOPED_TRACE(part.name);
        const QRegularExpression pattern(QString::fromLatin1(part.pattern),
                                         QRegularExpression::DotMatchesEverythingOption);
        ASSERT_TRUE(text.contains(pattern));
        const QString without = sample().dir.filePath("without.setx");
        {
            QFile file(without);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(QString(text).replace(pattern, QString::fromLatin1(part.replacement)).toUtf8());
        }
        const QImage image = draw(without, sample().dir.filePath("without.png"));
        ASSERT_EQ(image.size(), whole.size());
        EXPECT_GT(differingPixels(whole, image), whole.width() * whole.height() / 200);
    }
}

} // namespace
