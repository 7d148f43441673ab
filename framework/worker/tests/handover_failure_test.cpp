// Work handed to another thread may fail there, a failed allocation above
// all: thrown on that thread it would end the process in std::terminate, and
// thrown through the event loop it would leave a wait that never ends. Every
// way framework/worker hands work over gives the failure back to the caller
// once the other threads are done with the work. One row for each way; the
// walk of the module's headers fails on a way that has no row.
#include <framework/worker/carried_failure.h>
#include <framework/worker/guithread.h>
#include <framework/worker/worker_pool.h>

#include <testsupport/test_paths.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <new>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace Zp5d {
namespace {

// How long a thread waits for another to arrive before the row goes on
// without it (and fails on what it then misses).
constexpr std::chrono::seconds kArrivalPatience{10};

// What the rows' work saw: the threads it failed on.
struct Seen {
    std::mutex mutex;
    std::set<std::thread::id> failedOn;

    // The work of a row: fails as the heap fails, noting where.
    void fail()
    {
        {
            const std::lock_guard<std::mutex> lock(mutex);
            failedOn.insert(std::this_thread::get_id());
        }
        throw std::bad_alloc();
    }
    bool failedOnlyOn(std::thread::id id)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return failedOn.size() == 1 && *failedOn.begin() == id;
    }
    bool failedBesides(std::thread::id id)
    {
        const std::lock_guard<std::mutex> lock(mutex);
        return failedOn.size() > (failedOn.count(id) ? 1u : 0u);
    }
};

// Qt's warning when an exception leaves an event handler: a way that lets
// one through the event loop is caught at it even where Qt rethrows it.
std::atomic<int> g_escapedThroughTheLoop{0};
QtMessageHandler g_previousHandler = nullptr;

void watchForEscapes(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    if (text.contains(QLatin1String("exception thrown from an event handler")))
        ++g_escapedThroughTheLoop;
    if (g_previousHandler)
        g_previousHandler(type, context, text);
}

// Waits (bounded) until the predicate holds.
template <class Ready>
bool waitFor(Ready ready)
{
    const auto until = std::chrono::steady_clock::now() + kArrivalPatience;
    while (!ready()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::yield();
    }
    return true;
}

struct Way {
    const char* header; // below framework/worker
    const char* name;   // as the header declares it
    bool needsHelpers;  // a row about the pool's helpers alone
    // Hands work that fails over the way the row is about, on the GUI
    // thread, and checks where it failed; what it throws is the row's
    // result.
    std::function<void(Seen& seen)> run;
};

bool manyThreads() { return WorkerPool::threadLimit() > 1; }

// Three steps of chunks, the last opened by the caller after work of its own;
// shared with the helpers, who hold it.
struct StepsJob : std::enable_shared_from_this<StepsJob> {
    static constexpr size_t kChunks[3] = {8, 8, 8};
    ChunkSteps<3> steps{kChunks, 2};
    std::function<void()> failChunk;   // run by every chunk of the first step
    std::function<void()> beforeGated; // the caller's work before the last
    std::atomic<int> laterChunks{0}; // of the second step
    std::atomic<int> gatedChunks{0}; // of the last
    std::atomic<int> closes{0};

    void run(bool caller)
    {
        steps.run(0, [this](size_t) {
            if (failChunk)
                failChunk();
        }, [this] { ++closes; });
        steps.run(1, [this](size_t) { ++laterChunks; }, [this] { ++closes; });
        if (caller) {
            steps.runAlone([this] {
                if (beforeGated)
                    beforeGated();
            });
            steps.open(2);
        }
        steps.run(2, [this](size_t) { ++gatedChunks; });
    }
    // As the caller, with two helpers of a pool of its own.
    void runWithHelpers()
    {
        WorkerPool pool;
        const WorkerPool::Offer helpers(pool, 2, [job = shared_from_this()] { job->run(false); });
        run(true);
    }
};

const std::vector<Way>& ways()
{
    static const std::vector<Way> table = {
        {"guithread.h", "runOffGuiThread", false,
         [](Seen& seen) {
             const std::thread::id gui = std::this_thread::get_id();
             try {
                 runOffGuiThread([&] { seen.fail(); });
             } catch (...) {
                 EXPECT_TRUE(seen.failedBesides(gui));
                 throw;
             }
         }},
        {"guithread.h", "runKeepingWindowAlive", false,
         [](Seen& seen) {
             const std::thread::id gui = std::this_thread::get_id();
             try {
                 runKeepingWindowAlive([&] { seen.fail(); });
             } catch (...) {
                 EXPECT_TRUE(seen.failedBesides(gui));
                 throw;
             }
         }},
        {"guithread.h", "runInTurns", false,
         [](Seen& seen) {
             // The second turn fails; no turn comes after it.
             int turns = 0;
             try {
                 runInTurns([&] {
                     if (++turns == 2)
                         seen.fail();
                     return turns > 5;
                 });
             } catch (...) {
                 EXPECT_EQ(turns, 2);
                 throw;
             }
         }},
        {"guithread.h", "runOnGuiThreadAndWait", false,
         [](Seen& seen) {
             // From the work thread to the GUI thread, where it fails, and
             // back through both.
             const std::thread::id gui = std::this_thread::get_id();
             bool reachedTheWorkThread = false;
             try {
                 runOffGuiThread([&] {
                     try {
                         runOnGuiThreadAndWait([&] { seen.fail(); });
                     } catch (const std::bad_alloc&) {
                         reachedTheWorkThread = true;
                         throw;
                     }
                 });
             } catch (...) {
                 EXPECT_TRUE(reachedTheWorkThread);
                 EXPECT_TRUE(seen.failedOnlyOn(gui));
                 throw;
             }
         }},
        {"guithread.h", "callOnGuiThread", false,
         [](Seen& seen) {
             const std::thread::id gui = std::this_thread::get_id();
             int result = 0;
             try {
                 runOffGuiThread([&] {
                     result = callOnGuiThread([&] {
                         seen.fail();
                         return 1;
                     });
                 });
             } catch (...) {
                 EXPECT_EQ(result, 0);
                 EXPECT_TRUE(seen.failedOnlyOn(gui));
                 throw;
             }
         }},
        {"worker_pool.h", "runOnPool", false,
         [](Seen& seen) {
             // Each item waits (bounded) until two threads have items, then
             // fails: a helper's failure comes back, and every item ran.
             const std::thread::id caller = std::this_thread::get_id();
             constexpr size_t kItems = 6;
             std::atomic<size_t> entered{0}, ran{0};
             std::mutex mutex;
             std::set<std::thread::id> threads;
             try {
                 runOnPool(kItems, 3, [&](size_t) {
                     {
                         const std::lock_guard<std::mutex> lock(mutex);
                         threads.insert(std::this_thread::get_id());
                     }
                     ++entered;
                     if (manyThreads())
                         waitFor([&] {
                             const std::lock_guard<std::mutex> lock(mutex);
                             return threads.size() > 1;
                         });
                     ++ran;
                     seen.fail();
                 });
             } catch (...) {
                 EXPECT_EQ(ran.load(), kItems) << "every item runs, also after another failed";
                 if (manyThreads()) {
                     EXPECT_TRUE(seen.failedBesides(caller));
                 }
                 throw;
             }
         }},
        {"worker_pool.h", "Offer", true,
         [](Seen& seen) {
             WorkerPool pool;
             const std::thread::id caller = std::this_thread::get_id();
             WorkerPool::Offer offer(pool, 1, [&] { seen.fail(); });
             EXPECT_TRUE(waitFor([&] { return offer.failed(); }));
             EXPECT_TRUE(seen.failedBesides(caller));
             offer.rethrow();
         }},
        {"worker_pool.h", "run", false,
         [](Seen& seen) {
             // A chunk of the first step fails, on whichever thread takes it:
             // no chunk of a later step runs, no step closes, the gated step
             // opens, and no thread is left waiting.
             const auto job = std::make_shared<StepsJob>();
             job->failChunk = [&seen] { seen.fail(); };
             job->runWithHelpers();
             EXPECT_EQ(job->laterChunks.load(), 0);
             EXPECT_EQ(job->gatedChunks.load(), 0);
             EXPECT_EQ(job->closes.load(), 0);
             job->steps.rethrow();
         }},
        {"worker_pool.h", "runAlone", false,
         [](Seen& seen) {
             // The caller's own work before the gated step fails: the helpers
             // waiting at that step are let through, past every chunk.
             const auto job = std::make_shared<StepsJob>();
             job->beforeGated = [&seen] { seen.fail(); };
             job->runWithHelpers();
             EXPECT_EQ(job->gatedChunks.load(), 0);
             job->steps.rethrow();
         }},
        {"carried_failure.h", "run", false,
         [](Seen& seen) {
             CarriedFailure failure;
             failure.run([&] { seen.fail(); });
             EXPECT_TRUE(failure.failed());
             failure.rethrow();
         }},
    };
    return table;
}

TEST(HandOverFailure, EveryWayGivesTheFailureBackToTheCaller)
{
    g_previousHandler = qInstallMessageHandler(&watchForEscapes);
    for (const Way& way : ways()) {
        SCOPED_TRACE(std::string(way.header) + ": " + way.name);
        if (way.needsHelpers && !manyThreads())
            continue; // one processor: the pool has no helper
        g_escapedThroughTheLoop = 0;
        Seen seen;
        EXPECT_THROW(way.run(seen), std::bad_alloc);
        EXPECT_EQ(g_escapedThroughTheLoop.load(), 0) << "the failure left through the event loop";
    }
    qInstallMessageHandler(g_previousHandler);
}

// The ways the module's headers declare: every function or constructor that
// takes work (a std::function, or a callable Work or F).
TEST(HandOverFailure, EveryWayTheHeadersDeclareHasARow)
{
    const QDir folder(QString(ZpTest::sourcePath("framework/worker")));
    const QRegularExpression declaration(
        QStringLiteral("^\\s*(?:template\\s*<.*?>\\s*)?(?:(?:static|inline|virtual|explicit|constexpr)\\s+)*"
                       "(?:(?:const\\s+)?[\\w:]+(?:<.*?>)?[\\s*&]+)?(\\w+)\\s*\\((.*)$"));
    const QRegularExpression takesWork(QStringLiteral("std::function<|\\bWork\\b|\\bF f\\b"));
    std::set<std::string> declared;
    for (const QString& header : folder.entryList({"*.h"}, QDir::Files)) {
        QFile file(folder.filePath(header));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << header.toStdString();
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QString text = QString::fromUtf8(line);
            if (text.trimmed().startsWith(QLatin1String("//")))
                continue;
            const QRegularExpressionMatch match = declaration.match(text);
            if (match.hasMatch() && takesWork.match(match.captured(2)).hasMatch())
                declared.insert(header.toStdString() + ": " + match.captured(1).toStdString());
        }
    }
    // The walk reads the headers (a wrong folder finds nothing).
    EXPECT_TRUE(declared.count("guithread.h: runOffGuiThread")) << "no headers read";
    std::set<std::string> rows;
    for (const Way& way : ways())
        rows.insert(std::string(way.header) + ": " + way.name);
    for (const std::string& way : declared)
        EXPECT_TRUE(rows.count(way)) << way << " hands work over and has no row";
    for (const std::string& row : rows)
        EXPECT_TRUE(declared.count(row)) << row << " is declared no more";
}

} // namespace
} // namespace Zp5d
