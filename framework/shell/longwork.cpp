#include <framework/shell/longwork.h>

#include <framework/errors/printfile.h>
#include <framework/shell/fileopening.h>
#include <framework/worker/guithread.h>

#include <QCoreApplication>
#include <QImage>
#include <QPainter>

namespace Zp5d {

bool printImagePages(PrintTarget& target, const QImage& image, int copies)
{
    QPainter painter;
    if (!target.begin(painter))
        return false;
    bool painted = false;
    {
        RemoteRequestsWait requestsWait;
        BusyStatusMessage busyText(QCoreApplication::translate("FilePrint", "Printing"));
        // Only the painter, the target and the image are touched off the GUI
        // thread, all of them the caller's for the length of the call.
        runOffGuiThread(
            [&] {
                for (int copy = 0; copy < copies; ++copy) {
                    if (copy > 0)
                        target.newPage();
                    painter.drawImage(0, 0, image);
                }
                painted = painter.end();
            },
            [&busyText] { busyText.step(); });
    }
    return target.finish(painted);
}

} // namespace Zp5d
