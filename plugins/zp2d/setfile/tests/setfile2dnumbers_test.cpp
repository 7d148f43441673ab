// Every number a 2D set file gives a view, at the ends of what its text can
// say (the largest and smallest integers, reals of 1e300, -1e300 and
// 1e-300), loaded onto views that draw every layer such a number may size
// (contours, interpolated vectors, junctions, the 3D projection, logarithmic
// axes with the user's limits, polar and Smith charts, response surfaces and
// tables), and the view then drawn. Each file is refused, or loaded and
// drawn in bounded time within what its bytes allow and one picture more: a
// number may make a picture draw what the picture can hold, never what the
// number says. The numbers are every one the saved views write, walked from
// the written elements, so a new one is covered without a new row. The
// older line files reach the same setters; their statements that once sized
// a drawing by their number have rows of their own.
#include <zp2d/setfile/tests/setfiletesting.h>

#include <zp2d/setfile/setfile2ddocument.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotmonitor.h>
#include <zp2d/qtzpktf/displayrecords.h>
#include <zp2d/utils/coordshifttable.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/tools/cutlinedlg.h>

#include <framework/journal/journal.h>
#include <framework/xmlsetfile/tests/keptbytes.h>
#include <framework/xmlsetfile/tests/repeateddocument.h>

#include <QElapsedTimer>
#include <QFile>
#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace Zp2d;
using namespace SetFileTest;
using K = SetFile2DKeyword;

// Far above what a load and a picture take on a busy machine: it bounds a
// drawing whose work a number would size.
constexpr qint64 kHangBoundMs = 120000;
const QSize kPicture(200, 150);
// What a number may add to a drawing beyond its file's bytes: a picture's
// worth, four bytes a pixel.
constexpr std::int64_t kPictureBytes = std::int64_t(4) * 200 * 150;

// The ends of what a number's text says: an integer attribute refuses the
// reals, a real one takes them all.
const QStringList kNumbers = {QStringLiteral("2147483647"), QStringLiteral("-2147483648"), QStringLiteral("1e300"),
                              QStringLiteral("-1e300"), QStringLiteral("1e-300")};

const char* const kPlane = "RSMFILE plane\nOUTPUT y 0 1\nINPUT A 0 10 5\nINPUT B 0 1 0.5\nMODEL POLY\nLINEAR 20 1\n";
const char* const kTable = "L, W ,Vt\ninput:D,inputs,INPUT\n1,2,0.5\n2,2,0.7\n3,4,0.9\n";

// A label on the plot, so that its numbers are written.
const char* const kLabel =
    "<plot><label label_text=\"note\" label_from_x=\"0.5\" label_from_y=\"0.5\" label_to_x=\"1\" label_to_y=\"0.7\" "
    "label_arrow=\"true\" label_scale=\"1\" label_align=\"1\" /></plot>";

// A view to walk: its data, and what makes it draw every layer a number
// of its file may size.
struct ViewCase {
    const char* name;
    const char* data; // a sample, or one of "iv", "plane", "table"
    const char* look; // the elements loaded onto it first
    bool section = false; // the walk is on the cross-section of a cut through the sample
};

const ViewCase kViews[] = {
    {"MeshLayers", "diode2d.str",
     "<mesh2d show_contours=\"true\" show_vectors=\"true\" show_junctions=\"true\" show_light=\"true\" "
     "show_edges=\"true\" region_param=\"-101\">"
     "<contours_1 cont_lin_impurity=\"Net Doping\" cont_min=\"-1e17\" cont_max=\"1e18\" cont_nsteps=\"10\" />"
     "<vectors vec_impurity_x_axis=\"Net Doping\" vec_impurity_y_axis=\"Net Doping\" vec_linear_interpolation=\"true\" "
     "vec_grid_x=\"5\" vec_grid_y=\"5\" vec_min=\"0\" vec_max=\"1e18\" />"
     "<light light_beam=\"none\" light_beam=\"true\" light_max=\"10\" />"
     "<junctions junc_show=\"depletion\" junc_contours=\"0.5\" /></mesh2d>"
     "<annotation range_xaxis_min=\"0\" range_xaxis_max=\"2\" range_xaxis_div=\"0.5\" range_xaxis_ticks=\"4\" "
     "range_yaxis_min=\"0\" range_yaxis_max=\"1\" range_yaxis_div=\"0.25\" range_yaxis_ticks=\"4\" />"},
    // The 3D projection keeps a depth-sorted piece of each triangle for
    // every contour level that crosses it until its paint ends, some 1.5 KB
    // a level on the sample: its view is saved with a valid count of levels
    // that the plot draws as given, near the most it takes, so that a count
    // past that is held to a picture more than a view that draws as many.
    {"MeshProjection", "diode2d.str",
     "<mesh2d show_contours=\"true\" show_threed=\"true\">"
     "<contours_1 cont_lin_impurity=\"Net Doping\" cont_nsteps=\"200\" />"
     "<threed threed_impurity=\"Net Doping\" /></mesh2d>"},
    {"CrossSection", "diode2d.str",
     "<annotation range_xaxis_min=\"0\" range_xaxis_max=\"1\" range_xaxis_div=\"0.25\" range_xaxis_ticks=\"4\" "
     "range_yaxis_min=\"14\" range_yaxis_max=\"18\" range_yaxis_div=\"1\" range_yaxis_ticks=\"4\" />",
     true},
    {"LogarithmicCurves", "iv",
     "<xygraph xyg_type=\"0\" show_points=\"true\" show_lines=\"true\"><cartesian xyg_yaxis_scale=\"log\" "
     "xyg_xaxis_lin=\"Vg\" xyg_yaxis=\"none\" xyg_yaxis_log=\"Id1\" /></xygraph>"
     "<annotation range_xaxis_min=\"0\" range_xaxis_max=\"4\" range_xaxis_div=\"1\" range_xaxis_ticks=\"4\" "
     "range_yaxis_min=\"-1\" range_yaxis_max=\"1\" range_yaxis_div=\"1\" range_yaxis_ticks=\"4\" />"},
    {"PolarChart", "iv",
     "<xygraph xyg_type=\"1\"><polar xyg_polar_a0=\"Vg\" xyg_polar_r0=\"Id1\" xyg_polar_angle=\"30\" "
     "xyg_polar_show=\"0\" /></xygraph>"},
    {"SmithChart", "iv",
     "<xygraph xyg_type=\"2\"><smith xyg_smith_r0=\"Id1\" xyg_smith_x0=\"Id2\" xyg_smith_angle=\"4\" "
     "xyg_smith_decr=\"0.5\" xyg_smith_show=\"0\" /></xygraph>"},
    {"ResponseCurves", "plane", "<rsm rsm_style=\"0\" show_contours=\"true\" />"},
    {"ResponseSurface", "plane", "<rsm rsm_style=\"2\" show_contours=\"true\" rsm_xaxis_lin=\"A\" rsm_yaxis_lin=\"B\" />"},
    {"TablePoints", "table", "<hrx hrx_style=\"0\" hrx_xaxis_lin=\"L\" hrx_yaxis_lin=\"Vt\" />"},
    {"TableSurface", "table",
     "<hrx hrx_style=\"2\" show_contours=\"true\" hrx_xaxis_lin=\"L\" hrx_yaxis_lin=\"W\" hrx_zaxis_lin=\"Vt\" />"},
};

// The case of kViews of the name, or null.
const ViewCase* viewCase(const char* name)
{
    for (const ViewCase& v : kViews)
        if (std::string(v.name) == name)
            return &v;
    return nullptr;
}

QString readAll(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

// An element as a file holds it: its tag and attributes, without children.
QString elementText(const Zp5d::CXmlInNode& node)
{
    QString text = QLatin1Char('<') + kwName(keywordOf(node.id()));
    for (const auto& [id, value] : node.attributes())
        text += QStringLiteral(" %1=\"%2\"").arg(kwName(keywordOf(id)), Zp5dTest::escapedValue(value));
    return text + QStringLiteral(" />\n");
}

bool isNumber(const QString& value)
{
    bool number = false;
    value.toDouble(&number);
    return number;
}

// One view of a case, made to draw what its numbers may size, with the
// loads and pictures the walks make of it.
class WalkedView {
public:
    // Makes the view; a step that fails is a fatal failure of the caller.
    void make(const ViewCase& c)
    {
        installSetFiles2D();
        const QString data = QLatin1String(c.data);
        if (data == QLatin1String("iv"))
            view = f.base().open(f.base().ivFile(QStringLiteral("iv.dat")), kPicture.width(), kPicture.height());
        else if (data == QLatin1String("plane"))
            view = f.base().open(f.base().write(QStringLiteral("plane.rsm"), kPlane), kPicture.width(),
                                 kPicture.height());
        else if (data == QLatin1String("table"))
            view = f.base().open(f.base().write(QStringLiteral("table.csv"), kTable), kPicture.width(),
                                 kPicture.height());
        else
            view = f.open(data);
        ASSERT_TRUE(view && view->plot());
        if (c.section) {
            for (View* v : f.views())
                v->setSelected(v == view);
            f.attachCutlineTool(*view);
            auto* tool = dynamic_cast<CutlineDlg*>(ToolMgr::instance()->dialog(ToolCutline));
            ASSERT_NE(tool, nullptr);
            tool->makeSingleCut({0.75, 0.0}, {0.75, 1.0}, true);
            Plot* section = view->plot()->display.mesh.cutlines[0].plot;
            ASSERT_TRUE(section);
            view = dynamic_cast<View*>(section->view);
            ASSERT_NE(view, nullptr);
        }
        {
            // Unrecorded: each load of the walk is then the one step to take back.
            Zp5d::Journal::CRecordingPause pause(view->journal());
            ASSERT_EQ(load(documentAround(QLatin1String(c.look) + QLatin1String(kLabel))), "ok");
        }
        ASSERT_TRUE(view->journal());
        ASSERT_FALSE(view->journal()->canUndo());
        const QString path = f.base().dir.filePath(QStringLiteral("saved.setx"));
        ASSERT_FALSE(WriteSetFile2D(path, *view).isError());
        saved = readAll(path);
        std::unique_ptr<Zp5d::CXmlInNode> root = parse(saved);
        ASSERT_TRUE(root);
        for (const Zp5d::CXmlInNode* child : root->children())
            if (keywordOf(child->id()) == K::properties)
                properties = elementText(*child);
        ASSERT_FALSE(properties.isEmpty()) << "a saved view holds the global settings";
        made = true;
    }
    bool ready() const { return made; }

    // Loads the file's text through the view's Load Set File, as a "setx"
    // document or an older line file: "ok", or the reason.
    std::string load(const QString& text, const char* suffix = "setx")
    {
        const QString path =
            f.base().write(QStringLiteral("numbers%1.%2").arg(++files).arg(QLatin1String(suffix)), text.toUtf8());
        const QKor::Error::Status status = view->loadSetFile(path);
        return status.isError() ? QString::fromUtf8(status.text()).toStdString() : "ok";
    }

    // Loads the file and draws the view, metered; the outcome in *outcome.
    Zp5dTest::KeptBytes loadedAndDrawn(const QString& text, std::string* outcome, qint64* ms,
                                       const char* suffix = "setx")
    {
        QElapsedTimer timer;
        timer.start();
        const Zp5dTest::KeptBytes kept = Zp5dTest::keptBy(text.toUtf8().size(), [&] {
            *outcome = load(text, suffix);
            if (*outcome == "ok") {
                EXPECT_EQ(view->renderImage(kPicture.width(), kPicture.height()).size(), kPicture);
            }
        });
        *ms = timer.elapsed();
        return kept;
    }

    // Takes back a load: its undo step, when it recorded one, and the
    // global settings that the saved view's properties element sets outside
    // the journal.
    void takeBack()
    {
        Zp5d::Journal::CJournal* journal = view->journal();
        if (journal->canUndo())
            journal->undo();
        ASSERT_FALSE(journal->canUndo());
        {
            Zp5d::Journal::CRecordingPause pause(journal);
            ASSERT_EQ(load(documentAround(properties)), "ok");
        }
    }

    Fixture f;
    View* view = nullptr;
    QString saved;
    QString properties; // the saved view's properties element

private:
    int files = 0;
    bool made = false;
};

// Empty when the drawing kept within its file's bytes and a picture more
// over the baseline; else the figures.
std::string beyondThePicture(Zp5dTest::KeptBytes drawn, const Zp5dTest::KeptBytes& baseline)
{
    drawn.peak -= kPictureBytes;
    return Zp5dTest::beyondItsBytes(drawn, baseline);
}

using NumberWalk = ::testing::TestWithParam<ViewCase>;

TEST_P(NumberWalk, EveryNumberIsHeldToThePicture)
{
    WalkedView w;
    w.make(GetParam());
    ASSERT_TRUE(w.ready());
    std::unique_ptr<Zp5d::CXmlInNode> root = parse(w.saved);
    ASSERT_TRUE(root);
    // Each element with its path, as the saved view holds it.
    struct Place {
        QStringList path;
        QString element;
    };
    std::vector<Place> places;
    Zp5dTest::forEachElement(
        *root, [](const Zp5d::CXmlInNode& e) { return kwName(keywordOf(e.id())); },
        [&](const Zp5d::CXmlInNode& e, const QStringList& path, const QString&) {
            places.push_back({path, elementText(e)});
        });
    int numbers = 0;
    for (const Place& place : places) {
        // The element as saved, loaded and drawn: the base of its numbers.
        std::string outcome;
        qint64 ms = 0;
        const Zp5dTest::KeptBytes baseline =
            w.loadedAndDrawn(Zp5dTest::repeatedDocument(kDocumentType, place.path, place.element, 1), &outcome, &ms);
        ASSERT_EQ(outcome, "ok") << place.element.toStdString();
        w.takeBack();
        for (const auto& [attribute, value] : Zp5dTest::attributesOf(place.element)) {
            if (!isNumber(value))
                continue;
            ++numbers;
            for (const QString& number : kNumbers) {
                SCOPED_TRACE(place.path.join('/').toStdString() + " " + place.element.trimmed().toStdString() + ": " +
                             attribute.toStdString() + "=" + number.toStdString());
                const QString document = Zp5dTest::repeatedDocument(
                    kDocumentType, place.path, Zp5dTest::withAttributeValue(place.element, attribute, number), 1);
                const Zp5dTest::KeptBytes drawn = w.loadedAndDrawn(document, &outcome, &ms);
                EXPECT_LT(ms, kHangBoundMs);
                EXPECT_EQ(beyondThePicture(drawn, baseline), "") << outcome;
                if (outcome == "ok")
                    w.takeBack();
            }
        }
    }
    EXPECT_GT(numbers, 0);
}

INSTANTIATE_TEST_SUITE_P(Views, NumberWalk, ::testing::ValuesIn(kViews),
                         [](const ::testing::TestParamInfo<ViewCase>& info) { return std::string(info.param.name); });

// The older line files give the same settings by statements, through the
// same setters: those whose number once sized a drawing, each at the end of
// what it may say against the same file with a number the view takes as it
// is, on a view that draws what it sizes.
TEST(OlderNumbers, StatementsAreHeldToThePicture)
{
    const char* const kVectors = "vectors impurity xaxis \"Net Doping\" yaxis \"Net Doping\"\n"
                                 "vectors linear interpolation on\n";
    const struct {
        const char* view; // the case of kViews the file is loaded onto
        QString statements; // %1 for the number
        const char* plain;
        const char* extreme;
    } rows[] = {
        {"MeshLayers", kVectors + QStringLiteral("vectors grid x %1\nvectors grid y 5\nvectors apply\n"), "5",
         "2147483647"},
        {"MeshLayers", kVectors + QStringLiteral("vectors grid x 5\nvectors grid y %1\nvectors apply\n"), "5", "1e300"},
        {"MeshLayers", QStringLiteral("contours 1 impurity \"Net Doping\"\ncontours 1 nsteps %1\ncontours 1 apply\n"),
         "10", "2147483647"},
        {"MeshProjection",
         QStringLiteral("contours 1 impurity \"Net Doping\"\ncontours 1 nsteps %1\ncontours 1 apply\n"),
         "200", "2147483647"}, // the count its view is saved with
        {"LogarithmicCurves", QStringLiteral("range yaxis 0, %1 incr 1, 4\n"), "1", "1e300"},
        {"CrossSection", QStringLiteral("range yaxis %1, 18 incr 1, 4\n"), "14", "-1e300"},
        {"LogarithmicCurves", QStringLiteral("sequence size %1\n"), "2", "2147483647"},
        {"MeshProjection", QStringLiteral("sequence size %1\n"), "2", "2147483647"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.view) + ": " + row.statements.arg(QLatin1String(row.extreme)).toStdString());
        const ViewCase* c = viewCase(row.view);
        ASSERT_NE(c, nullptr);
        WalkedView w;
        w.make(*c);
        ASSERT_TRUE(w.ready());
        std::string outcome;
        qint64 ms = 0;
        const Zp5dTest::KeptBytes baseline =
            w.loadedAndDrawn(row.statements.arg(QLatin1String(row.plain)), &outcome, &ms, "set");
        ASSERT_EQ(outcome, "ok");
        w.takeBack();
        const Zp5dTest::KeptBytes drawn =
            w.loadedAndDrawn(row.statements.arg(QLatin1String(row.extreme)), &outcome, &ms, "set");
        EXPECT_EQ(outcome, "ok");
        EXPECT_LT(ms, kHangBoundMs);
        EXPECT_EQ(beyondThePicture(drawn, baseline), "");
    }
}

// A number a valid file gives is drawn as it says, past what the dialogs
// offer: 200 contour steps draw 200 (the picture is not the one of 100),
// and so do a finer vector grid and larger marks. Only where the drawing's
// cost or its arithmetic would leave what a picture shows is a number held,
// and then it draws as the largest held (the same picture).
TEST(NumbersAsGiven, AValidFileDrawsWhatItSays)
{
    const QString contours = QStringLiteral(
        "<mesh2d><contours_1 cont_lin_impurity=\"Net Doping\" cont_min=\"-1e17\" cont_max=\"1e18\" "
        "cont_nsteps=\"%1\" /></mesh2d>");
    const QString vectors = QStringLiteral(
        "<mesh2d><vectors vec_impurity_x_axis=\"Net Doping\" vec_impurity_y_axis=\"Net Doping\" "
        "vec_linear_interpolation=\"true\" vec_grid_x=\"%1\" vec_grid_y=\"5\" vec_min=\"0\" vec_max=\"1e18\" "
        "/></mesh2d>");
    const QString contourStatements =
        QStringLiteral("contours 1 impurity \"Net Doping\"\ncontours 1 nsteps %1\ncontours 1 apply\n");
    const auto steps = [](const View& v) { return v.plot()->display.mesh.contours[0].steps; };
    const auto grid = [](const View& v) { return v.plot()->display.mesh.vectors.gridX; };
    const auto markSize = [](const View& v) { return v.plot()->shiftTable->markerSize; };
    const struct {
        const char* view; // the case of kViews the file is loaded onto
        QString text;     // %1 for the number
        const char* suffix;
        std::function<int(const View&)> taken;
        int offered;  // the most the dialog or the preferences offer
        int beyond;   // a valid number past it
        int held;     // the most a plot takes
    } rows[] = {
        {"MeshLayers", documentAround(contours), "setx", steps, 100, 200, kMaxContourSteps},
        {"MeshLayers", contourStatements, "set", steps, 100, 200, kMaxContourSteps},
        {"MeshLayers", documentAround(vectors), "setx", grid, 100, 200, kMaxVectorGrid},
        {"LogarithmicCurves", documentAround(QStringLiteral("<properties sequence_size=\"%1\" />")), "setx", markSize,
         6, 20, kMostMarkSize},
        {"LogarithmicCurves", QStringLiteral("sequence size %1\n"), "set", markSize, 6, 20, kMostMarkSize},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.view) + ": " + row.text.toStdString());
        const ViewCase* c = viewCase(row.view);
        ASSERT_NE(c, nullptr);
        WalkedView w;
        w.make(*c);
        ASSERT_TRUE(w.ready());
        // The picture each number draws, and what the plot took of it.
        const auto drawn = [&](long long number, int* taken) {
            EXPECT_EQ(w.load(row.text.arg(number), row.suffix), "ok");
            *taken = row.taken(*w.view);
            const QImage picture = w.view->renderImage(kPicture.width(), kPicture.height());
            w.takeBack();
            return picture;
        };
        int taken = 0;
        const QImage offered = drawn(row.offered, &taken);
        EXPECT_EQ(taken, row.offered);
        const QImage beyond = drawn(row.beyond, &taken);
        EXPECT_EQ(taken, row.beyond);
        EXPECT_FALSE(beyond == offered) << "drawn as the dialog's most";
        const QImage held = drawn(row.held, &taken);
        EXPECT_EQ(taken, row.held);
        EXPECT_TRUE(drawn(2147483647LL, &taken) == held);
        EXPECT_EQ(taken, row.held);
    }
}

} // namespace
