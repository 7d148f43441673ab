#include <framework/journal/journal.h>

namespace Zp5d {
namespace Journal {

namespace {

void deleteBackToFront(std::deque<CTransaction*>& stack)
{
    while (!stack.empty()) {
        delete stack.back();
        stack.pop_back();
    }
}

CTransaction* popBack(std::deque<CTransaction*>& stack)
{
    CTransaction* t = stack.back();
    stack.pop_back();
    return t;
}

} // namespace

CMemento::~CMemento() = default;

void CMemento::takeIn(CMemento&) {}

CTransaction::~CTransaction()
{
    for (CMemento* m : mMementos)
        delete m;
}

void CTransaction::addMemento(CMemento* memento)
{
    if (!memento)
        return;
    const CMemento::MergeKey key = memento->mergeKey();
    if (key.kind) {
        const auto kept = mMergeable.find(key);
        if (kept != mMergeable.end()) {
            kept->second->takeIn(*memento);
            delete memento;
            return;
        }
    }
    // Undone or redone out of order with the mementos before it, this one
    // could change what they set: none of them takes in a later one.
    if (!memento->keepsToItsOwnFields())
        mMergeable.clear();
    mMementos.push_back(memento);
    if (key.kind)
        mMergeable.emplace(key, memento);
}

void CTransaction::undo()
{
    for (auto it = mMementos.rbegin(); it != mMementos.rend(); ++it)
        (*it)->undo();
}

void CTransaction::redo()
{
    for (CMemento* m : mMementos)
        m->redo();
}

CJournalData::CJournalData() : current(new CTransaction) {}

CJournalData::~CJournalData()
{
    delete current;
    deleteBackToFront(undoStack);
    deleteBackToFront(redoStack);
}

CJournal::CJournal() : mData(new CJournalData) {}

CJournal::~CJournal() = default;

bool CJournal::isRecording() const
{
    return mData->recording;
}

void CJournal::startRecording()
{
    mData->recording = true;
}

void CJournal::setRecording(bool on)
{
    mData->recording = on;
}

void CJournal::addMemento(CMemento* memento)
{
    mData->current->addMemento(memento);
}

void CJournal::commitTransaction(const QString& label)
{
    CJournalData& d = *mData;
    // A commit also names the unlabelled transaction that an earlier, empty
    // commit left behind.
    if (!d.undoStack.empty() && d.undoStack.back()->label().isNull())
        d.undoStack.back()->setLabel(label);
    if (d.current->isEmpty())
        return;
    d.current->setLabel(label);
    d.undoStack.push_back(d.current);
    d.current = new CTransaction;
    deleteBackToFront(d.redoStack);
}

void CJournal::undo()
{
    CJournalData& d = *mData;
    if (d.current->isEmpty() && d.undoStack.empty())
        return;
    d.recording = false;
    // Uncommitted changes are undone together with the transaction before them.
    if (d.current->isEmpty()) {
        delete d.current;
        d.current = popBack(d.undoStack);
    }
    // A fresh current transaction exists while the steps replay, so that the
    // journal stays whole even if a step calls back into it.
    CTransaction* done = d.current;
    d.current = new CTransaction;
    done->undo();
    d.redoStack.push_back(done);
    if (done->label().isNull() && !d.undoStack.empty()) {
        CTransaction* below = popBack(d.undoStack);
        below->undo();
        d.redoStack.push_back(below);
    }
    d.recording = true;
}

void CJournal::redo()
{
    CJournalData& d = *mData;
    if (d.current->isEmpty() && d.redoStack.empty())
        return;
    d.recording = false;
    if (d.current->isEmpty()) {
        delete d.current;
        d.current = popBack(d.redoStack);
    }
    CTransaction* done = d.current;
    d.current = new CTransaction;
    done->redo();
    d.undoStack.push_back(done);
    if (!d.redoStack.empty() && d.redoStack.back()->label().isNull()) {
        CTransaction* above = popBack(d.redoStack);
        above->redo();
        d.undoStack.push_back(above);
    }
    d.recording = true;
}

namespace {

// The label of the stack's back, or of the one below it when the back is
// unlabelled (the two are undone or redone together).
QString labelOf(const std::deque<CTransaction*>& stack)
{
    if (stack.empty())
        return QString();
    const QString& label = stack.back()->label();
    if (label.isNull() && stack.size() > 1)
        return stack[stack.size() - 2]->label();
    return label;
}

} // namespace

QString CJournal::undoLabel() const
{
    return labelOf(mData->undoStack);
}

QString CJournal::redoLabel() const
{
    return labelOf(mData->redoStack);
}

bool CJournal::canUndo() const
{
    return !mData->undoStack.empty();
}

bool CJournal::canRedo() const
{
    return !mData->redoStack.empty();
}

void CJournal::rollbackCurrent()
{
    CJournalData& d = *mData;
    d.recording = false;
    CTransaction* dropped = d.current;
    d.current = new CTransaction;
    dropped->undo();
    delete dropped;
    d.recording = true;
}

CTransactionScope::~CTransactionScope()
{
    if (mJournal && mJournal->isRecording())
        mJournal->rollbackCurrent();
}

CRecordingPause::CRecordingPause(CJournal* journal)
    : mJournal(journal), mWasRecording(journal && journal->isRecording())
{
    if (mWasRecording)
        mJournal->setRecording(false);
}

CRecordingPause::~CRecordingPause()
{
    if (mWasRecording)
        mJournal->setRecording(true);
}

} // namespace Journal
} // namespace Zp5d
