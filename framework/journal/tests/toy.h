#pragma once
// A journalled model object with one int property, as the plug-ins build
// theirs: the setter records old and new value while the journal records.

#include <framework/journal/journal.h>
#include <framework/journal/mapper.h>

namespace ZpTest {

class Toy : public Zp5d::Journal::CMapper<Toy> {
public:
    explicit Toy(Zp5d::Journal::CJournal* journal) : mJournal(journal) {}

    int value() const { return mValue; }
    void setValue(int value);
    // Records even when the journal does not, to build states that the
    // setter contract alone cannot reach.
    void setValueRecordingAlways(int value);

private:
    Zp5d::Journal::CJournal* mJournal;
    int mValue = 0;
};

class ToyMemento : public Zp5d::Journal::CMemento {
public:
    ToyMemento(unsigned id, int before, int after) : mId(id), mBefore(before), mAfter(after) {}
    // The object may be gone; then the step does nothing.
    void undo() override
    {
        if (Toy* toy = Toy::find(mId))
            toy->setValue(mBefore);
    }
    void redo() override
    {
        if (Toy* toy = Toy::find(mId))
            toy->setValue(mAfter);
    }

private:
    unsigned mId;
    int mBefore;
    int mAfter;
};

inline void Toy::setValue(int value)
{
    if (mJournal && mJournal->isRecording())
        mJournal->addMemento(new ToyMemento(id(this), mValue, value));
    mValue = value;
}

inline void Toy::setValueRecordingAlways(int value)
{
    mJournal->addMemento(new ToyMemento(id(this), mValue, value));
    mValue = value;
}

} // namespace ZpTest
