// The tracers form, its extension panel and its overlay. Paths and the
// animation belong to TracersCore; the form reads the panel's options at the
// moment it needs them and keeps the placed count and the view in step.

#include <zp2d/view/tools/tracersdlg.h>

#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotpaint.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/views/abstractviewmanager.h>

#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpacerItem>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <framework/views/toolkitdialogs.h>

namespace Zp2d {

namespace {

// The panel and dialog sizes are starting sizes for resize; the layouts arrange the contents from
// there.
constexpr int kExtWidth = 332;
constexpr int kExtHeight = 171;
constexpr int kDialogWidth = 378;
constexpr int kDialogHeight = 235;
constexpr int kMargin = 11;
constexpr int kSpacing = 6;
constexpr int kSwatchSide = 20;
constexpr int kIconButtonSide = 31;
constexpr int kCycleGroupWidth = 115;
constexpr int kCycleGroupHeight = 50;
// A head is a disc 11 pixels across; a full circle in sixteenths of a degree.
constexpr int kHeadRadius = 5;
constexpr int kFullCircle = 5760;
constexpr int kPathWidth = 2;

const char kDefaultMinJump[] = "1.0";
const char kDefaultMaxJump[] = "3.0";

// Each helper looks its text up in its own translation context, so moving a string from one helper
// to another changes which translation is found.
QString extText(const char* text) { return QCoreApplication::translate("TracersExtBase", text); }
QString formText(const char* text) { return QCoreApplication::translate("TracersDlgBase", text); }
QString dlgText(const char* text) { return QCoreApplication::translate("TracersDlg", text); }

// Hands the widget back so that creating, naming and storing it fit in one expression; the
// widget's type is kept for the assignment.
template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The position is fixed and relative to the parent, because the group boxes that hold these
// buttons have no layout of their own.
QPushButton* iconButton(QWidget* parent, const char* name, const char* icon, int x, int y)
{
    auto* b = named(new QPushButton(parent), name);
    b->setGeometry(x, y, kIconButtonSide, kIconButtonSide);
    b->setIcon(QIcon(QLatin1String(icon)));
    return b;
}

} // namespace

// ---- the extension panel

TracersExt::TracersExt(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TracersExtBase"));
    setWindowTitle(extText("Extension"));
    resize(kExtWidth, kExtHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    outer->setSpacing(kSpacing);

    auto* top = new QHBoxLayout;
    top->setSpacing(kSpacing);
    mpColorLbl = named(new QLabel(extText("Color:"), this), "mpColorLbl");
    mpColorLbl->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    top->addWidget(mpColorLbl);
    mpColor = named(new QLabel(this), "mpColor");
    // The label paints its own background from the palette's Window role, and setSwatch changes
    // exactly that role. Without the fill the chosen colour would not show.
    mpColor->setAutoFillBackground(true);
    mpColor->setBackgroundRole(QPalette::Window);
    mpColor->setMinimumSize(kSwatchSide, kSwatchSide);
    mpColor->setMaximumSize(kSwatchSide, kSwatchSide);
    mpColor->setFrameShape(QFrame::Box);
    mpColor->setText(QString());
    top->addWidget(mpColor);
    mpButton = named(new QPushButton(this), "mpButton");
    mpButton->setAutoFillBackground(true);
    mpButton->setMinimumSize(kSwatchSide, kSwatchSide);
    mpButton->setMaximumSize(kSwatchSide, kSwatchSide);
    mpButton->setText(QStringLiteral("..."));
    top->addWidget(mpButton);
    top->addItem(new QSpacerItem(18, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mpCycleLbl = named(new QLabel(extText("Cycle:"), this), "mpCycleLbl");
    mpCycleLbl->setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Preferred);
    top->addWidget(mpCycleLbl);
    mpGroup = named(new QGroupBox(this), "mpGroup");
    mpGroup->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    // With no layout inside, the box cannot work out its size from the buttons. The last one ends
    // at 70 + 31 = 101 across and 10 + 31 = 41 down, which fits into 115 by 50.
    mpGroup->setMinimumSize(kCycleGroupWidth, kCycleGroupHeight);
    mpWinner = iconButton(mpGroup, "mpWinner", ":/icons/images/zp2d_tracerwin.png", 10, 10);
    mpEndAll = iconButton(mpGroup, "mpEndAll", ":/icons/images/zp2d_tracerall.png", 40, 10);
    mpRepeat = iconButton(mpGroup, "mpRepeat", ":/icons/images/zp2d_tracerloop.png", 70, 10);
    // Checkable push buttons do not exclude one another by themselves, which is why cycleMode
    // reads them in a fixed order of precedence.
    for (QPushButton* b : {mpWinner, mpEndAll, mpRepeat})
        b->setCheckable(true);
    top->addWidget(mpGroup);
    outer->addLayout(top);

    auto* grid = new QGridLayout;
    grid->setSpacing(kSpacing);
    mpMaxJumpLbl = named(new QLabel(extText("Max. Jump:"), this), "mpMaxJumpLbl");
    mpMaxJump = named(new QLineEdit(this), "mpMaxJump");
    mpLinesGrp = named(new QGroupBox(extText("Lines"), this), "mpLinesGrp");
    auto* lines = new QHBoxLayout(mpLinesGrp);
    lines->setSpacing(kSpacing);
    lines->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    mpOn = named(new QRadioButton(extText("On"), mpLinesGrp), "mpOn");
    mpOff = named(new QRadioButton(extText("Off"), mpLinesGrp), "mpOff");
    lines->addWidget(mpOn);
    lines->addWidget(mpOff);
    mpMinJumpLbl = named(new QLabel(extText("Min. Jump:"), this), "mpMinJumpLbl");
    mpMinJump = named(new QLineEdit(this), "mpMinJump");
    grid->addWidget(mpMaxJumpLbl, 0, 0);
    grid->addWidget(mpMaxJump, 0, 1);
    grid->addWidget(mpLinesGrp, 0, 2);
    grid->addWidget(mpMinJumpLbl, 1, 0);
    grid->addWidget(mpMinJump, 1, 1);
    grid->addItem(new QSpacerItem(78, 31, QSizePolicy::Expanding, QSizePolicy::Minimum), 1, 2);
    outer->addLayout(grid);

    setTabOrder(mpWinner, mpEndAll);
    setTabOrder(mpEndAll, mpRepeat);
    setTabOrder(mpRepeat, mpMaxJump);
    setTabOrder(mpMaxJump, mpOn);
    setTabOrder(mpOn, mpOff);
    setTabOrder(mpOff, mpMinJump);

    // The defaults are written into the fields, the radio button and the swatch, so all of these
    // have to exist by now.
    resetDefaults();
    connect(mpButton, &QPushButton::clicked, this, [this] { chooseColor(); });
    // One validator serves both fields and belongs to the panel. It has no range set, so negative
    // jumps and a minimum above the maximum can be typed.
    auto* validator = new QDoubleValidator(this);
    mpMaxJump->setValidator(validator);
    mpMinJump->setValidator(validator);
    mpRepeat->setChecked(true);
}

// The palette member is the only store of the chosen colour. currentColor reads it back from
// there, so the swatch on screen and the colour given to new tracers stay equal.
void TracersExt::setSwatch(const QColor& colour)
{
    swatchPalette.setBrush(QPalette::Window, QBrush(colour, Qt::SolidPattern));
    mpColor->setPalette(swatchPalette);
}

// Runs at construction and again from the dialog whenever a plot is attached, so options changed
// for one plot do not carry over to the next.
void TracersExt::resetDefaults()
{
    mpMinJump->setText(QLatin1String(kDefaultMinJump));
    mpMaxJump->setText(QLatin1String(kDefaultMaxJump));
    mpOn->setChecked(true);
    setSwatch(Qt::red);
    mpRepeat->setChecked(true);
}

void TracersExt::chooseColor()
{
    // The colour is the tool's setting, read by no view.
    const QColor chosen = Zp5d::chooseColor(Zp5d::kNoView, currentColor(), this);
    // A cancelled colour dialog yields an invalid colour, and the swatch then keeps the old one.
    // Tracers already placed hold their own copy and do not change.
    if (chosen.isValid())
        setSwatch(chosen);
}

QColor TracersExt::currentColor() const
{
    return swatchPalette.brush(QPalette::Window).color();
}

double TracersExt::maxJump() const
{
    return mpMaxJump->text().toDouble(); // no number: 0
}

// An empty field reads as 0 here too. With both jumps at 0 each step has no length and every path
// stays at its seed.
double TracersExt::minJump() const
{
    return mpMinJump->text().toDouble();
}

// With no button checked the answer is Repeat, so the animation then runs until it is stopped by
// hand.
CycleMode TracersExt::cycleMode() const
{
    if (mpWinner->isChecked())
        return CycleMode::Winner;
    if (mpEndAll->isChecked())
        return CycleMode::EndAll;
    return CycleMode::Repeat;
}

bool TracersExt::linesOn() const
{
    return mpOn->isChecked();
}

// ---- the dialog

TracersDlg::TracersDlg(QWidget* parent) : QDialog(parent)
{
    // The form comes first, since the connections below need its buttons to exist.
    buildForm();
    connect(mpCalcBtn, &QPushButton::clicked, this, [this] { calculate(); });
    connect(mpOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(mpSetup, &QPushButton::clicked, this, [this] { toggleSetup(); });
    connect(mpRewind, &QPushButton::clicked, this, [this] { rewind(); });
    connect(mpPlay, &QPushButton::clicked, this, [this] { play(); });
    connect(mpStop, &QPushButton::clicked, this, [this] { stop(); });
    // The speed buttons only store the interval. A running timer keeps its pace until Play starts
    // it again with the new value.
    connect(mpSlow, &QRadioButton::clicked, this, [this] { interval = kSlowMs; });
    connect(mpMed, &QRadioButton::clicked, this, [this] { interval = kMedMs; });
    connect(mpFast, &QRadioButton::clicked, this, [this] { interval = kFastMs; });
    // calculate compares the selected text with the same translated word to find the direction, so
    // the wording here and there must stay equal.
    mpCalc->addItem(dlgText("Forwards"));
    mpCalc->addItem(dlgText("Backwards"));
    // The timer is a child of the dialog and is destroyed with it, so no tick can arrive
    // afterwards.
    timer = new QTimer(this);
    connect(timer, &QTimer::timeout, this, [this] { step(); });
}

TracersDlg::~TracersDlg() = default;

void TracersDlg::buildForm()
{
    setObjectName(QStringLiteral("TracersDlgBase"));
    setWindowTitle(formText("Tracers"));
    resize(kDialogWidth, kDialogHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    outer->setSpacing(kSpacing);
    // The form's five rows sit in a box of their own so that the folded-out
    // panel goes below them (Qt 5 has no live dialog extension any more).
    auto* rows = new QVBoxLayout;
    rows->setSpacing(kSpacing);
    // Adding each row to the outer column at once gives it an owner, so the pointers handed back
    // need no deletion.
    auto row = [&]() {
        auto* r = new QHBoxLayout;
        r->setSpacing(kSpacing);
        rows->addLayout(r);
        return r;
    };
    QHBoxLayout* r1 = row();
    mpQuantityLbl = named(new QLabel(formText("Quantity:"), this), "mpQuantityLbl");
    mpQuantity = named(new QComboBox(this), "mpQuantity");
    r1->addWidget(mpQuantityLbl);
    r1->addWidget(mpQuantity);
    r1->addItem(new QSpacerItem(91, 31, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QHBoxLayout* r2 = row();
    mpPlacedLbl = named(new QLabel(formText("Tracers Placed:"), this), "mpPlacedLbl");
    mpPlaced = named(new QLabel(this), "mpPlaced");
    r2->addWidget(mpPlacedLbl);
    r2->addWidget(mpPlaced);
    r2->addItem(new QSpacerItem(61, 21, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QHBoxLayout* r3 = row();
    mpBtnGrp = named(new QGroupBox(this), "mpBtnGrp");
    mpBtnGrp->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    mpRewind = iconButton(mpBtnGrp, "mpRewind", ":/icons/images/zp2d_rew.png", 10, 10);
    mpPlay = iconButton(mpBtnGrp, "mpPlay", ":/icons/images/zp2d_playf.png", 50, 10);
    mpStop = iconButton(mpBtnGrp, "mpStop", ":/icons/images/zp2d_stop16.png", 90, 10);
    r3->addWidget(mpBtnGrp);
    mpSpeedGrp = named(new QGroupBox(formText("Speed"), this), "mpSpeedGrp");
    auto* speed = new QHBoxLayout(mpSpeedGrp);
    speed->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    mpSlow = named(new QRadioButton(formText("Slow"), mpSpeedGrp), "mpSlow");
    mpMed = named(new QRadioButton(formText("Med"), mpSpeedGrp), "mpMed");
    mpFast = named(new QRadioButton(formText("Fast"), mpSpeedGrp), "mpFast");
    for (QRadioButton* b : {mpSlow, mpMed, mpFast})
        speed->addWidget(b);
    r3->addWidget(mpSpeedGrp);
    QHBoxLayout* r4 = row();
    mpCalcBtn = named(new QPushButton(formText("Calculate:"), this), "mpCalcBtn");
    mpCalc = named(new QComboBox(this), "mpCalc");
    r4->addWidget(mpCalcBtn);
    r4->addWidget(mpCalc);
    r4->addItem(new QSpacerItem(111, 31, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QHBoxLayout* r5 = row();
    mpSetup = named(new QPushButton(formText("&Setup >>>"), this), "mpSetup");
    mpSetup->setShortcut(QKeySequence(formText("Alt+S")));
    r5->addWidget(mpSetup);
    r5->addItem(new QSpacerItem(141, 31, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mpOk = named(new QPushButton(formText("OK"), this), "mpOk");
    mpOk->setDefault(true);
    r5->addWidget(mpOk);
    outer->addLayout(rows);

    // A hidden widget takes no room in its layout, so the form starts folded, in agreement with
    // extensionShown being false.
    extension = new TracersExt(this);
    extension->hide();
    outer->addWidget(extension);

    // Each neighbouring pair in this list is linked, so the order of the array is the order in
    // which Tab visits the form. The panel sets up its own chain.
    QWidget* order[] = {mpQuantity, mpRewind, mpPlay, mpStop, mpSlow, mpMed, mpFast, mpCalcBtn, mpCalc, mpSetup, mpOk};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
}

// Does nothing while detached, so the buttons can be used without a view.
void TracersDlg::refreshView()
{
    if (m_view)
        m_view->refresh();
}

void TracersDlg::showPlaced()
{
    mpPlaced->setText(QStringLiteral("%1  of  %2").arg(tracerCount()).arg(MaxTracers));
}

// View and plot are both set before the reset, because resetForPlot asks the view for its
// quantities. Attaching to a view with a plot discards the tracers placed so far, even if it is
// the same plot.
void TracersDlg::setView(CView* view)
{
    // Detached, the tracers (world points of the tool's own) and the form
    // stay until the next attachment resets them.
    m_view = view;
    m_taken.plot = view ? view->plot() : nullptr;
    if (m_taken.plot)
        resetForPlot();
}

void TracersDlg::resetForPlot()
{
    xComponentId = -1;
    core.tracers.clear();
    mpSlow->setChecked(true);
    // Checking the button from code does not emit clicked, so the interval has to be set here as
    // well to match the Slow button.
    interval = kSlowMs;
    extension->resetDefaults();
    QStringList names;
    // Without a view the list holds only the None entry. The loop below is bounded by the returned
    // count and by the number of names, so a mismatch cannot read past the list.
    const int n = m_view ? collectImpurities(m_view, names, PlotTypeMesh, true) : 0;
    mpQuantity->clear();
    mpQuantity->addItem(dlgText("None"));
    for (int i = 0; i < n && i < names.size(); ++i)
        mpQuantity->addItem(names[i]);
    mpPlaced->setText(QStringLiteral("0  of  %1").arg(MaxTracers));
}

// A press moves the tool to the clicked view without a reset, so the tracers stay. The release
// relies on the plot stored here.
void TracersDlg::mousePress(QMouseEvent* event, CView* view)
{
    m_view = view;
    m_taken.plot = view ? view->plot() : nullptr;
    if (event)
        event->accept();
}

void TracersDlg::mouseMove(QMouseEvent*) {}

// The tracer is placed or removed on release, at the position of the release and not of the press.
// With Shift held the nearest tracer goes; otherwise a new one is added in the panel's colour.
void TracersDlg::mouseRelease(QMouseEvent* event)
{
    if (!event || !m_taken.plot)
        return;
    const QPoint device(qRound(event->localPos().x()), qRound(event->localPos().y()));
    QPointF world;
    grf_deviceToWorld(device, &world, *m_taken.plot, 0, -1, false);
    bool changed = false;
    if (event->modifiers() & Qt::ShiftModifier)
        changed = core.removeNearest(world);
    else
        changed = core.add(world, extension->currentColor());
    // A click with 20 tracers placed, or a Shift click with none, changes nothing and needs no
    // repaint.
    if (!changed)
        return;
    showPlaced();
    refreshView();
}

void TracersDlg::calculate()
{
    // Any entry other than Forwards counts as backwards; the sign later flips both field
    // components.
    const int direction = mpCalc->currentText() == dlgText("Forwards") ? 1 : -1;
    // The list shows the vector's name without a component, and the lookup needs the X component:
    // an entry "A" is resolved as "A X". The Y component is found later from the X component's
    // record.
    const QString xName = QStringLiteral("%1 X").arg(mpQuantity->currentText());
    if (xName == QLatin1String("None X")) {
        messageBox(BoxInformation, dlgText("Zephrane Information"),
                   dlgText("Unable to calculate tracer paths because\nno vector quantity has been selected.\n"
                           "Please select a vector and try again."));
        return;
    }
    ImpurityInfo info;
    info.name = xName;
    info.resolve(ByName);
    xComponentId = info.id;
    // The component id has been stored by now even when there is no plot to integrate on.
    if (!m_view || !m_taken.plot)
        return;
    // The range covers the selected mesh views and always the attached
    // plot, so that it is defined even when that view is not selected.
    std::vector<const Plot*> plots{m_taken.plot};
    // Views of other kinds fail the cast and are skipped. The attached plot is already first in
    // the list, so it is left out here to be counted once.
    if (Zp5d::CAbstractViewManager* manager = m_view->viewManager()) {
        std::vector<Zp5d::CView*> views;
        manager->selectedViews(views, Zp5d::ViewType2D);
        for (Zp5d::CView* v : views)
            if (auto* view2d = dynamic_cast<CView*>(v))
                if (view2d->plot() && view2d->plot() != m_taken.plot)
                    plots.push_back(view2d->plot());
    }
    // If no plot contributes, both limits stay 0 and stepLength falls back to the middle of the
    // jumps, 2 pixels with the defaults of 1.0 and 3.0. That is why the result of magnitudeRange
    // needs no test.
    double vmin = 0.0, vmax = 0.0;
    TracersCore::magnitudeRange(plots, xComponentId, &vmin, &vmax);
    // Heads still within their new path stay where they are, so a running animation continues on
    // the recalculated paths.
    core.calculate(*m_taken.plot, xComponentId, direction, extension->minJump(), extension->maxJump(), vmin, vmax);
    refreshView();
}

void TracersDlg::toggleSetup()
{
    extensionShown = !extensionShown;
    extension->setVisible(extensionShown);
    mpSetup->setText(extensionShown ? formText("Setup <<<") : formText("&Setup >>>"));
}

// The timer is left alone: during an animation the heads jump to their seeds and walk on from
// there.
void TracersDlg::rewind()
{
    core.rewind();
    refreshView();
}

// Starts from the present heads, not from the seeds, so Play after Stop resumes. On a running
// timer, start restarts it with the current interval. Once EndAll has finished, a further Play
// without Rewind ends at its first tick.
void TracersDlg::play()
{
    timer->start(interval);
}

void TracersDlg::stop()
{
    timer->stop();
}

void TracersDlg::step()
{
    // The mode is read anew on each tick, so a change in the panel takes effect during the
    // animation. The view is repainted on the last tick too, which shows the final positions.
    const bool done = core.step(extension->cycleMode());
    refreshView();
    if (done)
        timer->stop();
}

// The tracers are drawn only in the view the tool is attached to, and only while that view still
// shows the plot the tool took; other views may call this and get nothing.
void TracersDlg::paintOverlay(QPainter* painter, CView* view)
{
    if (painter && view && view == m_view && m_taken.plot && view->plot() == m_taken.plot)
        drawTracersOverlay(painter, *m_taken.plot, *this);
}

void TracersDlg::showEvent(QShowEvent* event)
{
    (void)event; // not re-centred over the parent
}

void TracersDlg::hideEvent(QHideEvent* event)
{
    (void)event;
    // The pointer is copied first so that the final refresh reaches this view whatever toolHidden
    // does to the attachment.
    CView* view = m_view;
    if (ToolMgr* manager = ToolMgr::instance())
        manager->toolHidden(ToolTracers);
    // Stopping here keeps a hidden dialog from stepping heads and repainting.
    timer->stop();
    if (view)
        view->refresh();
    m_view = nullptr;
}

// The heads are drawn in a first pass and the paths in a second, so the lines lie on top of the
// discs. Painter state such as pen, brush and clip is changed and not restored.
void drawTracersOverlay(QPainter* painter, const Plot& plot, const TracersDlg& dialog)
{
    const QRect area = plotAreaRect(plot);
    for (const Tracer& t : dialog.core.tracers) {
        if (t.points.empty())
            continue;
        // Skipping empty tracers above keeps the upper bound at 0 or more, which std::clamp
        // requires. The head is limited here for drawing only; the tracer itself is not changed.
        const int head = std::clamp(t.head, 0, int(t.points.size()) - 1);
        QPoint p;
        grf_worldToDevicePoint(t.points[size_t(head)], &p, plot, 0);
        QPen pen = painter->pen();
        pen.setWidth(1);
        pen.setColor(t.colour);
        painter->setPen(pen);
        painter->setBrush(QBrush(t.colour, Qt::SolidPattern));
        painter->setClipRect(area);
        // The extra pixel puts the head in the centre: for x = 100 the square starts at 95 and is
        // 11 wide, covering 95 to 105.
        painter->drawPie(QRect(p.x() - kHeadRadius, p.y() - kHeadRadius, 2 * kHeadRadius + 1, 2 * kHeadRadius + 1), 0,
                         kFullCircle);
    }
    painter->setBrush(Qt::NoBrush);
    for (const Tracer& t : dialog.core.tracers) {
        // A tracer that has only its seed has no line to draw; its disc is already there.
        if (t.points.size() < 2)
            continue;
        QPolygon device;
        grf_worldToDevicePolygon(t.points, device, plot, 0, -1);
        QPen pen = painter->pen();
        pen.setWidth(kPathWidth);
        pen.setColor(t.colour);
        painter->setPen(pen);
        painter->setClipRect(area);
        painter->drawPolyline(device);
    }
}

void installTracersTool()
{
    // Only the maker is registered here; a dialog is created when the maker is called, and the
    // parent passed in then owns it.
    setToolDialogMaker(ToolTracers, [](QWidget* parent) -> QDialog* { return new TracersDlg(parent); });
}

} // namespace Zp2d
