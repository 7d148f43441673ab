#pragma once
// Opening files: how a structure file is recognised, the thread that reads
// one while the GUI thread stays alive, and the busy text of the status bar
// during the read. The opening itself is CAppController::openFile.

#include <QByteArray>
#include <QString>
#include <QThread>

#include <cstdint>
#include <functional>

class KDBStructure;
class QStatusBar;

namespace Zp5d {

// Whether the first bytes, white space collapsed and trimmed, begin with
// "korvane.file" or with "v "/"V ". A file that cannot be opened is not one.
bool isStructureFile(const QString& path);

// Reads one structure file into a structure on a thread of its own. The path
// reaches the reader as the platform's file-name bytes (UTF-8 on Linux), so
// any name that the recognition could open is the file that is read.
class KDBFileReader : public QThread {
public:
    // What reads the bytes-named file into the structure; the structure
    // database's reader unless a test replaces it.
    using ReadFunction = std::function<bool(KDBStructure* structure, const QByteArray& path)>;
    static void setReadFunction(ReadFunction read); // null: the structure database's

    KDBFileReader(KDBStructure* structure, const QString& path);

protected:
    void run() override;

private:
    KDBStructure* m_structure; // filled, not owned
    QString m_path;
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
