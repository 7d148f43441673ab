// The 3D set-file reader on real 3D views: refused documents with their
// exact messages, accepted and corrected values, name matching, the roll-back
// of a late failure, the ".set" dispatch, the view's one undo step and a
// round trip through the writer.
#include <zp3d/setfile/tests/setfile3d_fixture.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/objects/object_isosurface.h>
#include <zp3d/scene/object_markers.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/object_title.h>
#include <zp3d/objects/object_vector_set.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_services.h>
#include <zp3d/slice/slice.h>
#include <zp3d/view/tests/view_test_support.h>
#include <zp3d/view/tool_windows.h>
#include <zp3d/view/view_actions.h>

#include <framework/errors/errors.h>
#include <framework/journal/journal.h>
#include <framework/settings/scene3d.h>
#include <testsupport/test_paths.h>

#include <QDir>

#include <clocale>
#include <functional>
#include <set>
#include <string>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Puts the prefix in front of a refusal. Messages that stand in parentheses carry no colon, so
// their rows pass the result through replace(": (", " ("): "XML Parse error: (Bad document
// header)" becomes "XML Parse error (Bad document header)".
QString parseError(const char* text) { return QStringLiteral("XML Parse error: ") + text; }

// Each document fails at a different point: header, type, root tag, version, attribute value,
// unknown tag. The pairs near a limit matter most. A colour count of -1 is refused, while 0 is
// accepted and corrected in AcceptedValuesAreCorrected. Points at x = 0, 1 and 2 without y or z
// lie on one line and define no plane, just as two points do not. A zoom of 1e39 is beyond what a
// float holds (about 3.4e38).
TEST_F(SetFile3DTest, RefusedDocumentsGiveTheirExactMessage)
{
    const struct {
        const char* text;
        // The last line of the status text only; the loop below adds the sentence and the file
        // name in front of it. A version that is no number is reported as 0, so "x" gives "(0)".
        QString message;
    } cases[] = {
        {"", parseError("(Bad document header)").replace(": (", " (")},
        {"<!DOCTYPE SetFile-3D>\n", parseError("Empty file")},
        {"<!DOCTYPE SetFile-2D>\n<setfile/>\n", parseError("(Incorrect document type)").replace(": (", " (")},
        {"<!DOCTYPE SetFile-3D>\n<structure/>\n", parseError("Invalid set file")},
        {"<!DOCTYPE SetFile-3D>\n<setfile version=\"2\"/>\n", parseError("Unsupported file version (2)")},
        {"<!DOCTYPE SetFile-3D>\n<setfile version=\"x\"/>\n", parseError("Unsupported file version (0)")},
        {"<!DOCTYPE SetFile-3D>\n<setfile><display default_draw_mode=\"yes\"/></setfile>\n",
         parseError("Syntax error in <display> tag, \"default_draw_mode\" attribute")},
        {"<!DOCTYPE SetFile-3D>\n<setfile><display default_draw_mode=\"default\"/></setfile>\n",
         parseError("Syntax error in <display> tag, \"default_draw_mode\" attribute")},
        {"<!DOCTYPE SetFile-3D>\n<setfile><contours><legend number_of_colors=\"-1\"/></contours></setfile>\n",
         parseError("Syntax error in <legend> tag, \"number_of_colors\" attribute")},
        {"<!DOCTYPE SetFile-3D>\n<setfile><lights><light intensity=\"bright\"/></lights></setfile>\n",
         parseError("Syntax error in <light> tag, \"intensity\" attribute")},
        {"<!DOCTYPE SetFile-3D>\n<setfile><structure><cutplanes><cutplane><three_points><point x=\"0\"/>"
         "<point x=\"1\"/><point x=\"2\"/></three_points></cutplane></cutplanes></structure></setfile>\n",
         parseError("Syntax error in <three_points> tag, expected three non-collinear points")},
        {"<!DOCTYPE SetFile-3D>\n<setfile><structure><cutplanes><cutplane><three_points><point x=\"0\"/>"
         "<point x=\"1\"/></three_points></cutplane></cutplanes></structure></setfile>\n",
         parseError("Syntax error in <three_points> tag, expected three non-collinear points")},
        {"<!DOCTYPE SetFile-3D>\n<setfile><foo/></setfile>\n", parseError("(Unknown tag 'foo')").replace(": (", " (")},
        // Non-finite reals and a field of view that the zoom clamp would divide by.
        {"<!DOCTYPE SetFile-3D>\n<setfile><model_matrix m00=\"nan\"/></setfile>\n",
         parseError("Syntax error in <model_matrix> tag, \"m00\" attribute")},
        {"<!DOCTYPE SetFile-3D>\n<setfile><axes><x_axis minimum=\"inf\"/></axes></setfile>\n",
         parseError("Syntax error in <x_axis> tag, \"minimum\" attribute")},
        {"<!DOCTYPE SetFile-3D>\n<setfile><projection fovy=\"0\" zoom_factor=\"2\"/></setfile>\n",
         parseError("Syntax error in <projection> tag, \"fovy\" attribute")},
        {"<!DOCTYPE SetFile-3D>\n<setfile><projection fovy=\"-5\"/></setfile>\n",
         parseError("Syntax error in <projection> tag, \"fovy\" attribute")},
        {"<!DOCTYPE SetFile-3D>\n<setfile><projection zoom_factor=\"1e39\"/></setfile>\n",
         parseError("Syntax error in <projection> tag, \"zoom_factor\" attribute")},
    };
    View* v = makeView();
    for (const auto& c : cases) {
        // The ending matters: ".setx" takes the XML path, whereas a ".set" name would go to the
        // legacy reader and these messages would never appear.
        const QString file = path(QStringLiteral("bad.setx"));
        ASSERT_TRUE(writeText(file, QString::fromUtf8(c.text)));
        const QKor::Error::Status status = ReadSetFile3D(scene(v).setFileState(), file, scene(v));
        // Code 33 is also what a ".set" file gives when no legacy reader is installed, so the code
        // alone does not tell that the XML parser refused the text. The comparison of the full
        // message below does.
        EXPECT_EQ(status.code(), 33) << c.text;
        EXPECT_STREQ(status.title(), "Can Not Read Set File");
        // The two-argument arg() fills %1 and %2 in one pass, so a percent sign in the path cannot
        // be taken for the second place marker. Both sides become std::string so that a mismatch
        // prints readably.
        EXPECT_EQ(QString(status.text()).toStdString(),
                  QString("Unable to read Set File\n\"%1\"\n%2").arg(QDir::toNativeSeparators(file), c.message).toStdString());
    }
}

// A file that cannot be opened is kept apart from one that cannot be parsed: code 6 here, code 33
// for the refused documents above.
TEST_F(SetFile3DTest, MissingFileIsCannotReadFile)
{
    View* v = makeView();
    const QKor::Error::Status status = ReadSetFile3D(scene(v).setFileState(), path("none.setx"), scene(v));
    EXPECT_EQ(status.code(), 6);
}

// Values outside the expected form that are still taken. Keywords match in either case, and colour
// counts move to an accepted number: 11 becomes 15, 26 becomes 30, 0 becomes 2, and 7 stays. The
// flags are applied in the order they are written: with contours="1" before regions="true" the
// contours end up off, and the other way round they end up on.
TEST_F(SetFile3DTest, AcceptedValuesAreCorrected)
{
    View* v = makeView();
    // Fetched once and read after each document, so the display mode object has to stay the same
    // one while set files are applied.
    CDisplayMode* mode = scene(v).displayMode();
    const struct {
        const char* body;
        // A call rather than a value, because the result exists only after the row's document has
        // been applied. The rows share one view, and each starts from what the row before it left:
        // contours="0" follows contours="TRUE", so it has something to switch off.
        std::function<int()> actual;
        int expected;
    } cases[] = {
        {"<display default_draw_mode=\"SOLID\"/>", [&] { return mode->drawMode(); }, 0},
        {"<display default_draw_mode=\"Meshed\"/>", [&] { return mode->drawMode(); }, 1},
        {"<display default_draw_mode=\"edges\"/>", [&] { return mode->drawMode(); }, 2},
        {"<display><flags contours=\"TRUE\"/></display>", [&] { return int(mode->isContourDisplayOn()); }, 1},
        {"<display><flags contours=\"0\"/></display>", [&] { return int(mode->isContourDisplayOn()); }, 0},
        {"<display><flags contours=\"1\" regions=\"true\"/></display>",
         [&] { return int(mode->isContourDisplayOn()); }, 0},
        {"<display><flags regions=\"true\" contours=\"1\"/></display>",
         [&] { return int(mode->isContourDisplayOn()); }, 1},
        {"<contours><legend number_of_colors=\"11\"/></contours>", [&] { return mode->contourNbrOfColors(); }, 15},
        {"<contours><legend number_of_colors=\"0\"/></contours>", [&] { return mode->contourNbrOfColors(); }, 2},
        {"<contours><legend number_of_colors=\"7\"/></contours>", [&] { return mode->contourNbrOfColors(); }, 7},
        {"<contours><legend number_of_colors=\"26\"/></contours>", [&] { return mode->contourNbrOfColors(); }, 30},
        {"<contours><legend mapping=\"LOGARITHMIC\"/></contours>", [&] { return mode->contourMappingType(); }, 1},
        {"<contours quantity=\"missing\"/>", [&] { return int(mode->dopingName() == "DopingConcentration"); }, 1},
    };
    for (const auto& c : cases) {
        // ApplySetFile3DText returns a null string on success and the refusal otherwise. It works
        // on text directly, without the file and the status that ReadSetFile3D adds.
        EXPECT_TRUE(ApplySetFile3DText(document(c.body), scene(v)).isNull()) << c.body;
        EXPECT_EQ(c.actual(), c.expected) << c.body;
    }
}

// Two documents on one view. The first leaves out z_samples and is accepted without making a
// vector set; the second gives the three counts and makes one, even though two of them have to be
// corrected.
TEST_F(SetFile3DTest, VectorCountsAreCorrectedAndNeedAllThreeSamples)
{
    View* v = makeView();
    CObjectStruct* s = scene(v).structureObject();
    ASSERT_TRUE(ApplySetFile3DText(document("<structure><vector impurity=\"ElectricField\" x_samples=\"0\" "
                                            "y_samples=\"4\"/></structure>"),
                                   scene(v))
                    .isNull());
    // An incomplete vector element is passed over, not refused: the document above returned no
    // message, yet there is no set.
    EXPECT_EQ(s->vectorSet(), nullptr);
    ASSERT_TRUE(ApplySetFile3DText(document("<structure><vector impurity=\"ElectricField\" x_samples=\"0\" "
                                            "y_samples=\"250\" z_samples=\"3\" palette=\"fixed\" color=\"#00ff00\">"
                                            "<regions><region name=\"gate\"/><region name=\"nothing\"/></regions>"
                                            "</vector></structure>"),
                                   scene(v))
                    .isNull());
    ASSERT_NE(s->vectorSet(), nullptr);
    // The counts are held to a range per axis: 0 is raised to 1, 250 is lowered to 100, and 3 is
    // kept.
    EXPECT_EQ(s->vectorSet()->sampleCount(0), 1);
    EXPECT_EQ(s->vectorSet()->sampleCount(1), 100);
    EXPECT_EQ(s->vectorSet()->sampleCount(2), 3);
    EXPECT_EQ(s->vectorSet()->paletteType(), 7);
    EXPECT_EQ(s->vectorSet()->fixedColour(), QColor(0, 255, 0));
    // The file names two regions, and "nothing" matches none in the structure. It is dropped
    // without an error, which leaves the gate alone. The size is asserted first because the next
    // line indexes the list.
    ASSERT_EQ(s->vectorSet()->selectedRegions().size(), 1u);
    EXPECT_EQ(s->vectorSet()->selectedRegions()[0]->name(), "gate");
    // The document has no display element, so it is the vector element itself that switches the
    // vector display on.
    EXPECT_TRUE(scene(v).displayMode()->isVectorDisplayOn());
}

TEST_F(SetFile3DTest, ZoomIsClampedWithTheFieldOfViewInForce)
{
    View* v = makeView();
    // The field of view lives in a settings object reached through instance(), not in the scene,
    // so it is set here to make the first limit independent of what ran before.
    Zp5d::Settings::CCamera::instance().fovy().setValue(30.0f);
    ASSERT_TRUE(ApplySetFile3DText(document("<projection zoom_factor=\"1000\"/>"), scene(v)).isNull());
    // With 30 degrees in force, the requested 1000 comes down to 140 / 30, about 4.67.
    EXPECT_FLOAT_EQ(scene(v).projection().zoom, 140.0f / 30.0f);
    ASSERT_TRUE(ApplySetFile3DText(document("<projection fovy=\"60\" zoom_factor=\"1000\" type=\"Orthographic\"/>"),
                                   scene(v))
                    .isNull());
    // The element brings its own field of view, and the clamp already uses it: 140 / 60, about
    // 2.33. Using the old 30 degrees would give twice that.
    EXPECT_FLOAT_EQ(scene(v).projection().zoom, 140.0f / 60.0f);
    EXPECT_EQ(int(Zp5d::Settings::CCamera::instance().projection().value()), 1);
    ASSERT_TRUE(ApplySetFile3DText(document("<projection zoom_factor=\"0\"/>"), scene(v)).isNull());
    // This document names no fovy, so the 60 left by the one before still counts: 0 is raised to
    // 0.006 / 60, which is 0.0001.
    EXPECT_FLOAT_EQ(scene(v).projection().zoom, 0.006f / 60.0f);
}

// A swap of rows and columns is easy to miss in a matrix, so the values are placed off the
// diagonal. Read the wrong way round, the 5 would land in (3, 0) and the 2 in (0, 1), and the
// checks below would fail.
TEST_F(SetFile3DTest, MatrixAttributesNameRowThenColumn)
{
    View* v = makeView();
    ASSERT_TRUE(ApplySetFile3DText(document("<model_matrix m03=\"5\" m30=\"0\" m10=\"2\"/>"), scene(v)).isNull());
    const QMatrix4x4& m = scene(v).camera().modelMatrix;
    EXPECT_EQ(m(0, 3), 5.0f);
    EXPECT_EQ(m(1, 0), 2.0f);
    // Column-major storage: row 0, column 3 is element 12.
    EXPECT_EQ(m.constData()[12], 5.0f);
}

// The document names the gate below "materials", where it must not match, and its material below
// "contacts", where it must. The enclosing material is called "x", and the substrate inside it is
// found all the same, so a region is looked up by its own name and not through that of its
// material.
TEST_F(SetFile3DTest, RegionsMatchByElectrodeFlagAndExactName)
{
    View* v = makeView();
    CObjectStruct* s = scene(v).structureObject();
    CObjectRegion* substrate = nullptr;
    CObjectRegion* gate = nullptr;
    // The scan runs to the end without a break, so if a name occurred twice the last region with
    // it would be taken.
    for (CObjectMaterial* m : s->materials())
        for (CObjectRegion* r : m->regions())
            if (r->name() == "gate")
                gate = r;
            else if (r->name() == "substrate")
                substrate = r;
    ASSERT_NE(gate, nullptr);
    ASSERT_NE(substrate, nullptr);
    ASSERT_TRUE(ApplySetFile3DText(document("<structure><materials><material name=\"x\"><regions>"
                                            "<region name=\"gate\" hidden=\"true\"/>"
                                            "<region name=\"Substrate\" hidden=\"true\"/>"
                                            "<region name=\"substrate\" transparent=\"true\" draw_mode=\"EDGES\">"
                                            "<label text=\"S\" hidden=\"false\" color=\"#102030\"/></region>"
                                            "</regions></material></materials>"
                                            "<contacts><contact name=\"Aluminum\" draw_mode=\"meshed\" contoured=\"0\"/>"
                                            "</contacts></structure>"),
                                   scene(v))
                    .isNull());
    // The entry for the gate stands in the materials list, which does not reach a contact's
    // region, so hidden="true" has no effect on it.
    EXPECT_FALSE(gate->isHidden());
    // "Substrate" with a capital differs from the region's name. Unlike keywords such as "EDGES",
    // region names are compared with regard to case.
    EXPECT_FALSE(substrate->isHidden());
    EXPECT_TRUE(substrate->isTransparent());
    EXPECT_EQ(substrate->drawMode(), 2);
    EXPECT_EQ(substrate->labelText(), "S");
    // The file stores the label as hidden and the region as shown, so hidden="false" has to arrive
    // here inverted.
    EXPECT_TRUE(substrate->showLabel());
    EXPECT_EQ(substrate->labelColor(), QColor(0x10, 0x20, 0x30));
    // The contacts element addresses a material by name: "Aluminum" is the one the gate belongs
    // to, and the draw mode and contour flag are set on it and not on the region.
    EXPECT_EQ(gate->material()->drawMode(), 1);
    EXPECT_FALSE(gate->material()->isContoured());
}

// Loading adds to the markers already in the scene and does not replace them. The first new marker
// gives only x, the second no point at all, which shows what the reader fills in for what is left
// out.
TEST_F(SetFile3DTest, MarkersAreAppendedAfterThoseOfTheScene)
{
    View* v = makeView();
    auto* markers = dynamic_cast<CMarkerContainerObject*>(scene(v).markers());
    // The constructor enters the marker into the container it is given as parent, which is why the
    // pointer is not kept here and the count below reaches five.
    for (const char* name : {"one", "two", "three"})
        new CMarkerObject(name, markers, Point3d{0, 0, 0}, Qt::red, Qt::black, false, nullptr);
    ASSERT_TRUE(ApplySetFile3DText(document("<markers><marker name=\"four\"><point x=\"1\"/></marker>"
                                            "<marker name=\"five\"/></markers>"),
                                   scene(v))
                    .isNull());
    // Asserted, not just expected, because the lines below index elements 3 and 4, the places
    // right after the three made above.
    ASSERT_EQ(markers->markers().size(), 5u);
    auto* four = dynamic_cast<CMarkerObject*>(markers->markers()[3]);
    auto* five = dynamic_cast<CMarkerObject*>(markers->markers()[4]);
    EXPECT_EQ(four->name(), "four");
    EXPECT_EQ(four->position().x, 1.0);
    EXPECT_EQ(four->position().y, 0.0);
    EXPECT_EQ(five->name(), "five");
    // With no colour attributes in the file, the marker gets a fixed colour and the text takes the
    // foreground colour of the preferences.
    EXPECT_EQ(five->color(), QColor(128, 128, 0));
    EXPECT_EQ(five->textColor(), preferenceForegroundColor());
}

// The elements for a title and a region legend are passed over when the view has none, before
// their attributes are parsed. The values "maybe" and "nowhere" therefore raise no syntax error,
// and the load goes on to succeed.
TEST_F(SetFile3DTest, MissingTitleAndLegendsSkipEvenMalformedElements)
{
    View* v = makeView(false);
    EXPECT_TRUE(ApplySetFile3DText(document("<title hidden=\"maybe\"/><region_legend legend_position=\"nowhere\"/>"
                                            "<markers><marker name=\"m\"/></markers>"),
                                   scene(v))
                    .isNull());
}

// The invalid draw mode stands last on purpose: matrix, projection, marker, cut plane and
// isosurface all come before it in the file. The load goes through the view, whose result is an
// error status, and the checks cover the scene, the settings and the journal.
TEST_F(SetFile3DTest, LateFailureTakesBackEverythingTheFileChanged)
{
    View* v = makeView();
    // The field of view is a setting outside the scene, so taking back the scene alone would leave
    // the file's 50 in place. It is checked separately below.
    auto& camera = Zp5d::Settings::CCamera::instance();
    camera.fovy().setValue(30.0f);
    const QMatrix4x4 model = scene(v).camera().modelMatrix;
    const float zoom = scene(v).projection().zoom;
    const int cutMode = scene(v).displayMode()->cutplane().mode;
    const QString before = written(v);
    const QString file = path("late.setx");
    ASSERT_TRUE(writeText(file, document("<model_matrix m03=\"9\"/><projection fovy=\"50\" zoom_factor=\"2\"/>"
                                         "<markers><marker name=\"m\"/></markers>"
                                         "<structure><cutplanes><cutplane><yz_plane position=\"3\"/></cutplane>"
                                         "</cutplanes><isosurfaces><isosurface impurity=\"DopingConcentration\" "
                                         "value=\"2e15\"/></isosurfaces></structure>"
                                         "<display default_draw_mode=\"wrong\"/>")));
    const QKor::Error::Status status = v->loadSetFile(file);
    EXPECT_TRUE(status.isError());
    EXPECT_TRUE(scene(v).markers()->markers().empty());
    EXPECT_EQ(scene(v).structureObject()->isosurfaceContainer(), nullptr);
    EXPECT_EQ(scene(v).camera().modelMatrix, model);
    EXPECT_EQ(scene(v).projection().zoom, zoom);
    EXPECT_EQ(scene(v).displayMode()->cutplane().mode, cutMode);
    EXPECT_EQ(camera.fovy().value(), 30.0f);
    // Writing the view again compares whatever else the writer records, beyond the fields checked
    // one by one above.
    EXPECT_EQ(written(v), before);
    // The failed load must not leave a step behind either; undoing it would otherwise offer the
    // user a change that never took hold.
    EXPECT_FALSE(scene(v).journal()->canUndo());
}

// Each element kind a file may repeat is held to the set-file table's limit
// before any element is applied: a file past it is refused whole, one at
// the limit is read. (Every isosurface is an extraction over the whole
// structure; 100,000 of them ran for minutes without end. The writer lists
// each once per material group, three on this structure: an element that
// repeats one is a look-up.)
TEST_F(SetFile3DTest, ElementsPastTheirLimitAreRefusedBeforeAnyIsApplied)
{
    // Builds one long text out of n equal elements, reserving the full length first so that
    // thousands of appends do not reallocate again and again.
    const auto repeated = [](const QString& open, const QString& element, int n, const QString& close) {
        QString text = open;
        text.reserve(open.size() + element.size() * n + close.size());
        for (int i = 0; i < n; ++i)
            text += element;
        return text + close;
    };
    const QString isosurface = QStringLiteral("<isosurface impurity=\"DopingConcentration\" value=\"2e15\"/>");
    // Gives n isosurfaces with distinct values, from 1e15 upwards in steps of 1e12. arg() writes
    // six significant digits, and four are enough to keep them apart: number 513 is 1.512e+15.
    const auto isosurfaces = [](int n) {
        QString text = QStringLiteral("<structure><isosurfaces>");
        for (int i = 0; i < n; ++i)
            text += QStringLiteral("<isosurface impurity=\"DopingConcentration\" value=\"%1\"/>").arg(1e15 + i * 1e12);
        return text + QStringLiteral("</isosurfaces></structure>");
    };
    // Two limits apply to isosurfaces: 512 different ones, and 1536 elements in total, which is
    // 512 times the three material groups. The 1537 copies of one isosurface stay far below the
    // first limit and exceed only the second. The rows marked as read sit exactly on a limit, so
    // moving either limit by one breaks a row.
    const struct {
        const char* name;
        QString structure;
        const char* refusal; // empty: read
    } rows[] = {
        {"513 isosurfaces", isosurfaces(513), "The set file holds more isosurfaces than a 3D view keeps (512)"},
        {"one isosurface listed 1537 times",
         repeated(QStringLiteral("<structure><isosurfaces>"), isosurface, 1537, QStringLiteral("</isosurfaces></structure>")),
         "The set file holds more than 1536 \"isosurface\" elements"},
        {"16385 markers", repeated(QStringLiteral("<markers>"), QStringLiteral("<marker/>"), 16385, QStringLiteral("</markers>")),
         "The set file holds more markers than a 3D view keeps (16384)"},
        {"512 isosurfaces", isosurfaces(512), ""},
        {"one isosurface listed 1536 times",
         repeated(QStringLiteral("<structure><isosurfaces>"), isosurface, 1536, QStringLiteral("</isosurfaces></structure>")),
         ""},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // A new view per row, because the accepted rows leave isosurfaces behind and the refused
        // ones are checked for having none.
        View* v = makeView();
        auto* markers = dynamic_cast<CMarkerContainerObject*>(scene(v).markers());
        const QString message = ApplySetFile3DText(document(row.structure), scene(v));
        if (*row.refusal) {
            EXPECT_EQ(message.toStdString(), row.refusal);
            // The container is created with the first isosurface, so a null pointer means that not
            // even one was made before the refusal.
            EXPECT_EQ(scene(v).structureObject()->isosurfaceContainer(), nullptr);
            EXPECT_TRUE(markers->markers().empty());
        } else {
            EXPECT_TRUE(message.isNull()) << message.toStdString();
            EXPECT_NE(scene(v).structureObject()->isosurfaceContainer(), nullptr);
        }
    }
}

// The isosurfaces a file lists are made whatever the display flag says; the
// flag then decides whether they are shown, wherever "display" stands.
TEST_F(SetFile3DTest, IsosurfaceFlagOutlastsTheListedIsosurfaces)
{
    // The first row is the hard one: the flag comes before the isosurfaces, and making them
    // afterwards must not switch the display on again. In the last row the flags element does not
    // mention isosurfaces, and listing them is enough to have them shown.
    const struct {
        const char* flags;
        bool displayFirst;
        bool shown;
    } cases[] = {
        {"isosurfaces=\"false\"", true, false},
        {"isosurfaces=\"false\"", false, false},
        {"isosurfaces=\"true\"", true, true},
        {"contours=\"true\"", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.flags) + (c.displayFirst ? " first" : " last"));
        View* v = makeView();
        const QString display = QStringLiteral("<display><flags %1/></display>").arg(c.flags);
        const QString structure = QStringLiteral("<structure><isosurfaces><isosurface "
                                                 "impurity=\"DopingConcentration\" value=\"2e15\"/>"
                                                 "</isosurfaces></structure>");
        const QString file = path("iso.setx");
        ASSERT_TRUE(writeText(file, document(c.displayFirst ? display + structure : structure + display)));
        ASSERT_FALSE(v->loadSetFile(file).isError());
        // Checked in each row, also where the flag is false: a hidden isosurface still has to
        // exist so that it can be shown later without reading the file again.
        EXPECT_NE(scene(v).structureObject()->isosurfaceContainer(), nullptr);
        EXPECT_EQ(scene(v).displayMode()->isIsosurfaceDisplayOn(), c.shown);
    }
}

// A set file cut short (a copy that broke off, a disk that filled) ends
// inside an element: it is refused with the line it ends on and the open
// element, before anything of it is applied, also when no undo step can
// take changes back (a batch run, a remote load).
TEST_F(SetFile3DTest, CutShortFilesAreRefusedAndChangeNothing)
{
    // A file that changes the view: its own display, a marker and a cut
    // plane; and the file of the first report, which keeps the view as made.
    View* source = makeView();
    ASSERT_TRUE(ApplySetFile3DText(document("<display region_color_type=\"region\" default_draw_mode=\"meshed\"/>"
                                            "<markers><marker name=\"m\"><point x=\"1\" y=\"2\" z=\"3\"/></marker>"
                                            "</markers><structure><cutplanes><cutplane><yz_plane position=\"3\"/>"
                                            "</cutplane></cutplanes></structure>"),
                                   scene(source))
                    .isNull());
    const QString changed = written(source);
    const QString saved = readText(QString(ZpTest::sourcePath(ZP_FUZZ_DIR "/corpus/cube_saved.setx")));
    ASSERT_FALSE(saved.isEmpty());
    View* v = makeView();
    const QString before = written(v);
    // If the two were equal, a cut file that was applied by mistake would go unnoticed by the
    // comparisons with "before" in the loop.
    ASSERT_NE(changed, before);
    // Kept as floats, so the check after each cut is an exact comparison and not one of written
    // text.
    const QMatrix4x4 viewMatrix = scene(v).camera().viewMatrix;

    const QString file = path("cut.setx");
    for (const QString& whole : {changed, saved}) {
        // 25, 50 and 90 % of the file, the cut of the first report, and
        // every element boundary (each line end after the root's opening
        // line but the last; the type line alone is an empty file).
        std::vector<int> cuts = {whole.size() / 4, whole.size() / 2, whole.size() * 9 / 10};
        // The extra offset belongs to the corpus file and would mean nothing in the other text.
        if (whole == saved)
            cuts.push_back(1824);
        // The position after the first line break, where the root's line starts. For
        // "T\n<r>\n<a/>\n</r>\n", 16 characters long, root is 2 and the loop below collects 6 and
        // 11. It stops at 16, which would be the whole document. When no line break is left,
        // indexOf gives -1, so "at" becomes 0 and the loop ends as well.
        const int root = whole.indexOf(QLatin1Char('\n')) + 1;
        for (int at = whole.indexOf(QLatin1Char('\n'), root) + 1; at > 0 && at < whole.size() - 1;
             at = whole.indexOf(QLatin1Char('\n'), at) + 1)
            cuts.push_back(at);
        for (const int cut : cuts) {
            SCOPED_TRACE(cut);
            ASSERT_TRUE(writeText(file, whole.left(cut)));
            // Recording is off until the end of this round, so a load that had already changed
            // something could not rely on the journal to take it back.
            Zp5d::Journal::CRecordingPause unattended(scene(v).journal());
            const QKor::Error::Status status = v->loadSetFile(file);
            ASSERT_TRUE(status.isError());
            EXPECT_STREQ(status.title(), "Can Not Read Set File");
            const QString text = QString::fromUtf8(status.text());
            EXPECT_TRUE(text.contains(QDir::toNativeSeparators(file))) << text.toStdString();
            EXPECT_TRUE(text.contains(QStringLiteral("XML Parse error (The file ends on line %1 inside ")
                                          .arg(whole.left(cut).count(QLatin1Char('\n')) + 1)))
                << text.toStdString();
            EXPECT_TRUE(text.endsWith(QStringLiteral("it was cut short)"))) << text.toStdString();
            EXPECT_EQ(written(v), before);
            EXPECT_EQ(scene(v).camera().viewMatrix, viewMatrix);
        }
    }
    // The whole file still reads.
    ASSERT_TRUE(writeText(file, changed));
    // Shows that the refusals above came from the cuts and not from the content of the file or the
    // state of the view.
    EXPECT_FALSE(v->loadSetFile(file).isError());
    EXPECT_NE(written(v), before);
}

// A cut plane the file shows is placed in the view at once (a batch image
// draws it with its slice), as the Cut Plane window places a coordinate
// plane: its angles and the position as an elevation across the structure.
// One hidden in the file is not made.
TEST_F(SetFile3DTest, ShownCutPlaneIsPlacedWithTheLoadAndUndoneWithIt)
{
    // The elevation is not the coordinate in the file: an xz plane at 1.5 and an xy plane at 0.5
    // both end at -0.5. Method, pan and pitch follow from the kind of plane: 0 for xy, 1 for xz
    // with a pitch of 90, 2 for yz with a pan of 90. The values of the hidden row are not
    // compared.
    const struct {
        const char* plane;
        bool hidden;
        int method;
        double pan, pitch, elevation;
    } cases[] = {
        {"<xz_plane position=\"1.5\"/>", false, 1, 0.0, 90.0, -0.5},
        {"<xy_plane position=\"0.5\"/>", false, 0, 0.0, 0.0, -0.5},
        {"<yz_plane position=\"9\"/>", false, 2, 90.0, 0.0, -1.0},
        {"<xy_plane position=\"1\"/>", true, 0, 0.0, 0.0, 0.0},
    };
    // The slices the program's start-up installs, for this test only.
    struct SliceInstall {
        // Members are initialised before the constructor's body runs, so this holds the operations
        // as they were before the installation. The destructor puts them back, also when an ASSERT
        // leaves the test early.
        SliceOperations before = sliceOperations();
        SliceInstall() { installSliceOperations(); }
        ~SliceInstall() { setSliceOperations(before); }
    } slices;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.plane);
        View* v = makeView();
        const QString file = path("cut.setx");
        ASSERT_TRUE(writeText(file, document(QStringLiteral("<structure><cutplanes><cutplane hidden=\"%1\">%2"
                                                            "</cutplane></cutplanes></structure>")
                                                 .arg(c.hidden ? "true" : "false", c.plane))));
        ASSERT_FALSE(v->loadSetFile(file).isError());
        CObjectCutplaneTool* tool = scene(v).cutplaneTool();
        if (c.hidden) {
            EXPECT_EQ(tool, nullptr);
            continue;
        }
        ASSERT_NE(tool, nullptr);
        EXPECT_NE(scene(v).slice(), nullptr);
        EXPECT_EQ(tool->settings().method, c.method);
        EXPECT_EQ(tool->settings().pan, c.pan);
        EXPECT_EQ(tool->settings().pitch, c.pitch);
        EXPECT_DOUBLE_EQ(tool->settings().position, c.elevation);
        // One undo takes back the whole load, and the plane placed in the view has to go with it.
        scene(v).journal()->undo();
        EXPECT_EQ(scene(v).cutplaneTool(), nullptr);
    }
}

// Tools > Cut Plane tells what the view shows: a plane the file placed,
// with the Cut Plane window never opened, checks it; choosing it opens the
// window on that plane, and closing the window takes the plane away; a plane
// hidden in the file leaves it unchecked.
TEST_F(SetFile3DTest, TheCutPlaneActionFollowsTheFilesPlane)
{
    struct SliceInstall {
        SliceOperations before = sliceOperations();
        SliceInstall() { installSliceOperations(); }
        ~SliceInstall() { setSliceOperations(before); }
    } slices;
    for (const bool hidden : {false, true}) {
        SCOPED_TRACE(hidden ? "hidden" : "shown");
        View* v = makeView();
        EXPECT_FALSE(v->isActionChecked(Action::ToolsCutPlane));
        const QString file = path("cut.setx");
        ASSERT_TRUE(writeText(file, document(QStringLiteral("<structure><cutplanes><cutplane hidden=\"%1\">"
                                                            "<xy_plane position=\"0.5\"/></cutplane></cutplanes>"
                                                            "</structure>")
                                                 .arg(hidden ? "true" : "false"))));
        ASSERT_FALSE(v->loadSetFile(file).isError());
        EXPECT_EQ(v->isActionChecked(Action::ToolsCutPlane), !hidden);
        if (hidden)
            continue;
        ASSERT_NE(scene(v).cutplaneTool(), nullptr);
        // A tool-window holder with stand-in windows.
        ScopedViewNeighbours windows;
        // Choosing the checked entry (which unchecks it) opens the window on
        // the file's plane instead of taking the plane away unseen.
        v->triggerAction(Action::ToolsCutPlane, false);
        EXPECT_TRUE(isToolWindowShown(CutplaneWindow));
        EXPECT_NE(scene(v).cutplaneTool(), nullptr);
        EXPECT_TRUE(scene(v).displayMode()->cutplane().shown);
        EXPECT_TRUE(v->isActionChecked(Action::ToolsCutPlane));
        // The click has already unchecked the entry while the plane remains, so the view has to
        // ask for the entries to be updated or the menu would disagree with it.
        EXPECT_GT(windows.actionUpdates, 0) << "the entry is checked again";
        // Choosing it once more closes the window and the plane goes with it.
        v->triggerAction(Action::ToolsCutPlane, false);
        EXPECT_FALSE(isToolWindowShown(CutplaneWindow));
        EXPECT_EQ(scene(v).cutplaneTool(), nullptr);
        EXPECT_EQ(scene(v).slice(), nullptr);
        EXPECT_FALSE(scene(v).displayMode()->cutplane().shown);
        EXPECT_FALSE(v->isActionChecked(Action::ToolsCutPlane));
        // Neither is a step of its own: the load is still the last one.
        EXPECT_EQ(scene(v).journal()->undoLabel(), QStringLiteral("Load Set File"));
    }
}

// A set file records the plane the view shows. Cancel or the close button of
// the Cut Plane window takes the plane away (the window's hide removes it,
// as here) and leaves the display's switch on: a file saved then holds a
// hidden plane, and opening it shows none, as the view did.
TEST_F(SetFile3DTest, ASavedFileShowsThePlaneOnlyWhenTheViewShowsIt)
{
    // This local object is destroyed at the end of the test body, before the fixture and its
    // views. That is why the test clears the views itself as its last step: removing their slices
    // still needs the operations installed here.
    struct SliceInstall {
        SliceOperations before = sliceOperations();
        SliceInstall() { installSliceOperations(); }
        ~SliceInstall() { setSliceOperations(before); }
    } slices;
    const struct {
        const char* name;
        bool takenAway; // the window hidden after the plane was placed
        bool shownInFile;
    } cases[] = {
        {"plane shown", false, true},
        {"plane taken away by Cancel", true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        View* v = makeView();
        const QString placed = path("placed.setx");
        ASSERT_TRUE(writeText(placed, document("<structure><cutplanes><cutplane hidden=\"false\">"
                                               "<xy_plane position=\"0.5\"/></cutplane></cutplanes></structure>")));
        ASSERT_FALSE(v->loadSetFile(placed).isError());
        ASSERT_NE(scene(v).cutplaneTool(), nullptr);
        if (c.takenAway) {
            // Keeps the removal out of the journal. The pause ends with this block, so the rest of
            // the round records as usual.
            Zp5d::Journal::CRecordingPause pause(scene(v).journal());
            scene(v).removeCutplane();
            ASSERT_TRUE(scene(v).displayMode()->cutplane().shown) << "the switch stays on";
        }
        const QString text = written(v);
        // The trailing space tells the element from its parent "<cutplanes>", which would
        // otherwise be found first.
        const int at = text.indexOf("<cutplane ");
        ASSERT_GE(at, 0) << text.toStdString();
        // Keeps only the opening tag, so a hidden attribute on a later element cannot satisfy the
        // check.
        const QString element = text.mid(at, text.indexOf('>', at) - at);
        EXPECT_TRUE(element.contains(c.shownInFile ? "hidden=\"false\"" : "hidden=\"true\""))
            << element.toStdString();
        const QString saved = path("saved.setx");
        ASSERT_TRUE(writeText(saved, text));
        View* reopened = makeView();
        ASSERT_FALSE(reopened->loadSetFile(saved).isError());
        EXPECT_EQ(scene(reopened).cutplaneTool() != nullptr, c.shownInFile);
        // The line above compares with the table; this one compares the two views with each other,
        // which is the rule that matters to the user.
        EXPECT_EQ(scene(reopened).cutplaneTool() != nullptr, scene(v).cutplaneTool() != nullptr)
            << "the reopened view shows what the saved one showed";
    }
    // Their slices go while the slice operations are installed.
    views.clear();
}

// The ending decides which reader gets the file, without regard to case: "old.SET" goes to the
// legacy reader. With none installed the load is an error and the state stays "not loaded"; with
// one installed its success sets the state.
TEST_F(SetFile3DTest, SetNamesGoToTheLegacyReader)
{
    View* v = makeView();
    const QString file = path("old.SET");
    ASSERT_TRUE(writeText(file, "not xml at all\n"));
    QKor::Error::Status status = ReadSetFile3D(scene(v).setFileState(), file, scene(v));
    EXPECT_EQ(status.code(), 33);
    EXPECT_FALSE(scene(v).setFileState().loaded);

    // Static, so the lambda can write to it without a capture.
    static QString seen;
    setLegacySetFileReader3D([](const QString& name, Scene&) {
        seen = name;
        return Zp5d::Errors::success();
    });
    status = ReadSetFile3D(scene(v).setFileState(), file, scene(v));
    // Taken out again straight after the call, before the checks, because the installed reader is
    // not tied to this test's view and would otherwise also serve later loads.
    setLegacySetFileReader3D(nullptr);
    EXPECT_FALSE(status.isError());
    EXPECT_EQ(seen, file);
    EXPECT_TRUE(scene(v).setFileState().loaded);

    // ".setx" and any other ending are XML.
    const QString txt = path("x.txt");
    ASSERT_TRUE(writeText(txt, document("<display default_draw_mode=\"points\"/>")));
    EXPECT_FALSE(ReadSetFile3D(scene(v).setFileState(), txt, scene(v)).isError());
    EXPECT_EQ(scene(v).displayMode()->drawMode(), 4);
}

// Everything optional in the scene, written, read into a fresh view of the
// same structure and written again: the same document.
TEST_F(SetFile3DTest, RoundTripRestoresTheSceneAsOneUndoStep)
{
    View* v = makeView();
    Scene& s = scene(v);
    CObjectStruct* object = s.structureObject();
    dynamic_cast<CTitleObject*>(s.title())->assignUserTitle(QStringLiteral(""));
    dynamic_cast<CTitleObject*>(s.title())->assignUserSubtitle(QStringLiteral("sub & title"));
    auto* markers = dynamic_cast<CMarkerContainerObject*>(s.markers());
    new CMarkerObject("m1", markers, Point3d{0.5, 1, 1.5}, Qt::red, Qt::black, false, nullptr);
    // A coordinate this small is usually written with an exponent, which the reader has to take
    // back unchanged.
    new CMarkerObject("m2", markers, Point3d{1e-5, 2, 0}, Qt::red, Qt::black, false, nullptr);
    QKor::Error::Status status;
    object->setVectorSet(status, 0, 3, 4, 5, {object->materials()[1]->regions()[0]}, 10, 25);
    auto* set = dynamic_cast<CVectorSetObject*>(object->vectorSet());
    ASSERT_NE(set, nullptr);
    set->SetPaletteType(7);
    set->SetFixedColor(QColor(1, 2, 3));
    s.addIsosurface(status, 0, 2e15, 1, false);
    s.addIsosurface(status, 1, 0.5, 2, false);
    CDisplayMode* mode = s.displayMode();
    mode->setContourDisplayOn(true);
    mode->setVectorDisplayOn(true);
    mode->setRegionColorType(1);
    mode->setDrawMode(3);
    mode->setContourNbrOfColors(20);
    mode->cutplane().mode = 4;
    mode->cutplane().points[2] = MPPoint3d(0.3, 1.7, 0.2);
    // The angle brackets would end the attribute or open a tag if they were not escaped when
    // written.
    object->materials()[0]->regions()[0]->setLabelText("lab<el>");
    object->materials()[0]->setDrawMode(2);
    // A turn about a slanted axis fills the matrix with uneven fractions, so lost digits would
    // show in the second document.
    s.camera().viewMatrix.rotate(33.0f, 1.0f, 2.0f, 3.0f);
    Zp5d::Settings::CCamera::instance().fovy().setValue(40.0f);
    // Well inside the limits for 40 degrees (0.00015 to 3.5), so the clamp leaves it alone and the
    // value must come back as it was.
    s.projection().zoom = 0.75f;
    const QString original = written(v);

    View* fresh = makeView();
    const QString file = path("round.setx");
    ASSERT_TRUE(writeText(file, original));
    // The field of view is shared by both views. Without this change the 40 set above would still
    // be in force, and the comparison would pass even if the reader ignored the file's value.
    Zp5d::Settings::CCamera::instance().fovy().setValue(25.0f);
    ASSERT_FALSE(fresh->loadSetFile(file).isError());
    EXPECT_EQ(scene(fresh).journal()->undoLabel(), "Load Set File");
    // Isosurfaces too: one element per material group's copy, made once again.
    EXPECT_EQ(written(fresh).toStdString(), original.toStdString());

    scene(fresh).journal()->undo();
    EXPECT_TRUE(scene(fresh).markers()->markers().empty());
    EXPECT_EQ(scene(fresh).structureObject()->isosurfaceContainer(), nullptr);
    EXPECT_TRUE(dynamic_cast<CTitleObject*>(scene(fresh).title())->userTitle().isNull());
    EXPECT_EQ(scene(fresh).displayMode()->drawMode(), 0);
    // After one undo nothing is left to take back, so the load did not record its parts as steps
    // of their own.
    EXPECT_FALSE(scene(fresh).journal()->canUndo());
}

// With a German locale the decimal sign is a comma. A parser bound to the locale would stop
// reading "0.5" at the point, so the numbers of a set file have to be read independently of it.
TEST_F(SetFile3DTest, ReaderParsesTheCLocaleUnderACommaLocale)
{
    // Copied into a string because the pointer refers to storage that the next setlocale call may
    // overwrite.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    // A null result means the locale is not available and the current one is unchanged, so nothing
    // has to be restored before skipping.
    if (!std::setlocale(LC_ALL, "de_DE.UTF-8"))
        GTEST_SKIP() << "the de_DE.UTF-8 locale is not generated on this machine";
    View* v = makeView();
    const QString message =
        ApplySetFile3DText(document("<axes><x_axis minimum=\"0.5\" division=\"2.5e-1\"/></axes>"), scene(v));
    // The locale belongs to the whole process, so it is put back before the result is checked and
    // before other tests run.
    std::setlocale(LC_ALL, previous.c_str());
    EXPECT_TRUE(message.isNull()) << message.toStdString();
}

} // namespace
