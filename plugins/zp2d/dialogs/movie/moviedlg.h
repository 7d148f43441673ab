#pragma once
// Zp2d::MovieDlg, the movie tool: it plays a series of 2D plots as frames in
// a frame widget of its own, forward or backward, frame by frame, at one of
// seven speeds, once or repeatedly. Frames are copies taken when the tool is
// shown (the plots of the selected 2D views) or handed in by the cutline
// tool, so later edits of the plots do not change a running movie.

#include <zp2d/view/toolbase.h>
#include <zp2d/view/moviewindow.h>

#include <QDialog>
#include <QWidget>

#include <memory>
#include <vector>

class QLabel;
class QPaintDevice;
class QPushButton;
class QSlider;
class QTimer;

namespace Zp2d {

class MovieExportDlg;
class Plot;
class View;

// At most this many frames: the tool's frame table has this many slots.
constexpr int kMaxMovieFrames = 256;
// The playing clock's interval in milliseconds by speed-slider position.
constexpr int kMovieSpeedIntervals[] = {6000, 4000, 2000, 1500, 1000, 500, 300};
constexpr int kMovieSpeedCount = int(sizeof(kMovieSpeedIntervals) / sizeof(kMovieSpeedIntervals[0]));
constexpr int kMovieDefaultSpeed = 3;

// Draws one frame plot, laid out for the widget's size, through a private
// 2D view used only as the drawing context. It borrows the frames.
class MovieFrame : public QWidget {
public:
    explicit MovieFrame(QWidget* parent);
    ~MovieFrame() override;

    void setFrames(const std::vector<Plot*>& frames) { m_frames = frames; }
    void setFrameIndex(int index) { m_index = index; }
    int frameIndex() const { return m_index; }
    // Draws a plot onto another device, laid out for its size.
    void paintPlot(Plot* plot, QPaintDevice* device);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    std::unique_ptr<View> m_view;
    std::vector<Plot*> m_frames;
    int m_index = -1;
};

class MovieDlg : public ToolBase, public QDialog, public MovieWindow {
public:
    // view: the view the tool works for, none for a cutline movie;
    // framesGiven: the creator supplies the frames (they are then not
    // rebuilt from the selected views when the tool is shown).
    MovieDlg(QWidget* parent, CView* view, bool framesGiven);
    ~MovieDlg() override;

    void mousePress(QMouseEvent*, CView*) override {}
    void mouseMove(QMouseEvent*) override {}
    void mouseRelease(QMouseEvent*) override {}
    void setView(CView* view) override;

    // Appends a copy of the plot; at the limit an information box instead.
    void addFrame(Plot& plot) override;
    QDialog* window() override { return this; }
    // Deletes every frame (each emptied of its levels first).
    void clearFrames();
    void showFrame(int index);

    // The buttons and the clock.
    void playForward();
    void playBackward();
    void stop();
    void rewind();
    void fastForward();
    void nextFrame();
    void previousFrame();
    void tick();
    void ok();
    // "&Export...": the export dialog, made on first use and kept, gets the
    // looping choice and the frame delay of the moment.
    void exportMovie();
    MovieExportDlg* exportDlg() const { return m_exportDlg; }

    int frameCount() const { return int(m_frames.size()); }
    int currentFrame() const { return m_current; }
    const std::vector<Plot*>& frames() const { return m_frames; }
    CView* view() const { return m_view; }
    bool framesGiven() const { return m_framesGiven; }
    QTimer* timer() const { return m_timer; }

    MovieFrame* mpFrame;
    QPushButton* mpRewind;
    QPushButton* mpPlayB;
    QPushButton* mpStop;
    QPushButton* mpPlayF;
    QPushButton* mpFF;
    QPushButton* mpPrevF;
    QPushButton* mpNextF;
    QPushButton* mpRepeat;
    QSlider* mpSpeed;
    QLabel* mpSlowLbl;
    QLabel* mpFastLbl;
    QLabel* mpFrameNum;
    QPushButton* mpExport;
    QPushButton* mpOk;

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    void startClock(int direction);
    void moveTo(int index);

    AttachedView m_view{this};
    bool m_framesGiven;
    std::vector<Plot*> m_frames;
    int m_current = 0;
    int m_direction = 0; // 0 forward, 1 backward
    QTimer* m_timer;
    MovieExportDlg* m_exportDlg = nullptr;
};

// Installs the movie tool as the tool manager's maker of kind 5, and the
// window of the cutline dialog's movies.
void installMovieTool();

} // namespace Zp2d
