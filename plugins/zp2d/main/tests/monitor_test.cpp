// The data-file monitor keeps open plots in step with their files: a changed
// file is read again into its slot, the user functions computed from it are
// evaluated again and every 2D view redraws. A file that vanished, one that
// no longer reads or a slot that was freed must leave the loaded data as it
// was; a message box of a failing function must not start a second reload
// inside the first; and the registries must never name a plot twice.

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/testsupport/fakes.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <framework/settings/settings.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/main/zp2dplugin.h>

#include <zp2d/qtzpktf/biasset.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <testsupport/test_paths.h>

#include <QFile>
#include <QTemporaryDir>
#include <QTextStream>
#include <QTimer>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace Zp2d;
using Zp2dTest::FakeView;
using Zp2dTest::PluginFixture;
using Zp2dTest::SlotBuilder;

// A user data file of one column of values; `missing` rows are announced
// but absent, which the loader refuses.
QByteArray userData(std::initializer_list<double> values, int missing = 0)
{
    // The header counts the missing rows as well: userData({7}, 1) announces 2 rows of 1 column
    // but writes only the 7.
    QByteArray text = "Curve\n" + QByteArray::number(int(values.size()) + missing) + " 1\n";
    for (double v : values)
        text += QByteArray::number(v) + "\n";
    return text;
}

TEST(MonitorPreferences, NoTimerUnlessMonitoringIsOn)
{
    Zp2dTest::resetPreferences();
    QtZpApp off;
    EXPECT_EQ(off.timer, nullptr);
    // A reset with monitoring off must not create a timer either.
    off.reset();
    EXPECT_EQ(off.timer, nullptr);

    Zp5d::Settings::C1D2DPlot::instance().monitorPlots().setValue(true);
    Zp5d::Settings::C1D2DPlot::instance().monitorTime().setValue(3);
    QtZpApp on;
    ASSERT_NE(on.timer, nullptr);
    // The preference is in seconds and the timer runs in milliseconds, so 3 becomes 3000.
    EXPECT_EQ(on.timer->interval(), 3000);
    EXPECT_TRUE(on.timer->isActive());
    EXPECT_EQ(on.timer->parent(), &on);
    // An existing timer keeps its interval.
    Zp5d::Settings::C1D2DPlot::instance().monitorTime().setValue(7);
    // With the preference now at 7, neither reset() nor startTimer() may replace the timer or
    // change its interval: the pointer and the 3000 ms both stay.
    QTimer* first = on.timer;
    on.reset();
    on.startTimer();
    EXPECT_EQ(on.timer, first);
    EXPECT_EQ(on.timer->interval(), 3000);
    // The settings are shared by the whole process, so the tests put them back; otherwise a later
    // test would begin with monitoring on.
    Zp2dTest::resetPreferences();
}

TEST(MonitorPreferences, ResetTakesWidthsMarkersAndLogZero)
{
    Zp2dTest::resetPreferences();
    Zp5d::Settings::C1D2DDraw& draw = Zp5d::Settings::C1D2DDraw::instance();
    draw.edgeWidth().setValue(2);
    draw.vectorWidth().setValue(0);
    draw.junctionWidth().setValue(3);
    draw.cutlineWidth().setValue(4);
    draw.graphWidth().setValue(-1);
    draw.masklineWidth().setValue(1);
    Zp5d::Settings::CGeneral::instance().logZero().setValue(-20.0);
    Zp5d::Settings::CSequenceMarks::instance().size().setValue(4);
    Zp5d::Settings::CSequenceMarks::instance().width().setValue(2);
    QtZpApp monitor;
    // Each registry gets an entry first, so that the empty checks after reset() prove it cleared
    // them. The file time is set by hand and does not depend on slot 3 having a file.
    monitor.watch(3);
    monitor.registerMixedAxis(nullptr, 1, 1);
    monitor.queueMixedAxis(nullptr);
    monitor.fileTimes[3] = QDateTime::currentDateTime();
    monitor.reset();
    // A stored width is one more than its preference: 2 gives 3, 0 gives 1, 3 gives 4. The
    // cutline's 4 lies beyond the accepted range and gives 0 instead of 5; the graph's -1 gives 0
    // too.
    EXPECT_EQ(monitor.edgeWidth, 3);
    EXPECT_EQ(monitor.vectorWidth, 1);
    EXPECT_EQ(monitor.junctionWidth, 4);
    EXPECT_EQ(monitor.cutlineWidth, 0);
    EXPECT_EQ(monitor.graphWidth, 0);
    EXPECT_EQ(monitor.masklineWidth, 2);
    EXPECT_EQ(monitor.extraWidth1 + monitor.extraWidth2 + monitor.extraWidth3, 3);
    EXPECT_EQ(monitor.logZero, -20.0);
    // The shift table points at the monitor's own plot list and holds no copy, so the address is
    // compared.
    EXPECT_EQ(monitor.shiftTable->plots, &monitor.plots);
    EXPECT_EQ(monitor.shiftTable->markerSize, 4);
    EXPECT_EQ(monitor.shiftTable->markerWidth, 2);
    EXPECT_TRUE(monitor.watched.empty());
    EXPECT_TRUE(monitor.fileTimes.empty());
    EXPECT_TRUE(monitor.mixedAxis.empty());
    EXPECT_TRUE(monitor.pendingMixedAxis.empty());
    Zp2dTest::resetPreferences();
}

TEST(MixedAxisRegistry, OneEntryPerPlotAndTheLastCurveOfEachSideWins)
{
    Zp2dTest::resetPreferences();
    QtZpApp monitor;
    Plot a;
    Plot b;
    monitor.registerMixedAxis(&a, 0, 1);
    // The second call for the same plot overwrites its entry: the size stays 1 and the left scale
    // goes from 0 to 1.
    monitor.registerMixedAxis(&a, 1, 0);
    ASSERT_EQ(monitor.mixedAxis.size(), 1u);
    EXPECT_EQ(monitor.mixedAxis[0].leftScale, 1);
    EXPECT_TRUE(monitor.hasMixedAxis(&a));
    EXPECT_FALSE(monitor.hasMixedAxis(&b));
    monitor.unregisterMixedAxis(&a);
    EXPECT_FALSE(monitor.hasMixedAxis(&a));

    Cart& cart = b.display.xy.cart;
    cart.yCount = 3;
    // Curve 0 is on the left and logarithmic. Curves 1 and 2 share the right side, linear then
    // logarithmic, so the right scale ends as 1; if the first curve won it would be 0.
    cart.ySide = {0, 1, 1};
    cart.yLog = {1, 0, 1};
    Plot c; // no curves: both sides linear
    // Queuing b twice leaves one pending entry, so with c there are 2. The flush registers them in
    // queue order, b at index 0 and c at index 1.
    monitor.queueMixedAxis(&b);
    monitor.queueMixedAxis(&b);
    monitor.queueMixedAxis(&c);
    EXPECT_EQ(monitor.pendingMixedAxis.size(), 2u);
    monitor.flushMixedAxis();
    EXPECT_TRUE(monitor.pendingMixedAxis.empty());
    ASSERT_EQ(monitor.mixedAxis.size(), 2u);
    EXPECT_EQ(monitor.mixedAxis[0].plot, &b);
    EXPECT_EQ(monitor.mixedAxis[0].leftScale, 1);
    EXPECT_EQ(monitor.mixedAxis[0].rightScale, 1);
    EXPECT_EQ(monitor.mixedAxis[1].leftScale, 0);
    EXPECT_EQ(monitor.mixedAxis[1].rightScale, 0);
}

// Runs the plug-in's own monitor on real files in a temporary directory. Tests call onTimer()
// themselves instead of waiting for a tick, then look at the slots, at `reads` and at the log in
// `functions`.
struct Monitor : ::testing::Test {
    PluginFixture fixture;
    QTemporaryDir dir;
    int reads = 0;
    Zp2dTest::FakeFunctionsStore::Log functions;

    QtZpApp& monitor() { return *fixture.plugin->monitor(); }

    void SetUp() override
    {
        // Each store writes to the fixture's log, so a test can check the calls without holding
        // the store the monitor made.
        Zp5d::registry().provide<PluginMakeFunctionsStoreKind>([this](QWidget*) {
            return std::unique_ptr<FunctionsStore>(new Zp2dTest::FakeFunctionsStore(&functions));
        });
        // Reads are counted through the file kind, which the monitor asks
        // for every file it reads again.
        Zp5d::registry().provide<PluginFileTypeKind>([this](const QString& name) {
            // This counts requests for a kind, not successful reads: a vanished file or one the
            // loader refuses still adds one. The answer is the kind the slot already has, or 0
            // when no slot has the name.
            ++reads;
            return ktf_slot(slotOf(name)) ? ktf_slot(slotOf(name))->loadType : 0;
        });
    }

    static int slotOf(const QString& name)
    {
        // Freed slots are null and are skipped; if two slots name the same file, the lower number
        // wins.
        for (int i = 0; i < kKTFSlotCount; ++i) {
            if (ktf_slots[i] && ktf_slots[i]->fileName == name)
                return i;
        }
        return -1;
    }

    QString path(const char* name) { return dir.path() + QLatin1Char('/') + QLatin1String(name); }

    // Each write gets a time of its own, whatever the file system's clock.
    void write(const QString& file, const QByteArray& text, int secondsFromNow)
    {
        // Tests write first at -100 and then at -50 or -20, so the second version is clearly newer
        // without any waiting.
        const QDateTime stamp = QDateTime::currentDateTime().addSecs(secondsFromNow);
        {
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write(text);
            // Written out first: a flush on closing would stamp the time again.
            ASSERT_TRUE(f.flush());
            ASSERT_TRUE(f.setFileTime(stamp, QFileDevice::FileModificationTime));
        }
        // One second of tolerance allows for file systems that store coarser times than the clock
        // gives.
        ASSERT_LE(std::abs(QFileInfo(file).lastModified().secsTo(stamp)), 1);
    }

    // A loaded slot of the file, as the opener leaves it.
    int load(const QString& file, int kind = KTFLoadUserData)
    {
        SlotBuilder slot;
        slot.data()->loadState = 0;
        QFile f(file);
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        // The reader is called directly, past the file kind hook, so loading leaves `reads` at 0
        // and the tests count reloads alone.
        EXPECT_TRUE(QtZpApp::readFileOfKind(kind, slot.data(), f));
        // The name must be set before watch(), which takes the modification time to compare
        // against from the slot's file.
        slot.file(file).loadType(kind);
        monitor().watch(slot.slot());
        return slot.slot();
    }

    // The first column of the slot's first table; a freed slot or one without tables gives an
    // empty list.
    std::vector<double> values(int slot)
    {
        const KTFStructure* s = ktf_slot(slot);
        if (!s || s->tables.empty())
            return {};
        return s->tables.front()->columns.front();
    }

    FakeView* viewOf(int slot, int type, std::vector<int> curves = {})
    {
        auto* plot = new Plot();
        plot->setType(type);
        plot->addLevel(slot, QString());
        // Bias set 2 is what the function log shows unless a test changes it.
        plot->levels[0].biasSet = 2;
        Cart& cart = plot->display.xy.cart;
        for (size_t i = 0; i < curves.size(); ++i)
            cart.yQuantity[i] = curves[i];
        cart.yCount = int(curves.size());
        FakeView* view = fixture.show(plot);
        // Cleared after showing, so a flag found later was set by the monitor.
        view->setRerender(false);
        return view;
    }
};

TEST_F(Monitor, WatchingTwiceKeepsOneEntryAndRecordsTheTime)
{
    const QString file = path("a.dat");
    write(file, userData({1, 2}), -100);
    const int slot = load(file);
    // load() already watches the slot, so this is the second call.
    monitor().watch(slot);
    EXPECT_EQ(monitor().watched.size(), 1u);
    EXPECT_TRUE(monitor().isWatched(slot));
    EXPECT_FALSE(monitor().isWatched(slot + 1));
    EXPECT_EQ(monitor().fileTimes[slot], QFileInfo(file).lastModified());
    const int missing = SlotBuilder().file(path("none.dat")).slot();
    monitor().watch(missing);
    // count() is used because operator[] would insert the entry whose absence is being checked.
    EXPECT_EQ(monitor().fileTimes.count(missing), 0u);
}

TEST_F(Monitor, AChangedFileIsReadAgainAndEveryViewRedraws)
{
    const QString file = path("a.dat");
    write(file, userData({1, 2, 3}), -100);
    const int slot = load(file);
    FakeView* first = viewOf(slot, PlotTypeXY);
    // Shows a different slot, yet must redraw: the redraw is not limited to plots of the changed
    // file.
    FakeView* other = viewOf(SlotBuilder().slot(), PlotTypeMesh);
    FakeView* closing = viewOf(SlotBuilder().slot(), PlotTypeMesh);
    closing->markBeingDestroyed(true);

    monitor().onTimer();
    EXPECT_EQ(reads, 0); // unchanged
    EXPECT_FALSE(first->needsRerender());

    write(file, userData({4, 5}), -50);
    const int updates = fixture.manager.updates;
    monitor().onTimer();
    EXPECT_EQ(reads, 1);
    EXPECT_EQ(values(slot), (std::vector<double>{4, 5}));
    EXPECT_EQ(ktf_filename(slot), file);
    EXPECT_EQ(ktf_slot(slot)->loadType, int(KTFLoadUserData));
    EXPECT_TRUE(first->needsRerender());
    EXPECT_TRUE(other->needsRerender());
    EXPECT_FALSE(closing->needsRerender());
    // Two updates, for `first` and `other`; the view being destroyed gets none.
    EXPECT_EQ(fixture.manager.updates, updates + 2);
    EXPECT_EQ(monitor().fileTimes[slot], QFileInfo(file).lastModified());
    closing->markBeingDestroyed(false);

    monitor().onTimer(); // the new time is stored: nothing more to do
    EXPECT_EQ(reads, 1);
}

TEST_F(Monitor, AVanishedFileKeepsTheDataAndIsLookedAtOnce)
{
    const QString file = path("a.dat");
    write(file, userData({1, 2}), -100);
    const int slot = load(file);
    FakeView* view = viewOf(slot, PlotTypeXY);
    QFile::remove(file);
    monitor().onTimer();
    EXPECT_EQ(reads, 1); // one attempt, which finds no file
    EXPECT_EQ(values(slot), (std::vector<double>{1, 2}));
    // A missing file has a null modification time. Storing it makes the next tick compare null
    // with null and see no change, which is why there is no second attempt.
    EXPECT_TRUE(monitor().fileTimes[slot].isNull());
    EXPECT_TRUE(view->needsRerender());
    view->setRerender(false);
    monitor().onTimer();
    EXPECT_EQ(reads, 1);
    EXPECT_FALSE(view->needsRerender());
}

TEST_F(Monitor, AFileThatNoLongerReadsLeavesTheSlotAsItWas)
{
    const QString file = path("a.dat");
    write(file, userData({1, 2}), -100);
    const int slot = load(file);
    const KTFStructure* before = ktf_slot(slot);
    // The header announces 2 rows and one follows, so the loader refuses the file.
    write(file, userData({7}, 1), -50);
    monitor().onTimer();
    EXPECT_EQ(reads, 1);
    // A successful reload puts a new structure in the slot, so the same pointer means nothing was
    // swapped in.
    EXPECT_EQ(ktf_slot(slot), before);
    EXPECT_EQ(values(slot), (std::vector<double>{1, 2}));
    // The new time is stored despite the failure, so the bad file is not tried again until it
    // changes once more.
    EXPECT_EQ(monitor().fileTimes[slot], QFileInfo(file).lastModified());
}

TEST_F(Monitor, FilesOfOtherKindsAreNotReadAgain)
{
    const QString file = path("process.tec");
    write(file, "TECHNOLOGY\n", -100);
    const int slot = SlotBuilder().file(file).loadType(KTFLoadTechnology).slot();
    // The title serves as a mark that a reload would lose. `reads` would not do here, since it
    // counts questions about the kind and not reads.
    ktf_slot(slot)->title = QStringLiteral("kept");
    monitor().watch(slot);
    write(file, "TECHNOLOGY changed\n", -50);
    FakeView* view = viewOf(slot, PlotTypeXY);
    monitor().onTimer();
    EXPECT_EQ(ktf_slot(slot)->title, QStringLiteral("kept"));
    EXPECT_TRUE(view->needsRerender());
}

TEST_F(Monitor, AStructureFileIsConvertedAgainUnlessItCannotBeShown)
{
    QFile sample(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")));
    ASSERT_TRUE(sample.open(QIODevice::ReadOnly));
    const QByteArray text = sample.readAll();
    const QString file = path("diode.str");
    write(file, text, -100);
    const int slot = load(file, KTFLoadStructure);
    const KTFStructure* first = ktf_slot(slot);
    // Copied now because `first` may no longer be valid after the reload; from then on only its
    // address is compared.
    const int points = first->pointCount;
    ASSERT_GT(points, 0);
    ASSERT_NE(first->structure, nullptr);

    // The same text with a newer time: the point count cannot change, so the new structure pointer
    // is what shows the conversion ran again.
    write(file, text, -50);
    monitor().onTimer();
    const KTFStructure* second = ktf_slot(slot);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->pointCount, points);
    EXPECT_TRUE(second->ownsStructure);
    EXPECT_EQ(second->fileName, file);

    // Rewritten with a structure the 2D plug-in cannot show.
    QFile cube(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/cube3d.str")));
    ASSERT_TRUE(cube.open(QIODevice::ReadOnly));
    write(file, cube.readAll(), -20);
    monitor().onTimer();
    EXPECT_EQ(ktf_slot(slot), second);
    EXPECT_EQ(second->pointCount, points);
}

TEST_F(Monitor, ACommaSeparatedFileIsReadAgainByItsOwnLoader)
{
    // The kind is the same KTFLoadUserData as for plain column files, so it does not tell the two
    // formats apart. The suffix is in capitals to check that case does not matter.
    const QString file = path("table.CSV");
    write(file, "a,b\n1,2\n3,4\n", -100);
    SlotBuilder slot;
    slot.data()->loadState = 0;
    {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::ReadOnly));
        ASSERT_TRUE(QtZpApp::readFileOfKind(KTFLoadUserData, slot.data(), f));
    }
    slot.file(file).loadType(KTFLoadUserData);
    monitor().watch(slot.slot());
    write(file, "a,b\n5,6\n", -50);
    monitor().onTimer();
    ASSERT_EQ(ktf_slot(slot.slot())->tables.size(), 1u);
    EXPECT_EQ(ktf_slot(slot.slot())->tables.front()->columns[1], (std::vector<double>{6}));
}

TEST_F(Monitor, AFreedSlotStaysWatchedButIsNeverRead)
{
    const QString file = path("a.dat");
    write(file, userData({1, 2}), -100);
    const int slot = load(file);
    ktf_freeslot(slot);
    // The file does change, so it is the empty slot that keeps `reads` at 0.
    write(file, userData({3}), -50);
    monitor().onTimer();
    EXPECT_EQ(reads, 0);
    EXPECT_TRUE(monitor().isWatched(slot));
    EXPECT_EQ(ktf_slot(slot), nullptr);
}

TEST_F(Monitor, GraphFunctionsOfTheSlotAreEvaluatedWithTheLastLevelsBiasSet)
{
    const QString file = path("iv.dat");
    write(file, userData({1}), -100);
    const int slot = load(file);
    const int registered = ktf_registerquantity(5001, QStringLiteral("function column"));
    // 5002 is function index 1. Neither 1000 nor the registered number may lead to a call, and the
    // expected log has none for them.
    viewOf(slot, PlotTypeXY, {5002, 1000, registered});
    FakeView* second = viewOf(slot, PlotTypeXY, {5004});
    // The last matching level decides for the whole slot: f1 is evaluated with bias set 5 too,
    // although its own view has 2.
    second->plot()->levels[0].biasSet = 5;
    viewOf(SlotBuilder().slot(), PlotTypeXY, {5003}); // another slot
    write(file, userData({2}), -50);
    monitor().onTimer();
    // One store serves the whole reload, not one per view or function.
    EXPECT_EQ(functions.stores, 1);
    EXPECT_EQ(functions.calls,
              (QStringList{QStringLiteral("expand 1 1"), QStringLiteral("graph %1 5 1 f1").arg(slot),
                           QStringLiteral("expand 1 3"), QStringLiteral("graph %1 5 3 f3").arg(slot),
                           QStringLiteral("kind 1")}));
}

TEST_F(Monitor, FunctionNumbersOutsideTheStoreAreNeverAskedFor)
{
    const QString file = path("iv.dat");
    write(file, userData({1}), -100);
    const int slot = load(file);
    // Two functions leave indexes 0 and 1, so 5001 and 5002 are evaluated. 5003 and 5199 would be
    // indexes 2 and 198 and are dropped before the store is asked to expand them.
    functions.graphCount = 2;
    viewOf(slot, PlotTypeXY, {5001, 5002, 5003, 5199});
    write(file, userData({2}), -50);
    monitor().onTimer();
    EXPECT_EQ(functions.calls, (QStringList{QStringLiteral("expand 1 0"), QStringLiteral("graph %1 2 0 f0").arg(slot),
                                            QStringLiteral("expand 1 1"), QStringLiteral("graph %1 2 1 f1").arg(slot),
                                            QStringLiteral("kind 1")}));
}

TEST_F(Monitor, AFailingFunctionIsReportedAndTheOthersStillRun)
{
    const QString file = path("iv.dat");
    write(file, userData({1}), -100);
    const int slot = load(file);
    functions.failWith = 3;
    viewOf(slot, PlotTypeXY, {5001, 5002});
    write(file, userData({2}), -50);
    monitor().onTimer();
    // A report names the kind, the function index and the error: index 0 fails with 3, and index 1
    // is still tried and reported.
    EXPECT_EQ(functions.calls.filter(QStringLiteral("report")),
              (QStringList{QStringLiteral("report 1 0 3"), QStringLiteral("report 1 1 3")}));
}

TEST_F(Monitor, AReportBoxDoesNotStartASecondReload)
{
    const QString a = path("a.dat");
    const QString b = path("b.dat");
    write(a, userData({1}), -100);
    write(b, userData({1}), -100);
    const int slotA = load(a);
    const int slotB = load(b);
    functions.failWith = 1;
    viewOf(slotA, PlotTypeXY, {5001});
    // The box's event loop lets the timer fire again.
    functions.onReport = [this] { monitor().onTimer(); };
    write(a, userData({2}), -50);
    // The second file changes too, so a nested reload would have something to pick up.
    write(b, userData({2}), -50);
    monitor().onTimer();
    EXPECT_EQ(reads, 2); // one each, none nested
    // Refusing the nested call must not lose b: the outer pass still reads it.
    EXPECT_EQ(values(slotB), (std::vector<double>{2}));
}

} // namespace
