/*
 * Sends a print either straight to the printer or, when the printer is set to a named PDF file,
 * through a PDF writer over a save file. The constructor makes that choice once, and the later
 * calls follow it by testing whether the PDF writer exists. A print runs from begin() through
 * newPage() to end(), or to finish() when the painter was ended elsewhere, and abandon() takes
 * their place to drop it.
 */
#include <framework/errors/printfile.h>

#include <framework/errors/errors.h>
#include <framework/errors/reporter.h>
#include <framework/errors/savefailure.h>
#include <framework/errors/savefile.h>

#include <QDir>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>

namespace Zp5d {

// On a 1000 x 500 page an 800 x 200 view gives 1000 x 250 and is kept, while a 400 x 400 view
// gives a height of 1000, too high, and becomes 500 x 500.
QSize printPictureSize(QSizeF page, int viewWidth, int viewHeight)
{
    const float aspect = viewWidth > 0 && viewHeight > 0 ? float(viewWidth) / float(viewHeight) : 1.0f;
    const int width = int(page.width());
    const int height = int(float(width) / aspect);
    if (height <= int(page.height()) || height <= 0)
        return QSize(width, height);
    const int fitted = int(page.height());
    // A very narrow view would round to no width at all, hence the lower bound of 1; the product
    // is taken in double so that it cannot overflow an int.
    return QSize(std::max(1, int(double(width) * fitted / height)), fitted);
}

PrintTarget::PrintTarget(QPrinter& printer) : m_printer(printer)
{
    if (printer.outputFormat() != QPrinter::PdfFormat || printer.outputFileName().isEmpty())
        return;
    m_fileName = printer.outputFileName();
    // Only the name is stored at this point; the temporary file is made in begin().
    m_file = std::make_unique<SaveFile>(m_fileName);
    m_pdf = std::make_unique<QPdfWriter>(m_file.get());
    m_pdf->setPageLayout(printer.pageLayout());
    m_pdf->setResolution(printer.resolution());
    m_pdf->setCreator(printer.creator());
    m_pdf->setTitle(printer.docName());
}

PrintTarget::~PrintTarget()
{
    // The writer goes before the file it writes into.
    m_pdf.reset();
}

int PrintTarget::resolution() const { return m_pdf ? m_pdf->resolution() : m_printer.resolution(); }

void PrintTarget::setResolution(int dotsPerInch)
{
    // The writer got its own copy of the resolution in the constructor, so a later change must
    // reach it too.
    if (m_pdf)
        m_pdf->setResolution(dotsPerInch);
    m_printer.setResolution(dotsPerInch);
}

QRectF PrintTarget::pageRect() const
{
    if (m_pdf)
        return QRectF(m_pdf->pageLayout().paintRectPixels(m_pdf->resolution()));
    return m_printer.pageRect(QPrinter::DevicePixel);
}

int PrintTarget::copyCount() const { return m_printer.copyCount(); }

bool PrintTarget::begin(QPainter& painter)
{
    if (!m_pdf)
        return painter.begin(&m_printer);
    if (!m_file->open()) {
        reportError(cannotWriteFileBecause(QDir::toNativeSeparators(m_fileName), m_file->cause()));
        return false;
    }
    return painter.begin(m_pdf.get());
}

bool PrintTarget::newPage() { return m_pdf ? m_pdf->newPage() : m_printer.newPage(); }

bool PrintTarget::end(QPainter& painter) { return finish(painter.end()); }

bool PrintTarget::finish(bool ended)
{
    if (!m_pdf)
        return ended;
    if (!m_file->commit()) {
        reportError(cannotWriteFileBecause(QDir::toNativeSeparators(m_fileName), m_file->cause()));
        return false;
    }
    return ended;
}

void PrintTarget::abandon(QPainter& painter)
{
    if (!m_pdf) {
        // The job is aborted while still active, since ending the painter first would complete it.
        m_printer.abort();
        painter.end();
        return;
    }
    // Ending the painter lets the writer put its last bytes into a device that is still open;
    // discard() then drops them with the rest.
    painter.end();
    m_file->discard();
}

} // namespace Zp5d
