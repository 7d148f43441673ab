#pragma once
// Carries out what the command line asked for, once, after the event loop
// has started: opens, overlays, set files, per-view requests, cut exports
// and the batch image, then ends a batch run that has nothing left to show.

#include <QSize>
#include <QString>

#include <functional>

namespace Zp5d {

class CommandLineOptions;

// A batch run ends with this code when it did not write an image or a cut it
// was asked for, or when one of its inputs (file, overlay, set file) failed,
// so that scripts do not take the failure for success.
constexpr int kBatchFailedExitCode = 1;
// The image size of a batch run without "-geom".
constexpr int kBatchImageWidth = 800;
constexpr int kBatchImageHeight = 600;

// Needs the application controller with its main window and the options.
// May end the process: with 0 once a batch run is done, with
// kBatchFailedExitCode when it was asked for output it did not write.
void runCommandLineRequests();

// How the runner ends the process; std::exit unless a test replaces it
// (null restores it). The replacement returns, and the runner with it.
using ProcessExit = std::function<void(int code)>;
void setRequestRunnerExit(ProcessExit exit);

// "PNG" or "JPG" from the end of the path (any case), null for neither.
const char* batchImageFormat(const QString& path);
// 800 by 600; the "-geom" size when valid; else the view area when the
// window is visible.
QSize batchImageSize(const CommandLineOptions& options, bool windowVisible, const QSize& viewArea);

} // namespace Zp5d
