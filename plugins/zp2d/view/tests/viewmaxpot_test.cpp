// "Maximum Potential...": an extracted X/Y path becomes a line record of the
// mesh plot's data set; refusals, cancel, repeats and a full slot table.

#include <zp2d/view/tests/viewfixture.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/render/meshdraw.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/testsupport/slots.h>
#include <zp2d/view/view2d.h>
#include <testsupport/test_paths.h>

#include <QAction>

#include <framework/testsupport/toolkit_answers.h>
#include <framework/views/viewrun.h>

#include <QFileDialog>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

using namespace Zp2d;
using Zp2dTest::ViewFixture;

// Fixture for the tests below: each test sets `answer`, calls the extraction on a view, and checks
// the mesh's line records and the boxes collected in `f`. The runner stands last because its
// callback uses the members above it; members are destroyed in reverse order, so it goes before
// they do.
struct MaxPotTest : ::testing::Test {
    ViewFixture f;
    QString answer;
    int asked = 0;

    // The chooser takes `answer` (empty: cancelled).
    Zp5d::DialogRunnerInPlace runner{[this](QDialog* dialog) {
        auto* chooser = qobject_cast<QFileDialog*>(dialog);
        // Any other dialog goes on to the runner that was in place before, so this one answers
        // file choosers only.
        if (!chooser)
            return Zp5d::runDialogWith(runner.previous(), dialog);
        EXPECT_EQ(chooser->windowTitle(), "Zephrane: Maximum Potential");
        EXPECT_EQ(chooser->nameFilters().join(QLatin1String(";;")), "Extract Files (*.dat);;All Files (*)");
        // Counted before the answer is given, so a cancelled chooser counts too.
        ++asked;
        return ZpTest::chooseFiles(*chooser, answer.isEmpty() ? QStringList() : QStringList(answer));
    }};
    View* mesh() { return f.open(QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str"))); }
    // A reference to the level's own vector, not a copy: a later extraction that appends may move
    // the elements and leave references to them dangling.
    static std::vector<KTFLine>& lines(View* v) { return ktf_slot(v->plot()->levels[0].slot)->lines; }
};

TEST_F(MaxPotTest, PathBecomesALineRecordEachTime)
{
    View* v = mesh();
    ASSERT_NE(v, nullptr);
    const size_t before = lines(v).size();
    // Taken once the mesh is open, so the slot it occupies is in both counts.
    const int slotsBefore = Zp2dTest::usedSlots();
    // V stands between X and Y, so taking the first two columns would fail: the row "0.5 9 0.25"
    // has to give the point (0.5, 0.25).
    answer = f.write("maxpot.dat", "Extract\n3 3 3\nX\nV\nY\n0 9 0\n0.5 9 0.25\n1 9 0.5\n");
    v->extractMaximumPotential();
    ASSERT_EQ(lines(v).size(), before + 1);
    const KTFLine& line = lines(v).back();
    EXPECT_EQ(line.kind, 2);
    EXPECT_EQ(line.value, 0.0);
    ASSERT_EQ(line.pointCount, 3);
    EXPECT_EQ(line.points[1].x, 0.5);
    EXPECT_EQ(line.points[1].y, 0.25);
    EXPECT_TRUE(v->plot()->flags[1] & MeshShowLineRecords);
    EXPECT_EQ(Zp2dTest::usedSlots(), slotsBefore); // the temporary slot is freed
    EXPECT_EQ(View::maximumPotentialStartPath(), answer);
    // The same file once more adds a second record instead of replacing the first.
    v->extractMaximumPotential();
    EXPECT_EQ(lines(v).size(), before + 2);
    EXPECT_TRUE(f.boxes.lines.isEmpty());
}

TEST_F(MaxPotTest, RefusalsAndCancel)
{
    View* v = mesh();
    View* xy = f.open(f.ivFile("a.dat"));
    ASSERT_TRUE(v && xy);
    const size_t before = lines(v).size();
    // Cancel: nothing, not even the start path.
    answer = f.write("first.dat", "Extract\n1 2 2\nX\nY\n0 0\n");
    // This one goes through: it sets the start path that the cancelled call must leave alone, and
    // adds one record.
    v->extractMaximumPotential();
    answer.clear();
    v->extractMaximumPotential();
    EXPECT_EQ(View::maximumPotentialStartPath(), f.dir.filePath("first.dat"));
    // Lower-case names are not the extract's columns: the box, the layer on.
    v->plot()->setFlagBits(1, MeshShowLineRecords, false);
    answer = f.write("lower.dat", "Extract\n2 2 2\nx\ny\n0 0\n1 1\n");
    f.boxes.lines.clear();
    v->extractMaximumPotential();
    ASSERT_EQ(f.boxes.lines.size(), 1);
    EXPECT_TRUE(f.boxes.lines[0].contains("Data file does not contain compatible data:\nData must come from "
                                          "appropriate \"extract\" command...\nCheck file contents for X and Y "
                                          "columns."));
    // Cleared just before the call, so the refused extraction itself must have set it.
    EXPECT_TRUE(v->plot()->flags[1] & MeshShowLineRecords);
    // The one extra record came from first.dat; lower.dat added none.
    EXPECT_EQ(lines(v).size(), before + 1);
    // Not a mesh: refused after the choice, which is remembered.
    answer = f.dir.filePath("first.dat");
    f.boxes.lines.clear();
    xy->extractMaximumPotential();
    ASSERT_EQ(f.boxes.lines.size(), 1);
    EXPECT_TRUE(f.boxes.lines[0].contains("There is no Mesh2D plot selected.\nPlease select the plot which is to "
                                          "load the data"));
    // A file that does not open.
    answer = f.dir.filePath("gone.dat");
    f.boxes.lines.clear();
    v->extractMaximumPotential();
    ASSERT_EQ(f.boxes.lines.size(), 1);
    EXPECT_TRUE(f.boxes.lines[0].contains("Unable to open file:"));
    // The choice is remembered even though the file could not be opened.
    EXPECT_EQ(View::maximumPotentialStartPath(), answer);
    // A FIFO is refused with its reason: an open would wait for a writer for ever.
    answer = f.dir.filePath("fifo.dat");
    ASSERT_EQ(::mkfifo(QFile::encodeName(answer).constData(), 0600), 0);
    f.boxes.lines.clear();
    v->extractMaximumPotential();
    ASSERT_EQ(f.boxes.lines.size(), 1);
    EXPECT_TRUE(f.boxes.lines[0].contains("It is a FIFO (named pipe), not a regular file.")) << f.boxes.lines[0].toStdString();
}

TEST_F(MaxPotTest, FullSlotTableStopsWithoutReading)
{
    View* v = mesh();
    ASSERT_NE(v, nullptr);
    const size_t before = lines(v).size();
    std::vector<int> taken;
    // Takes slots until a negative number says none is left. The mesh is opened first, as it needs
    // a slot itself.
    for (int s = ktf_newslot(); s >= 0; s = ktf_newslot())
        taken.push_back(s);
    answer = f.write("maxpot.dat", "Extract\n2 2 2\nX\nY\n0 0\n1 1\n");
    v->extractMaximumPotential();
    // EXPECT rather than ASSERT: a failure here must not skip the loop that gives the slots back.
    EXPECT_EQ(lines(v).size(), before);
    for (int s : taken)
        ktf_freeslot(s);
}

TEST_F(MaxPotTest, ContextMenuEntryRunsTheExtraction)
{
    View* v = mesh();
    ASSERT_NE(v, nullptr);
    // Set before the actions are asked for; the entry is then expected at the end of the list.
    v->maxPotentialEnabled = true;
    const std::vector<QAction*> actions = v->contextMenuActions();
    ASSERT_FALSE(actions.empty());
    QAction* last = actions.back();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->text(), "Maximum Potential...");
    // Cancelling is enough here: `asked` going from 0 to 1 shows that the entry reached the
    // chooser.
    answer.clear();
    last->trigger();
    EXPECT_EQ(asked, 1);
}

} // namespace
