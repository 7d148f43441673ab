#include <framework/journal/tests/toy.h>

#include <framework/journal/journal.h>
#include <framework/journal/mapper.h>

#include <gtest/gtest.h>

#include <QStringList>

#include <memory>
#include <ostream>

using Zp5d::Journal::CJournal;
using Zp5d::Journal::CRecordingPause;
using Zp5d::Journal::CTransactionScope;
using ZpTest::Toy;

namespace {

// Scenario steps, separated by ';':
//   start               startRecording
//   set N               the toy's setter (records only while recording)
//   add N               records whatever the recording flag says
//   commit [LABEL|'']   commit with a null label, LABEL, or an empty label
//   action N.. LABEL    the action contract: scope, setters, commit if recording
//   rollback N..        a scope whose changes are never committed
//   undo, redo
void run(CJournal& journal, Toy& toy, const char* script)
{
    const QStringList steps = QString::fromUtf8(script).split(';', Qt::SkipEmptyParts);
    for (const QString& step : steps) {
        QStringList w = step.simplified().split(' ');
        const QString cmd = w.takeFirst();
        if (cmd == "start") {
            journal.startRecording();
        } else if (cmd == "set") {
            toy.setValue(w.at(0).toInt());
        } else if (cmd == "add") {
            toy.setValueRecordingAlways(w.at(0).toInt());
        } else if (cmd == "commit") {
            journal.commitTransaction(w.isEmpty() ? QString() : w.at(0) == "''" ? QString("") : w.at(0));
        } else if (cmd == "action") {
            CTransactionScope scope(&journal);
            const QString label = w.takeLast();
            for (const QString& n : w)
                toy.setValue(n.toInt());
            if (journal.isRecording())
                journal.commitTransaction(label);
        } else if (cmd == "rollback") {
            CTransactionScope scope(&journal);
            for (const QString& n : w)
                toy.setValue(n.toInt());
        } else if (cmd == "undo") {
            journal.undo();
        } else if (cmd == "redo") {
            journal.redo();
        } else {
            ADD_FAILURE() << "unknown step " << cmd.toStdString();
        }
    }
}

struct Scenario {
    const char* name;
    const char* script;
    int value;
    const char* undoLabel; // nullptr: a null QString
    const char* redoLabel;
    bool canUndo;
    bool canRedo;
    bool recording;
};

std::ostream& operator<<(std::ostream& os, const Scenario& s)
{
    return os << s.name;
}

void expectLabel(const QString& actual, const char* expected, const char* what)
{
    if (!expected) {
        EXPECT_TRUE(actual.isNull()) << what << " is \"" << actual.toStdString() << "\", expected null";
    } else {
        EXPECT_FALSE(actual.isNull()) << what << " is null, expected \"" << expected << "\"";
        EXPECT_EQ(actual.toStdString(), expected) << what;
    }
}

const Scenario kScenarios[] = {
    // Commits
    {"emptyCommitLabelsUnlabelledNewest", "start; set 1; commit; commit Named", 1, "Named", nullptr, true, false, true},
    {"emptyCommitKeepsRedoStack",
     // Uncommitted 5 is undone alone, redone into an unlabelled undo entry,
     // then named by a commit with nothing recorded.
     "start; action 1 A; action 2 B; undo; undo; set 5; undo; redo; commit L", 5, "L", "A", true, true, true},
    {"emptyCommitWithLabelledNewestChangesNothing", "start; action 1 A; undo; commit X", 0, nullptr, "A", false, true, true},
    {"stepsOfOneActionUndoneLastFirst", "start; action 1 2 3 A; undo", 0, nullptr, "A", false, true, true},
    {"stepsOfOneActionRedoneFirstFirst", "start; action 1 2 3 A; undo; redo", 3, "A", nullptr, true, false, true},
    {"notRecordingRecordsNothing", "set 4; commit A", 4, nullptr, nullptr, false, false, false},

    // Redo stack after an undo
    {"newCommitAfterUndoEmptiesRedo", "start; action 1 A; action 2 B; undo; action 3 C", 3, "C", nullptr, true, false, true},
    {"newCommitAfterUndoThenUndoReachesA", "start; action 1 A; action 2 B; undo; action 3 C; undo", 1, "A", "C", true, true, true},
    {"rolledBackChangeKeepsRedo", "start; action 1 A; action 2 B; undo; rollback 7 8", 1, "A", "B", true, true, true},
    {"rolledBackChangeThenRedo", "start; action 1 A; action 2 B; undo; rollback 7; redo", 2, "B", nullptr, true, false, true},
    {"committedScopeRollsBackNothing", "start; action 1 A; action 2 B; undo; redo", 2, "B", nullptr, true, false, true},

    // Uncommitted changes go with the newest committed transaction
    {"uncommittedUndoneWithNewest", "start; action 1 A; action 2 B; set 3; set 4; undo", 1, "A", "B", true, true, true},
    {"uncommittedRestoredByOneRedo", "start; action 1 A; action 2 B; set 3; undo; redo", 3, "B", nullptr, true, false, true},
    {"uncommittedWithNothingCommittedUndoneAlone", "start; set 3; undo", 0, nullptr, nullptr, false, true, true},

    // Null labels merge, empty ones do not
    {"unlabelledNewestShowsLabelBelow", "start; action 1 A; set 2; commit", 2, "A", nullptr, true, false, true},
    {"unlabelledNewestUndoneWithBelow", "start; action 1 A; set 2; commit; undo", 0, nullptr, "A", false, true, true},
    {"unlabelledNewestRedoneWithBelow", "start; action 1 A; set 2; commit; undo; redo", 2, "A", nullptr, true, false, true},
    {"unlabelledAloneHasNullLabel", "start; set 2; commit", 2, nullptr, nullptr, true, false, true},
    {"unlabelledAloneUndoneAlone", "start; set 2; commit; undo", 0, nullptr, nullptr, false, true, true},
    {"emptyLabelIsALabel", "start; action 1 A; set 2; commit ''", 2, "", nullptr, true, false, true},
    {"emptyLabelNeverMerges", "start; action 1 A; set 2; commit ''; undo", 1, "A", "", true, true, true},
    {"emptyLabelNeverMergesOnRedo", "start; action 1 A; set 2; commit ''; undo; undo; redo", 1, "A", "", true, true, true},

    // Recording flag
    {"undoTurnsRecordingOn", "add 1; commit A; undo", 0, nullptr, "A", false, true, true},
    // Redo of changes never committed replays them and files them unlabelled.
    {"redoOfUncommittedTurnsRecordingOn", "add 1; redo", 1, nullptr, nullptr, true, false, true},
    {"rollbackNeedsRecording", "add 1; rollback", 1, nullptr, nullptr, false, false, false},

    // Nothing to act on
    {"undoOnFreshJournalIsNoOp", "undo; redo", 0, nullptr, nullptr, false, false, false},
    {"undoWithNothingLeftIsNoOp", "start; action 1 A; undo; undo; undo", 0, nullptr, "A", false, true, true},
    {"redoWithNothingLeftIsNoOp", "start; action 1 A; undo; redo; redo; redo", 1, "A", nullptr, true, false, true},
};

class JournalScenario : public ::testing::TestWithParam<Scenario> {};

TEST_P(JournalScenario, EndsInExpectedState)
{
    const Scenario& s = GetParam();
    CJournal journal;
    Toy toy(&journal);
    run(journal, toy, s.script);
    EXPECT_EQ(toy.value(), s.value);
    expectLabel(journal.undoLabel(), s.undoLabel, "undoLabel");
    expectLabel(journal.redoLabel(), s.redoLabel, "redoLabel");
    EXPECT_EQ(journal.canUndo(), s.canUndo);
    EXPECT_EQ(journal.canRedo(), s.canRedo);
    EXPECT_EQ(journal.isRecording(), s.recording);
}

INSTANTIATE_TEST_SUITE_P(Journal, JournalScenario, ::testing::ValuesIn(kScenarios),
                         [](const ::testing::TestParamInfo<Scenario>& info) { return std::string(info.param.name); });

// Undo All and Redo All walk the whole history and come back.
TEST(JournalHistory, UndoAllAndRedoAllRoundTrip)
{
    CJournal journal;
    Toy toy(&journal);
    run(journal, toy, "start; action 1 A; set 2; commit; action 3 C; action 4 5 D; set 6");
    int undos = 0;
    while (journal.canUndo()) {
        journal.undo();
        ++undos;
    }
    EXPECT_EQ(toy.value(), 0);
    // C's commit also named the unlabelled 2, so only the uncommitted 6 merges (with D).
    EXPECT_EQ(undos, 4);
    int redos = 0;
    while (journal.canRedo()) {
        journal.redo();
        ++redos;
    }
    EXPECT_EQ(redos, 4);
    EXPECT_EQ(toy.value(), 6);
    EXPECT_EQ(journal.undoLabel().toStdString(), "D");
}

// Mementos that merge: an object of three fields, `merged` recorded by
// mementos of one key per object that take in later ones, `own` by
// mementos that keep to their own field, `plain` by mementos that make no
// such promise (one kind of them sets the merged field too). Each recorded
// as the setters record, after the change.
struct Fields : Zp5d::Journal::CMapper<Fields> {
    int merged = 0;
    int own = 0;
    int plain = 0;
};

class FieldMemento : public Zp5d::Journal::CMemento {
public:
    enum Kind { Merged, Own, Plain, PlainOnMerged };
    FieldMemento(Kind kind, Fields& f, int before, int after)
        : mKind(kind), mId(Fields::id(&f)), mBefore(before), mAfter(after)
    {
        ++alive;
    }
    ~FieldMemento() override { --alive; }
    void undo() override { set(mBefore); }
    void redo() override { set(mAfter); }
    MergeKey mergeKey() const override { return mKind == Merged ? MergeKey{&alive, mId} : MergeKey{}; }
    void takeIn(CMemento& later) override { mAfter = static_cast<FieldMemento&>(later).mAfter; }
    bool keepsToItsOwnFields() const override { return mKind == Merged || mKind == Own; }

    static int alive;

private:
    void set(int value)
    {
        if (Fields* f = Fields::find(mId))
            (mKind == Merged || mKind == PlainOnMerged ? f->merged : mKind == Own ? f->own : f->plain) = value;
    }
    Kind mKind;
    unsigned mId;
    int mBefore;
    int mAfter;
};
int FieldMemento::alive = 0;

// Within one transaction the changes of one key keep one memento, which
// undoes to the value before the first and redoes to the value after the
// last; it reaches over mementos that keep to their own fields, never over
// others, never into another transaction and never to another object's.
// Scripts: "m A N" sets A's merged field, "o A N" its own field, "p A N"
// its plain field, "x A N" its merged field through a plain memento
// (objects A and B), "c" commits.
TEST(JournalMerge, ChangesOfOneKeyInOneTransactionKeepOneMemento)
{
    const struct {
        const char* script;
        int kept;
    } rows[] = {
        {"m A 1; m A 2; m A 3; m A 4", 1},
        {"m A 1; m B 2; m A 3; m B 4; m A 5", 2},
        {"m A 1; o A 2; m A 3; o A 4; m A 5", 3},
        {"m A 1; p A 2; m A 3; m A 4", 3},
        {"m A 1; c; m A 2; m A 3", 2},
        {"p A 1; m A 2; m A 3; p A 4; m A 5", 4},
        {"m A 1; x A 2; m A 3", 3},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.script);
        CJournal journal;
        journal.startRecording();
        Fields a, b;
        a.merged = b.merged = a.own = a.plain = -1;
        const QStringList steps = QString::fromLatin1(row.script).split(';', Qt::SkipEmptyParts);
        for (const QString& step : steps) {
            const QStringList w = step.simplified().split(' ');
            if (w[0] == "c") {
                journal.commitTransaction("Step");
                continue;
            }
            Fields& f = w[1] == "A" ? a : b;
            const FieldMemento::Kind kind = w[0] == "m"   ? FieldMemento::Merged
                                            : w[0] == "o" ? FieldMemento::Own
                                            : w[0] == "x" ? FieldMemento::PlainOnMerged
                                                          : FieldMemento::Plain;
            int& field = kind == FieldMemento::Merged || kind == FieldMemento::PlainOnMerged ? f.merged
                         : kind == FieldMemento::Own                                        ? f.own
                                                                                            : f.plain;
            const int before = field;
            field = w[2].toInt();
            journal.addMemento(new FieldMemento(kind, f, before, field));
        }
        journal.commitTransaction("Last");
        EXPECT_EQ(FieldMemento::alive, row.kept);
        const int done[] = {a.merged, a.own, a.plain, b.merged};
        while (journal.canUndo())
            journal.undo();
        EXPECT_EQ(a.merged, -1);
        EXPECT_EQ(a.own, -1);
        EXPECT_EQ(a.plain, -1);
        EXPECT_EQ(b.merged, -1);
        while (journal.canRedo())
            journal.redo();
        EXPECT_EQ(a.merged, done[0]);
        EXPECT_EQ(a.own, done[1]);
        EXPECT_EQ(a.plain, done[2]);
        EXPECT_EQ(b.merged, done[3]);
    }
    EXPECT_EQ(FieldMemento::alive, 0);
}

TEST(JournalRecordingPause, NestedPausesKeepRecordingOffUntilTheOuterEnds)
{
    CJournal journal;
    journal.startRecording();
    Toy toy(&journal);
    {
        CRecordingPause outer(&journal);
        EXPECT_FALSE(journal.isRecording());
        {
            CRecordingPause inner(&journal);
            toy.setValue(3);
            EXPECT_FALSE(journal.isRecording());
        }
        EXPECT_FALSE(journal.isRecording());
        toy.setValue(4);
    }
    EXPECT_TRUE(journal.isRecording());
    journal.commitTransaction("Load Set File");
    EXPECT_FALSE(journal.canUndo()); // nothing was recorded while paused
}

TEST(JournalRecordingPause, PauseOnIdleJournalLeavesItOff)
{
    CJournal journal;
    {
        CRecordingPause pause(&journal);
    }
    EXPECT_FALSE(journal.isRecording());
    CRecordingPause nullPause(nullptr);
    CTransactionScope nullScope(nullptr);
}

TEST(JournalRecordingPause, UndoAndRedoInsidePauseEndWithRecordingOn)
{
    CJournal journal;
    Toy toy(&journal);
    run(journal, toy, "start; action 1 A");
    {
        CRecordingPause pause(&journal);
        journal.undo();
        EXPECT_TRUE(journal.isRecording());
        EXPECT_EQ(toy.value(), 0);
    }
    {
        CRecordingPause pause(&journal);
        journal.redo();
        EXPECT_TRUE(journal.isRecording());
        EXPECT_EQ(toy.value(), 1);
    }
    EXPECT_TRUE(journal.isRecording());
}

// A memento whose object is gone does nothing; the journal carries on.
TEST(JournalMapper, StepsOfDestroyedObjectAreNoOps)
{
    CJournal journal;
    journal.startRecording();
    Toy kept(&journal);
    auto gone = std::make_unique<Toy>(&journal);
    {
        CTransactionScope scope(&journal);
        kept.setValue(1);
        gone->setValue(2);
        journal.commitTransaction("Edit Marker");
    }
    gone.reset();
    journal.undo();
    EXPECT_EQ(kept.value(), 0);
    journal.redo();
    EXPECT_EQ(kept.value(), 1);
    EXPECT_EQ(journal.undoLabel().toStdString(), "Edit Marker");
}

// Undo of a delete re-creates the object under its old id, and older steps
// find it again.
TEST(JournalMapper, RecreatedObjectIsFoundByOlderSteps)
{
    CJournal journal;
    journal.startRecording();
    auto toy = std::make_unique<Toy>(&journal);
    run(journal, *toy, "action 5 A");
    const unsigned oldId = Toy::id(toy.get());
    toy.reset();
    toy = std::make_unique<Toy>(&journal);
    Toy::assignId(toy.get(), oldId);
    journal.undo();
    EXPECT_EQ(toy->value(), 0);
    journal.redo();
    EXPECT_EQ(toy->value(), 5);
}

} // namespace
