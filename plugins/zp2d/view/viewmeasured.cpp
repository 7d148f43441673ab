// Measured data of the technology model: the Production menu's file chooser
// and the command line's "-measured" file.

#include <zp2d/view/view2d.h>

#include <zp2d/qtzpktf/ktferror.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/utils/messagesink.h>

#include <framework/errors/readablefile.h>
#include <framework/views/viewrun.h>
#include <framework/errors/reporter.h>
#include <framework/errors/unattended.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>

#include <cstdio>
#include <framework/views/toolkitdialogs.h>

namespace Zp2d {

namespace {

// Where the Measured Data chooser starts: "." at first, then the file chosen
// last, and the filter chosen last; shared by every 2D view for the run.
QString& measuredStartPath()
{
    static QString path = QStringLiteral(".");
    return path;
}

QString& measuredFilter()
{
    static QString filter;
    return filter;
}

// Replaces the technology model's measured points. kNotOpened (the points
// kept) when the file is not a regular file or does not open, with the
// reason: a FIFO would hold the GUI or a batch run until some writer came.
// kRefused, with the reader's reason, when it refused the text.
constexpr int kNotOpened = -1;
constexpr int kRefused = -2;

int readMeasuredFile(const QString& fileName, QString* problem)
{
    QFile file(fileName);
    if (!Zp5d::openRegularFile(file, QIODevice::ReadOnly, problem))
        return kNotOpened;
    KTFTechnology* technology = ktf_technology();
    ktf_clearlasterror();
    const int n = technology ? technology->readMeasuredData(&file) : 0;
    file.close();
    if (n >= 0)
        return n;
    *problem = ktf_lasterror();
    return kRefused;
}

} // namespace

void View::openMeasuredData()
{
    const QString caption = QCoreApplication::translate("View", "Zephrane: Open Measured Data");
    const QString filter = QCoreApplication::translate("View", "All Files (*)");
    QString fileName;
    // A close of the view served in the chooser's event loop ends the command.
    if (!Zp5d::runOverView(this, [&] {
            fileName = Zp5d::chooseFileToOpen(this, QApplication::activeWindow(), caption, measuredStartPath(), filter,
                                              &measuredFilter());
        }) || fileName.isEmpty())
        return;
    measuredStartPath() = fileName;
    QString problem;
    const int n = readMeasuredFile(fileName, &problem);
    const QString title = QCoreApplication::translate("View", "Zephrane Information");
    if (n == kRefused) {
        messageBox(BoxInformation, title,
                   QCoreApplication::translate("View", "Unable to read file:\n%1\n%2").arg(fileName, problem));
        return;
    }
    if (n == kNotOpened) {
        messageBox(BoxInformation, title,
                   QCoreApplication::translate("View", "Unable to open file:\n%1\nCheck path and permissions to file")
                           .arg(fileName) +
                       QLatin1Char('\n') + problem);
        return;
    }
    // The points are read whatever comes; the view is shown again unless
    // it was closed while the box was up.
    if (Zp5d::runOverView(this, [&] {
            messageBox(BoxInformation, title,
                       QCoreApplication::translate("View", "%1 measured points read from %2").arg(n).arg(fileName));
        }))
        refresh();
}

void View::readMeasuredDataForRequest(const QString& fileName)
{
    QString problem;
    const int n = readMeasuredFile(fileName, &problem);
    if (n < 0) {
        if (n == kNotOpened) {
            std::fprintf(stderr, "Zephrane: failed to open %s\n", fileName.toLocal8Bit().constData());
            std::fflush(stderr);
        }
        // A batch run that would draw without the data it was given ends
        // non-zero, saying why.
        if (Zp5d::isUnattended())
            Zp5d::reportError(Zp5d::cannotReadFileBecause(fileName, problem));
        return;
    }
    std::printf("Zephrane: read %d measured points from %s\n", n, fileName.toLocal8Bit().constData());
    std::fflush(stdout);
}

QString View::measuredDataStartPath()
{
    return measuredStartPath();
}

} // namespace Zp2d
