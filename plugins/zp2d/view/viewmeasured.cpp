// Measured data of the technology model: the Production menu's file chooser
// and the command line's "-measured" file.

#include <zp2d/view/view2d.h>

#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/utils/messagesink.h>

#include <QApplication>
#include <QCoreApplication>
#include <QFile>
#include <QFileDialog>

#include <cstdio>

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

// Replaces the technology model's measured points; -1 when the file does
// not open (the points are kept then).
int readMeasuredFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    KTFTechnology* technology = ktf_technology();
    const int n = technology ? technology->readMeasuredData(&file) : 0;
    file.close();
    return n;
}

} // namespace

void View::openMeasuredData()
{
    const QString caption = QCoreApplication::translate("View", "Zephrane: Open Measured Data");
    const QString filter = QCoreApplication::translate("View", "All Files (*)");
    const ViewShell& shell = viewShell();
    const QString fileName =
        shell.openFileName
            ? shell.openFileName(QApplication::activeWindow(), caption, measuredStartPath(), filter, &measuredFilter())
            : QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, measuredStartPath(), filter,
                                           &measuredFilter());
    if (fileName.isEmpty())
        return;
    measuredStartPath() = fileName;
    const int n = readMeasuredFile(fileName);
    const QString title = QCoreApplication::translate("View", "Zephrane Information");
    if (n < 0) {
        messageBox(BoxInformation, title,
                   QCoreApplication::translate("View", "Unable to open file:\n%1\nCheck path and permissions to file")
                       .arg(fileName));
        return;
    }
    messageBox(BoxInformation, title,
               QCoreApplication::translate("View", "%1 measured points read from %2").arg(n).arg(fileName));
    refresh();
}

void View::readMeasuredDataForRequest(const QString& fileName)
{
    const int n = readMeasuredFile(fileName);
    if (n < 0) {
        std::fprintf(stderr, "Zephrane: failed to open %s\n", fileName.toLocal8Bit().constData());
        std::fflush(stderr);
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
