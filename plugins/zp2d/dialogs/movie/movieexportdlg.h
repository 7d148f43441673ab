#pragma once
// Zp2d::MovieExportDlg: saves a movie as one animated GIF or as a series of
// PNG files, every frame drawn anew at the chosen resolution. The movie tool
// makes it on its first "&Export...", keeps it and hands it the looping
// choice and the frame delay before every show.

#include <framework/views/viewwatch.h>

#include <QDialog>
#include <QPixmap>
#include <QString>

#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QPaintDevice;
class QPushButton;
class QSpinBox;

namespace Zp2d {

class CView;
class View;

// Draws one frame, laid out for the device's size; false, with nothing
// drawn, when the frame's view was closed since the frames were taken.
using MovieFramePainter = std::function<bool(QPaintDevice* device)>;
using MovieFrameSource = std::function<std::vector<MovieFramePainter>()>;

class MovieExportDlg : public QDialog {
public:
    MovieExportDlg(QWidget* parent, CView* view);
    ~MovieExportDlg() override;

    void onChooseDirectory();
    // Writes the movie and closes the dialog; false (the failure reported,
    // the dialog left open) when nothing or not every frame was written.
    bool exportMovie();

    // The frames at the moment of export: the plots of the selected 2D
    // views of the view's manager, in its order, while the view lives.
    // Without a view (a cutline movie's export, or one whose view was
    // closed) the frames the source gives: the movie's own copies. Each
    // painter holds its view until it goes; a view closed while the export
    // asks a question is not drawn, and its frame is not written.
    void setFrameSource(MovieFrameSource source) { m_frameSource = std::move(source); }
    std::vector<MovieFramePainter> frames() const;

    // None once the view's close was asked.
    Zp5d::TViewPointer<CView> view;
    bool repeat = false;
    int frameDelay = 100; // hundredths of a second
    QString baseDir;

    QLabel* mpBaseDirLbl;
    QLineEdit* mpBaseDir;
    QPushButton* mpBaseDirBtn;
    QLabel* mpFileNameLbl;
    QLineEdit* mpFileName;
    QLabel* mpFileFormatLbl;
    QComboBox* mpFileFormat;
    QLabel* mpResLbl;
    QSpinBox* mpResX;
    QLabel* mpByLbl;
    QSpinBox* mpResY;
    QPushButton* mpOk;
    QPushButton* mpCancel;

private:
    QString outputPath(const QString& fileName) const;
    // One frame on the shared surface, which is cleared first: a plot
    // paints its plot area's background only. False when its view was
    // closed: the frame is skipped.
    bool drawFrame(const MovieFramePainter& paint);

    QPixmap m_pixmap;
    MovieFrameSource m_frameSource;
    // Outside the view manager, made on first need.
    mutable std::unique_ptr<View> m_context;
};

} // namespace Zp2d
