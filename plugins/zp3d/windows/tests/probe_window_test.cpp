// The probe window and the probe position dialog on small structures: what
// the window shows of face and element probes (node columns, node indices,
// element ids, regions, materials, number forms, quantity order), how it
// follows the 3D views (cursor on while attached, off while hidden or
// detached, nothing kept of a closed view), and what the dialog's buttons do.
#include <zp3d/windows/tests/probe_fixture.h>

#include <zp3d/windows/probe_position_dialog.h>
#include <zp3d/view/view_actions.h>

#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>

#include <framework/errors/reporter.h>
#include <framework/views/renderingidle.h>
#include <framework/views/shaderlibrary.h>
#include <framework/views/viewwatch.h>

#include <QCheckBox>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>

using namespace Zp3d;
using namespace Zp3d::Testing;

namespace {

// Contexts share, as in the program, so the shader programs outlive any one probe view.
const bool g_sharedContexts = [] {
    // Qt reads this attribute when the application object is constructed, so it is set by a
    // namespace-scope initializer, which runs before main. A call from a test's SetUp would come
    // too late for the shared context that ProbeClickTest later takes from globalShareContext().
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The shared context's rasterizer idle before the display closes.
    qAddPostRoutine(Zp5d::finishQueuedRendering);
    return true;
}();

// A column without a header item gives an empty string, so the list has one entry per column and a
// comparison checks the column count as well as the texts.
QStringList headers(const QTableWidget& t)
{
    QStringList out;
    for (int c = 0; c < t.columnCount(); ++c)
        out << (t.horizontalHeaderItem(c) ? t.horizontalHeaderItem(c)->text() : QString());
    return out;
}

QString cell(const QTableWidget& t, int r, int c) { return t.item(r, c) ? t.item(r, c)->text() : QString("<none>"); }

// One entry per row, empty or not, so the position that indexOf finds in this list is also the
// table row of that quantity.
QStringList column0(const QTableWidget& t)
{
    QStringList out;
    for (int r = 0; r < t.rowCount(); ++r)
        out << cell(t, r, 0);
    return out;
}

using ProbeWindowTest = ProbeFixture;

// The probe comes in through the view's mouse handlers, with the pick's answer laid out beforehand
// in nextObject, nextFace and nextPoint. A prism has six nodes, so the table needs seven columns:
// the quantity name and N1 to N6.
TEST_F(ProbeWindowTest, AClickOnAPrismFaceListsThePrismsSixNodesAndItsId)
{
    Zp5d::registry().provide<ProbeAtPickKind>(&ProbeAtPick);
    ScriptedPickView* view = load(Fixtures::prism2());
    current = view;
    GDBStructure& g = geometryOf(*view);
    // A boundary face of the second prism, so that its element's index and id differ from 0.
    GDBFace* face = nullptr;
    // Entries of the face list may be null, so they are skipped. The last face of element 1 wins;
    // which of its faces it is does not matter, since the expected values come from the element.
    for (GDBFace* f : g.faces)
        if (f && f->element() == 1)
            face = f;
    ASSERT_NE(face, nullptr);
    const GDBElement& prism = *g.elements[1];
    // The static_cast below is unchecked, so the kind has to be confirmed before the element is
    // treated as a GDBPrism.
    ASSERT_EQ(prism.kind(), 1);
    // An id of its own, as a file may give, so that id and index differ.
    static_cast<GDBPrism&>(*g.elements[1]).elementIdField = 41;

    view->triggerAction(Action::ToolsProbe, true);
    ProbeViewUtilWin* w = window();
    ASSERT_NE(w, nullptr);
    ASSERT_TRUE(w->isVisible());
    EXPECT_EQ(w->attachedView(), view);
    // The box is ticked before the click because its state is read back from lastSnap, which the
    // pick sets.
    w->m_pSnapProbeCheckBox->setChecked(true);

    CObjectRegion* region = view->scene()->structureObject()->materials()[0]->regions()[0];
    view->nextObject = region;
    view->nextFace = face;
    view->nextPoint = {0.25, 0.25, 1.5};
    const QPoint at(10, 10);
    QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    view->mousePressEvent(&press);
    // For a release, Qt reports the released button as the button but leaves it out of the buttons
    // still held, hence LeftButton followed by NoButton. The press carries LeftButton in both.
    QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    view->mouseReleaseEvent(&release);
    EXPECT_TRUE(view->lastSnap) << "the window's Snap box goes to the pick";

    const QTableWidget& t = *w->m_pTableWidget;
    EXPECT_EQ(headers(t), QStringList({"Quantity", "N1", "N2", "N3", "N4", "N5", "N6"}));
    ASSERT_EQ(t.rowCount(), 1) << "a structure without quantities lists only the node indices";
    EXPECT_EQ(cell(t, 0, 0), "Node Index");
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(cell(t, 0, i + 1), QString::number(prism.node(i)));
    EXPECT_EQ(w->m_pElementIdLabel->text(), "41") << "the owning element's id, not its index";
    EXPECT_EQ(w->m_pRegionNumberLabel->text(), "1") << "region index 0";
    EXPECT_EQ(w->m_pRegionNameLabel->text(), region->name());
    EXPECT_EQ(w->m_pMaterialNameLabel->text(), g.materials[0]->name);
    EXPECT_EQ(w->m_pPositionLabel->text(), "(0.25, 0.25, 1.5)");
    EXPECT_TRUE(cursorShown(*view));
    EXPECT_NE(w->probeView()->scene().cell(), nullptr);
}

// cube2 holds silicon below and oxide above: z = 0.75 falls in region 1 and z = 1.5 in region 2.
// The probe is made before the window opens, so the first half checks what opening fills in and
// the second half what a later Fill replaces.
TEST_F(ProbeWindowTest, ATypedPointInATetrahedronListsEveryQuantityAtItsFourNodes)
{
    ScriptedPickView* view = load(Fixtures::cube2());
    current = view;
    GDBStructure& g = geometryOf(*view);
    probeAt(*view, {0.25, 0.25, 0.75});
    ProbeViewUtilWin* w = open();
    const ProbeState& probe = view->probePick();
    ASSERT_NE(probe.element, nullptr);

    const QTableWidget& t = *w->m_pTableWidget;
    EXPECT_EQ(headers(t), QStringList({"Quantity", "N1", "N2", "N3", "N4"}));
    // One row per quantity, plus the "Node Index" row at the top.
    ASSERT_EQ(t.rowCount(), int(g.impurities.size()) + 1);
    EXPECT_EQ(w->m_pElementIdLabel->text(), QString::number(probe.element->id()));
    EXPECT_EQ(w->m_pRegionNumberLabel->text(), "1");
    EXPECT_EQ(w->m_pMaterialNameLabel->text(), "Silicon");
    EXPECT_EQ(w->m_pPositionLabel->text(), "(0.25, 0.25, 0.75)");

    // Potential is each node's z on this fixture.
    const int potential = column0(t).indexOf("Potential");
    // indexOf gives -1 for a missing name and row 0 belongs to the node indices, so a single test
    // for more than 0 rules out both.
    ASSERT_GT(potential, 0);
    for (int i = 0; i < 4; ++i) {
        const int32_t node = probe.element->node(i);
        EXPECT_EQ(cell(t, 0, i + 1), QString::number(node));
        // The expected text uses the table's own number form, 'g' with twelve significant digits.
        // A default QString::number would round to six and could differ.
        EXPECT_EQ(cell(t, potential, i + 1), QString::number(g.nodes[size_t(node)]->position.z, 'g', 12));
    }

    // The table and the probe view as files, for a look from the shell.
    QTemporaryDir scratch;
    // With OUT set, the files go to that directory and stay there. Otherwise they go to the
    // temporary directory, which QTemporaryDir removes at the end of the test.
    const QString out = qEnvironmentVariableIsSet("OUT") ? qEnvironmentVariable("OUT") : scratch.path();
    QDir().mkpath(out);
    QFile csv(out + "/probe.csv");
    ASSERT_TRUE(csv.open(QIODevice::WriteOnly | QIODevice::Text));
    QTextStream stream(&csv);
    stream << headers(t).join(',') << '\n';
    for (int r = 0; r < t.rowCount(); ++r) {
        QStringList row;
        for (int c = 0; c < t.columnCount(); ++c)
            row << cell(t, r, c);
        stream << row.join(',') << '\n';
    }
    csv.close();
    const QImage image = w->probeView()->grabFramebuffer();
    ASSERT_FALSE(image.isNull());
    EXPECT_TRUE(image.save(out + "/probe.png"));

    // The oxide above: the second region.
    probeAt(*view, {0.25, 0.25, 1.5});
    // The window already shows the silicon probe, so Fill has to replace every label; the region
    // number goes from 1 to 2.
    w->Fill(view);
    EXPECT_EQ(w->m_pRegionNumberLabel->text(), "2");
    EXPECT_EQ(w->m_pMaterialNameLabel->text(), "Oxide");
    EXPECT_EQ(w->m_pRegionNameLabel->text(), view->probePick().regionName);
}

TEST_F(ProbeWindowTest, NumbersKeepTwelveSignificantDigitsAndQuantitiesFollowTheSortPreference)
{
    ScriptedPickView* view = load(Fixtures::cube2());
    current = view;
    GDBStructure& g = geometryOf(*view);
    // The stored order puts "C10" before "C2" while natural order puts 2 before 10, so the two
    // orders are certain to differ and the table can be matched to one of them.
    const char* names[] = {"A", "b", "C10", "C2"};
    for (int i = 0; i < 4; ++i)
        g.impurities[size_t(i)]->name = names[i];
    // The names changed after loading, so the sorted list must be rebuilt; it would otherwise keep
    // the order of the old names.
    g.sortImpurityLists();
    probeAt(*view, {0.25, 0.25, 0.75});
    ProbeState& probe = view->probePick();
    const int32_t node = probe.element->node(0);
    // Values are kept per node and region, indexed like the stored quantities, so values[0]
    // belongs to the quantity renamed "A". Node 0 of the element is column 1. Twelve significant
    // digits of 123456789.123456 are nine before the point and three after: "123456789.123".
    const_cast<GDBValueSet*>(g.nodes[size_t(node)]->valueSet(probe.element->region()))->values[0] = 123456789.123456;
    // The marker is changed directly, without a new probe, to show that the position label is
    // written from it. The three values cover a plain fraction, a zero without decimals and a
    // small negative number that turns to exponent form, "-2e-07".
    probe.marker->x = 1.5;
    probe.marker->y = 0.0;
    probe.marker->z = -0.0000002;
    ProbeViewUtilWin* w = open();
    const QTableWidget& t = *w->m_pTableWidget;

    EXPECT_EQ(w->m_pPositionLabel->text(), "(1.5, 0, -2e-07)");
    const int a = column0(t).indexOf("A");
    ASSERT_GT(a, 0);
    EXPECT_EQ(cell(t, a, 1), "123456789.123");

    QStringList sorted{"Node Index"}, stored{"Node Index"};
    for (const GDBImpurity* q : g.sortedImpurities)
        sorted << q->name;
    for (const GDBImpurity* q : g.impurities)
        stored << q->name;
    // If both orders were the same, the two table comparisons could not tell whether the
    // preference has an effect.
    ASSERT_NE(sorted, stored);
    EXPECT_EQ(column0(t), sorted);
    EXPECT_LT(sorted.indexOf("C2"), sorted.indexOf("C10")) << "natural order";
    // With the preference off, Fill lists the quantities in stored order, so "A", the first one
    // stored, moves to row 1 directly below the node indices.
    Zp5d::Settings::CGeneral::instance().sortQuantity().setValue(false);
    w->Fill(view);
    EXPECT_EQ(column0(t), stored);
    EXPECT_EQ(cell(t, 1, 1), "123456789.123") << "the stored order puts A first";
}

// Every node column is as wide as its widest value: twelve digits with a
// sign and an exponent read whole, with no column widened by hand.
TEST_F(ProbeWindowTest, NodeColumnsAreAsWideAsTheirValues)
{
    ScriptedPickView* view = load(Fixtures::cube2());
    current = view;
    probeAt(*view, {0.25, 0.25, 0.75});
    ProbeState& probe = view->probePick();
    ASSERT_NE(probe.element, nullptr);
    GDBStructure& g = geometryOf(*view);
    for (int i = 0; i < 4; ++i) {
        const int32_t node = probe.element->node(i);
        // The factor gives each node its own long value: -6.57393522123e+20 for the first, and for
        // the second -1.314787044246e+21, which twelve digits shorten to -1.31478704425e+21. Each
        // has a sign, twelve digits and an exponent, the widest form the columns must hold.
        const_cast<GDBValueSet*>(g.nodes[size_t(node)]->valueSet(probe.element->region()))->values[0] =
            -6.57393522123e+20 * (i + 1);
    }
    ProbeViewUtilWin* w = open();
    const QTableWidget& t = *w->m_pTableWidget;
    ASSERT_EQ(t.columnCount(), 5);
    // The item's text sits within the style's focus margin on either side.
    const int margin = t.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &t) + 1;
    const QFontMetrics metrics(t.font());
    bool sawExponent = false;
    for (int c = 1; c < t.columnCount(); ++c)
        for (int r = 0; r < t.rowCount(); ++r) {
            const QString text = cell(t, r, c);
            sawExponent = sawExponent || text.contains("e+");
            // elidedText returns its input unchanged only when it fits the given width, so
            // equality means the value is shown whole. The margin is taken off twice, once for
            // each side of the cell. Column 0 is left out because it stretches and is not sized by
            // its text.
            EXPECT_EQ(metrics.elidedText(text, Qt::ElideRight, t.columnWidth(c) - 2 * margin).toStdString(),
                      text.toStdString())
                << "row " << r << " column " << c << ": " << text.toStdString() << " in " << t.columnWidth(c)
                << " pixels";
        }
    // Without a value in exponent form in the table, the width checks would pass on short numbers
    // and prove nothing.
    EXPECT_TRUE(sawExponent);
    EXPECT_EQ(t.horizontalHeader()->sectionResizeMode(0), QHeaderView::Stretch);
}

// The point (9, 9, 9) lies outside the structure, so the probe holds no cell. The five columns
// left from the tetrahedron stay while the rows and labels go, and the probe view drops its cell
// too.
TEST_F(ProbeWindowTest, AnEmptyProbeEmptiesTheLabelsAndTheRowsButKeepsTheColumns)
{
    ScriptedPickView* view = load(Fixtures::cube2());
    current = view;
    probeAt(*view, {0.25, 0.25, 0.75});
    ProbeViewUtilWin* w = open();
    ASSERT_EQ(w->m_pTableWidget->columnCount(), 5);
    probeAt(*view, {9.0, 9.0, 9.0});
    w->Fill(view);
    for (QLabel* l : {w->m_pPositionLabel, w->m_pMaterialNameLabel, w->m_pElementIdLabel, w->m_pRegionNumberLabel,
                      w->m_pRegionNameLabel})
        EXPECT_EQ(l->text(), QString()) << l->objectName().toStdString();
    EXPECT_EQ(w->m_pTableWidget->rowCount(), 0);
    EXPECT_EQ(w->m_pTableWidget->columnCount(), 5);
    EXPECT_EQ(w->probeView()->scene().cell(), nullptr);
}

// The window is taken through each change of attachment in turn: opened, hidden, shown, no 3D
// view, the same view again, another view. After each step the cursor of the view concerned is
// checked along with the window's text.
TEST_F(ProbeWindowTest, TheCursorFollowsTheWindowAndTheCurrentView)
{
    ScriptedPickView* view = load(Fixtures::cube2());
    current = view;
    probeAt(*view, {0.25, 0.25, 0.75});
    // The cursor starts out hidden, so finding it shown after open() proves that the window turned
    // it on.
    view->scene()->probeMarker()->hidden = true;
    ProbeViewUtilWin* w = open();
    EXPECT_EQ(w->attachedView(), view);
    EXPECT_TRUE(cursorShown(*view));
    const QString position = w->m_pPositionLabel->text();
    ASSERT_FALSE(position.isEmpty());

    // Hidden: cursor off, contents kept, attached to nothing.
    const int updates = manager.updates;
    w->hide();
    EXPECT_FALSE(cursorShown(*view));
    EXPECT_TRUE(view->scene()->probeMarker()->dirty);
    // Hiding the cursor must also ask for a redraw, or the 3D view would go on showing the old
    // picture. The count taken before hide() therefore has to grow.
    EXPECT_GT(manager.updates, updates);
    EXPECT_EQ(w->attachedView(), nullptr);
    EXPECT_EQ(w->m_pPositionLabel->text(), position);

    // Shown again: the same probe, cursor on, in the probe view too.
    w->show();
    EXPECT_TRUE(cursorShown(*view));
    EXPECT_EQ(w->m_pPositionLabel->text(), position);
    ASSERT_NE(w->probeView()->scene().cursor(), nullptr);
    EXPECT_FALSE(w->probeView()->scene().cursor()->hidden);

    // A 2D view becomes current: the plug-in sets no 3D view.
    current = nullptr;
    // With a null argument the window goes by the current view. There is none now, so it detaches
    // and empties, unlike hide(), which kept the contents.
    w->SetView(nullptr, 0);
    EXPECT_FALSE(cursorShown(*view));
    EXPECT_EQ(w->m_pPositionLabel->text(), QString());
    EXPECT_EQ(w->m_pTableWidget->rowCount(), 0);
    current = view;
    w->SetView(view, 0);
    EXPECT_TRUE(cursorShown(*view));
    EXPECT_EQ(w->m_pPositionLabel->text(), position);

    // A second view becomes current: the cursor moves over.
    ScriptedPickView* other = load(Fixtures::cube2(), "/tmp/run/other.str");
    probeAt(*other, {0.5, 0.5, 1.5});
    current = other;
    // The argument is null again, but this time a current view exists, so the window attaches to
    // that one. The second view was probed at z = 1.5, so region "2" below can only come from its
    // probe; the first view's probe is in region 1.
    w->SetView(nullptr, 0);
    EXPECT_FALSE(cursorShown(*view));
    EXPECT_TRUE(cursorShown(*other));
    EXPECT_EQ(w->m_pRegionNumberLabel->text(), "2");
}

TEST_F(ProbeWindowTest, NothingOfAClosedOrReprobedViewIsKept)
{
    ScriptedPickView* view = load(Fixtures::cube2());
    current = view;
    probeAt(*view, {0.25, 0.25, 0.75});
    ProbeViewUtilWin* w = open();
    ProbeView* pv = w->probeView();
    ASSERT_NE(pv->scene().cell(), nullptr);
    // The count is taken now because the comparison comes after the view's own cell is gone.
    const size_t nodes = pv->scene().cell()->nodes.size();

    // The next probe frees the view's cell; the probe view drew its own copy.
    ProbeAtPosition(view->probePick(), {9.0, 9.0, 9.0});
    ASSERT_FALSE(view->probePick().cell);
    // No Fill has run since the view was probed again, so the probe view still holds the earlier
    // cell. It can only do so, and still draw, because it owns its copy.
    EXPECT_EQ(pv->scene().cell()->nodes.size(), nodes);
    EXPECT_FALSE(pv->grabFramebuffer().isNull());

    // The view is closed while the window shows its probe: the close lets
    // go of it at once (as destroyView does first), before its deletion.
    probeAt(*view, {0.25, 0.25, 0.75});
    w->Fill(view);
    current = nullptr;
    ASSERT_EQ(pv->scene().source(), view);
    // Everything is checked between this call and views.clear(): the window, the probe view's cell
    // and its source must already be free of the view while it still exists, so that nothing
    // points to it when it is deleted.
    Zp5d::CViewWatch::letGo(view);
    EXPECT_EQ(w->attachedView(), nullptr);
    EXPECT_EQ(pv->scene().cell(), nullptr);
    EXPECT_EQ(pv->scene().source(), nullptr);
    views.clear();
    EXPECT_EQ(w->attachedView(), nullptr);
    EXPECT_FALSE(pv->grabFramebuffer().isNull());
    // Showing the window attaches it afresh. No view is current, so it must come up empty and not
    // bring back the position of the closed view.
    w->hide();
    w->show();
    EXPECT_EQ(w->m_pPositionLabel->text(), QString());
}

TEST_F(ProbeWindowTest, WithoutA3DViewTheWindowIsEmptyAndThePositionButtonDoesNothing)
{
    int runs = 0;
    // The runner takes the place of the dialog's modal loop, which would block the test. It counts
    // the calls and returns 0, the value of QDialog::Rejected.
    const Zp5d::DialogRunnerInPlace runner([&](QDialog*) { return ++runs, 0; });
    ProbeViewUtilWin* w = open();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Probe View");
    EXPECT_EQ(w->objectName(), "ProbeViewDlg");
    EXPECT_EQ(w->m_pPositionPushButton->size(), QSize(20, 20));
    EXPECT_FALSE(w->m_pSnapProbeCheckBox->isChecked());
    EXPECT_EQ(w->m_pPositionLabel->text(), QString());
    EXPECT_EQ(w->m_pTableWidget->rowCount(), 0);
    w->m_pPositionPushButton->click();
    EXPECT_EQ(runs, 0);

    // A view whose probe holds no cell does not open it either.
    ScriptedPickView* view = load(Fixtures::cube2());
    current = view;
    w->m_pPositionPushButton->click();
    EXPECT_EQ(runs, 0);
    probeAt(*view, {0.25, 0.25, 0.75});
    // The test calls neither SetView nor Fill after making the view current, so the button has to
    // find the view and its probe at the moment of the click.
    w->m_pPositionPushButton->click();
    EXPECT_EQ(runs, 1);

    // Close only hides.
    w->m_pButtonBox->button(QDialogButtonBox::Close)->click();
    EXPECT_FALSE(w->isVisible());
    // The same window object is handed out after closing, so pointers to it and its settings
    // outlive the Close button.
    EXPECT_EQ(window(), w);
}

struct ProbePositionTest : ProbeFixture {
    ScriptedPickView* view = nullptr;
    ProbeViewUtilWin* w = nullptr;

    // The order matters: the view must be current and probed before the window opens, since
    // opening fills the window from the current view's probe. Each test thus starts with a silicon
    // probe, region 1, on show.
    void SetUp() override
    {
        ProbeFixture::SetUp();
        view = load(Fixtures::cube2());
        current = view;
        probeAt(*view, {0.25, 0.25, 0.75});
        w = open();
    }
    static void press(CProbePositionDlg& d, QDialogButtonBox::StandardButton which)
    {
        d.m_pButtonBox->button(which)->click();
    }
    // QLineEdit does not apply its validator to setText, so this can put in texts that are
    // incomplete or empty, as the tests of bad input need.
    static void type(CProbePositionDlg& d, const char* x, const char* y, const char* z)
    {
        d.m_pXLineEdit->setText(x);
        d.m_pYLineEdit->setText(y);
        d.m_pZLineEdit->setText(z);
    }
};

TEST_F(ProbePositionTest, OpensOnTheProbePointAndNamesATextThatIsNoNumber)
{
    // The marker is moved after the window was filled, so the texts seen in the dialog must come
    // from the probe itself and not from the window's label.
    ProbeMarker& m = *view->probePick().marker;
    m.x = 0.25;
    m.y = 1.0;
    m.z = -3.0;
    QString seen[3];
    const Zp5d::DialogRunnerInPlace runner([&](QDialog* dialog) {
        auto& d = static_cast<CProbePositionDlg&>(*dialog);
        seen[0] = d.m_pXLineEdit->text();
        seen[1] = d.m_pYLineEdit->text();
        seen[2] = d.m_pZLineEdit->text();
        EXPECT_EQ(d.windowTitle(), "Probe Position");
        EXPECT_EQ(d.parentWidget(), w);
        return 0;
    });
    // The runner is called within click(), so the three texts are filled in by the time it
    // returns.
    w->m_pPositionPushButton->click();
    EXPECT_EQ(seen[0], "0.25");
    EXPECT_EQ(seen[1], "1");
    EXPECT_EQ(seen[2], "-3");

    CProbePositionDlg d(w, view, &view->probePick());
    d.m_pXLineEdit->setText("1e-3");
    EXPECT_EQ(d.value(d.m_pXLineEdit), 1e-3);

    // Texts the validator lets through in part are named, not read as 0: the
    // probe, its window and the dialog stay as they were.
    std::vector<QString> shown;
    const Zp5d::ReportSink previous = Zp5d::setReportSink(
        [&](const QKor::Error::Status& s) {
            // Title and text are joined with a bar so that one comparison covers both.
            shown.push_back(QString::fromUtf8(s.title()) + "|" + QString::fromUtf8(s.text()));
        });
    d.show();
    // A new probe would put another cell in place, so an unchanged address stands for "nothing was
    // probed".
    const ProbeCell* cellBefore = view->probePick().cell.get();
    const QString position = w->m_pPositionLabel->text();
    const struct {
        const char* x;
        const char* y;
        const char* z;
        QDialogButtonBox::StandardButton button;
        const char* named;
    } cases[] = {
        {"-", "0.5", "0.5", QDialogButtonBox::Apply, "X \"-\" is not a number."},
        {"0.5", "1e", "0.5", QDialogButtonBox::Ok, "Y \"1e\" is not a number."},
        {"0.5", "0.5", "", QDialogButtonBox::Ok, "Z \"\" is not a number."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.named);
        shown.clear();
        type(d, c.x, c.y, c.z);
        // The first letter of the expected message tells which edit holds the bad text. That edit
        // must give no value at all, which is different from a value of 0.
        EXPECT_FALSE(d.value(c.named[0] == 'X' ? d.m_pXLineEdit : c.named[0] == 'Y' ? d.m_pYLineEdit : d.m_pZLineEdit));
        press(d, c.button);
        ASSERT_EQ(shown.size(), 1u);
        EXPECT_EQ(shown[0], QString("Probe Position|") + c.named + "\nNothing was probed.");
        // This holds for OK as well as Apply: a text that is no number keeps the dialog open, so
        // the user can correct it and the next case can use the same dialog.
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(view->probePick().cell.get(), cellBefore);
        EXPECT_EQ(w->m_pPositionLabel->text(), position);
    }
    Zp5d::setReportSink(previous);
}

// Under a comma-decimal locale the edits, filled in the C form, read back as
// the point they show, and a point typed with a decimal comma reads too. A C
// text that the locale would take for a grouped number ("0.125") is not 125.
TEST_F(ProbePositionTest, ACommaDecimalLocaleReadsTheCFormAndItsOwn)
{
    struct GermanDefault {
        // The member is initialized before the constructor's body sets the German locale, so it
        // holds the earlier default. The destructor puts that back even when an ASSERT leaves the
        // test early, and later tests are not run under German rules.
        QLocale before;
        GermanDefault() { QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany)); }
        ~GermanDefault() { QLocale::setDefault(before); }
    } german;
    ASSERT_EQ(QLocale().decimalPoint(), QChar(','));
    {
        CProbePositionDlg d(w, view, &view->probePick());
        const struct {
            const char* text;
            double value;
        } cases[] = {
            {"0.25", 0.25}, {"0.125", 0.125},       {"2.500", 2.5},   {"-2e-07", -2e-07},
            {"0,125", 0.125}, {"1,5", 1.5},         {"-0,75", -0.75}, {"123456789.123", 123456789.123},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.text);
            d.m_pXLineEdit->setText(c.text);
            // Point and comma both count as the decimal sign here: "2.500" must read as 2.5 and
            // not as 2500, and "1,5" as 1.5.
            const std::optional<double> v = d.value(d.m_pXLineEdit);
            ASSERT_TRUE(v.has_value());
            EXPECT_DOUBLE_EQ(*v, c.value);
        }
    }

    // Apply on the texts as the dialog filled them probes the same point.
    probeAt(*view, {0.125, 0.25, 0.75});
    w->Fill(view);
    CProbePositionDlg d(w, view, &view->probePick());
    EXPECT_EQ(d.m_pXLineEdit->text(), "0.125");
    d.show();
    press(d, QDialogButtonBox::Apply);
    ASSERT_TRUE(view->probePick().cell);
    // 0.125 has an exact binary form, so plain equality is fair. Read as a grouped number it would
    // have been 125.
    EXPECT_EQ(view->probePick().marker->x, 0.125);
    EXPECT_EQ(w->m_pPositionLabel->text(), "(0.125, 0.25, 0.75)");
}

// One dialog goes through three steps: Apply inside the oxide, Apply outside the structure and OK
// inside the silicon. No Fill is called in between, so each change in the window comes from the
// button.
TEST_F(ProbePositionTest, ApplyProbesTheTypedPointAndStaysOpen)
{
    CProbePositionDlg d(w, view, &view->probePick());
    d.show();
    type(d, "0.5", "0.5", "1.5");
    press(d, QDialogButtonBox::Apply);
    EXPECT_TRUE(d.isVisible());
    const ProbeState& probe = view->probePick();
    ASSERT_TRUE(probe.cell);
    ASSERT_NE(probe.element, nullptr);
    EXPECT_EQ(w->m_pTableWidget->columnCount(), 5);
    EXPECT_EQ(w->m_pRegionNumberLabel->text(), "2");
    EXPECT_EQ(w->m_pMaterialNameLabel->text(), "Oxide");
    EXPECT_EQ(w->m_pElementIdLabel->text(), QString::number(probe.element->id()));
    EXPECT_EQ(w->m_pPositionLabel->text(), "(0.5, 0.5, 1.5)");
    ASSERT_NE(view->scene()->probeMarker(), nullptr);
    EXPECT_EQ(view->scene()->probeMarker()->z, 1.5);
    EXPECT_TRUE(cursorShown(*view));

    // A point outside the structure empties the probe, the window and the cursor.
    type(d, "5", "5", "5");
    press(d, QDialogButtonBox::Apply);
    EXPECT_FALSE(view->probePick().cell);
    EXPECT_EQ(w->m_pPositionLabel->text(), QString());
    EXPECT_EQ(w->m_pElementIdLabel->text(), QString());
    EXPECT_EQ(w->m_pTableWidget->rowCount(), 0);
    // A probe that finds nothing removes the marker from the scene altogether, where hiding the
    // window only sets its hidden flag.
    EXPECT_EQ(view->scene()->probeMarker(), nullptr);

    // OK probes and closes.
    type(d, "0.25", "0.25", "0.75");
    press(d, QDialogButtonBox::Ok);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_TRUE(view->probePick().cell);
    EXPECT_EQ(w->m_pRegionNumberLabel->text(), "1");
}

// The typed point lies in the other region, so a probe made by mistake would change both the cell
// and the position label.
TEST_F(ProbePositionTest, CancelChangesNothing)
{
    const ProbeCell* cellBefore = view->probePick().cell.get();
    const QString position = w->m_pPositionLabel->text();
    CProbePositionDlg d(w, view, &view->probePick());
    d.show();
    type(d, "0.5", "0.5", "1.5");
    press(d, QDialogButtonBox::Cancel);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_EQ(view->probePick().cell.get(), cellBefore);
    EXPECT_EQ(w->m_pPositionLabel->text(), position);
}

// A real click: the 3D view draws and picks cube2 in a context shared with
// the probe view's, as the program's contexts are.
struct ProbeClickTest : ProbeFixture {
    std::unique_ptr<View> view;
    static constexpr int kWidth = 200;
    static constexpr int kHeight = 150;

    void SetUp() override
    {
        ProbeFixture::SetUp();
        QSurfaceFormat format;
        format.setDepthBufferSize(24);
        manager.surface = std::make_unique<QOffscreenSurface>();
        manager.surface->setFormat(format);
        manager.surface->create();
        manager.context = std::make_unique<QOpenGLContext>();
        manager.context->setFormat(format);
        // Sharing with the global context lets this context use the same shader programs as the
        // probe view's.
        manager.context->setShareContext(QOpenGLContext::globalShareContext());
        ASSERT_TRUE(manager.context->create());
        // The context must be current before initializeOpenGLFunctions, which looks up the
        // functions of the current context.
        ASSERT_TRUE(manager.context->makeCurrent(manager.surface.get()));
        ASSERT_TRUE(manager.initializeOpenGLFunctions());
        // A library built by an earlier test is used again; its programs stay valid because the
        // contexts share.
        if (!Zp5d::ShaderLibrary::instance()) {
            ASSERT_TRUE(Zp5d::ShaderLibrary::build(&manager));
        }
        Zp5d::registry().provide<ProbeAtPickKind>(&ProbeAtPick);
        view = std::make_unique<View>(&manager, kWidth, kHeight);
        view->resize(kWidth, kHeight);
        std::unique_ptr<KDBStructure> s = Fixtures::cube2();
        ASSERT_TRUE(view->scene()->loadStructure("/tmp/run/cube2.str", s.get(), nullptr));
        manager.makeGLContextCurrent();
        view->render();
        current = view.get();
    }
    void TearDown() override
    {
        // The order matters: the window lets go of the view while it still exists, then the
        // context is made current so that the view can free its GL objects in it, and the base
        // fixture is torn down last.
        if (ProbeViewUtilWin* w = window())
            w->hide();
        manager.makeGLContextCurrent();
        view.reset();
        ProbeFixture::TearDown();
    }
    void click(const QPoint& at)
    {
        manager.makeGLContextCurrent();
        QMouseEvent press(QEvent::MouseButtonPress, at, at, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        view->mousePressEvent(&press);
        QMouseEvent release(QEvent::MouseButtonRelease, at, at, Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        view->mouseReleaseEvent(&release);
    }
};

TEST_F(ProbeClickTest, AClickOnTheCubeFillsTheWindowAndSnapPutsThePointOnANode)
{
    view->triggerAction(Action::ToolsProbe, true);
    ProbeViewUtilWin* w = window();
    ASSERT_NE(w, nullptr);
    ASSERT_EQ(w->attachedView(), view.get());
    const QPoint centre(kWidth / 2, kHeight / 2);

    click(centre);
    // This refers to the view's own probe state, so after the second click it shows the new result
    // without being fetched again.
    const ProbeState& probe = view->probePick();
    ASSERT_TRUE(probe.cell);
    ASSERT_NE(probe.face, nullptr);
    EXPECT_EQ(w->m_pTableWidget->columnCount(), 5) << "a face of a tetrahedron lists the tetrahedron";
    EXPECT_FALSE(w->m_pPositionLabel->text().isEmpty());
    EXPECT_EQ(w->m_pElementIdLabel->text(),
              QString::number(geometryOf(*view).elements[size_t(probe.face->element())]->id()));
    EXPECT_TRUE(cursorShown(*view));
    EXPECT_NE(w->probeView()->scene().cell(), nullptr);

    // With Snap the point moves to the nearest node of the picked face.
    w->m_pSnapProbeCheckBox->setChecked(true);
    click(centre);
    ASSERT_TRUE(probe.cell);
    ASSERT_NE(probe.face, nullptr);
    const Point3d p{probe.marker->x, probe.marker->y, probe.marker->z};
    bool onNode = false;
    // The point may sit on any node of the picked face; the loop does not test which of them is
    // nearest.
    for (int i = 0; i < probe.face->nodeCount(); ++i)
        onNode = onNode || geometryOf(*view).nodes[size_t(probe.face->node(i))]->position == p;
    EXPECT_TRUE(onNode) << p.x << " " << p.y << " " << p.z;
    EXPECT_EQ(w->m_pPositionLabel->text(),
              QString("(%1, %2, %3)").arg(QString::number(p.x), QString::number(p.y), QString::number(p.z)));

    // A click on the background leaves the probe and the window as they were.
    const QString position = w->m_pPositionLabel->text();
    // Pixel (1, 1) is in the corner of the 200 by 150 view, away from the cube in the middle. A
    // miss there keeps the old probe, whereas a typed point outside the structure empties it.
    click(QPoint(1, 1));
    EXPECT_TRUE(probe.cell);
    EXPECT_EQ(w->m_pPositionLabel->text(), position);
}

} // namespace
