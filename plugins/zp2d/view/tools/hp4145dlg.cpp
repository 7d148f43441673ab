// The HP4145 analysis form and its overlay. The state and arithmetic live in
// Hp4145Core; the form writes read-outs and asks the view to paint, and the
// paint recomputes the marker before the overlay and the line read-outs
// after it, so that the read-outs always match the picture.

#include <zp2d/view/tools/hp4145dlg.h>

#include <zp2d/view/tools/hpdial.h>

#include <zp2d/graphics/render/draw.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotpaint.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/journal/journal.h>
#include <framework/settings/settings.h>
#include <framework/settings/viewprefs.h>

#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Zp2d {

namespace {

constexpr int kDialogWidth = 466;
constexpr int kDialogHeight = 422;
constexpr int kMargin = 11;
constexpr int kSpacing = 6;
// The arrow buttons are placed by fixed coordinates, so their side, the box size and the positions
// in kArrows have to be changed together.
constexpr int kArrowSide = 31;
constexpr int kArrowBoxWidth = 150;
constexpr int kArrowBoxHeight = 135;
constexpr int kDialSide = 100;
// The reticule is the plot's grid: bit 2 of the general flag word.
constexpr int kGridFlag = 0x2;
// The marker circle: 11 pixels across, a full circle in sixteenths of a degree.
constexpr int kMarkerRadius = 5;
constexpr int kFullCircle = 5760;
// Half the arms of the small cursor cross.
constexpr int kCrossArm = 10;
// The marker is mapped for all curves; cursors and lines with the log flag.
constexpr int kAllCurves = 2;
// Legend labels: text scale and anchor.
constexpr int kLegendScale = 1;
constexpr int kLegendAlign = 1;

// Labels, button texts and shortcuts are looked up in this one translation context, so a
// translation can change a mnemonic and its shortcut together.
QString formText(const char* text) { return QCoreApplication::translate("Hp4145DlgBase", text); }

QString dash() { return QStringLiteral("-"); }

// A null text gives an icon button with neither text nor shortcut; the shortcut argument is then
// ignored.
QPushButton* button(QWidget* parent, const char* name, const char* text, const char* shortcut)
{
    auto* b = new QPushButton(parent);
    b->setObjectName(QLatin1String(name));
    if (text) {
        b->setText(formText(text));
        // Must follow setText, because Qt derives a shortcut from the ampersand in the text and
        // would replace this one. It matters for the Legend button, whose underlined letter is E
        // but whose shortcut is Alt+Y.
        b->setShortcut(QKeySequence(formText(shortcut)));
    }
    return b;
}

QLabel* label(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(formText(text), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QLineEdit* readout(QWidget* parent, const char* name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    return e;
}

// The extended segment of line n in device pixels; false without a driving cursor.
bool lineDevicePoints(const Plot& plot, const Hp4145Core& core, int n, QPoint* from, QPoint* to)
{
    // Found first because the cursor supplies the second end of the segment; -1 would be no valid
    // index into the cursors.
    const int c = core.cursorOfLine(n);
    if (c < 0)
        return false;
    double segment[4] = {core.lines[size_t(n)].x, core.lines[size_t(n)].y, core.cursors[size_t(c)].x,
                         core.cursors[size_t(c)].y};
    // The core's log flag is used for both the extension and the mapping to pixels; different
    // flags would put the line beside its own cursor.
    plot.extendToWorld(segment, core.logFlag);
    const QPointF world[2] = {QPointF(segment[0], segment[1]), QPointF(segment[2], segment[3])};
    QPolygon device;
    grf_worldToDeviceArray(world, device, 2, plot, core.logFlag, -1);
    if (device.size() < 2)
        return false;
    *from = device[0];
    *to = device[1];
    return true;
}

// Does nothing for a line without a driving cursor, so callers need not test for one. The pen is a
// copy of the base reduced to width 1, which keeps lines thin even when the cursor drawn before
// them was the selected one.
void drawLine(QPainter* painter, const Plot& plot, const Hp4145Core& core, int n, const QPen& base)
{
    QPoint from, to;
    if (!lineDevicePoints(plot, core, n, &from, &to))
        return;
    QPen pen = base;
    pen.setWidth(1);
    painter->setPen(pen);
    // The clip stays set on the painter after the call, and later drawing is cut to the plot area
    // too.
    painter->setClipRect(plotAreaRect(plot));
    painter->drawLine(from, to);
}

} // namespace

// The form is built first because the connections need its buttons. Handlers are wrapped in
// lambdas that drop the checked argument of clicked and supply the direction or line number.
Hp4145Dlg::Hp4145Dlg(QWidget* parent) : QDialog(parent, Qt::WindowFlags())
{
    buildForm();
    connect(mpCreate, &QPushButton::clicked, this, [this] { createCursor(); });
    connect(mpSelect, &QPushButton::clicked, this, [this] { selectNextCursor(); });
    connect(mpDelete, &QPushButton::clicked, this, [this] { deleteCursor(); });
    connect(mpSize, &QPushButton::clicked, this, [this] { toggleCursorSize(); });
    // Up is +1 because cursor steps are counted in world coordinates, where y grows upwards, and
    // not in device pixels.
    connect(mpUp, &QPushButton::clicked, this, [this] { moveCursor(0, 1); });
    connect(mpDown, &QPushButton::clicked, this, [this] { moveCursor(0, -1); });
    connect(mpLeft, &QPushButton::clicked, this, [this] { moveCursor(-1, 0); });
    connect(mpRight, &QPushButton::clicked, this, [this] { moveCursor(1, 0); });
    connect(mpJump, &QPushButton::clicked, this, [this] { cursorToMarker(); });
    connect(mpSkip, &QPushButton::clicked, this, [this] { skipCurve(); });
    connect(mpLine1, &QPushButton::clicked, this, [this] { toggleLine(0); });
    connect(mpLine2, &QPushButton::clicked, this, [this] { toggleLine(1); });
    connect(mpReticule, &QPushButton::clicked, this, [this] { toggleReticule(); });
    connect(mpLegend, &QPushButton::clicked, this, [this] { toggleLegend(); });
    // Accepting hides the dialog, so the OK button ends in hideEvent, which detaches the tool from
    // its view.
    connect(mpOk, &QPushButton::clicked, this, &QDialog::accept);
    // The dial is connected by callback; its step may be negative and is passed on unchanged to
    // the core, which wraps at the ends of the curve.
    mpDial->setCallback([this](int step) { moveMarker(step); });
}

Hp4145Dlg::~Hp4145Dlg() = default;

// Lays out four columns over a separator, the read-out grid and the OK button. Besides the widgets
// it fills lineReadouts, so it has to run once before a read-out is written.
void Hp4145Dlg::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("Hp4145DlgBase"));
    setWindowTitle(formText("HP4145"));
    setProperty("caption", formText("Zephrane: HP4145"));
    resize(kDialogWidth, kDialogHeight);

    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    outer->setSpacing(kSpacing);

    auto* columns = new QHBoxLayout;
    columns->setSpacing(kSpacing);
    // Column 1: the cursor buttons.
    auto* c1 = new QVBoxLayout;
    c1->setSpacing(kSpacing);
    mpCreate = button(this, "mpCreate", "&Create", "Alt+C");
    mpSelect = button(this, "mpSelect", "&Select", "Alt+S");
    mpDelete = button(this, "mpDelete", "&Delete", "Alt+D");
    mpSize = button(this, "mpSize", "Si&ze", "Alt+Z");
    for (QPushButton* b : {mpCreate, mpSelect, mpDelete, mpSize})
        c1->addWidget(b);
    columns->addLayout(c1);
    // Column 2: the arrows.
    auto* c2 = new QVBoxLayout;
    c2->setSpacing(kSpacing);
    auto* heading2 = new QHBoxLayout;
    heading2->setSpacing(kSpacing);
    heading2->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mpCursorTopLbl = label(this, "mpCursorTopLbl", "Cursor");
    heading2->addWidget(mpCursorTopLbl);
    heading2->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    c2->addLayout(heading2);
    // This box gets no layout, which is why the fixed geometry of the buttons inside it holds.
    auto* arrows = new QGroupBox(this);
    arrows->setObjectName(QStringLiteral("buttonGroup108"));
    arrows->setMinimumSize(kArrowBoxWidth, kArrowBoxHeight);
    // Each entry points at the member it fills, so one loop can create the buttons and store them.
    // The pitch is 40 pixels and the side 31, which leaves gaps of 9; the right button ends at 100
    // + 31 = 131 of 150 and the lowest at 90 + 31 = 121 of 135.
    const struct {
        QPushButton** member;
        const char* name;
        const char* icon;
        int x;
        int y;
    } kArrows[] = {
        {&mpUp, "mpUp", ":/icons/images/zp2d_up.png", 60, 10},
        {&mpLeft, "mpLeft", ":/icons/images/zp2d_left.png", 20, 50},
        {&mpJump, "mpJump", ":/icons/images/zp2d_hptomarker.png", 60, 50},
        {&mpRight, "mpRight", ":/icons/images/zp2d_right.png", 100, 50},
        {&mpDown, "mpDown", ":/icons/images/zp2d_down.png", 60, 90},
    };
    for (const auto& a : kArrows) {
        QPushButton* b = button(arrows, a.name, nullptr, nullptr);
        b->setGeometry(a.x, a.y, kArrowSide, kArrowSide);
        b->setIcon(QIcon(QLatin1String(a.icon)));
        *a.member = b;
    }
    c2->addWidget(arrows);
    columns->addLayout(c2);
    // Column 3: the marker's dial.
    auto* c3 = new QVBoxLayout;
    c3->setSpacing(kSpacing);
    auto* heading3 = new QHBoxLayout;
    heading3->setSpacing(kSpacing);
    heading3->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mpMarkerTopLbl = label(this, "mpMarkerTopLbl", "Marker");
    mpMarkerTopLbl->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    heading3->addWidget(mpMarkerTopLbl);
    heading3->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    c3->addLayout(heading3);
    mpDial = new HpDial(this);
    mpDial->setObjectName(QStringLiteral("mpDial"));
    mpDial->setMinimumSize(kDialSide, kDialSide);
    mpDial->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Minimum);
    c3->addWidget(mpDial);
    mpSkip = button(this, "mpSkip", "S&kip", "Alt+K");
    c3->addWidget(mpSkip);
    columns->addLayout(c3);
    // Column 4: options.
    auto* c4 = new QVBoxLayout;
    c4->setSpacing(kSpacing);
    mpOptionsTopLbl = label(this, "mpOptionsTopLbl", "Options");
    c4->addWidget(mpOptionsTopLbl);
    mpLine1 = button(this, "mpLine1", "&Line 1", "Alt+L");
    mpLine2 = button(this, "mpLine2", "L&ine 2", "Alt+I");
    mpReticule = button(this, "mpReticule", "&Reticule", "Alt+R");
    mpLegend = button(this, "mpLegend", "L&egend", "Alt+Y");
    for (QPushButton* b : {mpLine1, mpLine2, mpReticule, mpLegend})
        c4->addWidget(b);
    columns->addLayout(c4);
    outer->addLayout(columns);

    auto* line1 = new QFrame(this);
    line1->setObjectName(QStringLiteral("line1"));
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Sunken);
    outer->addWidget(line1);

    auto* grid = new QGridLayout;
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(kSpacing);
    // The fields have to exist before the row table below, which copies their pointers.
    mpCursorX = readout(this, "mpCursorX");
    mpCursorY = readout(this, "mpCursorY");
    mpMarkerX = readout(this, "mpMarkerX");
    mpMarkerY = readout(this, "mpMarkerY");
    mpLine1X = readout(this, "mpLine1X");
    mpLine1Y = readout(this, "mpLine1Y");
    mpLine1G = readout(this, "mpLine1G");
    mpLine1invG = readout(this, "mpLine1invG");
    mpLine2X = readout(this, "mpLine2X");
    mpLine2Y = readout(this, "mpLine2Y");
    mpLine2G = readout(this, "mpLine2G");
    mpLine2invG = readout(this, "mpLine2invG");
    // A row is a title, then two pairs of label and field. The gradient rows have no title of
    // their own and continue the line named in the row above.
    const struct {
        const char* name;
        const char* text; // null: a spacer
        const char* leftName;
        const char* leftText;
        QLineEdit* left;
        const char* rightName;
        const char* rightText;
        QLineEdit* right;
    } kRows[] = {
        {"mpCursorLbl", "Cursor", "mpCursorXLbl", "x:", mpCursorX, "mpCursorYLbl", "y:", mpCursorY},
        {"mpMarkerLbl", "Marker", "mpMarkerXLbl", "x:", mpMarkerX, "mpMarkerYLbl", "y:", mpMarkerY},
        {"mpLine1Lbl", "Line #1", "mpLine1XLbl", "x int:", mpLine1X, "mpLine1YLbl", "y int:", mpLine1Y},
        {nullptr, nullptr, "mpLine1GLbl", "grad:", mpLine1G, "mpLine1invGLbl", "1/grad:", mpLine1invG},
        {"mpLine2Lbl", "Line #2", "mpLine2XLbl", "x int:", mpLine2X, "mpLine2YLbl", "y int:", mpLine2Y},
        {nullptr, nullptr, "mpLine2GLbl", "grad:", mpLine2G, "mpLine2invGLbl", "1/grad:", mpLine2invG},
    };
    int row = 0;
    for (const auto& r : kRows) {
        if (r.name)
            grid->addWidget(label(this, r.name, r.text), row, 0);
        else
            grid->addItem(new QSpacerItem(20, 20, QSizePolicy::Minimum, QSizePolicy::Minimum), row, 0);
        grid->addWidget(label(this, r.leftName, r.leftText), row, 1);
        grid->addWidget(r.left, row, 2);
        grid->addWidget(label(this, r.rightName, r.rightText), row, 3);
        grid->addWidget(r.right, row, 4);
        ++row;
    }
    outer->addLayout(grid);

    auto* bottom = new QHBoxLayout;
    bottom->setSpacing(kSpacing);
    bottom->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mpOk = button(this, "mpOk", "OK", nullptr);
    // Clears the shortcut explicitly; the button is reached as the default button through the
    // Enter key.
    mpOk->setShortcut(QKeySequence());
    mpOk->setDefault(true);
    bottom->addWidget(mpOk);
    outer->addLayout(bottom);

    // Focus order from the cursor buttons to the read-outs and OK. The dial is not part of this
    // chain, and a new input widget has to be entered here to get its place.
    QWidget* order[] = {mpCreate,  mpSelect,  mpDelete, mpSize,   mpUp,     mpLeft,     mpJump,  mpRight,
                        mpDown,    mpSkip,    mpLine1,  mpLine2,  mpReticule, mpLegend, mpCursorX, mpCursorY,
                        mpMarkerX, mpMarkerY, mpLine1X, mpLine1Y, mpLine1G, mpLine1invG, mpLine2X, mpLine2Y,
                        mpLine2G,  mpLine2invG, mpOk};
    // Starts at 1 because each call links an entry to the one before it.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);

    // The second index is the meaning of the field: 0 x intercept, 1 y intercept, 2 gradient, 3
    // inverse gradient. updateLineReadout writes by these indices, so the order must match there.
    QLineEdit* fields[2][4] = {{mpLine1X, mpLine1Y, mpLine1G, mpLine1invG}, {mpLine2X, mpLine2Y, mpLine2G, mpLine2invG}};
    for (int n = 0; n < 2; ++n)
        for (int k = 0; k < 4; ++k)
            lineReadouts[n][k] = fields[n][k];
}

// The three mouse handlers are empty: the tool is driven from the form's buttons and the dial, and
// clicks in the view do not move a marker or cursor.
void Hp4145Dlg::mousePress(QMouseEvent*, CView*) {}
void Hp4145Dlg::mouseMove(QMouseEvent*) {}
void Hp4145Dlg::mouseRelease(QMouseEvent*) {}

// Takes over a view together with its current plot. An xy plot resets the whole tool, while
// another type or a view without a plot is handed to the core, whose marker functions then refuse
// it.
void Hp4145Dlg::setView(CView* view)
{
    m_view = view;
    if (!view) {
        // The read-outs keep their texts, copies of what was shown.
        core.attach(nullptr);
        return;
    }
    m_taken.plot = view->plot();
    if (m_taken.plot && m_taken.plot->type == PlotTypeXY)
        resetForPlot(m_taken.plot);
    else
        core.attach(m_taken.plot); // kept only to be refused: nothing of it is read
}

// The plot is stored before refreshView, which does nothing without one, and paintOverlay later
// compares the view's plot with it.
void Hp4145Dlg::resetForPlot(Plot* plot)
{
    m_taken.plot = plot;
    core.attach(plot);
    refreshView();
}

// Returns the position stored by the latest updateMarker and does not recompute it, so overlay and
// read-outs show the same point. The output is written even when the result is false and then
// holds an older or initial value.
bool Hp4145Dlg::marker(QPointF* at) const
{
    if (at)
        *at = m_taken.marker;
    return m_taken.markerValid;
}

// Asks for a repaint and leaves the marker and line fields to paintOverlay, so handlers need not
// write those themselves.
void Hp4145Dlg::refreshView()
{
    if (m_view && m_taken.plot)
        m_view->refresh();
}

// The index is not checked: callers pass the line number of a cursor that was tested to be 0 or
// more.
void Hp4145Dlg::dashLine(int n)
{
    for (QLineEdit* e : lineReadouts[n])
        e->setText(dash());
}

void Hp4145Dlg::dashCursor()
{
    mpCursorX->setText(dash());
    mpCursorY->setText(dash());
}

// With no cursor selected the fields keep their text, so the dashes written before the last cursor
// was deleted remain.
void Hp4145Dlg::showSelectedCursor()
{
    if (core.selected < 0 || core.selected >= core.cursorCount)
        return;
    mpCursorX->setText(hpNumber(core.cursors[size_t(core.selected)].x));
    mpCursorY->setText(hpNumber(core.cursors[size_t(core.selected)].y));
}

// Resolves the marker indices again at each paint, because the dial, a curve change or new data
// may have moved the point. On a logarithmic axis the fields show the logarithm: a value of 1e-6
// reads -6.
void Hp4145Dlg::updateMarker()
{
    if (!m_taken.plot)
        return;
    QPointF at;
    m_taken.markerValid = core.markerPosition(&at);
    if (m_taken.markerValid)
        m_taken.marker = at;
    mpMarkerX->setText(m_taken.markerValid ? hpNumber(m_taken.marker.x()) : dash());
    mpMarkerY->setText(m_taken.markerValid ? hpNumber(m_taken.marker.y()) : dash());
}

// Goes through the driven lines and the lines that are on; updateLineReadout itself passes over a
// line that no cursor drives.
void Hp4145Dlg::updateLineReadouts()
{
    for (int i = 0; i < core.cursorCount; ++i)
        if (core.cursors[size_t(i)].line >= 0)
            updateLineReadout(core.cursors[size_t(i)].line);
    for (int n = 0; n < 2; ++n)
        if (core.lines[size_t(n)].on)
            updateLineReadout(n);
}

void Hp4145Dlg::updateLineReadout(int n)
{
    // Without a driving cursor the core returns empty texts, which would wipe out the dashes, so
    // the fields are left alone.
    if (!m_taken.plot || n < 0 || n > 1 || core.cursorOfLine(n) < 0)
        return;
    const Hp4145LineTexts t = core.lineTexts(n);
    lineReadouts[n][0]->setText(t.xIntercept);
    lineReadouts[n][1]->setText(t.yIntercept);
    lineReadouts[n][2]->setText(t.gradient);
    lineReadouts[n][3]->setText(t.inverse);
}

void Hp4145Dlg::createCursor()
{
    // The core selects the new cursor, so the call after this shows the coordinates of the
    // window's centre.
    if (core.cursorCount >= Hp4145Core::kMaxCursors || !m_taken.plot || !core.createCursor())
        return;
    showSelectedCursor();
    refreshView();
}

// Dashes the lines of the old and the new cursor before the selection moves. The next paint fills
// the line fields again; the cursor fields are written when a cursor is created, deleted or moved.
void Hp4145Dlg::selectNextCursor()
{
    if (core.cursorCount < 2)
        return;
    // Must match the step in the core's selectNextCursor, or the wrong line would be dashed.
    const int next = (core.selected + 1) % core.cursorCount;
    if (core.selected >= 0 && core.cursors[size_t(core.selected)].line >= 0)
        dashLine(core.cursors[size_t(core.selected)].line);
    if (core.cursors[size_t(next)].line >= 0)
        dashLine(core.cursors[size_t(next)].line);
    dashCursor();
    core.selectNextCursor();
    refreshView();
}

// The dashes are written before the core deletes, because afterwards the link from the deleted
// cursor to its line is lost. The paint refills the lines still driven, and the line of the
// deleted cursor keeps its dashes.
void Hp4145Dlg::deleteCursor()
{
    if (core.cursorCount < 1)
        return;
    for (int i = 0; i < core.cursorCount; ++i)
        if (core.cursors[size_t(i)].line >= 0)
            dashLine(core.cursors[size_t(i)].line);
    dashCursor();
    core.deleteCursor();
    // Shows the cursor that became selected; when none is left this does nothing.
    showSelectedCursor();
    refreshView();
}

void Hp4145Dlg::toggleCursorSize()
{
    if (core.cursorCount < 1 || core.selected < 0)
        return;
    // The line number is tested because -1, a cursor without a line, would be an invalid index for
    // dashLine.
    if (core.cursors[size_t(core.selected)].line >= 0)
        dashLine(core.cursors[size_t(core.selected)].line);
    dashCursor();
    core.toggleCursorSize();
    refreshView();
}

void Hp4145Dlg::moveCursor(int dx, int dy)
{
    if (core.cursorCount < 1 || !m_taken.plot)
        return;
    // A step that would leave the window changes nothing in that direction, so the fields are
    // written from the cursor and not from dx and dy.
    core.moveCursor(dx, dy);
    showSelectedCursor();
    refreshView();
}

void Hp4145Dlg::cursorToMarker()
{
    if (core.cursorCount < 1)
        return;
    // Fails when there is no cursor selected or the marker has no data point; the picture is then
    // still correct and needs no repaint.
    if (core.cursorToMarker())
        refreshView();
}

void Hp4145Dlg::skipCurve()
{
    if (!m_taken.plot)
        return;
    core.skipCurve();
    refreshView();
}

// The line number indexes core.lines before the core checks it, so it must be 0 or 1. Switching a
// line on can fail, for instance when the selected cursor already drives the other line.
void Hp4145Dlg::toggleLine(int n)
{
    if (core.cursorCount < 1)
        return;
    if (core.lines[size_t(n)].on)
        refreshView();
    if (core.toggleLine(n))
        refreshView();
}

void Hp4145Dlg::toggleReticule()
{
    if (!m_view || !m_taken.plot)
        return;
    Zp5d::Journal::CJournal* journal = m_view->journal();
    // The scope is opened before the flag word changes, so that the change lies within the
    // transaction named below.
    Zp5d::Journal::CTransactionScope scope(journal);
    // Flips one bit and keeps the others: a flag word of 5 becomes 7, and 5 again on the next
    // click.
    m_taken.plot->setFlagWord(0, m_taken.plot->flags[0] ^ kGridFlag);
    // The journal pointer may be null and recording may be off; the reticule is switched in either
    // case and only the commit is left out.
    if (journal && journal->isRecording())
        journal->commitTransaction(QCoreApplication::translate("Undo", "Draw Reticule"));
    refreshView();
}

// Changes just the switch; the label texts are produced by the next paint, when marker and line
// values are up to date.
void Hp4145Dlg::toggleLegend()
{
    core.legend = !core.legend;
    refreshView();
}

void Hp4145Dlg::moveMarker(int step)
{
    if (!m_taken.plot)
        return;
    core.moveMarker(step);
    refreshView();
}

// Refuses a view other than the attached one and a view that has since received another plot,
// because the marker indices and cursor positions belong to the plot taken in setView or
// resetForPlot.
void Hp4145Dlg::paintOverlay(QPainter* painter, CView* view)
{
    if (!painter || !view || view != m_view || !m_taken.plot || view->plot() != m_taken.plot)
        return;
    updateMarker();
    drawHp4145Overlay(painter, *m_taken.plot, *this);
    updateLineReadouts();
}

void Hp4145Dlg::showEvent(QShowEvent* event)
{
    (void)event; // not re-centred over the parent
}

void Hp4145Dlg::hideEvent(QHideEvent* event)
{
    (void)event;
    // The manager's reset refreshes the view and the main window's actions.
    CView* view = m_view;
    if (ToolMgr* manager = ToolMgr::instance())
        manager->toolHidden(ToolHp4145);
    // Uses the pointer saved before the manager was called, so the refresh reaches the view even
    // if the reset has changed m_view.
    if (view)
        view->refresh();
    // From here on paintOverlay refuses to draw, since no view matches a null pointer and a null
    // view is rejected as well.
    m_view = nullptr;
    core.attach(nullptr);
}

// Keeps one label per code in the plot itself: the first label whose link equals the code gets the
// new text, and a label is added when none is found. Repeated paints therefore reuse it and do not
// pile up labels.
void showHp4145LegendLabel(QPainter* painter, Plot& plot, const QString& text, int code)
{
    int index = -1;
    for (int i = 0; i < int(plot.labels.size()); ++i) {
        if (plot.labels[size_t(i)].link == std::uint64_t(code)) {
            index = i;
            break;
        }
    }
    const QColor colour = plotForegroundColour();
    if (index >= 0) {
        // Only the text is filled in, and the mask passed with it must stay limited to that field;
        // otherwise the default position and colour of this object would replace those of the
        // existing label.
        ZPLabel changed;
        changed.text = text;
        plot.setLabel(index, changed, 0x1);
    } else {
        ZPLabel added;
        added.link = std::uint64_t(code);
        added.text = text;
        added.colour = colour;
        added.scale = kLegendScale;
        added.align = kLegendAlign;
        added.visible = true;
        QPointF from, to;
        plot.defaultLabelPosition(&from, &to);
        // Both ends are set to the same default point, so the label starts without a distance
        // between them.
        added.fromX = added.toX = from.x();
        added.fromY = added.toY = from.y();
        index = plot.addLabel(added);
    }
    // Draws the plot's own entry, looked up again by index, because the local objects hold just
    // part of the data. Without a painter the label is updated but not drawn.
    if (painter && index >= 0)
        if (const ZPLabel* shown = plot.labelAt(index))
            grf_drawLabel(painter, plot, *shown, shown->colour);
}

// Draws the marker, the cursors, the lines and then the legend. It relies on the marker stored by
// updateMarker, so it has to run after that call within a paint.
void drawHp4145Overlay(QPainter* painter, Plot& plot, const Hp4145Dlg& tool)
{
    const Hp4145Core& core = tool.core;
    QPen pen = painter->pen();
    pen.setColor(plotForegroundColour());
    const QRect area = plotAreaRect(plot);

    QPointF marker;
    const bool hasMarker = tool.marker(&marker);
    painter->setClipRect(area);
    if (hasMarker) {
        QPoint p;
        grf_worldToDevicePoint(marker, &p, plot, kAllCurves);
        painter->setPen(pen);
        // The box is centred on the marker's pixel: for a marker at (100, 50) it starts at (95,
        // 45) with sides of 11.
        painter->drawArc(p.x() - kMarkerRadius, p.y() - kMarkerRadius, 2 * kMarkerRadius + 1, 2 * kMarkerRadius + 1, 0,
                         kFullCircle);
    }
    for (int i = 0; i < core.cursorCount; ++i) {
        const Hp4145Cursor& c = core.cursors[size_t(i)];
        QPoint p;
        grf_worldToDevicePoint(QPointF(c.x, c.y), &p, plot, core.logFlag);
        QPen cursorPen = pen;
        // The selected cursor is told apart by a line width of 2.
        cursorPen.setWidth(i == core.selected ? 2 : 1);
        painter->setPen(cursorPen);
        if (c.style == 0) {
            painter->drawLine(p.x() - kCrossArm, p.y(), p.x() + kCrossArm, p.y());
            painter->drawLine(p.x(), p.y() - kCrossArm, p.x(), p.y() + kCrossArm);
        } else {
            // The cross-hair spans the plot area; 1 is added because right() and bottom() of a
            // QRect name its last pixel and not the edge after it.
            painter->drawLine(area.left(), p.y(), area.right() + 1, p.y());
            painter->drawLine(p.x(), area.top(), p.x(), area.bottom() + 1);
        }
        if (c.line >= 0)
            drawLine(painter, plot, core, c.line, pen);
    }
    for (int n = 0; n < 2; ++n)
        if (core.lines[size_t(n)].on)
            drawLine(painter, plot, core, n, pen);
    // Past this point painting also changes the plot, since the legend entries are labels stored
    // in it. That is why the plot is not passed as const.
    if (!core.legend)
        return;
    const QString markerX = hasMarker ? hpNumber(marker.x()) : dash();
    const QString markerY = hasMarker ? hpNumber(marker.y()) : dash();
    // Without a data point this reads MKR: (-, -), so the label does not keep an outdated
    // position.
    showHp4145LegendLabel(painter, plot, QStringLiteral("MKR: (%1, %2)").arg(markerX, markerY), LegendMarker);
    if (core.cursorCount > 0 && core.selected >= 0) {
        const Hp4145Cursor& c = core.cursors[size_t(core.selected)];
        showHp4145LegendLabel(painter, plot, QStringLiteral("CSR: (%1, %2)").arg(hpNumber(c.x), hpNumber(c.y)),
                              LegendCursor);
    }
    for (int n = 0; n < 2; ++n) {
        const int c = core.cursorOfLine(n);
        // A legend text needs both ends of the line, so a line that is on but has no driving
        // cursor is left out.
        if (!core.lines[size_t(n)].on || c < 0)
            continue;
        const Hp4145Line& line = core.lines[size_t(n)];
        const Hp4145Cursor& cursor = core.cursors[size_t(c)];
        // Takes the raw points and not the segment extended for the view, so the equation comes
        // from the fixed point and the cursor themselves.
        showHp4145LegendLabel(painter, plot,
                              hp4145LineLegend(n, QPointF(line.x, line.y), QPointF(cursor.x, cursor.y)),
                              n == 0 ? LegendLine1 : LegendLine2);
    }
}

// Registers a maker and creates no dialog yet. It has to run before the tool is first requested;
// the parent passed to the maker then owns the dialog.
void installHp4145Tool()
{
    setToolDialogMaker(ToolHp4145, [](QWidget* parent) -> QDialog* { return new Hp4145Dlg(parent); });
}

} // namespace Zp2d
