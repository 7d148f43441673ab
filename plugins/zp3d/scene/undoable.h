#pragma once
// The undoable setter shared by every scene object: compare; when the journal
// records, add a step {undo id, old value, new value}; store. Marking what
// must be rebuilt stays with each setter. Steps hold ids, never pointers, so
// an object that is gone is simply not found and its step does nothing.

#include <framework/journal/journal.h>

namespace Zp3d {

// Plain equality: a NaN never equals, so setting one always records.
template <class V>
bool sameValue(const V& a, const V& b)
{
    return a == b;
}

// One step of one setter. Each property gets its own named class derived from
// this, so that a journal dump names what changed and values keep their type.
template <class T, class V, auto Setter>
class TSetterMemento : public Zp5d::Journal::CMemento {
public:
    TSetterMemento(unsigned id, const V& oldValue, const V& newValue) : mId(id), mOld(oldValue), mNew(newValue) {}

    void undo() override { apply(mOld); }
    void redo() override { apply(mNew); }

    unsigned id() const { return mId; }
    const V& oldValue() const { return mOld; }
    const V& newValue() const { return mNew; }

private:
    void apply(const V& value)
    {
        if (T* object = T::find(mId))
            (object->*Setter)(value);
    }

    unsigned mId;
    V mOld;
    V mNew;
};

// Steps 1 to 3 of an undoable setter; true when the value changed.
template <class M, class T, class V>
bool recordAndStore(T* object, Zp5d::Journal::CJournal* journal, V& field, const V& value)
{
    if (sameValue(field, value))
        return false;
    if (journal && journal->isRecording())
        journal->addMemento(new M(T::id(object), field, value));
    field = value;
    return true;
}

} // namespace Zp3d
