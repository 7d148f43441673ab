/*
 * Lets the user cut mesh plots by a straight drag, a zig-zag path, an interface path or typed
 * coordinates, and shows each cut as a cross-section plot. Mouse events collect points in m_taken:
 * a straight drag cuts on release, while the two path kinds wait for Return in toolKey. Each route
 * builds the child plot, stores the cutline on the mesh and then opens the child in a new view, in
 * that order. Stored cutlines can later be shifted or turned into a movie by their number. setView
 * starts from a fresh state, and hiding the dialog lets go of the view.
 */
#include <zp2d/view/tools/cutlinedlg.h>

#include <zp2d/view/tools/cutlinemotion.h>

#include <zp2d/graphics/render/draw.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/view/moviewindow.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/qtzpktf/regions.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/main/zp2dplugin.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/journal/journal.h>
#include <framework/settings/settings.h>
#include <framework/settings/viewprefs.h>

#include <QApplication>
#include <QButtonGroup>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <framework/views/toolkitdialogs.h>

namespace Zp2d {

namespace {

// The form's size and the kind buttons' geometry.
constexpr int kDialogWidth = 338;
constexpr int kDialogHeight = 261;
constexpr int kKindButtonSize = 51;
constexpr int kKindIconSize = 32;
// One less than the button size, so neighbours share their border column: button 0 covers x 10 to
// 60 and button 1 starts at 60.
constexpr int kKindButtonStep = 50;
// Pick markers are this fraction of the plot's device size.
constexpr int kMarkerDivisor = 70;

QString tr(const char* text)
{
    return QCoreApplication::translate("CutlineDlg", text);
}

// The precision counts significant digits: 12.345678 with 6 becomes 12.3457. Fields filled this
// way hold rounded values, and createFromFields reads those back.
QString number(double v, int precision)
{
    return QStringLiteral("%1").arg(v, 0, 'g', precision);
}

// Empty or unreadable text counts as 0 and is not reported, so callers cannot tell it from a typed
// 0.
double fieldValue(const QLineEdit* field)
{
    bool ok = false;
    const double v = field->text().toDouble(&ok);
    return ok ? v : 0.0;
}

QPoint rounded(const QMouseEvent* event)
{
    return QPoint(qRound(event->localPos().x()), qRound(event->localPos().y()));
}

void information(QWidget* parent, const QString& text)
{
    (void)parent;
    messageBox(BoxInformation, tr("Zephrane Information"), text);
}

int snapMode()
{
    return Zp5d::Settings::C1D2DPlot::instance().snapMode().value();
}

QColor zoomColour()
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    return p ? p->zoomColor().value() : QColor(Qt::red);
}

// Falls back to 1 without a plug-in or monitor, and lifts a configured 0 or negative width to 1.
int cutlineWidth()
{
    const CZP2DPlugin* plugin = CZP2DPlugin::instance();
    const int w = plugin && plugin->monitor() ? plugin->monitor()->cutlineWidth : 1;
    return std::max(w, 1);
}

QPushButton* kindButton(QWidget* group, const char* name, const char* icon, int position)
{
    auto* b = new QPushButton(group);
    b->setObjectName(QLatin1String(name));
    b->setCheckable(true);
    b->setIcon(QIcon(QLatin1String(icon)));
    b->setIconSize(QSize(kKindIconSize, kKindIconSize));
    b->setGeometry(10 + position * kKindButtonStep, 10, kKindButtonSize, kKindButtonSize);
    return b;
}

QLineEdit* field(QWidget* parent, const char* name, QValidator* validator)
{
    auto* f = new QLineEdit(parent);
    f->setObjectName(QLatin1String(name));
    f->setValidator(validator);
    return f;
}

} // namespace

// ---- the extension panel

CutlineExt::CutlineExt(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("CutlineExt"));
    auto* layout = new QVBoxLayout(this);
    mpWidgetStack = new QStackedWidget(this);
    mpWidgetStack->setObjectName(QStringLiteral("mpWidgetStack"));
    layout->addWidget(mpWidgetStack);

    // The movie page must be added first: toggleMoviePanel selects the pages by index, 0 for this
    // one, and toggleShiftPanel uses 1 for the shift page.
    auto* movie = new QWidget(mpWidgetStack);
    movie->setObjectName(QStringLiteral("WStackPage1"));
    auto* movieLayout = new QGridLayout(movie);
    auto* direction = new QGroupBox(QCoreApplication::translate("CutlineExtBase", "Direction"), movie);
    direction->setObjectName(QStringLiteral("mpDirectionGrp"));
    auto* directionLayout = new QVBoxLayout(direction);
    mpHorizontal = new QRadioButton(QCoreApplication::translate("CutlineExtBase", "Horizontal"), direction);
    mpHorizontal->setObjectName(QStringLiteral("mpHorizontal"));
    mpHorizontal->setChecked(true);
    mpVertical = new QRadioButton(QCoreApplication::translate("CutlineExtBase", "Vertical"), direction);
    mpVertical->setObjectName(QStringLiteral("mpVertical"));
    directionLayout->addWidget(mpHorizontal);
    directionLayout->addWidget(mpVertical);
    movieLayout->addWidget(direction, 0, 0, 2, 1);
    movieLayout->addWidget(new QLabel(QCoreApplication::translate("CutlineExtBase", "Step Size (um):"), movie), 0, 1);
    mpStepSize = new QLineEdit(movie);
    mpStepSize->setObjectName(QStringLiteral("mpStepSize"));
    movieLayout->addWidget(mpStepSize, 0, 2);
    movieLayout->addWidget(new QLabel(QCoreApplication::translate("CutlineExtBase", "Number of Steps:"), movie), 1, 1);
    // No range is set, so the spin box keeps Qt's default of 0 to 99 steps.
    mpNumSteps = new QSpinBox(movie);
    mpNumSteps->setObjectName(QStringLiteral("mpNumSteps"));
    movieLayout->addWidget(mpNumSteps, 1, 2);
    mpCreate = new QPushButton(QCoreApplication::translate("CutlineExtBase", "Create..."), movie);
    mpCreate->setObjectName(QStringLiteral("mpCreate"));
    movieLayout->addWidget(mpCreate, 2, 2);
    mpWidgetStack->addWidget(movie);

    auto* shift = new QWidget(mpWidgetStack);
    shift->setObjectName(QStringLiteral("WStackPage2"));
    auto* shiftLayout = new QGridLayout(shift);
    auto* arrows = new QGroupBox(shift);
    arrows->setObjectName(QStringLiteral("mpDirGrp"));
    auto* arrowLayout = new QGridLayout(arrows);
    auto arrow = [&](const char* name, const char* icon, int row, int column) {
        auto* b = new QPushButton(arrows);
        b->setObjectName(QLatin1String(name));
        b->setIcon(QIcon(QLatin1String(icon)));
        arrowLayout->addWidget(b, row, column);
        return b;
    };
    mpUp = arrow("mpUp", ":/icons/images/zp2d_up.png", 0, 1);
    mpLeft = arrow("mpLeft", ":/icons/images/zp2d_left.png", 1, 0);
    mpRight = arrow("mpRight", ":/icons/images/zp2d_right.png", 1, 2);
    mpDown = arrow("mpDown", ":/icons/images/zp2d_down.png", 2, 1);
    shiftLayout->addWidget(arrows, 0, 0, 3, 1);
    shiftLayout->addWidget(new QLabel(QCoreApplication::translate("CutlineExtBase", "Delta (um):"), shift), 0, 1, 1, 2);
    // One validator serves both delta fields; the panel owns it, so neither field may delete it.
    auto* validator = new QDoubleValidator(this);
    shiftLayout->addWidget(new QLabel(QCoreApplication::translate("CutlineExtBase", "X:"), shift), 1, 1);
    mpDeltaX = field(shift, "mpDeltaX", validator);
    shiftLayout->addWidget(mpDeltaX, 1, 2);
    shiftLayout->addWidget(new QLabel(QCoreApplication::translate("CutlineExtBase", "Y:"), shift), 2, 1);
    mpDeltaY = field(shift, "mpDeltaY", validator);
    shiftLayout->addWidget(mpDeltaY, 2, 2);
    mpWidgetStack->addWidget(shift);
}

// ---- the dialog

std::function<void(Zp5d::CView*)>& CutlineDlg::selectViewHook()
{
    // One hook shared by all cutline dialogs, created on first use and empty until something is
    // assigned. Calling an empty std::function throws, so callers test it first.
    static std::function<void(Zp5d::CView*)> hook;
    return hook;
}

CutlineDlg::CutlineDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("CutlineDlgBase"));
    setWindowTitle(QCoreApplication::translate("CutlineDlgBase", "Cut Line"));
    setProperty("caption", QStringLiteral("Zephrane: Cutline"));
    resize(kDialogWidth, kDialogHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    // The extension opens below the dialog: the layout follows its contents.
    outer->setSizeConstraint(QLayout::SetFixedSize);

    auto* group = new QGroupBox(this);
    group->setObjectName(QStringLiteral("mpGroup"));
    group->setMinimumSize(320, 70);
    mpVertical = kindButton(group, "mpVertical", ":/icons/images/zp2d_cut_vert.png", 0);
    mpHorizontal = kindButton(group, "mpHorizontal", ":/icons/images/zp2d_cut_horz.png", 1);
    mpFree = kindButton(group, "mpFree", ":/icons/images/zp2d_cut_any.png", 2);
    mpZigZag = kindButton(group, "mpZigZag", ":/icons/images/zp2d_cut_zigzag.png", 3);
    mpIFace = kindButton(group, "mpIFace", ":/icons/images/zp2d_cut_edge.png", 4);
    mpKeyboard = kindButton(group, "mpKeyboard", ":/icons/images/zp2d_keyboard.png", 5);
    outer->addWidget(group);

    auto* validator = new QDoubleValidator(this);
    auto* grid = new QGridLayout();
    auto label = [&](const char* name, const char* text) {
        auto* l = new QLabel(QCoreApplication::translate("CutlineDlgBase", text), this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    mpStartX = field(this, "mpStartX", validator);
    mpStartY = field(this, "mpStartY", validator);
    mpEndX = field(this, "mpEndX", validator);
    mpEndY = field(this, "mpEndY", validator);
    grid->addWidget(label("mpStartXLbl", "Start X:"), 0, 0);
    grid->addWidget(mpStartX, 0, 1);
    grid->addWidget(label("mpStartYLbl", "Y:"), 0, 2);
    grid->addWidget(mpStartY, 0, 3);
    grid->addWidget(label("mpEndXLbl", "End X:"), 1, 0);
    grid->addWidget(mpEndX, 1, 1);
    grid->addWidget(label("mpEndYLbl", "Y:"), 1, 2);
    grid->addWidget(mpEndY, 1, 3);
    outer->addLayout(grid);

    auto* select = new QHBoxLayout();
    select->addWidget(label("mpSelectLbl", "Select Cutline:"));
    mpCutNum = new QSpinBox(this);
    mpCutNum->setObjectName(QStringLiteral("mpCutNum"));
    // Numbers shown to the user start at 1 and records at 0. This minimum is also what keeps the
    // row in shiftStep from going negative, because only the upper bound is checked there.
    mpCutNum->setMinimum(1);
    select->addWidget(mpCutNum);
    mpCreate = new QPushButton(QCoreApplication::translate("CutlineDlgBase", "&Create"), this);
    mpCreate->setObjectName(QStringLiteral("mpCreate"));
    select->addWidget(mpCreate);
    outer->addLayout(select);
    mpMovie = new QPushButton(QCoreApplication::translate("CutlineDlgBase", "&Make Movie >>>"), this);
    mpMovie->setObjectName(QStringLiteral("mpMovie"));
    auto* movieRow = new QHBoxLayout();
    movieRow->addWidget(mpMovie);
    movieRow->addStretch();
    outer->addLayout(movieRow);
    mpMove = new QPushButton(QCoreApplication::translate("CutlineDlgBase", "&Shift Position >>>"), this);
    mpMove->setObjectName(QStringLiteral("mpMove"));
    mpOk = new QPushButton(QCoreApplication::translate("CutlineDlgBase", "OK"), this);
    mpOk->setObjectName(QStringLiteral("mpOk"));
    // OK accepts the dialog, which hides it without destroying it; the tool ends through
    // hideEvent.
    mpOk->setDefault(true);
    auto* okRow = new QHBoxLayout();
    okRow->addWidget(mpMove);
    okRow->addStretch();
    okRow->addWidget(mpOk);
    outer->addLayout(okRow);

    extension = new CutlineExt(this);
    extension->hide();
    outer->addWidget(extension);

    connect(mpCreate, &QPushButton::clicked, this, [this] { createFromFields(); });
    const std::pair<QPushButton*, int> kinds[] = {{mpVertical, Vertical},   {mpHorizontal, Horizontal},
                                                  {mpFree, AnyAngle},       {mpZigZag, ZigZag},
                                                  {mpIFace, Interface},     {mpKeyboard, KeyboardEntry}};
    // The button ids are the CutlineKind values, which lets refreshForm check the right button
    // from m_kind alone.
    m_kindButtons = new QButtonGroup(this);
    m_kindButtons->setExclusive(true);
    for (const auto& k : kinds) {
        const int value = k.second;
        // Connected to pressed, which setChecked does not emit. refreshForm can therefore check a
        // button without coming back into setKind by this route.
        connect(k.first, &QPushButton::pressed, this, [this, value] { setKind(value); });
        m_kindButtons->addButton(k.first, value);
    }
    connect(mpMovie, &QPushButton::clicked, this, [this] { toggleMoviePanel(); });
    connect(mpMove, &QPushButton::clicked, this, [this] { toggleShiftPanel(); });
    connect(mpOk, &QPushButton::clicked, this, &QDialog::accept);
    // The four arrows share one slot; the codes 0 up, 1 down, 2 left and 3 right go on to
    // shiftDelta.
    connect(extension->mpUp, &QPushButton::clicked, this, [this] { shiftStep(0); });
    connect(extension->mpDown, &QPushButton::clicked, this, [this] { shiftStep(1); });
    connect(extension->mpLeft, &QPushButton::clicked, this, [this] { shiftStep(2); });
    connect(extension->mpRight, &QPushButton::clicked, this, [this] { shiftStep(3); });
    connect(extension->mpCreate, &QPushButton::clicked, this, [this] { makeMovie(); });
    setTabOrder(mpVertical, mpHorizontal);
    setTabOrder(mpHorizontal, mpFree);
    setTabOrder(mpFree, mpZigZag);
    setTabOrder(mpZigZag, mpIFace);
    setTabOrder(mpIFace, mpKeyboard);
    setTabOrder(mpKeyboard, mpStartX);
    setTabOrder(mpStartX, mpStartY);
    setTabOrder(mpStartY, mpEndX);
    setTabOrder(mpEndX, mpEndY);
    setTabOrder(mpEndY, mpCutNum);
    setTabOrder(mpCutNum, mpCreate);
    setTabOrder(mpCreate, mpMovie);
    setTabOrder(mpMovie, mpMove);
    setTabOrder(mpMove, mpOk);
    // The state has to be set first, since refreshForm copies the members into the widgets.
    resetState();
    refreshForm();
}

std::vector<Plot*>* CutlineDlg::plotList() const
{
    CZP2DPlugin* plugin = CZP2DPlugin::instance();
    return plugin && plugin->monitor() ? &plugin->monitor()->plots : nullptr;
}

QPointF CutlineDlg::toWorld(QPoint device) const
{
    QPointF world;
    if (m_taken.plot)
        grf_deviceToWorld(device, &world, *m_taken.plot, 0, 0, false);
    return world;
}

// The coordinate fields and Create work only for typed cutlines; for the drag kinds the fields
// just display the line. Points already collected in m_taken are kept when the kind changes.
void CutlineDlg::setKind(int kind)
{
    const bool typed = kind == KeyboardEntry;
    for (QWidget* w : {static_cast<QWidget*>(mpStartX), static_cast<QWidget*>(mpStartY),
                       static_cast<QWidget*>(mpEndX), static_cast<QWidget*>(mpEndY),
                       static_cast<QWidget*>(mpCreate)})
        w->setEnabled(typed);
    m_kind = kind;
}

// resetState clears m_taken, so the plot has to be taken after it. With no view, m_attached keeps
// its old value, which is why toolKey tests m_view as well.
void CutlineDlg::setView(CView* view)
{
    resetState();
    m_view = view;
    m_taken.plot = view ? view->plot() : nullptr;
    refreshForm();
    if (view)
        m_attached = true;
}

// Replacing m_taken drops the drag, the path, both interface picks, the last search and the plot
// in one step. m_view is not touched.
void CutlineDlg::resetState()
{
    m_stepCount = 10;
    m_stepSize = m_deltaX = m_deltaY = 0.01;
    m_kind = Vertical;
    m_taken = Taken();
}

void CutlineDlg::refreshForm()
{
    if (QAbstractButton* b = m_kindButtons->button(m_kind))
        b->setChecked(true);
    showCoordinates(m_taken.start, m_taken.end);
    setKind(m_kind);
    extension->mpStepSize->setText(number(m_stepSize, 5));
    extension->mpNumSteps->setValue(m_stepCount);
    extension->mpDeltaX->setText(number(m_deltaX, 5));
    extension->mpDeltaY->setText(number(m_deltaY, 5));
}

void CutlineDlg::showCoordinates(QPointF a, QPointF b)
{
    mpStartX->setText(number(a.x(), 6));
    mpStartY->setText(number(a.y(), 6));
    mpEndX->setText(number(b.x(), 6));
    mpEndY->setText(number(b.y(), 6));
}

// The view and plot are taken anew at each press, so the tool works on the view that was pressed,
// not just on the one it was opened for. Plots other than meshes are ignored, and in typed mode a
// press adds no point.
void CutlineDlg::mousePress(QMouseEvent* event, CView* view)
{
    m_view = view;
    m_taken.plot = view ? view->plot() : nullptr;
    if (!m_taken.plot || m_taken.plot->type != PlotTypeMesh)
        return;
    m_taken.drag.reset(new DragBox());
    const QPoint p = rounded(event);
    switch (m_kind) {
    case Vertical:
    case Horizontal:
    case AnyAngle:
        m_taken.drag->start(m_taken.plot, p.x(), p.y(), DragBox::Line,
                      m_kind == Vertical ? DragBox::Vertical : m_kind == Horizontal ? DragBox::Horizontal : DragBox::Free);
        // The line starts with no length; mouseMove stretches it. A press released without a move
        // stays below the drag threshold and makes no cut.
        m_taken.start = m_taken.end = toWorld(p);
        showCoordinates(m_taken.start, m_taken.end);
        break;
    case ZigZag: addZigZagPoint(event); break;
    case Interface: pickInterfacePoint(event); break;
    default: break;
    }
}

void CutlineDlg::mouseMove(QMouseEvent* event)
{
    if (!m_taken.drag || !m_taken.drag->active || !m_taken.plot)
        return;
    QPoint p = rounded(event);
    int x = p.x();
    int y = p.y();
    // Snapping may change x and y, so it has to come before the image test and the clamp, which
    // then judge the snapped position.
    snapToMesh(*m_taken.plot, x, y, snapMode());
    if (!insideCutImage(QPoint(x, y), m_taken.plot->width, m_taken.plot->height)) {
        m_taken.drag->active = false; // dead for good: the release makes nothing
        return;
    }
    // Between the edge of the plot area and the edge of the image the drag stays alive, but its
    // end is held to the area.
    const Plot::Area a = m_taken.plot->plotArea();
    x = std::clamp(x, a.left, a.right + 1);
    y = std::clamp(y, a.top, a.bottom + 1);
    if (m_view) {
        // The shape is handed to the view once with the old end point and once with the new one,
        // so the two calls have to stay on either side of the update.
        m_view->drawDragShape(*m_taken.drag);
        m_view->refresh();
    }
    m_taken.drag->constrain(x, y);
    m_taken.drag->current = QPoint(x, y);
    if (m_view) {
        m_view->drawDragShape(*m_taken.drag);
        m_view->refresh();
    }
    // Both ends come from the drag box and not from the mouse position, so the fields and the
    // later cut match the constrained line.
    m_taken.start = toWorld(m_taken.drag->startPoint);
    m_taken.end = toWorld(m_taken.drag->current);
    showCoordinates(m_taken.start, m_taken.end);
}

// The release position is not read: the cut ends where the last move left it. Clearing the
// accepted flag lets Qt pass the event on to the parent. A drag that left the image is no longer
// active and falls through to the refresh.
void CutlineDlg::mouseRelease(QMouseEvent* event)
{
    event->setAccepted(false);
    if (m_taken.drag && m_taken.drag->active) {
        m_taken.drag->active = false;
        // The threshold is tested in device pixels, the cut itself is made in world coordinates,
        // so zoom does not change how far the mouse must travel.
        if (dragMakesCut(m_taken.drag->startPoint, m_taken.drag->current))
            makeSingleCut(m_taken.start, m_taken.end, false);
    }
    if (m_view)
        m_view->refresh();
    m_taken.drag.reset();
}

// With Shift held a press takes back the last point instead of adding one. Once the path is full,
// further presses are dropped without a message.
void CutlineDlg::addZigZagPoint(QMouseEvent* event)
{
    if (event->modifiers() & Qt::ShiftModifier) {
        m_taken.path.pop();
        return;
    }
    m_taken.path.add(toWorld(rounded(event)));
}

// With fewer than two points the path is kept, so the user can go on adding to it. Otherwise it is
// cleared after the cut, even if the cut missed the mesh.
void CutlineDlg::cutZigZag()
{
    std::vector<QPointF> starts, ends;
    if (!m_taken.path.segments(&starts, &ends))
        return;
    if (m_view)
        makeCuts(starts, ends, false);
    m_taken.path.clear();
}

void CutlineDlg::createFromFields()
{
    const QPointF a(fieldValue(mpStartX), fieldValue(mpStartY));
    const QPointF b(fieldValue(mpEndX), fieldValue(mpEndY));
    const QString text = tr("Confirm creation of cutline:\nfrom (%1, %2) to (%3, %4)")
                             .arg(number(a.x(), 6), number(a.y(), 6), number(b.x(), 6), number(b.y(), 6));
    const QString title = tr("Zephrane Information");
    // Yes is the default button.
    const bool yes = Zp5d::askYesNo(m_view, this, title, text, QMessageBox::Yes);
    // The view is tested after the question has been answered. Passing false means m_kind is used;
    // Create is enabled only for typed cutlines, so that is KeyboardEntry and makeCutPlot can
    // still turn it into a vertical or horizontal cut.
    if (yes && m_view)
        makeCuts({a}, {b}, false);
}

void CutlineDlg::makeSingleCut(QPointF start, QPointF end, bool keyboard)
{
    if (m_view)
        makeCuts({start}, {end}, keyboard);
}

// The plot joins the plot list before the check for a view, so it is still listed when no view
// could be made. The new view takes its size from the view that was cut.
void CutlineDlg::openInNewView(CView* near, Plot* plot)
{
    Zp5d::CAbstractViewManager* manager = near ? near->viewManager() : nullptr;
    CZP2DPlugin* plugin = CZP2DPlugin::instance();
    CView* created = plugin && manager ? dynamic_cast<CView*>(plugin->createView(manager, near->width(), near->height()))
                                       : nullptr;
    if (std::vector<Plot*>* list = plotList())
        list->push_back(plot);
    plot->plotList = plotList();
    if (!created)
        return;
    created->setPlot(plot);
    plot->view = created;
    manager->addView(created);
    // Recording starts last, so attaching the plot and adding the view are not recorded as changes
    // the user can undo.
    if (Zp5d::Journal::CJournal* journal = created->journal())
        journal->startRecording();
}

// Cuts every selected 2D view with a mesh plot, not just the one that was dragged on. The
// selection is collected before the first cut, so views opened by the loop are not cut in turn.
void CutlineDlg::makeCuts(const std::vector<QPointF>& starts, const std::vector<QPointF>& ends, bool keyboard)
{
    if (!m_view)
        return;
    const int kind = keyboard ? KeyboardEntry : m_kind;
    Zp5d::CAbstractViewManager* manager = m_view->viewManager();
    std::vector<Zp5d::CView*> selected;
    if (manager)
        manager->selectedViews(selected, Zp5d::ViewType2D);
    for (Zp5d::CView* v : selected) {
        auto* view = dynamic_cast<CView*>(v);
        Plot* mesh = view ? view->plot() : nullptr;
        if (!mesh || mesh->type != PlotTypeMesh)
            continue;
        // A mesh without quantities ends the whole run; cuts already made for earlier views stay.
        if (plotQuantityCount(*mesh) == 0) {
            reportNoQuantities();
            return;
        }
        Plot* child = makeCutPlot(*mesh, starts, ends, kind);
        // The path missed this mesh; the other selected views still get their cut.
        if (!child)
            continue;
        // Must come before anything else adds a cutline to this mesh, because the child already
        // names this row as its source. With the records full the cut is still shown, just not
        // stored.
        storeCutline(*mesh, starts, ends, child);
        openInNewView(view, child);
        if (mesh->view)
            mesh->view->refresh();
    }
    if (!manager)
        return;
    // Opening the new views may have changed the selection. Whatever is selected now is cleared,
    // and the views selected before the cut are selected again.
    std::vector<Zp5d::CView*> now;
    manager->selectedViews(now, Zp5d::ViewType2D);
    for (Zp5d::CView* v : now)
        v->setSelected(false);
    if (!selected.empty() && selectViewHook())
        selectViewHook()(selected.front());
    for (Zp5d::CView* v : selected)
        v->setSelected(true);
}

// Unlike cutForSetFile, this also makes the command's view and plot the ones the dialog works on,
// so a later shift or movie refers to them.
void CutlineDlg::cutFromCommand(CView* commandView, QPointF start, QPointF end)
{
    if (!commandView)
        return;
    m_view = commandView;
    m_taken.plot = commandView->plot();
    cutMeshView(commandView, start, end);
}

void CutlineDlg::cutForSetFile(CView* view, QPointF start, QPointF end)
{
    if (view)
        cutMeshView(view, start, end);
}

// Cuts one view and ignores the selection. KeyboardEntry lets the coordinates decide the kind: (1,
// 0) to (1, 3) becomes a vertical cut with axis offset 0, the start's y. The select hook runs even
// when the cut missed the mesh.
void CutlineDlg::cutMeshView(CView* view, QPointF start, QPointF end)
{
    Plot* mesh = view->plot();
    if (!mesh || mesh->type != PlotTypeMesh)
        return;
    if (plotQuantityCount(*mesh) == 0) {
        reportNoQuantities();
        return;
    }
    Plot* child = makeCutPlot(*mesh, {start}, {end}, KeyboardEntry);
    if (child) {
        storeCutline(*mesh, {start}, {end}, child);
        openInNewView(view, child);
        if (mesh->view)
            mesh->view->refresh();
    }
    if (selectViewHook())
        selectViewHook()(view);
}

// ---- interface cutlines

void CutlineDlg::pickInterfacePoint(QMouseEvent* event)
{
    // Shift takes back one pick per press, the second before the first. After that the next press
    // sets the freed pick again.
    if (event->modifiers() & Qt::ShiftModifier) {
        if (m_taken.secondPicked)
            m_taken.secondPicked = false;
        else if (m_taken.firstPicked)
            m_taken.firstPicked = false;
        return;
    }
    // With both picks made, more presses do nothing until one is taken back or the cut resets
    // them.
    if (m_taken.firstPicked && m_taken.secondPicked)
        return;
    QPointF world = toWorld(rounded(event));
    // The position may be moved onto the node it snaps to, so the stored pick is the adjusted
    // point and not the raw mouse position.
    const int node = m_taken.plot ? snapToInterfaceNode(*m_taken.plot, &world) : -1;
    if (!m_taken.firstPicked) {
        ktf_pickednodes[0] = node;
        m_taken.firstPick = world;
        m_taken.firstPicked = true;
        return;
    }
    // The node goes into the shared ktf_pickednodes before the search starts; findInterfacePath is
    // given only the plot and the search state.
    ktf_pickednodes[1] = node;
    m_taken.secondPick = world;
    m_taken.secondPicked = true;
    findInterfacePath(*m_taken.plot, &m_taken.interface);
    // Copying the result into the path lets the overlay draw it and cutInterface cut along it,
    // with the same code as for zig-zag points.
    m_taken.path.assign(m_taken.interface.points);
}

// Hands the same m_taken.interface to the search again instead of a new one, then replaces the
// drawn path with the result.
void CutlineDlg::nextInterfacePath()
{
    if (!m_taken.firstPicked || !m_taken.secondPicked || !m_view || !m_taken.plot)
        return;
    findInterfacePath(*m_taken.plot, &m_taken.interface);
    m_taken.path.assign(m_taken.interface.points);
    m_view->refresh();
}

void CutlineDlg::cutInterface()
{
    if (!m_taken.firstPicked || !m_taken.secondPicked || !m_view || !m_taken.plot)
        return;
    // The path is the last search's, unless zig-zag presses changed it since.
    std::vector<int> nodes = m_taken.interface.nodes;
    // The counts are compared to notice a changed path: 40 nodes with 41 points means a point was
    // added by hand, so the node list no longer fits and goes on empty.
    if (int(nodes.size()) != m_taken.path.count())
        nodes.clear();
    // When no profile comes back, the picks and the path stay, so the user can try another path.
    Plot* child = buildInterfaceProfile(*m_taken.plot, nodes);
    if (!child)
        return;
    std::vector<QPointF> starts, ends;
    m_taken.path.segments(&starts, &ends);
    storeCutline(*m_taken.plot, starts, ends, child);
    // Clearing both picks lets the next press start a new pair.
    m_taken.firstPicked = m_taken.secondPicked = false;
    openInNewView(m_view, child);
    if (selectViewHook())
        selectViewHook()(m_view);
}

// ---- movie and shift panel

void CutlineDlg::toggleMoviePanel()
{
    // Both panels share one extension widget, so at most one of the two flags is set. With the
    // shift panel open, this button switches the page and swaps the arrows on both labels; a
    // second press closes the extension.
    if (m_movieShown) {
        extension->hide();
        m_movieShown = m_shiftShown = false;
        mpMove->setText(tr("Shift Position >>>"));
        mpMovie->setText(tr("Make Movie >>>"));
        return;
    }
    extension->mpWidgetStack->setCurrentIndex(0);
    extension->show();
    mpMove->setText(tr("Shift Position >>>"));
    mpMovie->setText(tr("Make Movie <<<"));
    m_movieShown = true;
    m_shiftShown = false;
}

void CutlineDlg::toggleShiftPanel()
{
    if (m_shiftShown) {
        extension->hide();
        m_movieShown = m_shiftShown = false;
        mpMove->setText(tr("Shift Position >>>"));
        mpMovie->setText(tr("Make Movie >>>"));
        return;
    }
    extension->mpWidgetStack->setCurrentIndex(1);
    extension->show();
    mpMove->setText(tr("Shift Position <<<"));
    mpMovie->setText(tr("Make Movie >>>"));
    m_shiftShown = true;
    m_movieShown = false;
}

void CutlineDlg::makeMovie()
{
    const double step = fieldValue(extension->mpStepSize);
    const int steps = extension->mpNumSteps->value();
    const int row = mpCutNum->value() - 1;
    // The plot and the row are not used until this check has passed, so it has to stay ahead of
    // the lookup below.
    const QString refusal = cutlineMovieRefusal(step, steps, m_taken.plot, row);
    if (!refusal.isEmpty()) {
        information(QApplication::activeWindow(), refusal);
        return;
    }
    const Cutline& cut = m_taken.plot->display.mesh.cutlines[size_t(row)];
    // Every movie gets a window of its own, a child of this dialog.
    const auto* makeWindow = Zp5d::registry().find<MovieWindowKind>();
    if (!makeWindow)
        return;
    MovieWindow* movie = (*makeWindow)(this);
    // Frames are handed to the window one at a time as they are built, and the return value says
    // how many there were. The window is shown only after that.
    const int frames = buildCutlineMovieFrames(*m_taken.plot, cutlineStarts(cut), cutlineEnds(cut), steps, step,
                                               extension->mpHorizontal->isChecked(),
                                               [&](Plot& frame) { movie->addFrame(frame); });
    if (frames == 0) {
        // Nothing to show: the empty window is not kept.
        delete movie->window();
        return;
    }
    movie->window()->show();
    lastMovie = movie->window();
}

void CutlineDlg::shiftStep(int direction)
{
    if (!m_view || !m_view->plot())
        return;
    Plot* mesh = m_view->plot();
    const int row = mpCutNum->value() - 1;
    // The reversal of both axes goes into the delta along with the arrow's direction, since a
    // reversed axis runs the other way on the screen.
    const QPointF d = shiftDelta(direction, fieldValue(extension->mpDeltaX), fieldValue(extension->mpDeltaY),
                                 mesh->isAxisReversed(0), mesh->isAxisReversed(1));
    if (mesh->type != PlotTypeMesh || row >= storedCutlineCount(*mesh))
        return;
    const Plot* child = mesh->display.mesh.cutlines[size_t(row)].plot;
    // The child's own display tells whether this was an interface cut. A record without a child
    // plot skips the test and is shifted.
    if (child && child->display.xsection.interfaceCut) {
        information(this, tr("The requested cutline is an Interface cutline\nand hence cannot be shifted --\n"
                             "please select another plot or cutline."));
        return;
    }
    // Held for the length of the call; without an installed maker, moveCutline gets a null store.
    std::unique_ptr<FunctionsStore> functions;
    const auto* makeStore = Zp5d::registry().find<PluginMakeFunctionsStoreKind>();
    if (makeStore)
        functions = (*makeStore)(this);
    // Stands in for the plot list when there is no monitor, because moveCutline takes the list by
    // reference.
    std::vector<Plot*> none;
    std::vector<Plot*>* list = plotList();
    moveCutline(list ? *list : none, *mesh, row, d.x(), d.y(), functions.get());
    m_view->refresh();
}

// ---- dialog events and overlay

void CutlineDlg::showEvent(QShowEvent* event)
{
    // Not re-centred over the parent at every show.
    (void)event;
}

// When closeTool or closeAllTools hid the dialog, toolHidden returns early without a refresh, so
// the refresh here repaints the view. m_view is dropped last because the refresh still needs it.
// m_taken stays until the next setView.
void CutlineDlg::hideEvent(QHideEvent* event)
{
    (void)event;
    if (ToolMgr* manager = ToolMgr::instance())
        manager->toolHidden(ToolCutline);
    m_attached = false;
    if (m_view)
        m_view->refresh();
    m_view = nullptr;
}

void CutlineDlg::paintOverlay(QPainter* painter, CView* view)
{
    const Plot* plot = view ? view->plot() : nullptr;
    if (!painter || !plot || plot->type != PlotTypeMesh)
        return;
    const Plot::Area a = plot->plotArea();
    const QRect clip(QPoint(a.left, a.top), QPoint(a.right, a.bottom));
    painter->save();
    // The width is set on the pen that grf_setXorPen has just installed; set earlier, it would be
    // replaced along with the old pen. The clip keeps lines and markers inside the plot area.
    auto xorPen = [&] {
        grf_setXorPen(painter, zoomColour());
        QPen pen = painter->pen();
        pen.setWidth(cutlineWidth());
        painter->setPen(pen);
        painter->setClipRect(clip);
    };
    // The path is kept in world coordinates and converted at each paint, so it stays on the same
    // mesh points after a zoom.
    if (m_taken.path.count() > 0) {
        QPolygon polygon;
        grf_worldToDeviceArray(m_taken.path.points().data(), polygon, m_taken.path.count(), *plot, 0, 0);
        xorPen();
        painter->drawPolyline(polygon);
    }
    // A plot 700 pixels wide gets markers 10 pixels wide. The division drops fractions, so below
    // 70 pixels the size becomes 0.
    const QSize marker(plot->width / kMarkerDivisor, plot->height / kMarkerDivisor);
    for (const auto& pick : {std::make_pair(m_taken.firstPicked, m_taken.firstPick),
                             std::make_pair(m_taken.secondPicked, m_taken.secondPick)}) {
        if (!pick.first)
            continue;
        QPoint device;
        grf_worldToDevicePoint(pick.second, &device, *plot, 0);
        xorPen();
        grf_drawmark(MarkerCross, painter, device, marker);
    }
    painter->restore();
}

// Returns whether the key was consumed. T is left to others unless the interface kind is active,
// while Return is consumed in every kind, even when there is nothing to cut.
bool CutlineDlg::toolKey(int key)
{
    // Only while attached to a view; which view got the key does not matter.
    if (!m_attached || !m_view)
        return false;
    if (key == Qt::Key_T) {
        if (m_kind != Interface)
            return false;
        nextInterfacePath();
        return true;
    }
    if (key == Qt::Key_Return) {
        if (m_kind == ZigZag)
            cutZigZag();
        else if (m_kind == Interface)
            cutInterface();
        return true;
    }
    return false;
}

void installCutlineTool()
{
    setToolDialogMaker(ToolCutline, [](QWidget* parent) -> QDialog* { return new CutlineDlg(parent); });
}

} // namespace Zp2d
