#pragma once
// Where a print goes: to the printer, or, for a printer set to print into a
// PDF file, to a PDF writer over the save helper's device. The printer's own
// file output would write the file in place and keep its write errors to
// itself; this way a print that cannot reach the disk whole leaves an
// existing file as it was and says why.

#include <QRectF>
#include <QSize>
#include <QString>

#include <memory>

class QPagedPaintDevice;
class QPainter;
class QPdfWriter;
class QPrinter;

namespace Zp5d {

class SaveFile;

// The size of the picture of a view on a page of this size: page-wide in
// the view's shape, or page-high when that would be higher than the page
// (drawn page-wide, its lower part would fall off the page unprinted). A
// view without a height has no shape; it prints square.
QSize printPictureSize(QSizeF page, int viewWidth, int viewHeight);

class PrintTarget {
public:
    // The printer's page layout, resolution, creator and document name at
    // this moment are those of the file.
    explicit PrintTarget(QPrinter& printer);
    ~PrintTarget();
    PrintTarget(const PrintTarget&) = delete;
    PrintTarget& operator=(const PrintTarget&) = delete;

    int resolution() const;
    void setResolution(int dotsPerInch);
    // The printable area in device pixels.
    QRectF pageRect() const;
    int copyCount() const;

    // Starts painting; false when the printer or the file cannot be opened
    // (for a file, the error is reported).
    bool begin(QPainter& painter);
    bool newPage();
    // Ends the painting; a file is then committed. False when it could not
    // be written whole (reported as "Can Not Write File" with the cause).
    bool end(QPainter& painter);
    // The same after the painter was ended elsewhere (off the GUI thread),
    // with whether that succeeded; reports on the GUI thread.
    bool finish(bool painterEnded);
    // Ends the painting without printing: the print job is cancelled, a
    // file left as it was.
    void abandon(QPainter& painter);

private:
    QPrinter& m_printer;
    QString m_fileName;
    std::unique_ptr<SaveFile> m_file;
    std::unique_ptr<QPdfWriter> m_pdf;
};

} // namespace Zp5d
