#include <framework/comms/remoterequests.h>

#include <framework/comms/requesthost.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/errors/errors.h>
#include <framework/journal/journal.h>
#include <framework/errors/readablefile.h>
#include <framework/errors/reporter.h>
#include <framework/views/view.h>
#include <framework/views/viewrun.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStringList>

#include <cstdio>

namespace Zp5d {
namespace Comms {

namespace {

// Forward slashes become the platform's separators; the native form is what
// is tested and opened.
QString nativeName(const QString& name) { return QDir::toNativeSeparators(name); }

// A remote path must name a regular file (or a link to one). A directory, a
// device or a pipe is "not found": reading one could block the GUI thread
// for ever or never end. One that exists but is no regular file is reported,
// so that the answer says why.
bool isRegularFile(const QString& nativePath)
{
    if (fileIsMissing(nativePath))
        return false;
    const QString problem = regularFileProblem(nativePath);
    if (!problem.isEmpty())
        reportError(cannotReadFileBecause(nativePath, problem));
    return problem.isEmpty();
}

void trace(const char* text)
{
    if (!IZP5D_VERBOSE)
        return;
    std::fputs(text, stderr);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Applies a set file to a view whose journal is paused by the caller. The
// error the view returns is the answer's reason; an error the set file's
// readers reported on their own fails the request as well.
RequestStatus applySetFile(CView* view, const QString& setFileName)
{
    const QString setFile = nativeName(setFileName);
    if (!isRegularFile(setFile))
        return SetFileNotFound;
    const int errorsBefore = reportedErrorCount();
    const QKor::Error::Status status = view->openSetFile(setFile);
    if (status.isError()) {
        reportError(status);
        return SetFileReadError;
    }
    return reportedErrorCount() == errorsBefore ? Done : SetFileReadError;
}

// A failed request answers with its reason: when whatever failed reported
// nothing, the request says what it could not do.
void reasonUnlessReported(int errorsBefore, const QString& text)
{
    if (reportedErrorCount() != errorsBefore)
        return;
    reportError(Errors::customError(QCoreApplication::translate("Comms", "Remote Request Failed"), text));
}

} // namespace

const char* answerText(RemoteOperation operation, std::int32_t status)
{
    const bool load = operation == RemoteOperation::LoadFile;
    const bool destroy = operation == RemoteOperation::DestroyPlot;
    const bool withSetFile = load || operation == RemoteOperation::AddOverlay2;
    switch (status) {
    case Done:
        return nullptr;
    case FileNotFound:
        return destroy ? "Failed" : "File not found";
    case PlotNotFound:
        return load ? "Failed" : "Plot not found";
    case SetFileNotFound:
        return withSetFile ? "Set file not found" : "Failed";
    case SetFileReadError:
        return withSetFile ? "Set file read error" : "Failed";
    default:
        return "Failed";
    }
}

CView* findPlotById(std::int32_t id)
{
    CRequestHost* host = CRequestHost::instance();
    if (!host)
        return nullptr;
    for (CView* view : host->allViews()) {
        if (view->id() == id)
            return view;
    }
    return nullptr;
}

CLoadFile::CLoadFile(const QString& fileName, const QString& setFileName, const QString& subTitle)
    : m_fileName(fileName), m_setFileName(setFileName), m_subTitle(subTitle)
{
}

void CLoadFile::execute()
{
    trace("Zp5d: CLoadFile::execute(): called...");
    const QString file = nativeName(m_fileName);
    if (!isRegularFile(file)) {
        setStatus(FileNotFound);
        return;
    }
    CRequestHost* host = CRequestHost::instance();
    const int errorsBefore = reportedErrorCount();
    CView* view = host ? host->openRemoteFile(file, m_subTitle) : nullptr;
    if (!view) {
        reasonUnlessReported(errorsBefore, QCoreApplication::translate("Comms", "No view could open \"%1\".").arg(file));
        setStatus(Failed);
        return;
    }
    m_plotId = view->id();
    if (!m_setFileName.isEmpty()) {
        // The new plot stays open whatever becomes of its set file.
        Journal::CRecordingPause pause(view->journal());
        setStatus(applySetFile(view, m_setFileName));
        return;
    }
    setStatus(Done);
}

CAddOverlay::CAddOverlay(const QString& fileName, std::int32_t plotId) : m_fileName(fileName), m_plotId(plotId) {}

CView* CAddOverlay::target()
{
    CView* view = findPlotById(m_plotId);
    if (!view) {
        setStatus(PlotNotFound);
        return nullptr;
    }
    if (!isRegularFile(nativeName(m_fileName))) {
        setStatus(FileNotFound);
        return nullptr;
    }
    return view;
}

bool CAddOverlay::overlayOn(CView* view) const
{
    const int errorsBefore = reportedErrorCount();
    const QString file = nativeName(m_fileName);
    bool overlaid = false;
    if (readWithinMemory(file, [&] { overlaid = view->overlayFiles(QStringList(file)); }) && overlaid)
        return true;
    reasonUnlessReported(errorsBefore, QCoreApplication::translate("Comms", "Plot %1 did not take \"%2\" as an overlay.")
                                           .arg(m_plotId)
                                           .arg(file));
    return false;
}

void CAddOverlay::execute()
{
    trace("Zp5d: CAddOverlay::execute(): called...");
    CView* view = target();
    if (!view)
        return;
    Journal::CRecordingPause pause(view->journal());
    setStatus(overlayOn(view) ? Done : Failed);
}

CAddOverlay2::CAddOverlay2(const QString& fileName, const QString& setFileName, std::int32_t plotId)
    : CAddOverlay(fileName, plotId), m_setFileName(setFileName)
{
}

void CAddOverlay2::execute()
{
    trace("Zp5d: CAddOverlay2::execute(): called...");
    CView* view = target();
    if (!view)
        return;
    Journal::CRecordingPause pause(view->journal());
    if (!overlayOn(view)) {
        setStatus(Failed);
        return;
    }
    // The overlay stays when its set file fails.
    setStatus(m_setFileName.isEmpty() ? Done : applySetFile(view, m_setFileName));
}

CDestroyPlot::CDestroyPlot(std::int32_t plotId) : m_plotId(plotId) {}

void CDestroyPlot::execute()
{
    trace("Zp5d: CDestroyPlot::execute(): called...");
    CView* view = findPlotById(m_plotId);
    // The welcome view is no plot: the view manager owns it and has no way
    // to learn that it was deleted.
    if (!view || view->type() == ViewTypeWelcome) {
        setStatus(PlotNotFound);
        return;
    }
    destroyView(view);
    setStatus(Done);
}

} // namespace Comms
} // namespace Zp5d
