#pragma once
// Opening files: how a structure file is recognised, the thread that reads
// one while the GUI thread stays alive, a batch run's read begun at the start
// of the process, and the busy text of the status bar during the read. The
// opening itself is CAppController::openFile.

#include <framework/worker/carried_failure.h>

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

class KDBStructure;
class QStatusBar;

namespace Zp5d {

// Whether the first bytes, white space collapsed and trimmed, begin with
// "korvane.file" or with "v "/"V ". A file that cannot be opened is not one.
bool isStructureFile(const QString& path);

class CView;

// In the window, a view that draws no data (a statistics chart before its
// columns are chosen) says why in the status bar. A batch run names it with
// the image it writes instead.
void noticeWhenNoData(CView* view);

// Reads one structure file into a structure on a thread of its own. The path
// reaches the reader as the platform's file-name bytes (UTF-8 on Linux), so
// any name that the recognition could open is the file that is read.
class KDBFileReader {
public:
    // What reads the bytes-named file into the structure; the structure
    // database's reader unless a test replaces it.
    using ReadFunction = std::function<bool(KDBStructure* structure, const QByteArray& path)>;
    static void setReadFunction(ReadFunction read); // null: the structure database's

    // Reads the file into the structure (filled, not owned) on a thread made
    // for this read while the window stays alive (runKeepingWindowAlive,
    // with its step); what the read throws (a failed allocation it could
    // not turn into the structure's readError) is thrown here.
    static void readKeepingWindowAlive(KDBStructure* structure, const QString& path,
                                       const std::function<void()>& step = {});
    // What that thread does, on the calling thread.
    static void read(KDBStructure* structure, const QString& path);
};

// A run that writes its output and ends on its own reads its first
// structure file from the start of the process, on a thread of its own, so
// that the read overlaps the start-up of Qt, the graphics driver and the main
// window. The open of that file takes what was read; an open of another file,
// the end of the command-line requests and the end of this object's life wait
// for the read and drop it, so no end of the process leaves the thread
// running (the reader cannot be stopped half way).
class EarlyStructureRead {
public:
    // Starts the read when the words (argv without argv[0]) are a valid
    // command line that ends on its own after writing an image or a cut, and
    // its first request opens a regular structure file; otherwise nothing.
    explicit EarlyStructureRead(const QStringList& words);
    ~EarlyStructureRead(); // waits for the read
    EarlyStructureRead(const EarlyStructureRead&) = delete;
    EarlyStructureRead& operator=(const EarlyStructureRead&) = delete;

    // The structure read early from this path once the read has ended (the
    // window kept alive meanwhile, step called as by runKeepingWindowAlive).
    // Null when nothing was read from it: what was read from another path
    // is dropped after its read. Given out once. What the read of this path
    // threw is thrown here, what it read freed first.
    static std::unique_ptr<KDBStructure> take(const QString& path, const std::function<void()>& step = {});
    // Waits for a read still running and drops what it read (and threw).
    static void discard();
    // A read was started and is neither taken nor dropped.
    static bool pending();

private:
    QString m_path;
    std::unique_ptr<KDBStructure> m_structure;
    CarriedFailure m_failure;
    std::thread m_thread;
};

// The text "Opening", "Opening.", ... "Opening...." in the main window's
// status bar while a structure is read; cleared when the read ends.
class BusyStatusMessage {
public:
    // Ticks of 100 ns.
    using Clock = std::function<std::int64_t()>;
    using StatusBarSource = std::function<QStatusBar*()>;

    // The text changes at most this often: 0.4 s, responsive without flicker.
    static constexpr std::int64_t kUpdateTicks = 4000000;
    // One cycle of dots: none to four.
    static constexpr int kDotCycle = 5;

    // By default the steady clock and the application controller's main
    // window.
    explicit BusyStatusMessage(const QString& text, Clock clock = Clock(), StatusBarSource statusBar = {});
    ~BusyStatusMessage();
    BusyStatusMessage(const BusyStatusMessage&) = delete;
    BusyStatusMessage& operator=(const BusyStatusMessage&) = delete;

    // Shows the next text when its time has come.
    void step();

    // The steady clock in ticks of 100 ns.
    static std::int64_t steadyTicks();

private:
    std::int64_t m_nextUpdate;
    QString m_text;
    QStatusBar* m_statusBar = nullptr;
    int m_count = 0;
    Clock m_clock;
    StatusBarSource m_statusBarSource;
    bool m_fetched = false;
};

} // namespace Zp5d
