#pragma once
// A heap structure with a few electrodes, probes and circuit elements for the
// vocabulary tests.

#include <structuredb/kdb_structure.h>

#include <cstring>
#include <memory>

inline char* kdbTestText(const char* text)
{
    char* copy = new char[std::strlen(text) + 1];
    std::strcpy(copy, text);
    return copy;
}

inline KorFileItem kdbIntItem(int32_t v)
{
    KorFileItem item;
    item.setInt32(v);
    return item;
}

inline std::string kdbText(const DW_String& s)
{
    return s.text() ? std::string(s.text(), s.length()) : std::string();
}

struct KDBVocabFixture {
    std::unique_ptr<KDBStructure> s{new KDBStructure()};

    // Electrode names by index; null leaves the electrode unnamed.
    void electrodes(std::initializer_list<const char*> names)
    {
        for (const char* n : names)
            s->electrodeNames.append(n ? kdbTestText(n) : nullptr);
    }
    void elements(int n)
    {
        for (int i = 0; i < n; ++i) {
            char name[16];
            std::snprintf(name, sizeof name, "E%d", i + 1);
            s->elements.append(kdbTestText(name));
        }
    }
};
