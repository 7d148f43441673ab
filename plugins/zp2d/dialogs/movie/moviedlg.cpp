// The movie tool and its frame widget.

#include <zp2d/dialogs/movie/moviedlg.h>

#include <zp2d/dialogs/movie/movieexportdlg.h>

#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/view/view2d.h>

#include <framework/views/abstractviewmanager.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QIcon>
#include <QKeySequence>
#include <QLabel>
#include <QPaintEvent>
#include <QPainter>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace Zp2d {

namespace {

// The form's sizes.
constexpr int kDialogWidth = 507;
constexpr int kDialogHeight = 511;
constexpr int kFrameMinimum = 400;
constexpr int kIconButtonSize = 31;
constexpr int kMargin = 11;
constexpr int kSpacing = 6;
// The private drawing view only lends its painting code; its own size is
// never used.
constexpr int kPrivateViewSize = 5;

// Looks the text up in the MovieDlgBase context, while movieText uses MovieDlg. The same words
// asked for through the other helper can miss their translation and then appear untranslated.
QString formText(const char* text)
{
    return QCoreApplication::translate("MovieDlgBase", text);
}

QString movieText(const char* text)
{
    return QCoreApplication::translate("MovieDlg", text);
}

QPushButton* iconButton(QWidget* parent, const char* name, const char* icon)
{
    auto* button = new QPushButton(parent);
    button->setObjectName(QLatin1String(name));
    button->setIcon(QIcon(QLatin1String(icon)));
    button->setFixedSize(kIconButtonSize, kIconButtonSize);
    return button;
}

// Clamps the slider position before indexing the table, so -1 reads the first interval and
// kMovieSpeedCount the last. The result is in milliseconds, as the timer takes it.
int speedInterval(int position)
{
    if (position < 0)
        position = 0;
    if (position >= kMovieSpeedCount)
        position = kMovieSpeedCount - 1;
    return kMovieSpeedIntervals[position];
}

// The levels are removed while the plot still exists, then the plot goes. clearFrames passes each
// frame made by addFrame through here.
void deleteFrame(Plot* frame)
{
    frame->removeAllLevels();
    delete frame;
}

} // namespace

// ---- the frame widget

MovieFrame::MovieFrame(QWidget* parent) : QWidget(parent)
{
    // Outside the view manager: a view made with it would get a thumbnail.
    m_view = std::make_unique<View>(nullptr, kPrivateViewSize, kPrivateViewSize);
}

MovieFrame::~MovieFrame() = default;

// Draws nothing when the index matches no frame, as with the -1 that clearFrames sets. The widget
// only borrows the plots; the dialog deletes them.
void MovieFrame::paintEvent(QPaintEvent* event)
{
    event->accept();
    if (m_index < 0 || m_index >= int(m_frames.size()) || !m_frames[size_t(m_index)])
        return;
    m_view->paintPlot(m_frames[size_t(m_index)], this);
}

// The export paints through this same private view, so its pictures come from the same painting
// code as the ones on screen.
void MovieFrame::paintPlot(Plot* plot, QPaintDevice* device)
{
    if (plot)
        m_view->paintPlot(plot, device);
}

// ---- the tool

MovieDlg::MovieDlg(QWidget* parent, CView* view, bool framesGiven)
    : QDialog(parent), m_framesGiven(framesGiven)
{
    m_view = view;
    setObjectName(QStringLiteral("MovieDlgBase"));
    setWindowTitle(formText("Movie"));
    resize(kDialogWidth, kDialogHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    outer->setSpacing(kSpacing);

    mpFrame = new MovieFrame(this);
    mpFrame->setObjectName(QStringLiteral("mpFrame"));
    mpFrame->setMinimumSize(kFrameMinimum, kFrameMinimum);
    mpFrame->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    outer->addWidget(mpFrame, 1);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(kSpacing);
    mpRewind = iconButton(this, "mpRewind", ":/icons/images/zp2d_rew.png");
    mpPlayB = iconButton(this, "mpPlayB", ":/icons/images/zp2d_playb.png");
    mpStop = iconButton(this, "mpStop", ":/icons/images/zp2d_stop16.png");
    mpPlayF = iconButton(this, "mpPlayF", ":/icons/images/zp2d_playf.png");
    mpFF = iconButton(this, "mpFF", ":/icons/images/zp2d_ff.png");
    mpPrevF = iconButton(this, "mpPrevF", ":/icons/images/zp2d_prevf.png");
    mpNextF = iconButton(this, "mpNextF", ":/icons/images/zp2d_nextf.png");
    mpRepeat = iconButton(this, "mpRepeat", ":/icons/images/zp2d_repeat.png");
    // Checkable because it is a state, not an action: tick() and exportMovie() read it when they
    // need it, and no click handler is connected.
    mpRepeat->setCheckable(true);
    for (QPushButton* b : {mpRewind, mpPlayB, mpStop, mpPlayF, mpFF, mpPrevF, mpNextF})
        controls->addWidget(b);
    controls->addStretch(1);
    controls->addWidget(mpRepeat);

    auto* speed = new QVBoxLayout;
    mpSpeed = new QSlider(Qt::Horizontal, this);
    mpSpeed->setObjectName(QStringLiteral("mpSpeed"));
    // Slider positions are indices into the interval table, so the range has to follow
    // kMovieSpeedCount.
    mpSpeed->setRange(0, kMovieSpeedCount - 1);
    mpSpeed->setPageStep(1);
    mpSpeed->setValue(kMovieDefaultSpeed);
    speed->addWidget(mpSpeed);
    auto* speedLabels = new QHBoxLayout;
    mpSlowLbl = new QLabel(formText("Slow"), this);
    mpSlowLbl->setObjectName(QStringLiteral("mpSlowLbl"));
    mpFastLbl = new QLabel(formText("Fast"), this);
    mpFastLbl->setObjectName(QStringLiteral("mpFastLbl"));
    speedLabels->addWidget(mpSlowLbl);
    speedLabels->addStretch(1);
    speedLabels->addWidget(mpFastLbl);
    speed->addLayout(speedLabels);
    controls->addLayout(speed);
    outer->addLayout(controls);

    auto* bottom = new QHBoxLayout;
    mpFrameNum = new QLabel(formText("Frame: 1"), this);
    mpFrameNum->setObjectName(QStringLiteral("mpFrameNum"));
    bottom->addWidget(mpFrameNum);
    bottom->addStretch(1);
    mpExport = new QPushButton(formText("&Export..."), this);
    mpExport->setObjectName(QStringLiteral("mpExport"));
    // Set after the text, because giving a button new text replaces its shortcut with the one the
    // text defines.
    mpExport->setShortcut(QKeySequence(formText("Alt+E")));
    bottom->addWidget(mpExport);
    mpOk = new QPushButton(formText("OK"), this);
    mpOk->setObjectName(QStringLiteral("mpOk"));
    mpOk->setDefault(true);
    bottom->addWidget(mpOk);
    outer->addLayout(bottom);

    setTabOrder(mpRewind, mpPlayB);
    setTabOrder(mpPlayB, mpStop);
    setTabOrder(mpStop, mpPlayF);
    setTabOrder(mpPlayF, mpFF);
    setTabOrder(mpFF, mpPrevF);
    setTabOrder(mpPrevF, mpNextF);
    setTabOrder(mpNextF, mpRepeat);
    setTabOrder(mpRepeat, mpSpeed);
    setTabOrder(mpSpeed, mpExport);
    setTabOrder(mpExport, mpOk);

    m_timer = new QTimer(this);
    // The timer repeats, so one start keeps tick() running until something stops it.
    m_timer->setSingleShot(false);
    connect(m_timer, &QTimer::timeout, this, [this] { tick(); });
    connect(mpRewind, &QPushButton::clicked, this, [this] { rewind(); });
    connect(mpPlayB, &QPushButton::clicked, this, [this] { playBackward(); });
    connect(mpStop, &QPushButton::clicked, this, [this] { stop(); });
    connect(mpPlayF, &QPushButton::clicked, this, [this] { playForward(); });
    connect(mpFF, &QPushButton::clicked, this, [this] { fastForward(); });
    connect(mpPrevF, &QPushButton::clicked, this, [this] { previousFrame(); });
    connect(mpNextF, &QPushButton::clicked, this, [this] { nextFrame(); });
    connect(mpExport, &QPushButton::clicked, this, [this] { exportMovie(); });
    connect(mpOk, &QPushButton::clicked, this, [this] { ok(); });
}

// showEvent reads this pointer to find the selected views, so it has to be set before the dialog
// is shown. Setting it does not rebuild the frames by itself.
void MovieDlg::setView(CView* view)
{
    m_view = view;
}

void MovieDlg::exportMovie()
{
    // The export dialog is made at the first click and reused after that; this dialog is its
    // parent and deletes it.
    if (!m_exportDlg) {
        m_exportDlg = new MovieExportDlg(this, m_view);
        // Without a view whose selection could stand for its frames (a
        // cutline movie, or a view closed since) the export writes the
        // copies the movie plays.
        m_exportDlg->setFrameSource([this] {
            // The list is built from m_frames at each call, so it follows later changes. The
            // painters hold plain pointers to the frames and must not be used after clearFrames
            // has deleted them.
            std::vector<MovieFramePainter> painters;
            for (Plot* frame : m_frames)
                painters.push_back([this, frame](QPaintDevice* device) {
                    mpFrame->paintPlot(frame, device);
                    return true;
                });
            return painters;
        });
    }
    m_exportDlg->repeat = mpRepeat->isChecked();
    // Milliseconds become the hundredths of a second that GIF delays use, with the remainder
    // dropped: 125 would give 12. Repeat and delay are copied at each click, so a reused export
    // dialog gets the current settings.
    m_exportDlg->frameDelay = speedInterval(mpSpeed->value()) / 10;
    m_exportDlg->show();
    m_exportDlg->raise();
}

// The child widgets still exist here, which clearFrames needs because it calls into mpFrame; they
// are deleted later by the base class. After ok() the list is already empty and nothing is deleted
// twice.
MovieDlg::~MovieDlg()
{
    m_timer->stop();
    clearFrames();
}

void MovieDlg::addFrame(Plot& plot)
{
    // At the limit the plot is left out with a message, and the frames already held stay.
    if (int(m_frames.size()) >= kMaxMovieFrames) {
        messageBox(BoxInformation, movieText("Zephrane Information"),
                   movieText("Maximum number of movie plots exceeded."));
        return;
    }
    auto* copy = new Plot();
    copy->setType(plot.type);
    copy->copyFrom(plot, true);
    copy->copyDisplayFrom(plot, true);
    // A snapshot keeps no link to the mesh plot it was cut from: that plot
    // may go before the movie does, and deleting the frame must not touch
    // the mesh plot's cutline records.
    copy->display.xsection.source = nullptr;
    // A frame shares its data sets with its source: listed with the plug-in's
    // plots, neither the source's removal nor its own frees them under the
    // other.
    if (copy->plotList)
        copy->plotList->push_back(copy);
    // The dialog owns the copy from here on. The widget learns of it when showEvent passes the
    // list over.
    m_frames.push_back(copy);
}

void MovieDlg::clearFrames()
{
    // The widget lets go of its pointers before the plots are deleted, so a repaint cannot reach a
    // freed frame.
    mpFrame->setFrames({});
    mpFrame->setFrameIndex(-1);
    while (!m_frames.empty()) {
        deleteFrame(m_frames.back());
        m_frames.pop_back();
    }
    m_current = 0;
}

// An index without a frame changes nothing, so an empty movie keeps its blank area and first
// label. Otherwise the copy takes the widget's present size before it is drawn; the source plot
// keeps its own.
void MovieDlg::showFrame(int index)
{
    if (index < 0 || index >= int(m_frames.size()) || !m_frames[size_t(index)])
        return;
    Plot* frame = m_frames[size_t(index)];
    frame->width = mpFrame->width();
    frame->height = mpFrame->height();
    mpFrame->setFrameIndex(index);
    // repaint() draws at once instead of queueing, so each step of a playing movie is drawn before
    // the next tick.
    mpFrame->repaint();
    mpFrameNum->setText(movieText("Frame %1").arg(index + 1));
}

void MovieDlg::moveTo(int index)
{
    m_current = index;
    showFrame(m_current);
}

// Direction 0 plays forward and 1 backward. Starting a running timer restarts it, so the direction
// can change without a stop. The slider is read only here, so a new speed takes effect at the next
// press of a play button.
void MovieDlg::startClock(int direction)
{
    m_direction = direction;
    m_timer->start(speedInterval(mpSpeed->value()));
}

void MovieDlg::playForward()
{
    startClock(0);
}

void MovieDlg::playBackward()
{
    startClock(1);
}

void MovieDlg::stop()
{
    m_timer->stop();
}

void MovieDlg::rewind()
{
    m_timer->stop();
    moveTo(0);
}

void MovieDlg::fastForward()
{
    m_timer->stop();
    // Without frames the last index would be -1; max keeps m_current at 0.
    moveTo(std::max(0, frameCount() - 1));
}

// Stepping stops at the last frame even when repeat is on; only tick() wraps around. The clock is
// left as it is.
void MovieDlg::nextFrame()
{
    if (m_current < frameCount() - 1)
        moveTo(m_current + 1);
}

void MovieDlg::previousFrame()
{
    if (m_current > 0)
        moveTo(m_current - 1);
}

void MovieDlg::tick()
{
    const int count = frameCount();
    if (count == 0) {
        m_current = 0;
        return;
    }
    const bool repeat = mpRepeat->isChecked();
    // With 5 frames and m_current at 4, playing forward gives 5: repeat turns that into 0,
    // otherwise the clock stops and frame 4 is shown again. Playing backward from 0 gives -1,
    // which becomes 4 or stops at 0.
    int next = m_direction == 0 ? m_current + 1 : m_current - 1;
    if (next >= count) {
        if (repeat) {
            next = 0;
        } else {
            m_timer->stop();
            next = count - 1;
        }
    } else if (next < 0) {
        if (repeat) {
            next = count - 1;
        } else {
            m_timer->stop();
            next = 0;
        }
    }
    moveTo(next);
}

void MovieDlg::ok()
{
    // The clock stops before the frames go, and both come before accept(), which hides the dialog
    // and so leads to hideEvent.
    m_timer->stop();
    clearFrames();
    accept();
}

void MovieDlg::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Without given frames the movie is rebuilt from the selected 2D views at each show, so it
    // follows the current selection. Given frames were added by the caller and are kept.
    if (!m_framesGiven) {
        clearFrames();
        Zp5d::CAbstractViewManager* manager = m_view ? m_view->viewManager() : nullptr;
        std::vector<Zp5d::CView*> selected;
        if (manager)
            manager->selectedViews(selected, Zp5d::ViewType2D);
        for (Zp5d::CView* v : selected) {
            auto* view = dynamic_cast<CView*>(v);
            // Views of another class and views without a plot are passed over, so the movie can
            // have fewer frames than there are selected views.
            if (view && view->plot())
                addFrame(*view->plot());
        }
    }
    // The list has to reach the widget before showFrame, which passes only an index and repaints
    // at once.
    mpFrame->setFrames(m_frames);
    m_current = 0;
    showFrame(0);
}

void MovieDlg::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    // Only the tool manager's own movie ends the current tool: a cutline
    // movie going away leaves the cutline tool open.
    if (ToolMgr* tools = ToolMgr::instance()) {
        if (tools->tool == this)
            tools->toolHidden(ToolMovie);
    }
}

void MovieDlg::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // Shows the current frame again so that its plot takes the new widget size; with no frames
    // this does nothing.
    showFrame(m_current);
}

// Registers two makers of the same dialog: the movie tool collects its frames from the selected
// views, the movie window waits for frames from its caller. Both start with a null view, and
// setView supplies one later.
void installMovieTool()
{
    setToolDialogMaker(ToolMovie, [](QWidget* parent) -> QDialog* { return new MovieDlg(parent, nullptr, false); });
    Zp5d::registry().provide<MovieWindowKind>(
        [](QWidget* parent) -> MovieWindow* { return new MovieDlg(parent, nullptr, true); });
}

} // namespace Zp2d
