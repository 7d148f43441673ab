// journaltool: drives an undo journal over one journalled int setting and
// prints the journal's state after every step.
//   journaltool run "STEP; STEP; ..."
//   journaltool demo
// Steps: start | set N | commit [LABEL|''] | action N... LABEL |
//        rollback N... | pause N... | undo | redo | undoall | redoall
// Labels are one word; '_' stands for a blank ("View_Contours").

#include <framework/journal/journal.h>
#include <framework/journal/mapper.h>

#include <QCoreApplication>
#include <QStringList>

#include <cstdio>
#include <cstring>

using namespace Zp5d::Journal;

namespace {

// The setter itself writes the undo steps, so callers only call setValue(). CMapper supplies the
// id that a memento stores and the find() that turns it back into an object.
class Setting : public CMapper<Setting> {
public:
    explicit Setting(CJournal* journal) : mJournal(journal) {}
    int value() const { return mValue; }
    void setValue(int value);

private:
    CJournal* mJournal;
    int mValue = 0;
};

// One change with both of its ends kept, so undo and redo each write an absolute value and need no
// arithmetic: for 20 to 30, undo() writes 20 and redo() writes 30.
class SettingMemento : public CMemento {
public:
    SettingMemento(unsigned id, int before, int after) : mId(id), mBefore(before), mAfter(after) {}
    void undo() override { apply(mBefore); }
    void redo() override { apply(mAfter); }

private:
    // The write goes through setValue(), which records whenever isRecording() is true. The journal
    // must therefore report false while it runs mementos, or a replay would add new steps.
    void apply(int value)
    {
        // The setting is looked up by id at each replay, so a null result turns the step into a
        // no-op instead of a write through a stale pointer.
        if (Setting* s = Setting::find(mId))
            s->setValue(value);
    }
    unsigned mId;
    int mBefore;
    int mAfter;
};

void Setting::setValue(int value)
{
    // An unchanged value leaves no memento: "set 40" at 40 adds nothing that could be undone.
    if (mValue == value)
        return;
    // The memento has to be built before mValue is overwritten, because mValue is its "before"
    // end; the other way round, 20 to 30 would be stored as 30 to 30. Without a journal, or while
    // it is not recording, the value still changes but leaves no trace.
    if (mJournal && mJournal->isRecording())
        mJournal->addMemento(new SettingMemento(id(this), mValue, value));
    mValue = value;
}

QString quoted(const QString& label)
{
    // Null and empty labels print differently, (null) against "", so the output shows whether a
    // commit had no label or an empty one.
    return label.isNull() ? QStringLiteral("(null)") : QLatin1Char('"') + label + QLatin1Char('"');
}

void printState(const QString& step, const CJournal& journal, const Setting& setting)
{
    // The toUtf8() temporaries live until the end of this full statement, which keeps their
    // constData() pointers valid for printf. The widths are minimums: longer text pushes the later
    // columns right.
    std::printf("%-28s value %-4d rec %d  undo %-3s %-18s redo %-3s %s\n", step.toUtf8().constData(),
                setting.value(), journal.isRecording() ? 1 : 0, journal.canUndo() ? "yes" : "no",
                quoted(journal.undoLabel()).toUtf8().constData(), journal.canRedo() ? "yes" : "no",
                quoted(journal.redoLabel()).toUtf8().constData());
}

QString label(const QString& word)
{
    // QString("") is empty but not null, unlike the QString() that a bare "commit" passes.
    if (word == "''")
        return QString("");
    // The blanks must be restored before the lookup, since the text is its key. Without a matching
    // translation the text comes back as it is, "View_Contours" as "View Contours".
    return QCoreApplication::translate("Undo", QString(word).replace('_', ' ').toUtf8().constData());
}

bool runScript(const QString& script)
{
    CJournal journal;
    // Declared after the journal, so it is destroyed first and its raw journal pointer stays valid
    // for its whole life.
    Setting setting(&journal);
    printState("(new journal)", journal, setting);
    for (const QString& raw : script.split(';', Qt::SkipEmptyParts)) {
        // Runs of blanks shrink to one, so the split gives no empty words. A part made only of
        // blanks still yields one empty word, which takeFirst() needs, and ends as a bad step.
        const QString step = raw.simplified();
        QStringList w = step.split(' ');
        const QString cmd = w.takeFirst();
        if (cmd == "start") {
            journal.startRecording();
        } else if (cmd == "set" && w.size() == 1) {
            setting.setValue(w[0].toInt());
        } else if (cmd == "commit" && w.size() <= 1) {
            journal.commitTransaction(w.isEmpty() ? QString() : label(w[0]));
        } else if (cmd == "action" && w.size() >= 2) {
            // The scope closes with this branch, before printState(), so the printed line shows
            // the journal after the scope's destructor has run.
            CTransactionScope scope(&journal);
            // Taking the label off leaves only the values in w: "action 30 31 Zoom_Full" sets 30,
            // then 31, and commits both changes once under "Zoom Full".
            const QString text = label(w.takeLast());
            for (const QString& n : w)
                setting.setValue(n.toInt());
            if (journal.isRecording())
                journal.commitTransaction(text);
        } else if (cmd == "rollback") {
            // Same steps as "action" but with no commit, so the scope's destructor meets changes
            // that are still open.
            CTransactionScope scope(&journal);
            for (const QString& n : w)
                setting.setValue(n.toInt());
        } else if (cmd == "pause") {
            // The pause covers the whole loop and ends before printState(), so the rec column
            // shows the state after the pause.
            CRecordingPause pause(&journal);
            for (const QString& n : w)
                setting.setValue(n.toInt());
        } else if (cmd == "undo") {
            journal.undo();
        } else if (cmd == "redo") {
            journal.redo();
        } else if (cmd == "undoall") {
            // Ends only when canUndo() turns false, so it relies on every undo() using up a step.
            while (journal.canUndo())
                journal.undo();
        } else if (cmd == "redoall") {
            while (journal.canRedo())
                journal.redo();
        } else {
            // A known command with the wrong number of words also lands here, because the counts
            // are part of the conditions above: "set 1 2" is a bad step. The steps before it have
            // already run and been printed.
            std::fprintf(stderr, "journaltool: bad step '%s'\n", step.toUtf8().constData());
            return false;
        }
        printState(step, journal, setting);
    }
    return true;
}

int usage()
{
    std::fprintf(stderr, "usage: journaltool run \"STEP; STEP; ...\"\n"
                         "       journaltool demo\n"
                         "steps: start | set N | commit [LABEL|''] | action N... LABEL | rollback N... |\n"
                         "       pause N... | undo | redo | undoall | redoall   ('_' in a label is a blank)\n");
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    // QCoreApplication takes argc by reference and may remove arguments it handles itself, so the
    // counts are tested after it.
    QCoreApplication app(argc, argv);
    if (argc == 3 && std::strcmp(argv[1], "run") == 0)
        return runScript(QString::fromLocal8Bit(argv[2])) ? 0 : 1;
    if (argc == 2 && std::strcmp(argv[1], "demo") == 0) {
        std::printf("A view loads paused, records two actions, leaves one change uncommitted,\n"
                    "rolls back an aborted action, and undoes and redoes:\n");
        // Runs through the same parser as "run", so the text must keep to the step grammar. The
        // bare "commit" shows the null label.
        return runScript("pause 10; start; action 20 View_Contours; action 30 31 Zoom_Full; set 40; "
                         "undo; rollback 99; redo; set 50; commit; undo; undoall; redoall")
                   ? 0
                   : 1;
    }
    return usage();
}
