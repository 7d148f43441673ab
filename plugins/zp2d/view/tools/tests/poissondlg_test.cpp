// The Poisson tool on a cut through oxide, silicon and aluminium, in a real
// 2D view: a layer list that disagrees with the cut, a bias of the wrong sign
// or on the wrong layer, options that never reach the solver, solved values
// written to the wrong nodes, or an overlay that is missing or drawn for
// layers that do not match, all give the user a wrong device.

#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/view/tools/poissondlg.h>
#include <zp2d/view/tools/poissonext.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/view/view2d.h>

#include <framework/journal/journal.h>

#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

using namespace Zp2d;

namespace {

constexpr int kOxide = 1;
constexpr int kSilicon = 3;
constexpr int kAluminium = 6;
constexpr int kDonors = 71;
constexpr int kAcceptors = 72;
constexpr int kNetDoping = 115;
constexpr int kPotential = 100;
constexpr int kHoles = 7;
constexpr int kHoleQfl = 112;
constexpr int kNie = 129;

// One layer of a generated cut, depths in micrometres, doping in cm^-3.
struct Layer {
    int material;
    double thickness;
    double Nd = 0.0;
    double Na = 0.0;
    int intervals = 20;
};

void registerVocabulary()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The standard table first: its first registration empties the table.
    ImpurityInfo::addStandardQuantities();
    ImpurityInfo::add(kDonors, QStringLiteral("Donor Conc"), QStringLiteral("/cm~#"), true, -1);
    ImpurityInfo::add(kAcceptors, QStringLiteral("Acceptor Conc"), QStringLiteral("/cm~#"), true, -1);
    ImpurityInfo::add(kNetDoping, QStringLiteral("Net Doping"), QStringLiteral("/cm~#"), true, -1);
    for (auto [id, name, cls] : {std::tuple<int, const char*, int>{kOxide, "SiO2", 1},
                                 {kSilicon, "Silicon", 2},
                                 {kAluminium, "Aluminum", 3}}) {
        MaterialInfo m;
        m.id = id;
        m.resolve(ById);
        if (m.id == -1)
            MaterialInfo::add(id, QString::fromLatin1(name), cls);
    }
}

KTFNodeValues record(const Layer& l)
{
    KTFNodeValues r;
    r.material = l.material;
    r.values = {l.Nd, l.Na, l.Nd - l.Na};
    return r;
}

// A cut data set through the layers, top first: evenly spaced points in each
// layer and one point with the records of both sides at each change of
// material. Layers of one material meet at a point of the lower layer only.
int makeCut(const std::vector<Layer>& layers)
{
    Zp2dTest::SlotBuilder source;
    source.data()->quantityIds = {kDonors, kAcceptors, kNetDoping};
    std::vector<CutlineCrossing> crossings;
    double x = 0.0;
    for (size_t k = 0; k < layers.size(); ++k) {
        const Layer& l = layers[k];
        const bool interface = k > 0 && layers[k - 1].material != l.material;
        for (int i = 0; i <= l.intervals; ++i) {
            if (i == 0 && k > 0 && !interface)
                continue;
            CutlineCrossing c;
            c.distance = l.intervals > 0 ? x + l.thickness * i / l.intervals : x;
            if (i == 0 && interface) {
                crossings.back().values.push_back(record(l));
                continue;
            }
            c.values = {record(l)};
            crossings.push_back(c);
        }
        x += l.thickness;
    }
    const int cut = ktf_cutline(source.slot(), crossings);
    ktf_freeslot(source.slot());
    return cut;
}

// Oxide on p-type silicon on an aluminium back contact.
std::vector<Layer> moscap()
{
    return {{kOxide, 0.02, 0, 0, 10}, {kSilicon, 1.0, 0, 1e17, 100}, {kAluminium, 0.05, 0, 0, 5}};
}

// Index of the column of a quantity in the slot, -1 when it has none.
int column(int slot, int id)
{
    const std::vector<int>& ids = ktf_slot(slot)->quantityIds;
    const auto it = std::find(ids.begin(), ids.end(), id);
    return it == ids.end() ? -1 : int(it - ids.begin());
}

// The value of a quantity at the point nearest to x, first record.
double valueAt(int slot, int id, double x)
{
    const KTFStructure* s = ktf_slot(slot);
    size_t best = 0;
    for (size_t p = 0; p < s->points.size(); ++p)
        if (std::abs(s->points[p].x - x) < std::abs(s->points[best].x - x))
            best = p;
    const int c = column(slot, id);
    return c < 0 ? std::nan("") : s->nodeValues[best].front().values[size_t(c)];
}

class PoissonDlgTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        registerVocabulary();
        installPoissonTool();
    }
    void SetUp() override { PoissonDlg::lastPickedMarker() = -1; }

    // A new view of the plot, recording undo steps; the first view makes
    // the tool manager.
    View* show(Plot* plot)
    {
        auto* view = dynamic_cast<View*>(fixture.plugin->createView(&fixture.manager, 400, 300));
        view->setPlot(plot);
        plot->view = view;
        fixture.manager.addView(view);
        view->resize(400, 300);
        view->journal()->startRecording();
        tools = ToolMgr::instance();
        return view;
    }

    // A view of a cut through the layers, with the Poisson tool open on it.
    View* openOn(const std::vector<Layer>& layers, bool openTool = true)
    {
        slot = makeCut(layers);
        auto* plot = new Plot();
        plot->setType(PlotTypeXSection);
        plot->addLevel(slot, QStringLiteral("Cutline"));
        plot->display.xsection.quantities = {kNetDoping};
        plot->display.xsection.quantityCount = 1;
        View* view = show(plot);
        if (openTool && tools) {
            tools->openTool(view, ToolPoisson);
            dialog = dynamic_cast<PoissonDlg*>(tools->dialog(ToolPoisson));
        }
        return view;
    }
    QStringList rows() const
    {
        QStringList out;
        for (int i = 0; i < dialog->mpList->count(); ++i)
            out << dialog->mpList->item(i)->text();
        return out;
    }
    // The view's own image, drawn again.
    static QImage painted(View* view)
    {
        view->refresh();
        view->render();
        return view->paintImage();
    }
    static int deviceX(const Plot& plot, double x)
    {
        QPoint d;
        grf_worldToDevicePoint(QPointF(x, 0.0), &d, plot, 2);
        return d.x();
    }
    void press(View* view, double worldX, bool move = false)
    {
        const Plot& p = *view->plot();
        const Plot::Area a = p.plotArea();
        const QPointF at(deviceX(p, worldX), (a.top + a.bottom) / 2);
        QMouseEvent e(move ? QEvent::MouseMove : QEvent::MouseButtonPress, at, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
        if (move)
            dialog->mouseMove(&e);
        else
            dialog->mousePress(&e, view);
    }

    Zp2dTest::ViewFixture fixture;
    ToolMgr* tools = nullptr;
    PoissonDlg* dialog = nullptr;
    int slot = -1;
};

TEST_F(PoissonDlgTest, AttachingSplitsTheCutAndListsTheLayers)
{
    View* view = openOn(moscap());
    ASSERT_TRUE(tools);
    ASSERT_TRUE(dialog);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->view(), view);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("Poisson Solver"));
    EXPECT_EQ(dialog->property("caption").toString(), QStringLiteral("Zephrane: Poisson Solver"));
    ASSERT_EQ(dialog->markerCount, 3);
    EXPECT_TRUE(dialog->markersValid);
    const double bounds[4] = {0.0, 0.02, 1.02, 1.07};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(dialog->markers[size_t(i)].start, bounds[i], 1e-12) << i;
        EXPECT_NEAR(dialog->markers[size_t(i)].end, bounds[i + 1], 1e-12) << i;
    }
    EXPECT_EQ(rows(), QStringList({QStringLiteral("1 SiO2    (ins)"), QStringLiteral("2 Silicon (P)   0 V"),
                                   QStringLiteral("3 Aluminum   0 V")}));
    EXPECT_EQ(dialog->mpList->currentRow(), 0);
    EXPECT_FALSE(dialog->mpBias->isEnabled());
    EXPECT_EQ(dialog->mpMarker->maximum(), 3);
    // Setup shows the net doping, marks the cut and resets the options, and
    // none of it is a step of the undo list.
    const Plot& plot = *view->plot();
    EXPECT_EQ(plot.display.xsection.quantities, std::vector<int>({kNetDoping}));
    EXPECT_EQ(plot.flags[1], 32);
    EXPECT_FALSE(view->journal()->canUndo());
    EXPECT_EQ(dialog->runMode, 1);
    EXPECT_EQ(dialog->optionFlags, 0);
    EXPECT_EQ(dialog->temperature, 300.0);
    EXPECT_EQ(dialog->workFunction, 0.0);
    EXPECT_EQ(dialog->shownQuantities, std::vector<int>({kPotential}));
}

TEST_F(PoissonDlgTest, JunctionsSplitALayerAndTheListFollowsTheSpinBoxAndTheMouse)
{
    // n on p silicon under the oxide: the junction lies halfway between the
    // last n point (0.52) and the first p point (0.53).
    View* view = openOn({{kOxide, 0.02, 0, 0, 10},
                         {kSilicon, 0.5, 1e17, 0, 50},
                         {kSilicon, 0.5, 0, 1e17, 50},
                         {kAluminium, 0.05, 0, 0, 5}});
    ASSERT_EQ(dialog->markerCount, 4);
    EXPECT_TRUE(dialog->markersValid);
    painted(view); // the plot's mapping at the view's size
    EXPECT_NEAR(dialog->markers[1].end, 0.525, 1e-9);
    EXPECT_NEAR(dialog->markers[2].start, 0.525, 1e-9);
    EXPECT_EQ(rows()[1], QStringLiteral("2 Silicon (N)   0 V"));
    EXPECT_EQ(rows()[2], QStringLiteral("3 Silicon (P)   0 V"));

    dialog->mpMarker->setValue(3);
    EXPECT_EQ(dialog->mpList->currentRow(), 2);
    EXPECT_EQ(dialog->currentMarker, 2);
    EXPECT_TRUE(dialog->mpBias->isEnabled());
    dialog->mpList->setCurrentRow(0);
    EXPECT_EQ(dialog->mpMarker->value(), 1);
    EXPECT_FALSE(dialog->mpBias->isEnabled());

    // The mouse picks the layer under it, list row and spin box included;
    // the same layer again is not picked again, the next one is.
    press(view, 0.3);
    EXPECT_EQ(dialog->currentMarker, 1);
    EXPECT_EQ(dialog->mpList->currentRow(), 1);
    EXPECT_EQ(dialog->mpMarker->value(), 2);
    dialog->mpList->setCurrentRow(0);
    press(view, 0.35);
    EXPECT_EQ(dialog->currentMarker, 0);
    press(view, 0.8, true);
    EXPECT_EQ(dialog->currentMarker, 2);
    EXPECT_EQ(PoissonDlg::lastPickedMarker(), 2);
    // Outside every layer (left of the cut) nothing changes.
    press(view, -0.5);
    EXPECT_EQ(dialog->currentMarker, 2);
}

TEST_F(PoissonDlgTest, UpdateKeepsTheSignOfEachConductionType)
{
    openOn({{kOxide, 0.02, 0, 0, 10},
            {kSilicon, 0.5, 1e17, 0, 50},
            {kSilicon, 0.5, 0, 1e17, 50},
            {kAluminium, 0.05, 0, 0, 5}});
    struct Case {
        int row;
        const char* typed;
        double stored;
        const char* field;
        const char* text;
    } cases[] = {
        {2, "1.5", -1.5, "-1.500", "3 Silicon (P)   -1.5 V"},
        {2, "-0.25", -0.25, "-0.250", "3 Silicon (P)   -0.25 V"},
        {1, "-0.5", 0.5, "0.500", "2 Silicon (N)   0.5 V"},
        {1, "2", 2.0, "2.000", "2 Silicon (N)   2 V"},
        {3, "-2", -2.0, "-2.000", "4 Aluminum   -2 V"},
        {3, "abc", 0.0, "0.000", "4 Aluminum   0 V"},
    };
    for (const Case& c : cases) {
        dialog->mpList->setCurrentRow(c.row);
        dialog->mpBias->setText(QString::fromLatin1(c.typed));
        dialog->mpUpdate->click();
        EXPECT_EQ(dialog->markers[size_t(c.row)].bias, c.stored) << c.typed;
        EXPECT_EQ(dialog->mpBias->text(), QString::fromLatin1(c.field)) << c.typed;
        EXPECT_EQ(rows()[c.row], QString::fromLatin1(c.text)) << c.typed;
        EXPECT_EQ(dialog->mpList->currentRow(), c.row);
    }
}

TEST_F(PoissonDlgTest, SolveWritesTheSolvedQuantitiesIntoTheCutAndDrawsTheOverlay)
{
    View* view = openOn(moscap());
    ASSERT_TRUE(dialog->markersValid);
    dialog->mpList->setCurrentRow(1);
    const QImage before = painted(view);
    dialog->mpSolve->click();
    // The solver's ten quantities are columns of the cut now, and Potential
    // is plotted beside the net doping.
    for (int code : kPoissonSolvedQuantities)
        EXPECT_GE(column(slot, code), 0) << code;
    EXPECT_EQ(view->plot()->display.xsection.quantities, std::vector<int>({kNetDoping, kPotential}));
    EXPECT_FALSE(view->journal()->canUndo());
    // Deep in the p silicon the holes are the acceptors; the oxide's own
    // record at the interface keeps its material's values, not silicon's.
    EXPECT_NEAR(valueAt(slot, kHoles, 0.6) / 1e17, 1.0, 0.05);
    const std::vector<KTFNodeValues>& interface = ktf_slot(slot)->nodeValues[10];
    ASSERT_EQ(interface.size(), 2u);
    EXPECT_EQ(interface[0].values[size_t(column(slot, kHoles))], 0.0);
    EXPECT_GT(interface[1].values[size_t(column(slot, kHoles))], 0.0);

    // The overlay in the view's image: every bound over the area's height in
    // the foreground colour, the arrow under the selected layer in
    // exclusive-or over what the plot drew.
    const QImage image = painted(view);
    const Plot& plot = *view->plot();
    const Plot::Area a = plot.plotArea();
    for (double x : {0.02, 1.02}) {
        const int dx = deviceX(plot, x);
        int dark = 0;
        for (int y = a.top; y <= a.bottom; ++y)
            dark += image.pixel(dx, y) == qRgb(0, 0, 0);
        EXPECT_GE(dark, (a.bottom - a.top) * 9 / 10) << x;
    }
    const int tx = deviceX(plot, (0.02 + 1.02) / 2);
    const int ty = (4 * a.bottom + 4) / 5 + 3 * ((a.bottom - a.top + 1) / 70);
    const QImage plain = [&] {
        dialog->markersValid = false; // a list that does not match: no overlay
        const QImage out = painted(view);
        dialog->markersValid = true;
        return out;
    }();
    EXPECT_EQ(image.pixel(tx, ty) & 0xffffff, (plain.pixel(tx, ty) ^ 0xff0000) & 0xffffff);
    EXPECT_NE(image, plain);
    // Drawn from the moment the tool attached, before any solve.
    EXPECT_EQ(before.pixel(deviceX(plot, 0.02), (a.top + a.bottom) / 2), qRgb(0, 0, 0));

    // Closing the tool leaves the view without the overlay.
    dialog->mpOk->click();
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(tools->kind, ToolNone);
    EXPECT_EQ(dialog->view(), nullptr);
    EXPECT_EQ(painted(view), plain);
}

TEST_F(PoissonDlgTest, BiasesAndOptionsReachTheSolver)
{
    openOn(moscap());
    dialog->mpSolve->click();
    const double qfl0 = valueAt(slot, kHoleQfl, 0.6);
    const double nie300 = valueAt(slot, kNie, 0.6);
    // The back contact's bias sets the level of the silicon it touches.
    dialog->mpList->setCurrentRow(2);
    dialog->mpBias->setText(QStringLiteral("-0.7"));
    dialog->mpUpdate->click();
    ASSERT_EQ(dialog->markers[2].bias, -0.7);
    dialog->mpSolve->click();
    EXPECT_NEAR(valueAt(slot, kHoleQfl, 0.6) - qfl0, -0.7, 1e-6);

    // A specified temperature is clamped into 200 .. 400 K and solved at.
    dialog->mpSetup->click();
    PoissonExt* panel = dialog->panel();
    panel->mpTempSpecify->click();
    panel->mpTemp->setText(QStringLiteral("500"));
    panel->mpApply->click();
    EXPECT_EQ(dialog->temperature, 400.0);
    EXPECT_EQ(panel->mpTemp->text(), QStringLiteral("400.000"));
    EXPECT_EQ(dialog->optionFlags, PoissonDlg::TemperatureGiven);
    dialog->mpSolve->click();
    EXPECT_GT(valueAt(slot, kNie, 0.6), 100.0 * nie300);
}

TEST_F(PoissonDlgTest, MobilityAndSoiSwitchesReachTheSolver)
{
    // An n-p junction: its built-in field slows the carriers only with the
    // field-dependent mobility on.
    openOn({{kOxide, 0.02, 0, 0, 10},
            {kSilicon, 0.5, 1e17, 0, 50},
            {kSilicon, 0.5, 0, 1e17, 50},
            {kAluminium, 0.05, 0, 0, 5}});
    ASSERT_TRUE(dialog->markersValid);
    dialog->mpList->setCurrentRow(3);
    dialog->mpBias->setText(QStringLiteral("-0.7"));
    dialog->mpUpdate->click();
    dialog->mpSolve->click();
    auto columnValues = [this](int id) {
        std::vector<double> v;
        const int c = column(slot, id);
        for (const auto& records : ktf_slot(slot)->nodeValues)
            v.push_back(c < 0 || records.empty() ? std::nan("") : records.front().values[size_t(c)]);
        return v;
    };
    const std::vector<double> mobility = columnValues(kPoissonSolvedQuantities[6]);
    const double electronQfl = valueAt(slot, 111, 0.8);
    EXPECT_NEAR(valueAt(slot, kHoleQfl, 0.8), -0.7, 1e-6);
    EXPECT_NEAR(electronQfl, 0.0, 1e-6);

    dialog->mpSetup->click();
    dialog->panel()->mpMobilityOn->click();
    dialog->panel()->mpSoiTrue->click();
    dialog->panel()->mpApply->click();
    ASSERT_EQ(dialog->optionFlags, PoissonDlg::FieldMobility | PoissonDlg::SoiDevice);
    dialog->mpSolve->click();
    EXPECT_NE(columnValues(kPoissonSolvedQuantities[6]), mobility);
    // Both carriers of the contacted silicon take the contact's level.
    EXPECT_NEAR(valueAt(slot, 111, 0.8), -0.7, 1e-6);
}

TEST_F(PoissonDlgTest, OptionsPanelFillsFromTheDialogAndAppliesBack)
{
    View* view = openOn(moscap());
    PoissonExt* panel = dialog->panel();
    EXPECT_FALSE(panel->isVisible());
    dialog->mpSetup->click();
    EXPECT_TRUE(dialog->panelShown);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(dialog->mpSetup->text(), QStringLiteral("Setup <<<"));
    // Right after setup: Potential only, 300 K and 0 eV, both automatic.
    ASSERT_EQ(panel->mpQuantities->count(), kPoissonSolvedQuantityCount);
    QStringList selected;
    for (int i = 0; i < panel->mpQuantities->count(); ++i)
        if (panel->mpQuantities->item(i)->isSelected())
            selected << panel->mpQuantities->item(i)->text();
    EXPECT_EQ(selected, QStringList({QStringLiteral("Potential")}));
    EXPECT_EQ(panel->mpQuantities->item(0)->text(), QStringLiteral("Electron QFL"));
    EXPECT_EQ(panel->mpQuantities->item(9)->text(), QStringLiteral("Electrical Conductivity"));
    EXPECT_EQ(panel->mpTemp->text(), QStringLiteral("300"));
    EXPECT_FALSE(panel->mpTemp->isEnabled());
    EXPECT_TRUE(panel->mpTempAuto->isChecked());
    EXPECT_EQ(panel->mpWork->text(), QStringLiteral("0"));
    EXPECT_FALSE(panel->mpWork->isEnabled());
    EXPECT_TRUE(panel->mpMobilityOff->isChecked());
    EXPECT_TRUE(panel->mpSoiFalse->isChecked());

    // Specify an empty work function (read as 0, clamped to 2), field
    // mobility and SOI, and swap Potential for the holes.
    panel->mpWorkSpecify->click();
    EXPECT_TRUE(panel->mpWork->isEnabled());
    panel->mpWork->clear();
    panel->mpMobilityOn->click();
    panel->mpSoiTrue->click();
    panel->mpQuantities->item(5)->setSelected(false);
    panel->mpQuantities->item(3)->setSelected(true);
    panel->mpQuantities->item(1)->setSelected(true);
    panel->mpApply->click();
    EXPECT_EQ(dialog->workFunction, 2.0);
    EXPECT_EQ(panel->mpWork->text(), QStringLiteral("2.000"));
    EXPECT_EQ(dialog->optionFlags, PoissonDlg::WorkFunctionGiven | PoissonDlg::FieldMobility | PoissonDlg::SoiDevice);
    EXPECT_EQ(dialog->temperature, 300.0);
    EXPECT_EQ(dialog->shownQuantities, std::vector<int>({112, kHoles}));
    EXPECT_EQ(dialog->shownCount, 2);

    // Closing and opening the panel refills it from the dialog; SOI stays.
    dialog->mpSetup->click();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(dialog->mpSetup->text(), QStringLiteral("Setup >>>"));
    panel->mpWork->setText(QStringLiteral("9"));
    dialog->mpSetup->click();
    EXPECT_EQ(panel->mpWork->text(), QStringLiteral("2"));
    EXPECT_TRUE(panel->mpWorkSpecify->isChecked());
    EXPECT_TRUE(panel->mpMobilityOn->isChecked());
    EXPECT_TRUE(panel->mpSoiTrue->isChecked());

    // With nothing selected a solve adds no quantity to the plot.
    for (int i = 0; i < panel->mpQuantities->count(); ++i)
        panel->mpQuantities->item(i)->setSelected(false);
    panel->mpApply->click();
    EXPECT_TRUE(dialog->shownQuantities.empty());
    dialog->mpSolve->click();
    EXPECT_EQ(view->plot()->display.xsection.quantities, std::vector<int>({kNetDoping}));
    EXPECT_GE(column(slot, kPotential), 0); // still solved and written

    // Attaching again resets every option.
    dialog->setView(view);
    EXPECT_EQ(dialog->optionFlags, 0);
    EXPECT_EQ(dialog->shownQuantities, std::vector<int>({kPotential}));
}

TEST_F(PoissonDlgTest, LayerListsTheSolverCannotGiveOrThatDisagree)
{
    // A zero of the net doping inside p silicon is a junction to the cut but
    // not to the solver: the list takes the solver's count and says so, and
    // no overlay is drawn for it.
    std::vector<Layer> layers = moscap();
    layers[1].intervals = 10;
    layers.insert(layers.begin() + 2, Layer{kSilicon, 0.1, 0, 0, 1});
    layers.insert(layers.begin() + 3, Layer{kSilicon, 0.5, 0, 1e17, 10});
    testing::internal::CaptureStderr();
    View* view = openOn(layers);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Layer mismatch: no marker available\n"), std::string::npos);
    EXPECT_FALSE(dialog->markersValid);
    EXPECT_EQ(dialog->markerCount, 3);
    const QImage withTool = painted(view);
    dialog->hide();
    EXPECT_EQ(painted(view), withTool);

    // A cut of one point: the solver refuses it, the list shows what it
    // has and Solve writes nothing back but still adds Potential.
    View* single = openOn({{kSilicon, 0.0, 0, 1e17, 0}});
    ASSERT_EQ(ktf_slot(slot)->pointCount, 1);
    EXPECT_EQ(dialog->markerCount, 1);
    EXPECT_FALSE(dialog->markersValid);
    EXPECT_EQ(PoissonDlg::lastResult(), nullptr);
    const size_t columns = ktf_slot(slot)->quantityIds.size();
    dialog->mpSolve->click();
    EXPECT_EQ(ktf_slot(slot)->quantityIds.size(), columns);
    EXPECT_EQ(single->plot()->display.xsection.quantities, std::vector<int>({kNetDoping, kPotential}));

    // More than fifty layers: the list stops at fifty.
    std::vector<Layer> stack;
    for (int i = 0; i < 61; ++i)
        stack.push_back(i % 2 ? Layer{kSilicon, 0.05, 0, 1e17, 4} : Layer{kOxide, 0.01, 0, 0, 2});
    testing::internal::CaptureStderr();
    openOn(stack);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(dialog->markerCount, kMaxPoissonMarkers);
    EXPECT_EQ(dialog->mpList->count(), kMaxPoissonMarkers);
}

TEST_F(PoissonDlgTest, OtherPlotsAndDetachingLeaveTheToolHarmless)
{
    // An xy plot: nothing is set up and Solve does nothing.
    auto* plot = new Plot();
    plot->setType(PlotTypeXY);
    View* view = show(plot);
    ASSERT_TRUE(tools);
    const int flags = plot->flags[1];
    tools->openTool(view, ToolPoisson);
    dialog = dynamic_cast<PoissonDlg*>(tools->dialog(ToolPoisson));
    ASSERT_TRUE(dialog);
    EXPECT_EQ(dialog->markerCount, 0);
    EXPECT_EQ(dialog->runMode, 0);
    dialog->mpSolve->click();
    EXPECT_EQ(plot->flags[1], flags);
    QMouseEvent e(QEvent::MouseButtonPress, QPointF(100, 100), Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    dialog->mousePress(&e, view);
    dialog->mouseRelease(&e);

    // Detached, the tool holds no plot of the cut, solves nothing and draws
    // nothing; the layers (positions, materials and biases of the tool's
    // own) and their list stay until the next set-up, and a bias is still
    // put on a layer.
    View* cut = openOn(moscap());
    const int layers = dialog->markerCount;
    ASSERT_GT(layers, 0);
    const int rows = dialog->mpList->count();
    dialog->setView(nullptr);
    EXPECT_EQ(dialog->view(), nullptr);
    EXPECT_EQ(dialog->plot(), nullptr);
    EXPECT_EQ(dialog->markerCount, layers);
    EXPECT_EQ(dialog->mpList->count(), rows);
    dialog->mpList->setCurrentRow(0);
    dialog->mpBias->setText(QStringLiteral("0.5"));
    dialog->mpUpdate->click();
    EXPECT_EQ(dialog->mpList->count(), rows);
    dialog->mpSolve->click();
    EXPECT_LT(column(slot, kPotential), 0);
    const QImage image(10, 10, QImage::Format_ARGB32);
    QImage copy = image;
    QPainter painter(&copy);
    dialog->paintOverlay(&painter, cut);
    painter.end();
    EXPECT_EQ(copy, image);
}

} // namespace
