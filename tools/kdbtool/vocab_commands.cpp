// kdbtool's vocabulary commands:
//   kdbtool quantity ID...       display name, units and log flag of table quantities
//   kdbtool node-quantity ID...  the same for node quantities, with the next vector component
//   kdbtool material NUMBER...   display name, class and colour of materials

#include <tools/kdbtool/vocab_commands.h>

#include <structuredb/kdb_deriveddoping.h>
#include <structuredb/kdb_material.h>
#include <structuredb/kdb_nodequantity.h>
#include <structuredb/kdb_structure.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <memory>
#include <string>

namespace {

// Accepts one whole decimal number that fits 32 bits. strtol skips leading blanks and takes a
// sign, so "-1" passes; "", "abc" and "12x" are refused. On refusal the message is already on
// stderr and *out is left as it was.
bool parseId(const char* text, int32_t* out)
{
    // strtol sets errno on overflow but does not clear it on success, so a value left by an
    // earlier call would make a good number fail.
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    // end == text means no digits were found, and a non-zero *end means text follows them. The
    // INT32 bounds matter where long has 64 bits: 3000000000 converts without an error there but
    // would not fit *out.
    if (errno || end == text || *end || v < INT32_MIN || v > INT32_MAX) {
        std::cerr << "kdbtool: not a number: " << text << "\n";
        return false;
    }
    *out = static_cast<int32_t>(v);
    return true;
}

// A DW_String may have a null text(), from which a std::string must not be built; it becomes the
// empty string.
std::string text(const DW_String& s)
{
    return s.text() ? std::string(s.text(), s.length()) : std::string();
}

// Tabs inside units texts are shown as \t.
std::string visible(const std::string& s)
{
    // The output lines use tabs between their fields, so a raw tab in the units would look like
    // one more field.
    std::string out;
    for (char c : s)
        out += c == '\t' ? std::string("\\t") : std::string(1, c);
    return out;
}

void showQuantity(KDBStructure& s, int32_t id)
{
    std::cout << id << "\t\"" << text(s.quantityName(id)) << "\"\t" << visible(text(s.quantityUnits(id)))
              << "\tlog " << s.quantityLogScale(id) << "\n";
}

void showNodeQuantity(KDBStructure& s, int32_t id)
{
    std::cout << id << "\t\"" << text(KDBNodeQuantities::quantityName(s, id)) << "\"\t"
              << visible(text(KDBNodeQuantities::quantityUnits(s, id))) << "\tlog "
              << KDBNodeQuantities::isLogQuantity(s, id) << "\tnext " << KDBNodeQuantities::nextVectorComponent(id)
              << "\n";
}

void showMaterial(KDBStructure& s, int32_t m)
{
    // materialColour reports through this flag whether the colour has the structure as its source,
    // so the call stands before the output that tests it.
    int32_t fromData = 0;
    const int32_t colour = KDBMaterialVocabulary::materialColour(s, m, &fromData);
    std::cout << m << "\t\"" << text(KDBMaterialVocabulary::materialName(s, m)) << "\"\tclass "
              << KDBMaterialVocabulary::materialClass(s, m) << "\tcolour " << colour
              << (fromData ? " (from the structure)" : "") << "\n";
}

// Handles the ids in the order given and stops with 2 at the first bad one; lines for the ids
// before it are printed by then. The usage text reads argv[1], which kdbVocabCommand has checked.
int eachId(int argc, char** argv, void (*show)(KDBStructure&, int32_t))
{
    if (argc < 3) {
        std::cerr << "usage: kdbtool " << argv[1] << " ID...\n";
        return 2;
    }
    // One structure serves all ids. No file is read into it, so the answers are those of a newly
    // constructed one.
    std::unique_ptr<KDBStructure> s(new KDBStructure());
    for (int i = 2; i < argc; ++i) {
        int32_t id = 0;
        if (!parseId(argv[i], &id))
            return 2;
        show(*s, id);
    }
    return 0;
}

} // namespace

int kdbVocabCommand(int argc, char** argv)
{
    if (argc < 2)
        return -1;
    if (!std::strcmp(argv[1], "quantity"))
        return eachId(argc, argv, showQuantity);
    if (!std::strcmp(argv[1], "node-quantity"))
        return eachId(argc, argv, showNodeQuantity);
    if (!std::strcmp(argv[1], "material"))
        return eachId(argc, argv, showMaterial);
    return -1;
}

int kdbVocabDemo()
{
    std::unique_ptr<KDBStructure> s(new KDBStructure());
    const char* names[] = {"gate", "source", "drain"};
    for (const char* n : names) {
        // The list gets a heap copy with room for the final zero, not the literal itself. It is
        // not freed here.
        char* copy = new char[std::strlen(n) + 1];
        std::strcpy(copy, n);
        s->electrodeNames.append(copy);
    }
    KDBTableVariable out(-1);
    out.setAttribute(5, KorFileItem("1201"));
    out.setAttribute(7, KorFileItem("3"));
    out.setName(DW_String::fromCString("vout"));
    // Added only once its attributes and name are set, and before the first quantity is shown,
    // since showQuantity asks the structure for its names.
    s->addVariable(out);

    std::cout << "table quantities (electrodes gate, source, drain; node 3 named vout):\n";
    for (int32_t id : {110, 1004002, 1016001, 2000001, 1037003, 1050000, 1203, 2403, 803, 3005, 1188000})
        showQuantity(*s, id);
    std::cout << "node quantities:\n";
    for (int32_t id : {2, 8, 115, 229, 1035004, 89, -2})
        showNodeQuantity(*s, id);
    std::cout << "materials:\n";
    for (int32_t m : {3, 1, 39, 50, 300, -1})
        showMaterial(*s, m);

    // The count passed below must match this array. The columns are set before buildDerivedDoping,
    // which gets its input from the structure.
    const int32_t columns[] = {5, 2};
    s->setValueColumns(2, columns);
    KDBDerivedDoping doping;
    doping.buildDerivedDoping(*s);
    std::cout << "derived from columns Boron, Arsenic:";
    for (uint32_t i = 0; i < doping.count(); ++i)
        std::cout << " " << doping.idAt(i) << " \"" << text(KDBNodeQuantities::quantityName(*s, doping.idAt(i)))
                  << "\"";
    std::cout << "\n";
    return 0;
}
