// The 3D set file's vocabulary and value texts, and the writer on real 3D
// views: the document of a minimal scene byte for byte, the optional and
// conditional elements, the orders the format fixes and a failed write.
#include <zp3d/setfile/tests/setfile3d_fixture.h>

#include <zp3d/setfile/setfile3d_words.h>

#include <zp3d/fixtures/cube_str.h>
#include <zp3d/scene/display_mode.h>
#include <zp3d/objects/object_isosurface.h>
#include <zp3d/scene/object_markers.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/object_title.h>
#include <zp3d/objects/object_vector_set.h>
#include <zp3d/render/ray_traces.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_services.h>

#include <framework/errors/errors.h>
#include <framework/journal/journal.h>
#include <framework/xmlsetfile/xmlreader.h>
#include <framework/xmlsetfile/xmlvalues.h>
#include <testsupport/test_paths.h>

#include <QDir>
#include <QFile>

#include <cerrno>
#include <clocale>
#include <cstring>
#include <string>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Indexes run from 0 to 132, so z_samples at 132 is the last word, and m00 at 44 to m33 at 59 take
// sixteen consecutive places. Pinning a few fixed points makes an insertion or removal show as a
// shift.
TEST(SetFile3DKeywords, HoldTheVocabularyInAlphabeticalOrderWithoutUnderscores)
{
    EXPECT_EQ(kSetFile3DKeywordCount, 133);
    EXPECT_EQ(SetFile3DKeywords().size(), 133u);
    const struct {
        const char* name;
        int index;
    } fixed[] = {{"axes", 0}, {"setfile", 98}, {"version", 114}, {"z_samples", 132}, {"m00", 44}, {"m33", 59}};
    for (const auto& f : fixed)
        EXPECT_EQ(SetFile3DKeywords().at(QString(f.name)), f.index) << f.name;
    // Neighbours are compared in the keyword order with underscores taken out. The strict
    // less-than also rules out duplicates and two names that differ only in their underscores. The
    // strings are not const because QString::remove edits them in place.
    for (int i = 1; i < kSetFile3DKeywordCount; ++i) {
        QString before = setFile3DKeywordName(SetFile3DKeyword(i - 1));
        QString after = setFile3DKeywordName(SetFile3DKeyword(i));
        EXPECT_LT(before.remove('_'), after.remove('_')) << i;
    }
    // These words must stay in the vocabulary, since each holds an index. Dropping font_size, for
    // example, would move m00 from 44 to 43.
    for (const char* unused : {"font_size", "point1_x", "point1_y", "point2_x", "point2_y", "point_x", "point_y",
                               "precision", "thickness"})
        EXPECT_EQ(SetFile3DKeywords().count(QString(unused)), 1u) << unused;
}

TEST(SetFile3DWords, WriteTheTableFallbackForValuesOutsideIt)
{
    namespace W = SetFile3DWords;
    // The fallback belongs to each table and need not be its word for 0: legend position 9 gives
    // bottom_left while 0 gives off. Numbers do not carry over between tables either, as 3 is
    // solid_and_meshed for kDrawMode but solid for kIsosurfaceDrawMode.
    const struct {
        const W::Table& table;
        int value;
        const char* word;
    } cases[] = {
        {W::kLegendPosition, 9, "bottom_left"}, {W::kLegendPosition, 0, "off"}, {W::kVectorPalette, -1, "rainbow"},
        {W::kVectorPalette, 7, "fixed"},        {W::kMapping, 5, "auto"},       {W::kMapping, 1, "logarithmic"},
        {W::kVectorDrawMode, 3, "cylinder"},    {W::kRayDrawMode, 3, "line"},   {W::kDrawMode, 6, "default"},
        {W::kDrawMode, 3, "solid_and_meshed"},  {W::kProjection, 2, "perspective"},
        {W::kContourPalette, 7, "blue_to_red"}, {W::kIsosurfaceDrawMode, 3, "solid"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(W::word(c.table, c.value), QString(c.word)) << c.word;
    // Looking a word up ignores case, so SOLID finds 0.
    EXPECT_EQ(W::valueOf(W::kDrawMode, "SOLID"), 0);
    // With kSceneDrawModeWords as the third argument the word default is not accepted and gives
    // -1, although kDrawMode writes that very word for 6.
    EXPECT_EQ(W::valueOf(W::kDrawMode, "default", W::kSceneDrawModeWords), -1);
}

// Reals as C's "%g" with precision 6, also under a comma-decimal locale.
void expectRealTexts()
{
    // The rows sit on both sides of the points where %g changes form: 100000 has exponent 5 and
    // stays plain while 1000000 has 6 and becomes 1e+06; 0.0001 stays plain while 0.00001 becomes
    // 1e-05. The last row is a float widened to double, whose extra digits must not show.
    const struct {
        double value;
        const char* text;
    } cases[] = {{1000000.0, "1e+06"}, {0.5, "0.5"},          {0.0001, "0.0001"},    {0.00001, "1e-05"},
                 {123456789.0, "1.23457e+08"}, {100000.0, "100000"}, {-2.5e-5, "-2.5e-05"},
                 {double(0.70710678f), "0.707107"}};
    for (const auto& c : cases)
        EXPECT_EQ(Zp5d::doubleText(c.value), QString(c.text)) << c.text;
    bool ok = false;
    // Reading has to take the decimal point under either locale as well, or a file written on one
    // machine would not read on another.
    EXPECT_EQ(Zp5d::parseDoubleAttribute("0.5", "x", "y"), 0.5);
    (void)ok;
}

TEST(SetFile3DValues, RealsAreWrittenInTheCLocale)
{
    expectRealTexts();
}

TEST(SetFile3DValues, RealsAreWrittenInTheCLocaleUnderACommaLocale)
{
    // The name is copied into a string because a later setlocale call may overwrite the buffer the
    // pointer refers to. It is needed to put the process-wide locale back for the tests that
    // follow.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A failed setlocale returns null and leaves the locale as it was, so the skip has nothing to
    // restore.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8")) {
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not generated on this machine";
    }
    char probe[16];
    std::snprintf(probe, sizeof probe, "%g", 0.5);
    EXPECT_STREQ(probe, "0,5"); // the locale really decimal-commas
    // The helper uses only EXPECT checks, which do not leave the function, so the locale is
    // restored below even when a row fails.
    expectRealTexts();
    std::setlocale(LC_ALL, previous.c_str());
}

TEST_F(SetFile3DTest, MinimalSceneIsWrittenAsTheGoldenDocument)
{
    View* v = makeView(false);
    const QString expected = readText(QString(ZpTest::sourcePath(ZP_SETFILE3D_TEST_DIR "/data/minimal.setx")));
    const QString actual = written(v);
    // Without this check an empty golden text would match an empty written document.
    EXPECT_FALSE(expected.isEmpty());
    EXPECT_EQ(actual.toStdString(), expected.toStdString());
}

TEST_F(SetFile3DTest, MarkerNamesAreEscapedAndReadBackUnchanged)
{
    View* v = makeView();
    auto* markers = dynamic_cast<CMarkerContainerObject*>(scene(v).markers());
    ASSERT_NE(markers, nullptr);
    // The name holds all five characters special to XML. The apostrophe is expected unescaped,
    // which is valid because the attribute is delimited by double quotes.
    const QString name = QStringLiteral("a&b<c>\"d'e");
    new CMarkerObject(name, markers, Point3d{1, 2, 3}, Qt::red, Qt::black, false, nullptr);
    const QString text = written(v);
    EXPECT_TRUE(text.contains(QStringLiteral("name=\"a&amp;b&lt;c&gt;&quot;d'e\""))) << text.toStdString();
    View* fresh = makeView();
    // A null message means the text was applied. The fresh view must then hold exactly one marker,
    // whose name has gone through both escaping and unescaping.
    ASSERT_TRUE(ApplySetFile3DText(text, scene(fresh)).isNull());
    ASSERT_EQ(scene(fresh).markers()->markers().size(), 1u);
    EXPECT_EQ(scene(fresh).markers()->markers()[0]->name(), name);
}

TEST_F(SetFile3DTest, MaterialGroupsAreMadeAtTheirFirstMember)
{
    Fixtures::SetFileCubeOptions contactFirst;
    contactFirst.contactFirst = true;
    Fixtures::SetFileCubeOptions contactsOnly;
    contactsOnly.contactsOnly = true;
    const struct {
        Fixtures::SetFileCubeOptions options;
        bool materialsFirst;
        bool hasMaterials;
    } cases[] = {{Fixtures::SetFileCubeOptions(), true, true}, {contactFirst, false, true}, {contactsOnly, false, false}};
    for (const auto& c : cases) {
        const QString text = written(makeViewOf(Fixtures::setFileCube(c.options)));
        // The indentation and line end in the pattern pick out the group element itself. A missing
        // group gives -1.
        const int materials = text.indexOf("  <materials>\n");
        const int contacts = text.indexOf("  <contacts>\n");
        ASSERT_GE(contacts, 0);
        EXPECT_EQ(materials >= 0, c.hasMaterials);
        // The order is compared only when the materials group exists, because its -1 would
        // otherwise count as coming before the contacts.
        if (c.hasMaterials) {
            EXPECT_EQ(materials < contacts, c.materialsFirst) << text.toStdString();
        }
        // The word follows the material's electrode flag.
        EXPECT_EQ(text.count("<electrode name="), c.hasMaterials ? 1 : 3);
    }
}

TEST_F(SetFile3DTest, CutplaneChildFollowsTheKind)
{
    // Kinds 0 to 2 use only the position, 3 the three angles and 4 the three points. Kind 7 writes
    // no child at all, so its expected text runs from the end of the self-closed element straight
    // to the closing cutplanes tag.
    const struct {
        int kind;
        const char* expected;
    } cases[] = {
        {0, "<xy_plane position=\"0.25\" />"},
        {1, "<xz_plane position=\"0.25\" />"},
        {2, "<yz_plane position=\"0.25\" />"},
        {3, "<pan_pitch pan=\"10\" pitch=\"20\" elevation=\"30\" />"},
        {4, "<three_points>\n     <point x=\"7\" y=\"0\" z=\"0\" />\n     <point x=\"0\" y=\"8\" z=\"0\" />\n"
            "     <point x=\"0\" y=\"0\" z=\"9\" />\n    </three_points>"},
        {7, "hidden=\"true\" />\n  </cutplanes>"},
    };
    View* v = makeView();
    for (const auto& c : cases) {
        // The reference edits the scene's own cutplane. Every pass sets all the fields to the same
        // values, so only the mode can change which child is written.
        DisplayCutplane& cut = scene(v).displayMode()->cutplane();
        cut.mode = c.kind;
        cut.position = 0.25;
        cut.pan = 10;
        cut.pitch = 20;
        cut.elevation = 30;
        cut.points[0] = MPPoint3d(7, 0, 0);
        cut.points[1] = MPPoint3d(0, 8, 0);
        cut.points[2] = MPPoint3d(0, 0, 9);
        EXPECT_TRUE(written(v).contains(QString(c.expected))) << c.kind << "\n" << written(v).toStdString();
    }
}

TEST_F(SetFile3DTest, OptionalElementsFollowTheirObjects)
{
    View* v = makeView();
    CObjectStruct* s = scene(v).structureObject();
    ASSERT_NE(s, nullptr);
    QString text = written(v);
    // An empty marker container, no vector set, isosurface or ray container.
    EXPECT_FALSE(text.contains("<markers"));
    // The trailing space keeps the pattern from matching longer element names that begin with
    // vector.
    EXPECT_FALSE(text.contains("<vector "));
    EXPECT_FALSE(text.contains("<isosurfaces"));
    EXPECT_FALSE(text.contains("<rays"));
    // The user title never set: no "title"; set to "": an empty one.
    EXPECT_FALSE(text.contains(" title=\""));
    EXPECT_FALSE(text.contains(" subtitle=\""));
    // An empty but assigned title differs from one never assigned: it is written as an empty
    // attribute. The leading space in the pattern keeps subtitle from matching.
    dynamic_cast<CTitleObject*>(scene(v).title())->assignUserTitle(QStringLiteral(""));
    EXPECT_TRUE(written(v).contains(" title=\"\""));

    // The isosurface container is attached to the structure by the factory call itself, while the
    // ray container has to be set explicitly. Both are written even when empty, unlike the marker
    // container above.
    neighbourFactories().isosurfaceContainer(s, nullptr);
    s->setRayContainer(makeRayContainer(s, nullptr));
    text = written(v);
    EXPECT_TRUE(text.contains("  <isosurfaces draw_mode=\"solid\" />\n")) << text.toStdString();
    EXPECT_TRUE(text.contains("  <rays/>\n"));
}

TEST_F(SetFile3DTest, VectorColourOnlyWithTheFixedPaletteBeforeTheDrawMode)
{
    View* v = makeView();
    CObjectStruct* s = scene(v).structureObject();
    QKor::Error::Status status;
    // The sample counts 3, 4 and 5 differ so that swapped axes would show. The quantity index 0 is
    // ElectricField here, whereas impurityName counts separately and has DopingConcentration at 0.
    s->setVectorSet(status, 0, 3, 4, 5, {s->materials()[0]->regions()[0]}, 10, 25);
    ASSERT_FALSE(status.isError());
    auto* set = dynamic_cast<CVectorSetObject*>(s->vectorSet());
    ASSERT_NE(set, nullptr);
    set->SetPaletteType(4);
    // The draw mode must follow the palette directly, which proves that no colour is written for
    // palette 4.
    EXPECT_TRUE(written(v).contains("palette=\"reds\" vector_draw_mode=\"cylinder\""));
    set->SetPaletteType(7);
    set->SetFixedColor(QColor(0, 255, 0));
    const QString text = written(v);
    EXPECT_TRUE(text.contains("<vector impurity=\"ElectricField\" x_samples=\"3\" y_samples=\"4\" z_samples=\"5\" "
                              "hidden=\"false\" palette=\"fixed\" color=\"#00ff00\" vector_draw_mode="))
        << text.toStdString();
    EXPECT_TRUE(text.contains("<region name=\"substrate\" />"));
}

TEST_F(SetFile3DTest, IsosurfacesAreGroupedByQuantityInCodeUnitOrder)
{
    View* v = makeView();
    QKor::Error::Status status;
    const int field = 1;  // "ElectricField X"
    const int doping = 0; // "DopingConcentration"
    ASSERT_EQ(scene(v).impurityName(field), "ElectricField X");
    // Doping is added between two field surfaces, so writing them in order of creation would fail
    // the check below.
    scene(v).addIsosurface(status, field, 1.0, 0, false);
    scene(v).addIsosurface(status, doping, 2e15, 1, false);
    scene(v).addIsosurface(status, field, 1.5, 2, false);
    const QString text = written(v);
    const int firstDoping = text.indexOf("impurity=\"DopingConcentration\"");
    const int firstField = text.indexOf("impurity=\"ElectricField X\"");
    const int lastDoping = text.lastIndexOf("impurity=\"DopingConcentration\"");
    ASSERT_GE(firstDoping, 0);
    // The last doping element lying before the first field element shows both the grouping and the
    // order, as D precedes E. The check above is needed because a missing doping element would
    // give -1 and pass here.
    EXPECT_LT(lastDoping, firstField);
    // The isosurface draw mode 2 is solid_and_meshed, a word that kDrawMode has at 3.
    EXPECT_TRUE(text.contains("<isosurface draw_mode=\"solid_and_meshed\" impurity=\"ElectricField X\" value=\"1.5\" />"));
}

TEST_F(SetFile3DTest, RegionsFlagNeedsContoursOff)
{
    View* v = makeView();
    CDisplayMode* mode = scene(v).displayMode();
    mode->setContourDisplayOn(true);
    EXPECT_TRUE(written(v).contains("<flags regions=\"false\" contours=\"true\""));
    mode->setContourDisplayOn(false);
    mode->setRegionColorType(1);
    EXPECT_TRUE(written(v).contains("<flags regions=\"true\" contours=\"false\""));
}

TEST_F(SetFile3DTest, FailedWriteReportsAndKeepsTheSceneAndTheOldFile)
{
    View* v = makeView();
    const QString before = written(v);
    const bool couldUndo = scene(v).journal()->canUndo();
    // The parent directory does not exist, so opening the file fails with ENOENT, whose system
    // text is expected at the end of the message.
    const QString missing = path(QStringLiteral("missing/x.setx"));
    const QKor::Error::Status status = WriteSetFile3D(missing, scene(v));
    EXPECT_EQ(status.kind(), 3);
    EXPECT_EQ(status.code(), 8);
    EXPECT_STREQ(status.title(), "Can Not Write File");
    // The system's reason follows the message.
    EXPECT_EQ(QString(status.text()), QString("Unable to write to the file\n\"%1\".\n%2")
                                          .arg(QDir::toNativeSeparators(missing), QString::fromLocal8Bit(std::strerror(ENOENT))));
    EXPECT_FALSE(QFile::exists(missing));
    EXPECT_EQ(written(v), before);
    // A failed write must leave the undo state as it was before the call.
    EXPECT_EQ(scene(v).journal()->canUndo(), couldUndo);

}

} // namespace
