/*
 * Runs a one-dimensional Poisson solve on a cross-section plot and adds the solved quantities to
 * that plot. Attaching to such a plot splits the cut into layers, takes their materials and types
 * from a first equilibrium solve, and fills the bias list. List, spin box and mouse picks all end
 * in one current layer, which the painted overlay also shows. Solving sends the layer biases and
 * the applied options to the solver, writes the values back into the plot's slot and extends its
 * displayed quantities. Layers are addressed by index throughout, so list rows, the marker array
 * and the solver's layers must stay in the same order.
 */
#include <zp2d/view/tools/poissondlg.h>

#include <zp2d/view/tools/poissonext.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/view/poissonoverlay.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/graphics/slotmaterials.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/journal/journal.h>
#include <misc/misc_oldstructure.h>
#include <misclib/poisson/poisson.h>

#include <QCoreApplication>
#include <QDoubleValidator>
#include <QFont>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalBlocker>
#include <QSpacerItem>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace Zp2d {

namespace {

constexpr int kDialogWidth = 423;
constexpr int kDialogHeight = 391;
// The marker spin box before any cut is read.
constexpr int kMarkerSpinMax = 100;
// Material class of the insulators, whose rows take no bias.
constexpr int kInsulatorClass = 1;
// The quantities a cut shows while the tool works on it, and the one added
// after a solve by default.
constexpr int kNetDopingQuantity = 115;
constexpr int kPotentialQuantity = 100;
// Special flag word of a cut the tool works on.
constexpr int kPoissonSpecialFlags = 32;
// The display group of a cross-section's quantity list.
constexpr unsigned kQuantityListMask = 0x1;
// Defaults of a solve: room temperature, the gate material's own work function.
constexpr double kDefaultTemperature = 300.0;
constexpr double kDefaultWorkFunction = 0.0;
// What Apply accepts of the specified temperature (K) and work function (eV).
constexpr double kMinTemperature = 200.0;
constexpr double kMaxTemperature = 400.0;
constexpr double kMinWorkFunction = 2.0;
constexpr double kMaxWorkFunction = 6.0;
// The base name the solver is given; it writes no files under it here.
const char* const kSolverBaseName = "herring";

QString trBase(const char* text)
{
    return QCoreApplication::translate("PoissonDlgBase", text);
}

// Texts set while the dialog runs are looked up under a different translation context from those
// of the form, so a string must go through the helper matching its catalogue entry.
QString trDialog(const char* text)
{
    return QCoreApplication::translate("PoissonDlg", text);
}

// Only the first level of a plot counts here; -1 stands for no plot or no level.
int firstSlot(const Plot* plot)
{
    return plot && !plot->levels.empty() ? plot->levels.front().slot : -1;
}

// The class starts at 0, which is not the insulator class, so a layer counts as an insulator only
// when resolving its code says so.
MaterialInfo material(int code)
{
    MaterialInfo info;
    info.id = code;
    info.materialClass = 0;
    info.resolve(ById);
    return info;
}

// A number typed into a field: 0 when it is not one.
double fieldValue(const QLineEdit* edit)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    return ok ? v : 0.0;
}

// The cross-section display of the plot with another quantity list; only the
// list is taken under the mask, so the rest stays as the plot has it.
void showQuantities(Plot& plot, const std::vector<int>& codes)
{
    // The set is edited as a copy and handed over whole; changing the plot's own list directly
    // would go around setDisplay.
    PlotDisplaySet set = plot.display;
    set.xsection.quantities = codes;
    set.xsection.quantityCount = int(codes.size());
    plot.setDisplay(set, kQuantityListMask);
}

// Callers may pass a null view, and a view already being torn down is left alone because
// refreshing it would touch a half-destroyed widget.
void redraw(CView* view)
{
    if (view && !view->isBeingDestroyed())
        view->refresh();
}

} // namespace

// One value for the whole process rather than one per dialog. It holds a layer index, or -1 before
// the first pick, and lets a drag inside one layer do its work once.
int& PoissonDlg::lastPickedMarker()
{
    static int marker = -1;
    return marker;
}

// The solver result outlives the dialog: it is held until the next layer read or solve releases
// it. A reference to the pointer is returned so that those callers can free it and store the new
// one in place.
p1d_result*& PoissonDlg::lastResult()
{
    static p1d_result* result = nullptr;
    return result;
}

namespace {

// Clearing the pointer after the free matters because the next solve may return nothing; a stale
// pointer would then be freed a second time.
void releaseLastResult()
{
    p1d_result*& last = PoissonDlg::lastResult();
    if (last)
        p1d_free_result(last);
    last = nullptr;
}

} // namespace

// Builds the form by hand. Widgets are parented to the dialog, which deletes them, and object
// names are set so that they can be found by name. Signals are connected before the spin box gets
// its range, so the slots can already run during construction and have to cope with an empty set
// of layers.
PoissonDlg::PoissonDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("PoissonDlgBase"));
    setWindowTitle(trBase("Poisson Solver"));
    setProperty("caption", trBase("Zephrane: Poisson Solver"));
    resize(kDialogWidth, kDialogHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("vboxLayout"));
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    auto label = [this](const char* name, const char* text) {
        auto* l = new QLabel(trBase(text), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto button = [this](const char* name, const char* text, const char* shortcut) {
        auto* b = new QPushButton(trBase(text), this);
        b->setObjectName(QLatin1String(name));
        if (shortcut)
            b->setShortcut(QKeySequence(trBase(shortcut)));
        return b;
    };
    auto spacer = [](int w, int h) { return new QSpacerItem(w, h, QSizePolicy::Expanding, QSizePolicy::Minimum); };

    auto* row1 = new QHBoxLayout();
    row1->setObjectName(QStringLiteral("hboxLayout"));
    mpElecLayerLbl = label("mpElecLayerLbl", "Electrical Layer");
    mpBias1Lbl = label("mpBias1Lbl", "Bias");
    row1->addWidget(mpElecLayerLbl);
    row1->addItem(spacer(110, 21));
    row1->addWidget(mpBias1Lbl);
    row1->addItem(spacer(101, 21));
    outer->addLayout(row1);

    mpList = new QListWidget(this);
    mpList->setObjectName(QStringLiteral("mpList"));
    // A placeholder row that the first fill of the bias list clears.
    mpList->addItem(trBase("New Item"));
    outer->addWidget(mpList);

    auto* row3 = new QHBoxLayout();
    row3->setObjectName(QStringLiteral("hboxLayout1"));
    mpMarkerLbl = label("mpMarkerLbl", "Marker:");
    mpMarker = new QSpinBox(this);
    mpMarker->setObjectName(QStringLiteral("mpMarker"));
    mpBias2Lbl = label("mpBias2Lbl", "Bias:");
    mpBias = new QLineEdit(this);
    mpBias->setObjectName(QStringLiteral("mpBias"));
    mpVLbl = label("mpVLbl", "V");
    mpUpdate = button("mpUpdate", "&Update", "Alt+U");
    row3->addWidget(mpMarkerLbl);
    row3->addWidget(mpMarker);
    row3->addItem(spacer(16, 31));
    row3->addWidget(mpBias2Lbl);
    row3->addWidget(mpBias);
    row3->addWidget(mpVLbl);
    row3->addItem(spacer(21, 20));
    row3->addWidget(mpUpdate);
    outer->addLayout(row3);

    auto* row4 = new QHBoxLayout();
    row4->setObjectName(QStringLiteral("hboxLayout2"));
    mpSetup = button("mpSetup", "&Setup >>>", "Alt+S");
    mpSolve = button("mpSolve", "Sol&ve", "Alt+V");
    mpOk = button("mpOk", "OK", nullptr);
    mpOk->setDefault(true);
    row4->addWidget(mpSetup);
    row4->addItem(spacer(20, 31));
    row4->addWidget(mpSolve);
    row4->addItem(spacer(31, 31));
    row4->addWidget(mpOk);
    outer->addLayout(row4);

    // Accepting hides the dialog, so OK also goes through hideEvent and detaches the view there.
    connect(mpOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(mpSetup, &QPushButton::clicked, this, [this] { togglePanel(); });
    connect(mpSolve, &QPushButton::clicked, this, [this] { solve(); });
    connect(mpList, &QListWidget::currentRowChanged, this, [this](int row) { listRowChanged(row); });
    connect(mpMarker, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int v) { markerSpinChanged(v); });
    connect(mpUpdate, &QPushButton::clicked, this, [this] { updateBias(); });
    // The spin box counts layers from 1 while list rows and marker indexes count from 0, hence the
    // plus and minus one in the two slots. Setup later narrows the range to the layers found.
    mpMarker->setRange(1, kMarkerSpinMax);
    // The validator still lets unfinished text stand, such as a lone minus sign, which fieldValue
    // then reads as 0.
    mpBias->setValidator(new QDoubleValidator(mpBias));

    // The options panel opens below the dialog's own rows.
    m_panel = new PoissonExt(this);
    outer->addWidget(m_panel);
    m_panel->hide();
    connect(m_panel->mpApply, &QPushButton::clicked, this, [this] { applyOptions(); });

    // A fixed-pitch font keeps the rows comparable; the style hint lets Qt choose another
    // typewriter font where Courier is not installed.
    QFont courier(QStringLiteral("Courier"), font().pointSize());
    courier.setStyleHint(QFont::TypeWriter);
    mpList->setFont(courier);
}

PoissonDlg::~PoissonDlg() = default;

// ---- attaching and setup

void PoissonDlg::setView(CView* target)
{
    // Detached, the layers (positions, materials and biases of the tool's
    // own) and the form stay until the next set-up.
    if (!target) {
        m_view = nullptr;
        return;
    }
    // The view being left is refreshed too, since it may still show this tool's overlay.
    if (m_view && m_view != target)
        redraw(m_view);
    m_view = target;
    m_taken.plot = target->plot();
    // A plot that is not a cross-section stays attached without any set-up; solve tests the type
    // again for that reason.
    if (!m_taken.plot || m_taken.plot->type != PlotTypeXSection)
        return;
    setup(m_taken.plot);
    redraw(target);
}

// Starts the tool afresh on a cut: earlier biases, options and chosen quantities are dropped. The
// order matters: the layers must be built before the spin range can take their count, and the list
// is filled, which also sorts the layers, before the first one is selected.
void PoissonDlg::setup(Plot* plot)
{
    if (!plot)
        return;
    // Nothing of the tool's set-up is a step the user can undo.
    const Zp5d::Journal::CRecordingPause pause(m_view ? m_view->journal() : nullptr);
    showQuantities(*plot, {kNetDopingQuantity});
    plot->setFlagWord(1, kPoissonSpecialFlags);
    redraw(m_view);
    m_taken.plot = plot;
    runMode = 1;
    optionFlags = 0;
    temperature = kDefaultTemperature;
    workFunction = kDefaultWorkFunction;
    shownQuantities = {kPotentialQuantity};
    shownCount = 1;
    // Only readLayerKinds turns this on, when the cut and the solver agree on the number of
    // layers.
    markersValid = false;
    buildMarkers();
    mpMarker->setRange(1, markerCount);
    fillBiasList(0);
    selectMarker(0);
}

// Splits the cut at junctions and at points holding two or more node-value records, which mark a
// material interface. With points at 0, 1, 2 and 3, a junction at 0.4 and two records at the third
// point, the layers are 0 to 0.4, 0.4 to 2 and 2 to 3. Without a structure in the slot no layers
// remain.
void PoissonDlg::buildMarkers()
{
    markers.fill(PoissonMarker());
    markerCount = 0;
    const int slot = firstSlot(m_taken.plot);
    const KTFStructure* s = ktf_slot(slot);
    if (!s)
        return;
    // The stored count is not relied on alone: it is held between 0 and the size of the point
    // array, so that indexing stays inside it.
    const int n = std::min(std::max(s->pointCount, 0), int(s->points.size()));
    if (n > 0) {
        double a = s->points[0].x;
        auto append = [this](double start, double end) {
            // Layers beyond the capacity of the marker array are dropped silently.
            if (markerCount < kMaxPoissonMarkers) {
                PoissonMarker& m = markers[size_t(markerCount++)];
                m = PoissonMarker();
                m.start = start;
                m.end = end;
            }
        };
        for (int i = 0; i + 1 < n; ++i) {
            double p = 0.0;
            if (ktf_junctionpoint(slot, i, i + 1, &p)) {
                append(a, p);
                a = p;
            }
            const std::vector<KTFNodeValues>* records = ktf_nodevalues(slot, i);
            if (records && records->size() >= 2) {
                const double x = s->points[size_t(i)].x;
                append(a, x);
                a = x;
            }
        }
        append(a, s->points[size_t(n - 1)].x);
    }
    readLayerKinds(slot);
}

// Gets material and type of each layer by running an equilibrium solve and copying them by index,
// so the markers must still be in the order of the cut. If the solve gives no result, the layers
// keep their positions, without materials and marked as not valid.
void PoissonDlg::readLayerKinds(int slot)
{
    releaseLastResult();
    misc_OldStructure* input = ktf_solverinput(slot);
    p1d_result* result = solve_1d_poisson(P1D_MODE_EQUILIBRIUM, 1, P1D_OLD_STRUCTURE, input, P1D_WRITE_STRUCTURES, 0,
                                          P1D_END);
    lastResult() = result;
    if (!result)
        return;
    // The solver's count wins over the cut's. With 4 layers from the cut and 5 from the solver,
    // the fifth gets the end of the fourth as both its start and end; with 3 from the solver, the
    // fourth is dropped. In both cases the markers stay invalid.
    const int layers = std::min(std::max(result->layer_count, 0), kMaxPoissonMarkers);
    for (int j = 0; j < layers; ++j) {
        markers[size_t(j)].material = result->layers[j].material;
        markers[size_t(j)].type = result->layers[j].type;
    }
    if (result->layer_count == markerCount)
        markersValid = true;
    else
        std::fputs("Layer mismatch: no marker available\n", stderr);
    // Layers the cut did not split off sit, empty, at the end of the last one.
    const double end = markerCount > 0 ? markers[size_t(markerCount - 1)].end : 0.0;
    for (int j = markerCount; j < layers; ++j)
        markers[size_t(j)].start = markers[size_t(j)].end = end;
    markerCount = layers;
}

// ---- the bias list

bool PoissonDlg::biasEditable(int i) const
{
    // Insulators take no bias, and a run mode of 0 locks the field for every layer.
    return runMode != 0 && material(markers[size_t(i)].material).materialClass != kInsulatorClass;
}

// Rebuilds the list from the markers, so row i is marker i afterwards. Clearing the list can
// report row -1, which listRowChanged ignores.
void PoissonDlg::fillBiasList(int row)
{
    mpList->clear();
    // Layers are ordered by their midpoints: 0.4 to 2 sorts at 1.2. The sort is stable, so layers
    // with equal midpoints keep their order and their row numbers across refills.
    std::stable_sort(markers.begin(), markers.begin() + markerCount, [](const PoissonMarker& a, const PoissonMarker& b) {
        return (a.start + a.end) / 2.0 < (b.start + b.end) / 2.0;
    });
    for (int i = 0; i < markerCount; ++i) {
        const PoissonMarker& m = markers[size_t(i)];
        const MaterialInfo info = material(m.material);
        QString name = info.name;
        if (m.type == 1)
            name = QStringLiteral("%1 (N)").arg(info.name);
        else if (m.type == 2)
            name = QStringLiteral("%1 (P)").arg(info.name);
        // The row shows two significant digits, so a bias of 1.234 reads 1.2 V; the edit field
        // below shows up to six.
        const QString text = info.materialClass == kInsulatorClass
                                 ? QStringLiteral("%1 %2    (ins)").arg(i + 1).arg(name)
                                 : QStringLiteral("%1 %2   %3 V").arg(i + 1).arg(name).arg(m.bias, 0, 'g', 2);
        mpList->addItem(text);
    }
    // The bound is the array's capacity, not the layer count, so row 0 of an empty list still
    // passes and shows the bias of a blank marker.
    if (row < 0 || row >= kMaxPoissonMarkers)
        return;
    mpList->setCurrentRow(row);
    mpBias->setText(QString::number(markers[size_t(row)].bias, 'g', 6));
    mpBias->setEnabled(biasEditable(row));
}

// Makes a layer current and loads its bias into the field, replacing text that Update has not
// stored.
void PoissonDlg::selectMarker(int i)
{
    if (i < 0 || i >= kMaxPoissonMarkers)
        return;
    const bool moved = currentMarker != i;
    currentMarker = i;
    mpBias->setText(QString::number(markers[size_t(i)].bias, 'g', 6));
    mpBias->setEnabled(biasEditable(i));
    // The arrow of the overlay follows the selection.
    if (moved)
        redraw(m_view);
}

// The common path of list clicks, spin changes and picks. Rows outside the layers, including -1
// for no row, are ignored.
void PoissonDlg::listRowChanged(int row)
{
    if (row < 0 || row >= markerCount)
        return;
    selectMarker(row);
    if (!m_listGuard) {
        // Without the blocker, setting the spin box would call markerSpinChanged, which sets the
        // list row again.
        const QSignalBlocker quiet(mpMarker);
        mpMarker->setValue(row + 1);
    }
}

void PoissonDlg::markerSpinChanged(int value)
{
    // While the guard is up, listRowChanged selects the layer but does not write back to the spin
    // box the change came from. Value 3 selects row 2.
    m_listGuard = true;
    mpList->setCurrentRow(value - 1);
    m_listGuard = false;
}

// Stores the typed bias in the selected layer, correcting its sign to suit the layer type: -1.5 on
// an N layer becomes 1.5, and 2 on a P layer becomes -2. It takes effect at the next solve.
void PoissonDlg::updateBias()
{
    double v = fieldValue(mpBias);
    const int row = mpList->currentRow();
    if (row < 0 || row >= markerCount)
        return;
    PoissonMarker& m = markers[size_t(row)];
    // An N layer takes no negative bias and a P layer no positive one.
    if ((m.type == 1 && v < 0.0) || (m.type == 2 && v > 0.0))
        v = -v;
    m.bias = v;
    // The refill writes the field in its own format, so the final text has to be set after it.
    fillBiasList(row);
    // The stored value as entered, to the millivolt, over the list's refill.
    mpBias->setText(QString::number(v, 'f', 3));
}

// ---- the mouse

void PoissonDlg::pick(QMouseEvent* event)
{
    if (!m_taken.plot || !event)
        return;
    // Rounds to the nearest pixel; the floor keeps this uniform for negative positions, where a
    // cast alone would round towards zero.
    const QPoint device(int(std::floor(event->localPos().x() + 0.5)), int(std::floor(event->localPos().y() + 0.5)));
    QPointF world;
    grf_deviceToWorld(device, &world, *m_taken.plot, m_taken.plot->quantityScale(0), -1, false);
    const double x = world.x();
    int& last = lastPickedMarker();
    for (int i = 0; i < markerCount; ++i) {
        const PoissonMarker& m = markers[size_t(i)];
        // Both bounds are strict, so a point exactly on an interface picks nothing, and the empty
        // layers added by readLayerKinds can never be hit.
        if (!(m.start < x && x < m.end) || i == last)
            continue;
        last = i;
        // Through the list, so that its row, the spin box and Update all
        // name the layer picked.
        if (mpList->currentRow() != i)
            mpList->setCurrentRow(i);
        else
            selectMarker(i);
    }
}

void PoissonDlg::mousePress(QMouseEvent* event, CView* target)
{
    // A press moves the tool to the pressed view and its plot without running setup, so layers,
    // biases and options stay as they are.
    if (target) {
        m_view = target;
        m_taken.plot = target->plot();
    }
    pick(event);
}

void PoissonDlg::mouseMove(QMouseEvent* event)
{
    pick(event);
}

void PoissonDlg::mouseRelease(QMouseEvent* event)
{
    (void)event;
}

// ---- solving

void PoissonDlg::writeBack(int slot, const misc_OldStructure* solved)
{
    // Each solved quantity gets a fresh copy of the node table, so values written for one do not
    // carry over into the next. Entries with no matching solved node keep what the copy held.
    for (int q = 0; q < solved->valueCount; ++q) {
        std::vector<std::vector<KTFNodeValues>> table = ktf_copynodevalues(slot);
        for (int k = 0; k < solved->nodeCount; ++k) {
            const misc_OldNode& node = solved->nodes[k];
            if (node.point < 0 || size_t(node.point) >= table.size() || !node.values)
                continue;
            // A point on an interface has one entry per material, so the solved node's region
            // decides which one takes the value. The entry is cut down to that single value.
            for (KTFNodeValues& entry : table[size_t(node.point)]) {
                if (entry.material == node.region) {
                    entry.values = {node.values[q]};
                    break;
                }
            }
        }
        ktf_appendquantity(slot, solved->valueIds[q], table);
    }
}

void PoissonDlg::solve()
{
    if (!m_view)
        return;
    const Zp5d::Journal::CRecordingPause pause(m_view->journal());
    // Only a cut carries the stack; on any other plot setup never ran.
    if (!m_taken.plot || m_taken.plot->type != PlotTypeXSection)
        return;
    const int slot = firstSlot(m_taken.plot);
    // The previous result is given up first, even if the new solve then yields none.
    releaseLastResult();
    misc_OldStructure* input = ktf_solverinput(slot);
    misc_OldStructure* solved = nullptr;
    p1d_result* result = nullptr;
    if (runMode == 1) {
        std::vector<p1d_bias_entry> entries;
        // The entry number is the marker index, which the solver takes as its layer; this is why
        // the markers must be in position order.
        for (int i = 0; i < markerCount; ++i)
            entries.push_back({i, markers[size_t(i)].bias});
        // The spec points into the entries vector, which must therefore stay alive and unchanged
        // until the solver returns.
        p1d_bias_spec spec{int(entries.size()), entries.data(), 0, nullptr, 0, 0.0, 0};
        const double wf = (optionFlags & WorkFunctionGiven) ? workFunction : 0.0;
        const double T = (optionFlags & TemperatureGiven) ? temperature : kDefaultTemperature;
        result = solve_1d_poisson(P1D_MODE_LAYER_BIAS, 1, P1D_OLD_STRUCTURE, input, P1D_SOLVED_STRUCTURE, &solved,
                                  P1D_WRITE_STRUCTURES, 0, P1D_OUTPUT_NAME, kSolverBaseName, P1D_BIAS_SPEC, &spec,
                                  P1D_GATE_WORK_FUNCTION, wf, P1D_TEMPERATURE, T, P1D_FIELD_MOBILITY,
                                  (optionFlags & FieldMobility) ? 1 : 0, P1D_BOTH_CARRIER_CONTACT,
                                  (optionFlags & SoiDevice) ? 1 : 0, P1D_END);
        lastResult() = result;
    }
    if (result && solved)
        writeBack(slot, solved);
    // Freed only here because writeBack still reads it.
    misc_freeOldStructure(solved);

    std::vector<int> codes;
    const XSectionDisplay& shown = m_taken.plot->display.xsection;
    // A count larger than the list is cut to the list's size, and a negative one to 0.
    const int now = std::min(std::max(shown.quantityCount, 0), int(shown.quantities.size()));
    codes.assign(shown.quantities.begin(), shown.quantities.begin() + now);
    // Chosen quantities are added behind those on display, without duplicates: 115 shown and 100
    // chosen gives 115, 100, and solving again leaves that unchanged.
    for (int i = 0; i < shownCount && i < int(shownQuantities.size()); ++i) {
        const int code = shownQuantities[size_t(i)];
        if (std::find(codes.begin(), codes.end(), code) == codes.end())
            codes.push_back(code);
    }
    showQuantities(*m_taken.plot, codes);
    redraw(m_view);
}

// ---- the options panel

void PoissonDlg::togglePanel()
{
    // The panel is filled before it is shown, so opening it brings back the applied quantities,
    // temperature, work function and mobility choice in place of edits never applied.
    panelShown = !panelShown;
    if (!panelShown) {
        m_panel->hide();
        mpSetup->setText(trDialog("Setup >>>"));
    } else {
        fillPanel();
        m_panel->show();
        mpSetup->setText(trDialog("Setup <<<"));
    }
    adjustSize();
}

void PoissonDlg::fillPanel()
{
    QListWidget* list = m_panel->mpQuantities;
    list->clear();
    for (int code : kPoissonSolvedQuantities) {
        ImpurityInfo info;
        info.id = code;
        info.resolve(ById);
        list->addItem(info.name);
    }
    // List items carry only names, so each is resolved back to its code, the same way applyOptions
    // reads them.
    for (int i = 0; i < list->count(); ++i) {
        ImpurityInfo info;
        info.name = list->item(i)->text();
        info.resolve(ByName);
        const auto end = shownQuantities.begin() + std::min(std::max(shownCount, 0), int(shownQuantities.size()));
        list->item(i)->setSelected(std::find(shownQuantities.begin(), end, info.id) != end);
    }
    const bool tGiven = optionFlags & TemperatureGiven;
    m_panel->mpTemp->setText(QStringLiteral("%1").arg(temperature, 0, 'g', 6));
    (tGiven ? m_panel->mpTempSpecify : m_panel->mpTempAuto)->setChecked(true);
    m_panel->mpTemp->setEnabled(tGiven);
    const bool wGiven = optionFlags & WorkFunctionGiven;
    m_panel->mpWork->setText(QStringLiteral("%1").arg(workFunction, 0, 'g', 6));
    (wGiven ? m_panel->mpWorkSpecify : m_panel->mpWorkAuto)->setChecked(true);
    m_panel->mpWork->setEnabled(wGiven);
    ((optionFlags & FieldMobility) ? m_panel->mpMobilityOn : m_panel->mpMobilityOff)->setChecked(true);
}

// Rebuilds the stored options from the panel. Nothing is solved here; the next solve reads them.
void PoissonDlg::applyOptions()
{
    shownQuantities.clear();
    QListWidget* list = m_panel->mpQuantities;
    for (int i = 0; i < list->count(); ++i) {
        if (!list->item(i)->isSelected())
            continue;
        ImpurityInfo info;
        info.name = list->item(i)->text();
        info.resolve(ByName);
        shownQuantities.push_back(info.id);
    }
    shownCount = int(shownQuantities.size());
    // Flags and values go back to their defaults first, so a choice that is no longer ticked
    // leaves nothing behind.
    optionFlags = 0;
    temperature = kDefaultTemperature;
    workFunction = kDefaultWorkFunction;
    if (m_panel->mpTempSpecify->isChecked()) {
        optionFlags |= TemperatureGiven;
        // Out-of-range input is moved to the nearest limit and shown again: 450 becomes 400.000,
        // and text that is no number counts as 0 and becomes 200.000.
        const double v = std::clamp(fieldValue(m_panel->mpTemp), kMinTemperature, kMaxTemperature);
        m_panel->mpTemp->setText(QString::number(v, 'f', 3));
        temperature = v;
    }
    if (m_panel->mpMobilityOn->isChecked())
        optionFlags |= FieldMobility;
    if (m_panel->mpWorkSpecify->isChecked()) {
        optionFlags |= WorkFunctionGiven;
        const double v = std::clamp(fieldValue(m_panel->mpWork), kMinWorkFunction, kMaxWorkFunction);
        m_panel->mpWork->setText(QString::number(v, 'f', 3));
        workFunction = v;
    }
    if (m_panel->mpSoiTrue->isChecked())
        optionFlags |= SoiDevice;
}

// ---- painting and closing

void PoissonDlg::paintOverlay(QPainter* painter, CView* target)
{
    // Draws only on the attached view; other views asking for the overlay get nothing.
    if (!painter || !target || target != m_view || !target->plot())
        return;
    std::vector<PoissonLayer> layers(static_cast<size_t>(markerCount));
    for (int i = 0; i < markerCount; ++i) {
        layers[size_t(i)].start = markers[size_t(i)].start;
        layers[size_t(i)].end = markers[size_t(i)].end;
        layers[size_t(i)].code1 = markers[size_t(i)].material;
        layers[size_t(i)].code2 = markers[size_t(i)].type;
    }
    // The overlay data points at the local layer vector, so it is valid only during this call.
    drawPoissonOverlay(painter, *target->plot(), {markerCount, &layers, currentMarker, markersValid});
}

void PoissonDlg::showEvent(QShowEvent* event)
{
    (void)event; // not re-centred over the parent
}

void PoissonDlg::hideEvent(QHideEvent* event)
{
    (void)event;
    ToolMgr* manager = ToolMgr::instance();
    // Read before the manager is told of the hide, so that it reflects the tool that was current
    // at that moment.
    const bool current = manager && manager->kind == ToolPoisson;
    if (manager)
        manager->toolHidden(ToolPoisson);
    // Must come before the view is cleared, since redraw does nothing with a null view.
    redraw(m_view);
    if (!current && toolShell().updateActions)
        toolShell().updateActions();
    m_view = nullptr;
}

void installPoissonTool()
{
    // Only a maker is registered; the dialog itself is built when that maker is called.
    setToolDialogMaker(ToolPoisson, [](QWidget* parent) -> QDialog* { return new PoissonDlg(parent); });
}

} // namespace Zp2d
