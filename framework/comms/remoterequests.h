#pragma once
// The four remote commands as they run on the GUI thread: load a file into a
// new plot, overlay a file on a plot (with or without a set file), destroy a
// plot. Each sets a status that the server turns into the operation's answer.
// Nothing a command does is journalled: a new view's journal starts recording
// only after loading, and overlays and set files are applied with recording
// paused. A remote path is only ever opened as a regular file.

#include <framework/comms/messagequeue.h>

#include <QString>

#include <cstdint>

namespace Zp5d {

class CView;

namespace Comms {

// The status a command leaves in its message.
enum RequestStatus : std::int32_t {
    NotExecuted = 0,
    Done = 1,
    Failed = 2,           // no view was made, or the view refused the overlay
    FileNotFound = 3,
    PlotNotFound = 5,
    SetFileNotFound = 6,
    SetFileReadError = 7
};

// The remote operations, for the answer table.
enum class RemoteOperation { LoadFile, AddOverlay, AddOverlay2, DestroyPlot };

// The text of the error an operation answers with for a status; null for
// Done (the operation returns normally).
const char* answerText(RemoteOperation operation, std::int32_t status);

// The first view, in the view manager's order, whose number is id; null when
// none (or when no host is installed).
CView* findPlotById(std::int32_t id);

class CLoadFile : public CMessage {
public:
    CLoadFile(const QString& fileName, const QString& setFileName, const QString& subTitle);
    // The new plot's number; meaningful once a view was made.
    std::int32_t get() const { return m_plotId; }

protected:
    void execute() override;

private:
    QString m_fileName;
    QString m_setFileName;
    QString m_subTitle;
    std::int32_t m_plotId = 0;
};

class CAddOverlay : public CMessage {
public:
    CAddOverlay(const QString& fileName, std::int32_t plotId);

protected:
    void execute() override;
    // Shared with CAddOverlay2: the plot, once it exists and the file is a
    // regular file; otherwise null with the failure status set.
    CView* target();
    // Hands the view the one file; false when it refuses.
    bool overlayOn(CView* view) const;

private:
    QString m_fileName;
    std::int32_t m_plotId;
};

class CAddOverlay2 : public CAddOverlay {
public:
    CAddOverlay2(const QString& fileName, const QString& setFileName, std::int32_t plotId);

protected:
    void execute() override;

private:
    QString m_setFileName;
};

class CDestroyPlot : public CMessage {
public:
    explicit CDestroyPlot(std::int32_t plotId);

protected:
    void execute() override;

private:
    std::int32_t m_plotId;
};

} // namespace Comms
} // namespace Zp5d
