#pragma once
// Stable ids for journalled model objects. Mementos hold these ids instead of
// pointers, so an object that is deleted and re-created by undo or redo is
// found again under its old id. A journalled class T derives from CMapper<T>.

#include <map>

namespace Zp5d {
namespace Journal {

template <class T>
class CMapper {
public:
    CMapper() { registry(); }
    // A copy is a new object: it gets its own id on first use.
    CMapper(const CMapper&) : CMapper() {}
    CMapper& operator=(const CMapper&) { return *this; }

    // The entry goes with the object, so find never hands out a destroyed one.
    ~CMapper() { forget(mId); }

    // The object's id, assigned from T's counter on first use; 0 for null.
    static unsigned id(const T* object)
    {
        if (!object)
            return 0;
        const CMapper* self = object;
        if (self->mId == 0) {
            Registry& r = registry();
            self->mId = ++r.counter;
            r.objects[self->mId] = const_cast<CMapper*>(self);
        }
        return self->mId;
    }

    // Null for 0, for an id never given, and for an object that no longer exists.
    static T* find(unsigned id)
    {
        if (id == 0)
            return nullptr;
        const Registry& r = registry();
        auto it = r.objects.find(id);
        return it == r.objects.end() ? nullptr : static_cast<T*>(it->second);
    }

    // Gives a re-created object back its old id without moving the counter;
    // 0 behaves as id().
    static unsigned assignId(T* object, unsigned id)
    {
        if (id == 0 || !object)
            return CMapper::id(object);
        CMapper* self = object;
        if (self->mId != id)
            self->forget(self->mId);
        self->mId = id;
        registry().objects[id] = self;
        return id;
    }

private:
    struct Registry {
        unsigned counter = 0; // the last id given
        std::map<unsigned, CMapper*> objects;
    };

    // Created on first use and never destroyed, so objects that outlive
    // static destruction still find it.
    static Registry& registry()
    {
        static Registry* r = new Registry;
        return *r;
    }

    // Removes the entry for the id only while it still names this object:
    // another object may have taken the id over through assignId.
    void forget(unsigned id) const
    {
        if (id == 0)
            return;
        Registry& r = registry();
        auto it = r.objects.find(id);
        if (it != r.objects.end() && it->second == this)
            r.objects.erase(it);
    }

    mutable unsigned mId = 0;
};

} // namespace Journal
} // namespace Zp5d
