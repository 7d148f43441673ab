#pragma once
// The undo journal of one view: mementos recorded into labelled transactions
// that undo and redo move between two stacks, plus the two guards that roll
// back an unfinished action and pause recording.

#include <QString>

#include <deque>
#include <map>
#include <memory>

namespace Zp5d {
namespace Journal {

// One undo step. Concrete mementos hold the id of their object (never a
// pointer, see CMapper) and the values on both sides of the change.
class CMemento {
public:
    CMemento() = default;
    CMemento(const CMemento&) = delete;
    CMemento& operator=(const CMemento&) = delete;
    virtual ~CMemento();

    virtual void undo() = 0;
    virtual void redo() = 0;

    // A change that one action may make many times (a set file whose
    // elements each set a plot's display): within one transaction a later
    // memento of the same key (its kind and object) is taken into the one
    // kept already, which then undoes to the values before the first and
    // redoes to those after the last, so that the action keeps one memento
    // of each, whatever its length. A null kind: never merged.
    struct MergeKey {
        const void* kind = nullptr;
        unsigned id = 0;
        bool operator<(const MergeKey& o) const { return kind != o.kind ? kind < o.kind : id < o.id; }
    };
    virtual MergeKey mergeKey() const { return {}; }
    // Takes in a later memento of the same key (called for no other).
    virtual void takeIn(CMemento& later);
    // Whether its undo and redo change only fields that no memento of
    // another kind changes, so that a merge may reach over it; any other
    // memento ends the merges of the mementos before it.
    virtual bool keepsToItsOwnFields() const { return false; }
};

// The steps of one user action. The label stays null until the transaction
// is committed; a null label is what lets it merge with its neighbour, while
// an empty one does not.
class CTransaction {
public:
    CTransaction() = default;
    CTransaction(const CTransaction&) = delete;
    CTransaction& operator=(const CTransaction&) = delete;
    ~CTransaction();

    void addMemento(CMemento* memento);
    bool isEmpty() const { return mMementos.empty(); }
    std::size_t size() const { return mMementos.size(); }

    const QString& label() const { return mLabel; }
    void setLabel(const QString& label) { mLabel = label; }

    void undo(); // last step first
    void redo(); // first step first

private:
    std::deque<CMemento*> mMementos; // owned
    // The mementos later ones of their key may still be taken into.
    std::map<CMemento::MergeKey, CMemento*> mMergeable;
    QString mLabel;
};

// The journal's state. Every transaction in it is owned.
struct CJournalData {
    CJournalData();
    CJournalData(const CJournalData&) = delete;
    CJournalData& operator=(const CJournalData&) = delete;
    ~CJournalData();

    CTransaction* current;              // never null between operations
    bool recording = false;
    std::deque<CTransaction*> undoStack; // newest at the back
    std::deque<CTransaction*> redoStack; // undone last at the back
};

class CJournal {
public:
    CJournal(); // recording off, so loading a new view's file is not journalled
    CJournal(const CJournal&) = delete;
    CJournal& operator=(const CJournal&) = delete;
    ~CJournal();

    bool isRecording() const;
    void startRecording();

    // Takes ownership; appended to the transaction being recorded.
    void addMemento(CMemento* memento);
    void commitTransaction(const QString& label);

    // Both end with recording on. With nothing to act on they do nothing.
    void undo();
    void redo();

    // Null when there is nothing to undo or redo.
    QString undoLabel() const;
    QString redoLabel() const;
    bool canUndo() const;
    bool canRedo() const;

private:
    friend class CTransactionScope;
    friend class CRecordingPause;

    void setRecording(bool on);
    void rollbackCurrent();

    std::unique_ptr<CJournalData> mData;
};

// Lives for the length of one action: whatever the action recorded but did
// not commit is undone and dropped when the scope ends.
class CTransactionScope {
public:
    explicit CTransactionScope(CJournal* journal) : mJournal(journal) {}
    CTransactionScope(const CTransactionScope&) = delete;
    CTransactionScope& operator=(const CTransactionScope&) = delete;
    ~CTransactionScope();

private:
    CJournal* mJournal;
};

// Changes made while a pause lives are not recorded. Pauses nest: only the
// outermost one turns recording back on.
class CRecordingPause {
public:
    explicit CRecordingPause(CJournal* journal);
    CRecordingPause(const CRecordingPause&) = delete;
    CRecordingPause& operator=(const CRecordingPause&) = delete;
    ~CRecordingPause();

private:
    CJournal* mJournal;
    bool mWasRecording;
};

} // namespace Journal
} // namespace Zp5d
