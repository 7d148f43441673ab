#pragma once
// The material vocabulary: the built-in material table and the rules that give
// a material number its display name, class (1 insulator, 2 semiconductor,
// 3 conductor) and default colour. A structure overrides the built-in values
// through its material records, its regions' attributes and its table
// variables. Kept as a companion of KDBStructure.

#include <utility/dw_string.h>

#include <cstdint>
#include <unordered_map>

class KDBMaterials;
class KDBRegion;
class KDBStructure;

struct MaterialRow {
    const char* name;     // "" when the number has no built-in material
    const char* richName; // UTF-8 with subscript digits, "" when none
    int32_t materialClass;
    int32_t colour; // -1: derived
};

extern const MaterialRow* const builtinMaterials;
extern const int32_t builtinMaterialCount;

// Attribute keys of material records and regions.
enum KDBMaterialKey : int32_t { KDBMaterialColourKey = 19, KDBMaterialNameKey = 20, KDBMaterialClassKey = 51 };

class KDBMaterialVocabulary {
public:
    static DW_String materialName(const KDBStructure& structure, int32_t material);
    // 1, 2, 3, or 0 when unknown.
    static int32_t materialClass(const KDBStructure& structure, int32_t material);
    // fromData (optional) is set to 1 when the colour came from the
    // structure's data, else 0.
    static int32_t materialColour(const KDBStructure& structure, int32_t material, int32_t* fromData = nullptr);
    // Sets the name (key 20) of the material record, creating what is missing.
    static void setMaterialName(KDBStructure& structure, int32_t material, const DW_String& name);

    // The colour formula of numbers without a colour of their own.
    static int32_t derivedColour(int32_t working);
    // The position of key 20 in the structure's material format, or -1.
    static int32_t materialNameColumn(const KDBStructure& structure);
};

// The vocabulary's answers for every material of one structure, from one pass
// over its regions and material records: a caller that asks about each
// region's material asks this, never the structure region by region. It
// holds the structure by reference and is made again after the structure's
// regions or material records change.
class KDBMaterialAnswers {
public:
    explicit KDBMaterialAnswers(const KDBStructure& structure);
    DW_String name(int32_t material) const;
    int32_t materialClass(int32_t material) const;
    int32_t colour(int32_t material, int32_t* fromData = nullptr) const;

private:
    friend class KDBMaterialVocabulary;
    // The answers for one material only, from a pass over its regions.
    KDBMaterialAnswers(const KDBStructure& structure, int32_t only);
    void collect(const int32_t* only);

    // The first material record, and the first regions that give a name, a
    // class and a colour, of one material number.
    struct Firsts {
        const KDBMaterials* record = nullptr;
        const KDBRegion* named = nullptr;
        const KDBRegion* classed = nullptr;
        const KDBRegion* coloured = nullptr;
    };
    const Firsts& firsts(int32_t material) const;

    const KDBStructure& s;
    int32_t nameColumn;
    int32_t classColumn;
    int32_t colourColumn;
    std::unordered_map<int32_t, Firsts> byMaterial;
};
