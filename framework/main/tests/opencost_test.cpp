// The whole open of a file, measured in the program and not in its reader:
// the reader, the conversion, the geometry, the legends, the set file's
// evaluation and the picture, on whatever thread. Files of every shape
// (open_shapes.h) are opened in batch runs and through the remote interface,
// each at two sizes, eight times apart; the program's heap at its peak
// (measured by the heap itself, the meter preloaded) stays within a bound
// stated per byte of the file above the same open of a sample, and the
// processor time it takes grows near-linearly with the file: a list scanned
// for each region, point or line makes eight times the bytes cost sixty-four
// times the time, and a count the file declares but does not hold makes its
// bytes cost without bound. A file that declares far more than it holds is
// refused with its reason, or held likewise.
#include <framework/comms/tests/fakelauncher.h>
#include <framework/errors/unattended.h>
#include <framework/xmlsetfile/setfilelimits.h>
#include <testsupport/group_process.h>
#include <testsupport/hang_bound.h>
#include <testsupport/heap_meter.h>
#include <testsupport/open_shapes.h>
#include <testsupport/test_paths.h>

#include <QFile>
#include <QProcessEnvironment>
#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <ostream>
#include <string>

// Readable failures.
inline void PrintTo(const QString& text, std::ostream* out) { *out << text.toStdString(); }

namespace ZpTest {
// Rows named by their shape.
void PrintTo(const OpenShape& shape, std::ostream* out) { *out << shape.name; }
} // namespace ZpTest

namespace {

// Heap an open may hold at its peak per byte of its file, above what the
// same open of a sample holds. The structure reader keeps 48 bytes a byte at
// most and a set file's reader 100; what the program makes of a file (its
// 2D conversion, the 3D geometry, the plot and its legends, the picture) is
// held to this for the whole open.
constexpr int64_t kHeapPerByte = 100;
// The program's own heap varies between two opens of the same sample by a
// few megabytes (fonts, the driver's buffers): this much above the sample's
// passes whatever the file's size.
constexpr int64_t kHeapAllowance = int64_t(16) << 20;
// The larger file of a row holds this many times the bytes of the smaller.
constexpr int kGrowth = 8;
// Near-linear: the processor time above the sample's, for eight times the
// bytes, stays under sixteen times that of the smaller file (quadratic work
// takes sixty-four; eight times, not four, so that work that is quadratic
// only past a few thousand items shows at sizes the sanitizers can afford).
// A machine busy beside the test slows both alike; where the smaller file
// costs next to nothing, half the sample's time stands in for it, so that a
// ratio of two small noisy differences is never the check.
constexpr double kTimeGrowth = 16.0;
// What a runaway open may take of the machine before the sanitizer ends it
// (the z-planes of a layered structure made without a bound ask for tens of
// gigabytes).
constexpr int kRssLimitMb = 4096;

// A drawn 3D marker keeps some 3 KB (its object, its browser row, its pin
// and label in the GL driver): a file of bare markers is held to the count a
// view keeps, not to its bytes, so its heap is held to that count's cost.
constexpr int64_t kMarkerBytes = 3584;

// The bound of a shape held to a bound of its own rather than to its bytes
// (0: none).
int64_t ownBound(const ZpTest::OpenShape& shape)
{
    return std::string(shape.name) == "xml-markers" ? int64_t(Zp5d::kSceneMarkers) * kMarkerBytes : 0;
}

enum Outcome : int { kDrawn = 1, kRefused = 2 };

// The smaller file of a row (a declaring shape's only one): small enough for
// the sanitizers, large enough that quadratic work shows at eight times (a
// scan of every region, material or point for each takes tens of seconds at
// the larger size). A shape without a size of its own takes the first.
std::size_t smallerBytes(const std::string& shape)
{
    static const std::map<std::string, std::size_t> kBytes = {
        {"", 50 * 1000},
        {"layered", 100 * 1000},
        // As many planes as points past the layered structures' own bound
        // (2,000 by 2,000): refused with its reason. Within that bound a
        // file of a few KB rightly makes up to the bound's points, a cost of
        // the bound and not of the file's bytes.
        {"layered-planes", 60 * 1000},
        {"grid", 100 * 1000},
        {"table-mesh", 150 * 1000},
        {"regions", 160 * 1000},
        {"materials", 120 * 1000},
        {"coinciding-points", 30 * 1000},
        {"empty-tables", 40 * 1000},
        // A region a cell of the cube: eight times 1,000 regions, where a
        // walk of the regions for each shows.
        {"cube-materials", 200 * 1000},
        {"xml-markers", 30 * 1000},
        {"left-out-items", 100 * 1000},
    };
    const auto it = kBytes.find(shape);
    return it != kBytes.end() ? it->second : kBytes.at("");
}

// The outcomes that are right for a file of the shape: a valid file within
// every limit is drawn; one that holds nothing to draw, or declares far more
// than it holds, may be refused with its reason.
int allowed(const ZpTest::OpenShape& shape) { return shape.drawn ? kDrawn : kDrawn | kRefused; }

std::string describe(int outcome)
{
    return outcome == kDrawn ? "drawn" : outcome == kRefused ? "refused" : "neither drawn nor refused";
}

// One open measured: how it ended and what it cost.
struct Open {
    int outcome = 0;
    // What the run said: standard error, or the remote answer.
    std::string said;
    int64_t cpuMs = -1;
    // The heap's peak above what was held before the open (a batch run: the
    // process's peak), -1 where it cannot be seen.
    int64_t heap = -1;
    std::size_t bytes = 0;
};

// The environment of the programs measured: their own settings and runtime
// folders, no leak check at the exit (the other process tests make it, and
// here it would add its own time to every run measured), and a resident
// size past which the sanitizer ends a runaway open.
QProcessEnvironment programEnvironment(const QTemporaryDir& dir)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("XDG_CONFIG_HOME", dir.filePath("config"));
    env.insert("XDG_RUNTIME_DIR", dir.path());
    env.remove("KORVANE");
    env.remove("QT_QPA_PLATFORM");
    env.insert("ASAN_OPTIONS",
               env.value("ASAN_OPTIONS") + QStringLiteral(":detect_leaks=0:hard_rss_limit_mb=%1").arg(kRssLimitMb));
    return env;
}

QString meterModule() { return QString(ZpTest::buildPath(ZP_HEAP_METER)); }

// The sample a shape's open is compared with: the structure its set file
// applies to, or a sample of its view's dimension.
QString sampleOf(const ZpTest::OpenShape& s)
{
    const char* name = s.structure ? s.structure : (s.dimension == 3 ? "cube3d.str" : "diode2d.str");
    return QString(ZpTest::sourcePath(QByteArray(ZP_SAMPLES_DIR "/").append(name).constData()));
}

// What the open of file (or of the sample with file as its set file) is
// asked as; the sample alone when file is empty.
QStringList inputsOf(const ZpTest::OpenShape& s, const QString& file)
{
    if (file.isEmpty())
        return {sampleOf(s)};
    if (s.structure)
        return {sampleOf(s), file};
    return {file};
}

class OpenCost : public testing::TestWithParam<ZpTest::OpenShape> {
protected:
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    QString write(const ZpTest::OpenShape& s, std::size_t bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("%1-%2%3").arg(s.name).arg(bytes).arg(s.suffix));
        std::string error;
        EXPECT_TRUE(ZpTest::writeOpenShape(s, bytes, path.toStdString(), &error)) << error;
        return path;
    }

    // The row: the sample, the smaller file, and, unless the shape declares
    // much or the smaller file already failed, the larger one.
    template <typename OpenOf> void walk(OpenOf open)
    {
        const ZpTest::OpenShape& s = GetParam();
        const std::size_t bytes = smallerBytes(s.name);
        const Open empty = open(QString(), 0);
        ASSERT_EQ(empty.outcome, kDrawn) << "the sample alone: " << empty.said;
        print("the sample", empty);
        const Open small = open(write(s, bytes), bytes);
        print("the file", small);
        if (s.declares || HasFailure()) {
            check(empty, small, nullptr);
            return;
        }
        const Open large = open(write(s, kGrowth * bytes), kGrowth * bytes);
        print("the file", large);
        check(empty, small, &large);
    }

    // Each open ended as the shape allows; its heap within the bound; the
    // larger file's time near-linear in the smaller's.
    void check(const Open& empty, const Open& small, const Open* large)
    {
        const int right = allowed(GetParam());
        const Open* opens[] = {&small, large};
        for (const Open* open : opens) {
            if (!open)
                continue;
            SCOPED_TRACE(std::to_string(open->bytes) + " bytes");
            EXPECT_TRUE(open->outcome & right)
                << describe(open->outcome) << ", where the file should be "
                << (right == kDrawn ? "drawn" : "drawn or refused with its reason") << ": " << open->said;
            if (open->heap >= 0 && empty.heap >= 0) {
                const int64_t bound = std::max(kHeapPerByte * int64_t(open->bytes), ownBound(GetParam()));
                EXPECT_LE(open->heap - empty.heap, bound + kHeapAllowance)
                    << (open->heap - empty.heap) / std::max<int64_t>(1, int64_t(open->bytes))
                    << " bytes of heap a byte of the file above the sample's (" << empty.heap << " bytes)";
            }
        }
        if (large && small.cpuMs >= 0 && large->cpuMs >= 0 && empty.cpuMs >= 0) {
            const double smaller = std::max(double(small.cpuMs - empty.cpuMs), 0.5 * double(empty.cpuMs));
            EXPECT_LE(double(large->cpuMs - empty.cpuMs), kTimeGrowth * smaller)
                << kGrowth << " times the bytes took " << large->cpuMs << " ms of processor time, the file of "
                << small.bytes << " bytes " << small.cpuMs << " ms, the sample alone " << empty.cpuMs << " ms";
        }
    }
    static void print(const char* what, const Open& open)
    {
        std::printf("  %-10s %9zu bytes: %-8s processor %6lld ms, ", what, open.bytes, describe(open.outcome).c_str(),
                    (long long)open.cpuMs);
        if (open.heap >= 0)
            std::printf("heap at its peak %8.1f MB\n", double(open.heap) / (1 << 20));
        else
            std::printf("heap not seen%s\n", ZpTest::HeapMeter::peakSeen() ? "" : " (built without the address sanitizer)");
        std::fflush(stdout);
    }

    QTemporaryDir m_dir;
};

// Batch runs: a run a file. Its cost is the whole process's: the heap's
// peak and the processor time at its exit. The sample's run of each view's
// kind is made once and serves every row.
class BatchOpen : public OpenCost {
protected:
    static Open run(const QTemporaryDir& dir, const QStringList& inputs, std::size_t bytes)
    {
        Open open;
        open.bytes = bytes;
        QProcessEnvironment env = programEnvironment(dir);
        ZpTest::HeapMeter meter(env, meterModule(), dir.filePath("meter"));
        const QString image = dir.filePath("open.png");
        QStringList args = {"-nosplash", "-nokipc", "-png", image, inputs[0]};
        if (inputs.size() > 1)
            args << "-set" << inputs[1];
        QFile::remove(image);
        ZpTest::GroupProcess program;
        program.setProcessEnvironment(env);
        program.start(QString(ZpTest::buildPath(ZP_PROGRAM)), args);
        if (!program.waitForStarted(kHangBoundMs)) {
            ADD_FAILURE() << "the program did not start";
            return open;
        }
        const bool ended = program.finishWithin(kHangBoundMs);
        const QByteArray err = program.readAllStandardError();
        open.said = err.left(2000).toStdString();
        EXPECT_TRUE(ended) << "the open ran past the hang bound: " << open.said;
        const bool exited = ended && program.exitStatus() == QProcess::NormalExit;
        const int code = exited ? program.exitCode() : -1;
        if (code == 0 && QFile::exists(image))
            open.outcome = kDrawn;
        else if (code == 1 && err.contains("Zephrane: "))
            open.outcome = kRefused;
        else
            open.said = "the run ended " + (exited ? "with " + std::to_string(code) : std::string("by a signal")) +
                        ": " + open.said;
        EXPECT_FALSE(err.contains(Zp5d::kModalWhileUnattendedMarker)) << open.said;
        const ZpTest::HeapMeterReading last = meter.atExit();
        open.cpuMs = last.cpuMs;
        open.heap = last.peak;
        return open;
    }
    static void TearDownTestSuite() { samples().clear(); }
    static std::map<QString, Open>& samples()
    {
        static std::map<QString, Open> runs;
        return runs;
    }
};

TEST_P(BatchOpen, CostsInProportionToTheFile)
{
    const ZpTest::OpenShape& s = GetParam();
    walk([&](const QString& file, std::size_t bytes) {
        if (!file.isEmpty())
            return run(m_dir, inputsOf(s, file), bytes);
        auto known = samples().find(sampleOf(s));
        if (known == samples().end())
            known = samples().emplace(sampleOf(s), run(m_dir, inputsOf(s, file), 0)).first;
        return known->second;
    });
}

// Remote loads: a viewer of each view's kind, driven by the launcher, serves
// the rows one after another (started again when a row ended it). Each load
// is measured between two marks of the meter, from the request until the
// view was drawn and destroyed again. A viewer loads the sample once before
// its first row: the first view of a kind pays for what every later one
// shares.
class RemoteOpen : public OpenCost {
protected:
    struct Viewer {
        QTemporaryDir dir;
        std::unique_ptr<ZpTest::HeapMeter> meter;
        std::unique_ptr<FakeLauncher> launcher;
        ZpTest::GroupProcess process;

        bool start()
        {
            QProcessEnvironment env = programEnvironment(dir);
            meter = std::make_unique<ZpTest::HeapMeter>(env, meterModule(), dir.filePath("meter"));
            launcher = std::make_unique<FakeLauncher>(QString(ZpTest::buildPath(ZP_FAKE_LAUNCHER)));
            if (!launcher->isReady())
                return false;
            process.setProcessEnvironment(env);
            process.start(QString(ZpTest::buildPath(ZP_PROGRAM)), {"-nosplash", "-KIPC_PARENT", "\"" + launcher->ior + "\""});
            return process.waitForStarted(kHangBoundMs) &&
                   launcher->call("wait-started", false).startsWith("started IOR:");
        }
        // Whether it still runs (the test turns no event loop: the process's
        // end is looked for here).
        bool running() { return !process.waitForFinished(0) && process.state() != QProcess::NotRunning; }
        // A request that was not answered within the hang bound leaves the
        // launcher's answers out of step: the viewer is ended, and the next
        // row starts another.
        void abandon()
        {
            abandoned = true;
            process.kill();
        }
        bool abandoned = false;
        // Shuts the viewer down: "" when it ended normally, else what it said.
        std::string end()
        {
            std::string problem;
            if (running() && launcher->call("shutdown", false) != "ok")
                problem = "the shutdown was not answered. ";
            const bool ended = process.finishWithin(kHangBoundMs);
            const QByteArray err = process.readAllStandardError();
            if (!ended || process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0)
                problem += "the viewer did not end normally (" + std::to_string(process.exitCode()) + "): ";
            if (err.contains(Zp5d::kModalWhileUnattendedMarker))
                problem += "a modal window was shown: ";
            // The first lines say why (a sanitizer's report goes on with the memory map).
            return problem.empty() ? problem : problem + err.left(1500).toStdString();
        }
    };

    static std::map<int, std::unique_ptr<Viewer>>& viewers()
    {
        static std::map<int, std::unique_ptr<Viewer>> running;
        return running;
    }
    static void TearDownTestSuite()
    {
        for (auto& [dimension, viewer] : viewers()) {
            if (!viewer || viewer->abandoned)
                continue;
            const std::string problem = viewer->end();
            EXPECT_EQ(problem, "") << "the viewer of " << dimension << "D views";
        }
        viewers().clear();
    }

    // The running viewer for the shape's views; null when none would start.
    Viewer* viewerFor(const ZpTest::OpenShape& s)
    {
        std::unique_ptr<Viewer>& viewer = viewers()[s.dimension];
        if (viewer && !viewer->running()) {
            if (!viewer->abandoned)
                ADD_FAILURE() << "an earlier row ended the viewer: " << viewer->end();
            viewer.reset();
        }
        if (!viewer) {
            viewer = std::make_unique<Viewer>();
            if (!viewer->start() || load(*viewer, s, QString(), 0).outcome != kDrawn) {
                ADD_FAILURE() << "the viewer did not start: " << viewer->end();
                viewer.reset();
            }
        }
        return viewer.get();
    }

    static Open load(Viewer& viewer, const ZpTest::OpenShape& s, const QString& file, std::size_t bytes)
    {
        Open open;
        open.bytes = bytes;
        const QStringList in = inputsOf(s, file);
        FakeLauncher& launcher = *viewer.launcher;
        bool answered = true;
        const auto call = [&](const QString& request) {
            const QString answer = answered ? launcher.call(request, false) : QString();
            answered = answered && answer != QLatin1String("<timeout>");
            return answer;
        };
        // A ping is answered after the events queued before it: the last
        // view's deferred deletion is over before the first mark, this one's
        // paints and deletion before the second.
        EXPECT_EQ(call("ping"), "ok");
        const ZpTest::HeapMeterReading before = viewer.meter->mark(viewer.process.processId(), kHangBoundMs);
        const QString answer = call(QStringList({"load", in[0], in.value(1), ""}).join('\t'));
        open.said = answer.left(2000).toStdString();
        if (answer.startsWith("ok ")) {
            open.outcome = kDrawn;
            EXPECT_EQ(call("ping"), "ok");
            EXPECT_EQ(call("destroy\t" + answer.mid(3)), "ok");
        }
        if (answer.startsWith("error 0 ") && answer.size() > 8)
            open.outcome = kRefused;
        // The server goes on.
        EXPECT_EQ(call("ping"), "ok") << "after " << open.said;
        if (!viewer.running()) {
            open.said += "; the viewer ended: " + viewer.end();
            viewer.abandoned = true;
            return open;
        }
        if (!answered) {
            const ZpTest::HeapMeterReading last = viewer.meter->mark(viewer.process.processId(), kHangBoundMs);
            if (!last.event.empty() && !before.event.empty()) {
                open.cpuMs = last.cpuMs - before.cpuMs;
                open.heap = last.peak >= 0 ? last.peak - before.held : -1;
            }
            open.said = "no answer within the hang bound: " + open.said;
            viewer.abandon();
            return open;
        }
        const ZpTest::HeapMeterReading after = viewer.meter->mark(viewer.process.processId(), kHangBoundMs);
        if (!before.event.empty() && !after.event.empty()) {
            open.cpuMs = after.cpuMs - before.cpuMs;
            // Above the heap held without the view: the lower of the two
            // marks' (the last open's structure may still be being freed
            // off the GUI thread at the first, this one's at the second).
            open.heap = after.peak >= 0 ? after.peak - std::min(before.held, after.held) : -1;
        }
        return open;
    }
};

TEST_P(RemoteOpen, CostsInProportionToTheFile)
{
    const ZpTest::OpenShape& s = GetParam();
    Viewer* viewer = viewerFor(s);
    ASSERT_NE(viewer, nullptr);
    walk([&](const QString& file, std::size_t bytes) {
        if (!viewer->running()) {
            Open gone;
            gone.bytes = bytes;
            gone.said = "the viewer had ended";
            return gone;
        }
        return load(*viewer, s, file, bytes);
    });
}

std::string rowName(const testing::TestParamInfo<ZpTest::OpenShape>& info)
{
    std::string name = info.param.name;
    std::replace(name.begin(), name.end(), '-', '_');
    return name;
}

INSTANTIATE_TEST_SUITE_P(Shapes, BatchOpen, testing::ValuesIn(ZpTest::openShapes()), rowName);
INSTANTIATE_TEST_SUITE_P(Shapes, RemoteOpen, testing::ValuesIn(ZpTest::openShapes()), rowName);

} // namespace
