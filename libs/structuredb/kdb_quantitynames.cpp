// Display names, units and log-scale preferences of table-quantity ids: the
// fixed table, the parametrised families and the user-defined variables.

#include <structuredb/kdb_material.h>
#include <structuredb/kdb_nodequantity.h>
#include <structuredb/kdb_quantity.h>
#include <structuredb/kdb_quantityids.h>
#include <structuredb/kdb_structure.h>
#include <structuredb/kdb_tableiddb.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <string>

namespace {

// Texts are composed without a fixed buffer, so a long electrode or element
// name can never overrun one.
DW_String format(const char* fmt, ...)
{
    va_list args;
    va_start(args, fmt);
    // The text is formatted twice, first to measure it and then to write it. The first vsnprintf
    // uses up args, so the second needs its own copy taken beforehand, and both lists must be
    // ended.
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, args);
    va_end(args);
    // A formatting error gives a negative count, which is treated like an empty result. Otherwise
    // the string gets exactly n characters, and the second pass puts its terminator on the one
    // std::string already keeps behind them.
    std::string text(n > 0 ? size_t(n) : 0, '\0');
    if (n > 0)
        std::vsnprintf(&text[0], size_t(n) + 1, fmt, again);
    va_end(again);
    return DW_String::fromCString(text.c_str());
}

// Gives a copy of the name with its first character in upper case. A null text pointer is replaced
// by an empty literal, because std::string must not be built from null.
std::string upperFirst(const DW_String& name)
{
    std::string s(name.text() ? name.text() : "", name.length());
    // An empty name has no first character to change. The cast to unsigned char is needed because
    // toupper is undefined for negative values other than EOF, which a plain char above 127 may
    // become.
    if (!s.empty())
        s[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(s[0])));
    return s;
}

// Wraps an integer as the attribute value that putAttribute takes, so search patterns can be built
// inline.
KorFileItem intItem(int32_t v)
{
    KorFileItem item;
    item.setInt32(v);
    return item;
}

// Shared row type of the three category tables. In electrodeLabels and modeLabels the text is
// printed as it stands, but in numberedFormats it is itself the format string, so a row there must
// hold exactly one %d and no other conversion.
struct Label {
    int32_t category;
    const char* text;
};

// Categories 1000-1999 whose parameter is an electrode index.
const Label electrodeLabels[] = {
    {1000, "Voltage"},
    {1001, "Int. Voltage"},
    {1002, "Intg Charge"},
    {1003, "Frequency"},
    {1004, "Current"},
    {1005, "Displ Current"},
    {1006, "FN Current"},
    {1007, "e- Current"},
    {1008, "Hot e- Current"},
    {1009, "Hot h+ Current"},
    {1010, "Real Current"},
    {1011, "Imag Current"},
    {1012, "Lumped Capacitance"},
    {1013, "Lumped Inductance"},
    {1014, "Lumped Resistance"},
    {1015, "Workfunction Ref Ei"},
    {1022, "Hole Current"},
    {1023, "Bias (Real)"},
    {1024, "Bias (Imaginary)"},
    {1025, "Bias (Magnitude)"},
    {1026, "Bias (Phase)"},
    {1027, "InternalBias (Real)"},
    {1028, "InternalBias (Imaginary)"},
    {1029, "InternalBias (Magnitude)"},
    {1030, "InternalBias (Phase)"},
    {1031, "Charge (Real)"},
    {1032, "Charge (Imaginary)"},
    {1033, "Charge (Magnitude)"},
    {1034, "Charge (Phase)"},
    {1035, "Current (Magnitude)"},
    {1036, "Current (Phase)"},
    {1045, "QuasiStatic C-V"},
    {1046, "Proton Current"},
    {1047, "Electrode Flags"},
    {1048, "Slave "},
    {1049, "Power"},
};

// Mode families printed with the parameter itself.
const Label modeLabels[] = {
    {1037, "Photon density"},
    {1038, "Laser power per mirror"},
    {1039, "Gain"},
    {1040, "Net Gain"},
    {1041, "Photon lifetime"},
    {1042, "Front facet reflectivity"},
    {1043, "Rear facet reflectivity"},
    {1044, "Mirror loss"},
};

// Numbered families: the format is filled with parameter + 1.
const Label numberedFormats[] = {
    {1020, "Bound State Energy #%d"},
    {1021, "Wave Function #%d"},
    {1050, "Amphoteric Trap DOS #%d"},
    {1051, "Amphoteric Trap (+) Ionized Density   #%d"},
    {1052, "Amphoteric Trap (+) f_T #%d"},
    {1053, "Amphoteric Trap (0) Ionized Density #%d"},
    {1054, "Amphoteric Trap (0) f_T #%d"},
    {1055, "Amphoteric Trap (-) Ionized Density #%d"},
    {1056, "Amphoteric Trap (-) f_T #%d"},
    {1057, "Amphoteric Int. Trap DOS #%d"},
    {1058, "Amphoteric Int. Trap (+) Ionized Density #%d"},
    {1059, "Amphoteric Int. Trap (+) f_T #%d"},
    {1060, "Amphoteric Int. Trap (0) Ionized Density #%d"},
    {1061, "Amphoteric Int. Trap (0) f_T #%d"},
    {1062, "Amphoteric Int. Trap (-) Ionized Density #%d"},
    {1063, "Amphoteric Int. Trap (-) f_T #%d"},
    {1064, "Ex for mode %d"},
    {1065, "Ey for mode %d"},
    {1066, "Ez for mode %d"},
    {1067, "Hx for mode %d"},
    {1068, "Hy for mode %d"},
    {1069, "Hz for mode %d"},
    {1070, "Bound State Energy (holes) #%d"},
    {1071, "Wave Function (electrons) #%d"},
    {1072, "Wave Function (valley 1) #%d"},
    {1073, "Wave Function (valley 2) #%d"},
    {1074, "Wave Function (valley 3) #%d"},
    {1075, "Wave Function (holes) #%d"},
    {1076, "Wave Function (heavy holes) #%d"},
    {1077, "Wave Function (light holes) #%d"},
    {1078, "Wave Function (split-off holes) #%d"},
    {1079, "Bound State Energy (electrons) #%d"},
    {1080, "Bound State Energy (valley 1) #%d"},
    {1081, "Bound State Energy (valley 2) #%d"},
    {1082, "Bound State Energy (valley 3) #%d"},
    {1083, "Bound State Energy (valley 4) #%d"},
    {1084, "Wave Function (valley 4) #%d"},
    {1085, "Multistate Interface Trap #%d f_T 1"},
    {1086, "Multistate Interface Trap #%d f_T 2"},
    {1087, "Multistate Interface Trap #%d f_T 3"},
    {1088, "Multistate Interface Trap #%d f_T 4"},
    {1089, "Multistate Interface Trap #%d f_T 5"},
    {1090, "Electron 2D DOS #%d"},
    {1091, "Hole 2D DOS #%d"},
    {1092, "Electron 2D Local DOS #%d"},
    {1093, "Hole 2D Local DOS #%d"},
    {1094, "Electron Inverse Effective Mass #%d"},
    {1095, "Hole Inverse Effective Mass #%d"},
    {1096, "Electron Group Velocity #%d"},
    {1097, "Hole Group Velocity #%d"},
    {1098, "Electron State Density #%d"},
    {1099, "Hole State Density #%d"},
    {1100, "Electron 2D Local DOS (Edge) #%d"},
    {1101, "Hole 2D Local DOS (Edge) #%d"},
    {1102, "Electron Subband Edge      #%d"},
    {1103, "Hole Subband Edge #%d"},
    {1104, "Donor Defect DOS #%d"},
    {1105, "Donor Defect Ionized Density #%d"},
    {1106, "Donor Defect f_T #%d"},
    {1107, "Acceptor Defect DOS #%d"},
    {1108, "Acceptor Defect Ionized Density #%d"},
    {1109, "Acceptor Defect f_T #%d"},
    {1110, "Donor Tail State DOS #%d"},
    {1111, "Donor Tail State Ionized Density #%d"},
    {1112, "Donor Tail State f_T #%d"},
    {1113, "Acceptor Tail State DOS #%d"},
    {1114, "Acceptor Tail State Ionized Density #%d"},
    {1115, "Acceptor Tail State f_T #%d"},
    {1116, "Donor Bump State DOS #%d"},
    {1117, "Donor Bump State Ionized Density #%d"},
    {1118, "Donor Bump State f_T #%d"},
    {1119, "Acceptor Bump State DOS #%d"},
    {1120, "Acceptor Bump State Ionized Density #%d"},
    {1121, "Acceptor Bump State f_T #%d"},
    {1122, "Donor Int. Defect DOS #%d"},
    {1123, "Donor Int. Defect Ionized Density #%d"},
    {1124, "Donor Int. Defect f_T #%d"},
    {1125, "Acceptor Int. Defect DOS #%d"},
    {1126, "Acceptor Int. Defect Ionized Density #%d"},
    {1127, "Acceptor Int. Defect f_T #%d"},
    {1128, "Donor Int. Tail State DOS #%d"},
    {1129, "Donor Int. Tail State Ionized Density #%d"},
    {1130, "Donor Int. Tail State f_T #%d"},
    {1131, "Acceptor Int. Tail State DOS #%d"},
    {1132, "Acceptor Int. Tail State Ionized Density #%d"},
    {1133, "Acceptor Int. Tail State f_T #%d"},
    {1134, "Donor Int. Bump State DOS #%d"},
    {1135, "Donor Int. Bump State Ionized Density #%d"},
    {1136, "Donor Int. Bump State f_T #%d"},
    {1137, "Acceptor Int. Bump State DOS #%d"},
    {1138, "Acceptor Int. Bump State Ionized Density #%d"},
    {1139, "Acceptor Int. Bump State f_T #%d"},
    {1140, "Insulator Donor Trap DOS #%d"},
    {1141, "Insulator Donor Trap Ionized Density #%d"},
    {1142, "Insulator Donor Trap Hole Capture Cross-Section #%d"},
    {1143, "Insulator Donor Trap f_T #%d"},
    {1144, "Insulator Acceptor Trap DOS #%d"},
    {1145, "Insulator Acceptor Trap Ionized Density #%d"},
    {1146, "Insulator Acceptor Trap Electron Capture Cross-Section #%d"},
    {1147, "Insulator Acceptor Trap f_T #%d"},
    {1148, "Insulator Donor Int. Trap DOS #%d"},
    {1149, "Insulator Donor Int. Trap Ionized Density #%d"},
    {1150, "Insulator Donor Int. Trap Electron Hole Capture Cross-Section #%d"},
    {1151, "Insulator Donor Int. Trap f_T #%d"},
    {1152, "Insulator Acceptor Int. Trap DOS #%d"},
    {1153, "Insulator Acceptor Int. Trap Ionized Density #%d"},
    {1154, "Insulator Acceptor Int. Trap Hole Capture Cross-Section #%d"},
    {1155, "Insulator Acceptor Int. Trap f_T #%d"},
    {1156, "Re(Ex) for mode %d"},
    {1157, "Re(Ey) for mode %d"},
    {1158, "Re(Ez) for mode %d"},
    {1159, "Re(Hx) for mode %d"},
    {1160, "Re(Hy) for mode %d"},
    {1161, "Re(Hz) for mode %d"},
    {1162, "Im(Ex) for mode %d"},
    {1163, "Im(Ey) for mode %d"},
    {1164, "Im(Ez) for mode %d"},
    {1165, "Im(Hx) for mode %d"},
    {1166, "Im(Hy) for mode %d"},
    {1167, "Im(Hz) for mode %d"},
    {1168, "Re(Effective Refr. Index) for mode %d"},
    {1169, "Im(Effective Refr. Index) for mode %d"},
    {1170, "Re(Propagation constant) for mode %d"},
    {1171, "Im(Propagation constant) for mode %d"},
    {1172, "Im(Dielectric) Emissive TE for slice %d"},
    {1173, "Im(Dielectric) Emissive TM for slice %d"},
    {1174, "Im(Dielectric) Absorptive TE for slice %d"},
    {1175, "Im(Dielectric) Absorptive TM for slice %d"},
    {1176, "Rad. Rate TE for slice %d"},
    {1177, "Rad. Rate TM for slice %d"},
    {1178, "Re(Group Refr. Index) for mode %d"},
    {1179, " Im(Group Refr. Index) for mode %d"},
    {1180, " Transmission Loss for mode %d"},
    {1181, "Transmission Phase for mode %d"},
    {1182, "Spont. Emission Rate (Energy #%d)"},
    {1183, "Multistate Bulk Trap #%d f_T #1"},
    {1184, "Multistate Bulk Trap #%d f_T #2"},
    {1185, "Multistate Bulk Trap #%d f_T #3"},
    {1186, "Multistate Bulk Trap #%d f_T #4"},
    {1187, "Multistate Bulk Trap #%d f_T #5"},
    {1200, "Ionic Species Conc #%d"},
    {1201, "Species Reaction Rate #%d"},
    {1202, "Species Flux #%d"},
    {1203, "Species Flux X #%d"},
    {1204, "Species Flux Y #%d"},
    {1205, "Species Flux Z #%d"},
    {1206, "Species Flux Edge #%d"},
    {1207, "Ion Current #%d"},
    {1208, "Ion Current X #%d"},
    {1209, "Ion Current Y #%d"},
    {1210, "Ion Current Z #%d"},
    {1211, "Ion Current Edge #%d"},
    {1212, "Species Diff Coeff #%d"},
    {1214, "Ion Mobility #%d"},
    {1215, "Ion Mobility X #%d"},
    {1216, "Ion Mobility Y #%d"},
    {1217, "Ion Mobility Z #%d"},
    {1218, "Species Doping #%d"},
    {1219, "Species Conc Update #%d"},
    {1220, "Species Conc RHS #%d"},
    {1221, "Trapping Reaction Rate #%d"},
    {1222, "Trapping Species f_T #%d"},
    {1223, "Trapping Group Conc #%d"},
    {1224, "Neutral Trap DOS #%d"},
    {1225, "Neutral Trap Taun #%d"},
    {1226, "Neutral Trap Taup #%d"},
    {1227, "Light Intensity, beam %d"},
    {1228, "Optical Wavelength, beam %d"},
    {1229, "Source Photo Current, beam %d"},
    {1230, "Available Photo Current, beam %d"},
};

// Old-numbering electrode families: [first, last] with electrode = id - base.
struct OldElectrodeRange {
    // Both ends are inclusive. The base is kept apart from first because the two can differ: the
    // Frequency row starts at 41 but counts from 40, so id 41 is electrode 1, while id 20 in the
    // Current row is electrode 0.
    int32_t first;
    int32_t last;
    int32_t base;
    const char* label;
};

const OldElectrodeRange oldElectrodeRanges[] = {
    {2, 18, 2, "Voltage"},
    {20, 39, 20, "Current"},
    {41, 59, 40, "Frequency"},
    {400, 419, 400, "e- Current"},
    {440, 459, 440, "Intg Charge"},
    {461, 480, 461, "Displ Current"},
    {511, 530, 511, "Real Current"},
    {531, 550, 531, "Imag Current"},
    {601, 620, 601, "Int. Voltage"},
    {621, 640, 621, "FN Current"},
    {641, 660, 641, "Hot e- Current"},
    {661, 680, 661, "Hot h+ Current"},
    {701, 720, 701, "Workfunction Ref Ei"},
    {721, 739, 721, "Lumped Resistance"},
    {740, 759, 740, "Lumped Capacitance"},
    {760, 780, 760, "Lumped Inductance"},
};

// Indexed by id - 800, so the order is fixed and the six entries must match the range 800 to 805
// tested in composeQuantityName.
const char* const sheetNames[] = {"surface potential",   "lateral field",   "sheet electron density",
                                  "average relative permittivitty", "surface field", "sheet capacitance"};

// The array size is deduced from the argument, so one function serves tables of different lengths.
// Null means the category is not in this table, which lets composeQuantityName go on to the next
// one.
template <size_t N>
const char* findLabel(const Label (&labels)[N], int32_t category)
{
    for (const Label& l : labels)
        if (l.category == category)
            return l.text;
    return nullptr;
}

// Both bounds belong to the range, unlike the half-open ranges usual in loops; the id blocks in
// this code are written with their last valid id.
bool in(int32_t id, int32_t lo, int32_t hi)
{
    return id >= lo && id <= hi;
}

bool inAny(int32_t v, std::initializer_list<int32_t> values)
{
    for (int32_t x : values)
        if (x == v)
            return true;
    return false;
}

// Aliases (attribute 25) lead into the node-quantity vocabulary, which may
// lead back here; a cycle of variables in a file must not recurse for ever.
struct AliasDepth {
    // The counter is per thread, so a chain followed on one thread does not use up the allowance
    // of another. Name, unit and log-scale lookups share it, since they all guard themselves with
    // this type.
    static int& depth()
    {
        static thread_local int d = 0;
        return d;
    }
    // Counting in the constructor and destructor keeps the depth balanced on each way out, early
    // returns and exceptions included.
    AliasDepth() { ++depth(); }
    ~AliasDepth() { --depth(); }
    // Has to be asked before a guard is made. Depths 0 to 7 pass, so eight guards can be nested
    // and a ninth step is refused; the caller then falls back to the variable's other attributes.
    static bool allowed() { return depth() < 8; }
};

// The text that v's alias (attribute 25) gives through lookup, under the
// recursion guard; empty when v names no other id or the chain is too deep.
template <typename Lookup>
DW_String aliasText(int32_t id, const KDBTableVariable* v, Lookup lookup)
{
    if (!v->hasAttribute(KDBAttrAliasId) || !AliasDepth::allowed())
        return DW_String();
    const int32_t alias = static_cast<int32_t>(v->integerAttribute(KDBAttrAliasId));
    // A variable that names itself as alias would only repeat the same question, so it counts as
    // having no alias.
    if (alias == id)
        return DW_String();
    // The guard must be alive while lookup runs, because the nested call checks the depth it has
    // raised. It is released when this function returns.
    AliasDepth guard;
    DW_String out;
    lookup(alias, out);
    return out;
}

} // namespace

// Joins an electrode's name with a label. A name beginning with '#' is a number rather than a word
// and goes last: "#3" and "Voltage" give "Voltage #3", while "gate" gives "Gate Voltage".
DW_String KDBTableIdDB::electrodeLabel(int32_t electrode, const char* label) const
{
    const std::string name = upperFirst(electrodeName(electrode));
    if (!name.empty() && name[0] == '#')
        return format("%s %s", label, name.c_str());
    return format("%s %s", name.c_str(), label);
}

// Layers take their names from the electrode lookup too. A name such as "#3" gives "Layer #3
// Impurity Density", and "gate" gives "Gate Layer Impurity Density".
DW_String KDBTableIdDB::layerLabel(int32_t layer, const char* label) const
{
    const std::string name = upperFirst(electrodeName(layer));
    if (!name.empty() && name[0] == '#')
        return format("Layer %s %s", name.c_str(), label);
    return format("%s Layer %s", name.c_str(), label);
}

// Builds the name of a quantity between two electrodes, for example "C Gate>Drain". The order of a
// and b is kept, so (a, b) and (b, a) have different names.
DW_String KDBTableIdDB::electrodePairName(const char* prefix, int32_t a, int32_t b) const
{
    const std::string first = upperFirst(electrodeName(a));
    const std::string second = upperFirst(electrodeName(b));
    return format("%s %s>%s", prefix, first.c_str(), second.c_str());
}

// Finds a circuit node's name by searching the variables for one with this base id, node and
// complex part, and composes a text from fmt when none has a name. fmt must take exactly one
// integer. With node 3 and part 1 the last resort is "V[3].real".
DW_String KDBTableIdDB::circuitNodeVoltageName(const char* fmt, int32_t baseId, int32_t nodeKey, int32_t node,
                                               const KorFileItem& part, const char* suffix) const
{
    KDBTableVariable pattern;
    pattern.putAttribute(KDBAttrBaseId, intItem(baseId));
    pattern.putAttribute(nodeKey, intItem(node));
    pattern.putAttribute(KDBAttrComplexPart, part);
    const KDBTableVariable* match = bestMatch(pattern);
    if (match && !match->name().isEmptyHandle())
        return match->name();
    // A null suffix marks the whole voltage, for which there is no second search. For a real or
    // imaginary part, the part in the pattern is overwritten with a default-built item and the
    // search repeated, so a node named "out" can still give "out.real".
    if (suffix) {
        pattern.putAttribute(KDBAttrComplexPart, KorFileItem());
        match = bestMatch(pattern);
        if (match && !match->name().isEmptyHandle()) {
            DW_String text = match->name();
            text.appendCString(suffix);
            return text;
        }
    }
    return format(fmt, node);
}

// An id without a variable is allowed here: the other overload accepts null and then gives the
// "Unknown#" text.
DW_String KDBTableIdDB::variableQuantityName(int32_t id) const
{
    return variableQuantityName(id, variable(id));
}

// Names an id from its variable's attributes, trying the alias first, then the material, then the
// texts, and stopping at the first that is not empty. When composeQuantityName calls it, id may
// already be the variable's base id, so the alias and material comparisons and the final
// "Unknown#" text use that id.
DW_String KDBTableIdDB::variableQuantityName(int32_t id, const KDBTableVariable* v) const
{
    if (v) {
        // The null passed on as variable keeps v from being applied to the alias, which is a
        // different id.
        const DW_String aliased =
            aliasText(id, v, [this](int32_t alias, DW_String& out) { quantityNameCached(*this, out, alias, nullptr); });
        if (aliased.length())
            return aliased;
        if (v->hasAttribute(KDBAttrMaterialIndex)) {
            const int32_t material = static_cast<int32_t>(v->integerAttribute(KDBAttrMaterialIndex));
            // Material names are looked up in a whole structure, so this step applies just when
            // the object really is a KDBStructure. For any other object the cast gives null and
            // the texts below are tried.
            const KDBStructure* structure = dynamic_cast<const KDBStructure*>(this);
            if (material != id && structure) {
                DW_String out = KDBMaterialVocabulary::materialName(*structure, material);
                if (out.length())
                    return out;
            }
        }
        // The order of the keys is their priority: an override beats a display name, and the
        // table's name beats the node's. An attribute with an empty text does not stop the search.
        for (int32_t key : {KDBAttrOverrideName, KDBAttrDisplayName, KDBAttrTableName, KDBAttrNodeName,
                            KDBAttrDefinedName}) {
            DW_String text = v->textAttribute(key);
            if (text.length())
                return text;
        }
    }
    return format("Unknown#%d", id);
}

// Turns an id into its display name by testing number ranges in order, so an earlier range hides
// later ones. A variable passed in replaces the lookup by id. The id is not upgraded here;
// quantityName does that before the call.
DW_String KDBTableIdDB::composeQuantityName(int32_t id, const KDBTableVariable* given) const
{
    const KDBTableVariable* v = given ? given : variable(id);
    if (v) {
        // A name stored on the variable itself wins over anything derived from the id.
        if (!v->name().isEmptyHandle())
            return v->name();
        // A variable built on another quantity is named as that quantity, so its base id replaces
        // the id from here on. Zero means no base. The variable v is kept, because the
        // circuit-node branch and the fallbacks still read its attributes.
        const int32_t base = static_cast<int32_t>(v->integerAttribute(KDBAttrBaseId));
        if (base != 0)
            id = base;
    }

    // Ids of this block hold a category in the upper digits and a parameter in the last three:
    // 1004003 is category 1004 with parameter 3, the current of electrode 3.
    if (in(id, 1000000, 1999999)) {
        const int32_t c = id / 1000;
        const int32_t p = id % 1000;
        if (const char* label = findLabel(electrodeLabels, c))
            return electrodeLabel(p, label);
        if (c == 1016)
            return layerLabel(p, "Sheet Electon Density Fraction");
        if (c == 1017)
            return layerLabel(p, "Impurity Density");
        // Parameter 0 is printed without a number and the following ones count from 2, so 1018001
        // becomes "QUELTON Measurement #2".
        if (c == 1018)
            return p == 0 ? DW_String::fromCString("QUELTON Measurement") : format("QUELTON Measurement #%d", p + 1);
        if (c == 1019)
            return p == 0 ? DW_String::fromCString("QUELTON Measurement (log) ")
                          : format("QUELTON Measurement #%d (log)", p + 1);
        // Modes show the parameter as stored, while the numbered families below show it plus one:
        // 1037002 gives "Photon density, mode 2", but 1020002 gives "Bound State Energy #3".
        if (const char* label = findLabel(modeLabels, c))
            return format("%s, mode %d", label, p);
        if (const char* fmt = findLabel(numberedFormats, c))
            return format(fmt, p + 1);
        // Reached by categories in none of the tables, such as 1213 or those from 1231 upward,
        // which can be named by their variable alone.
        return variableQuantityName(id, v);
    }
    // The middle three digits are the first electrode and the last three the second, so 2003004 is
    // the pair (3, 4).
    if (in(id, 2000000, 2999999))
        return electrodePairName("C", (id / 1000) % 1000, id % 1000);
    if (in(id, 3000000, 3999999))
        return electrodePairName("G", (id / 1000) % 1000, id % 1000);
    if (id >= 4000000)
        return variableQuantityName(id, v);

    // quantityName has already moved old ids to the current blocks, but a base id read from the
    // variable is used as it stands, so the old ranges must be understood here as well.
    for (const OldElectrodeRange& r : oldElectrodeRanges)
        if (in(id, r.first, r.last))
            return electrodeLabel(id - r.base, r.label);
    // Old pairs pack both electrodes into two decimal digits: 145 - 111 = 34 gives (3, 4), the
    // same pair as the current id 2003004.
    if (in(id, 111, 199))
        return electrodePairName("C", (id - 111) / 10, (id - 111) % 10);
    if (in(id, 211, 299))
        return electrodePairName("G", (id - 211) / 10, (id - 211) % 10);
    if (in(id, 800, 805))
        return DW_String::fromCString(sheetNames[id - 800]);
    if (in(id, 1201, 1299)) {
        // The id alone can express nodes 1 to 99. A variable's node attribute replaces that
        // number, so a variable with base id 1201 can stand for node 120 as well.
        int32_t node = id - 1200;
        int32_t part = 0;
        if (v) {
            const int32_t n = static_cast<int32_t>(v->integerAttribute(KDBAttrCircuitNode));
            const int32_t pt = static_cast<int32_t>(v->integerAttribute(KDBAttrComplexPart));
            // A variable without a node index or with an unknown part names
            // the node of the id, whole.
            if (n != 0 && pt >= 0 && pt <= 2) {
                node = n;
                part = pt;
            }
        }
        // The parts are searched under base id 1201 with the node as a separate attribute,
        // whichever id led here, so differently numbered ids of one node find the same variable.
        if (part == 1)
            return circuitNodeVoltageName("V[%d].real", 1201, KDBAttrCircuitNode, node, intItem(1), ".real");
        if (part == 2)
            return circuitNodeVoltageName("V[%d].imag", 1201, KDBAttrCircuitNode, node, intItem(2), ".imag");
        return circuitNodeVoltageName("V[%d]", 1201, KDBAttrCircuitNode, node, KorFileItem(), nullptr);
    }
    // These ids carry the part in their range instead of an attribute: 2305 is the real part of
    // node 5, and 2405 below is its imaginary part.
    if (in(id, 2301, 2399))
        return circuitNodeVoltageName("V[%d].real", 1201, KDBAttrCircuitNode, id - 2300, intItem(1), ".real");
    if (in(id, 2401, 2499))
        return circuitNodeVoltageName("V[%d].imag", 1201, KDBAttrCircuitNode, id - 2400, intItem(2), ".imag");
    if (in(id, 10000, 99999))
        return variableQuantityName(id, v);
    if (in(id, 3000, 3999)) {
        const int32_t p = id - 3000;
        // Scanning from the end makes the latest entry win when several probes carry the same
        // index. Empty slots are skipped.
        for (int32_t i = probes.count() - 1; i >= 0; --i)
            if (probes[i] && probes[i]->index == p)
                return probes[i]->name;
        // A probe that is not found is shown by number, counted from one: id 3000 gives "#1".
        return format("#%d", id - 2999);
    }
    // An id range whose members are numbered from one; base is the id just before first. byNumber
    // must take one integer and byName one string.
    struct ElementFamily {
        int32_t first, last, base;
        const char *byNumber, *byName;
    };
    static const ElementFamily elementFamilies[] = {
        {1301, 1499, 1300, "I[%d]", "I[%s]"},
        {2501, 2699, 2500, "I[%d].real", "I[%s].real"},
        {2701, 2899, 2700, "I[%d].imag", "I[%s].imag"},
    };
    for (const ElementFamily& f : elementFamilies) {
        if (!in(id, f.first, f.last))
            continue;
        // The number starts at 1 because first is base + 1, so the element list is read at n - 1:
        // id 2503 is element 3, stored at position 2, and without a text it becomes "I[3].real".
        const int32_t n = id - f.base;
        // An element without a text is shown by its number.
        if (elements.count() < n || !elements[n - 1] || !elements[n - 1][0])
            return format(f.byNumber, n);
        return format(f.byName, elements[n - 1]);
    }
    // Layers are counted from one in this and the next two ranges, so 1501 is layer #1 and 1600 is
    // layer #100.
    if (in(id, 1501, 1600))
        return format("Rse, layer #%d", id - 1500);
    if (in(id, 1601, 1700))
        return format("Rsh, layer #%d", id - 1600);
    if (in(id, 1701, 1800))
        return format("Rs, layer #%d", id - 1700);
    // The fixed table comes after the number ranges, so a row whose id lies in one of them is not
    // used for the name. An id without a row is left to the variable.
    if (const QuantityRow* row = findQuantityRow(id))
        return DW_String::fromLiteral(row->name);
    return variableQuantityName(id, v);
}

// Finds units for ids that no range settles: the alias's units first, then the variable's table
// units, then its node units. Without a variable or a text, the result is "---".
DW_String KDBTableIdDB::fallbackQuantityUnits(int32_t id, const KDBTableVariable* v) const
{
    if (v) {
        const DW_String aliased =
            aliasText(id, v, [this](int32_t alias, DW_String& out) { quantityUnitsCached(*this, out, alias, nullptr); });
        if (aliased.length())
            return aliased;
        for (int32_t key : {KDBAttrTableUnits, KDBAttrNodeUnits}) {
            DW_String text = v->textAttribute(key);
            if (text.length())
                return text;
        }
    }
    return DW_String::fromLiteral("---");
}

// Finds units in the same manner as composeQuantityName finds names: the variable's own units win,
// then its base id replaces the id, then ranges decide. A new range or category generally needs an
// entry in both functions and in quantityLogScale.
DW_String KDBTableIdDB::composeQuantityUnits(int32_t id, const KDBTableVariable* given) const
{
    const KDBTableVariable* v = given ? given : variable(id);
    if (v) {
        if (!v->units().isEmptyHandle())
            return v->unitsText();
        const int32_t base = static_cast<int32_t>(v->integerAttribute(KDBAttrBaseId));
        if (base != 0)
            id = base;
    }
    auto text = [](const char* t) { return DW_String::fromLiteral(t); };

    // Ids below 10000 cover the old numbering and the fixed quantities. The range tests come
    // before the table, so they override the units of a row with the same id.
    if (id < 10000) {
        if (in(id, 2, 18) || in(id, 601, 620) || in(id, 701, 720) || id == 800 || in(id, 1201, 1299) ||
            in(id, 2301, 2399) || in(id, 2401, 2499))
            return text("V");
        if (in(id, 20, 39) || in(id, 400, 419) || in(id, 461, 480) || in(id, 511, 550) || in(id, 621, 680) ||
            in(id, 1301, 1499) || in(id, 2501, 2699) || in(id, 2701, 2899))
            return text("A");
        if (in(id, 40, 59))
            return text("Hz");
        if (in(id, 111, 199) || in(id, 740, 759))
            return text("F/~mm");
        if (in(id, 211, 299))
            return text("mhos");
        if (in(id, 440, 459))
            return text("C");
        if (in(id, 721, 739))
            return text("ohms");
        if (in(id, 760, 780))
            return text("H");
        // Of the sheet quantities 800 to 805, 803 has no test of its own and gets its units from
        // the table or the fallback.
        if (id == 801)
            return text("V/cm2");
        if (id == 802)
            return text("cm-2");
        if (id == 804)
            return text("V/cm");
        if (id == 805)
            return text("cm-2/V");
        // One test covers the three layer families that composeQuantityName names separately.
        if (in(id, 1501, 1800))
            return text("ohms/square");
        if (const QuantityRow* row = findQuantityRow(id))
            return text(row->units);
        return fallbackQuantityUnits(id, v);
    }
    if (id < 1000000)
        return fallbackQuantityUnits(id, v);
    if (id <= 1999999) {
        const int32_t c = id / 1000;
        // Categories from 1231 upward lie past the last one in the label tables, so their units
        // can come from the variable alone.
        if (c >= 1231)
            return fallbackQuantityUnits(id, v);
        if (inAny(c, {1000, 1001}))
            return text("V");
        if (inAny(c, {1002, 1031, 1032, 1033, 1034}))
            return text("C");
        if (c == 1003)
            return text("Hz");
        if (in(c, 1004, 1011) || inAny(c, {1022, 1035, 1036, 1046}))
            return text("A");
        if (c == 1012)
            return text("F/~mm");
        if (c == 1013)
            return text("H");
        if (c == 1014)
            return text("ohms");
        if (inAny(c, {1015, 1020, 1070}) || in(c, 1079, 1083) || in(c, 1100, 1103))
            return text("eV");
        if (inAny(c, {1017, 1050, 1051, 1053, 1055, 1098, 1099, 1104, 1105, 1107, 1108, 1110, 1111, 1113, 1114,
                      1116, 1117, 1119, 1120, 1140, 1141, 1144, 1145, 1200, 1218, 1223, 1224}))
            return text("/cm~#");
        if (c == 1021)
            return text("/cm~{0.5}");
        if (in(c, 1023, 1030))
            return text("OrvellUnits");
        if (inAny(c, {1037, 1039, 1040, 1044, 1170, 1171}))
            return text("/cm");
        if (inAny(c, {1038, 1049}))
            return text("W");
        if (inAny(c, {1041, 1225, 1226}))
            return text("s");
        if (inAny(c, {1042, 1043}))
            return text("%");
        if (c == 1045)
            return text("F/um");
        if (c == 1047)
            return text("bitMask");
        if (inAny(c, {1057, 1058, 1060, 1062, 1122, 1123, 1125, 1126, 1128, 1129, 1131, 1132, 1134, 1135, 1137,
                      1138, 1148, 1149, 1152, 1153}))
            return text("/cm~@");
        if (in(c, 1064, 1066) || in(c, 1156, 1158) || in(c, 1162, 1164))
            return text("V/cm");
        if (in(c, 1067, 1069) || in(c, 1159, 1161) || in(c, 1165, 1167))
            return text("A/cm");
        if (in(c, 1071, 1078) || c == 1084)
            return text("/cm~{1.5}");
        if (inAny(c, {1090, 1091}))
            return text("/cm~@eV");
        if (inAny(c, {1092, 1093}))
            return text("/cm~#eV");
        if (inAny(c, {1096, 1097}))
            return text("cm/s");
        if (inAny(c, {1142, 1146, 1150, 1154}))
            return text("cm~@");
        if (inAny(c, {1176, 1177}))
            return text("/s/eV");
        if (c == 1180)
            return text("dB/cm");
        if (c == 1181)
            return text("radians");
        if (c == 1182)
            return text("/cm~#/s/eV");
        if (inAny(c, {1201, 1221}))
            return text("/cm~#/s");
        if (in(c, 1202, 1206))
            return text("/cm~@/s");
        if (in(c, 1207, 1211))
            return text("A/cm~@/s");
        if (c == 1212)
            return text("cm~@/s");
        if (in(c, 1214, 1217))
            return text("cm~@/V/s");
        if (c == 1227)
            return text("W/cm~@");
        if (c == 1228)
            return text("~mm");
        if (inAny(c, {1229, 1230}))
            return text("A/~mm");
        // Categories below 1231 without a match, such as 1016 or 1052, end here. The variable's
        // table and node units are not consulted for them; just the units tested at the top could
        // have replaced this text.
        return text("---");
    }
    // The pair blocks have the same units as their old ranges: "F/~mm" as for 111 to 199, and
    // "mhos" below as for 211 to 299.
    if (id <= 2999999)
        return text("F/~mm");
    if (id <= 3999999)
        return text("mhos");
    return fallbackQuantityUnits(id, v);
}

// Finds the log-scale preference for ids the number ranges do not settle. Without a variable, or
// without one of the attributes, the answer is 0, which means linear.
int32_t KDBTableIdDB::fallbackLogScale(int32_t id, const KDBTableVariable* v) const
{
    if (!v)
        return 0;
    if (v->hasAttribute(KDBAttrAliasId) && AliasDepth::allowed()) {
        const int32_t alias = static_cast<int32_t>(v->integerAttribute(KDBAttrAliasId));
        if (alias != id) {
            AliasDepth guard;
            // The alias's answer is final even when it is 0, unlike names and units, where an
            // empty text lets the search go on. The guard stays alive until the call has returned.
            return KDBNodeQuantities::isLogQuantity(*this, alias, nullptr);
        }
    }
    // Tests for presence, not value, so a table preference stored as 0 still beats a node
    // preference of 1.
    for (int32_t key : {KDBAttrTableLog, KDBAttrNodeLog})
        if (v->hasAttribute(key))
            return static_cast<int32_t>(v->integerAttribute(key));
    return 0;
}

// Decides between logarithmic and linear. The id is upgraded before the variable is looked up, so
// the lookup uses the current numbering.
int32_t KDBTableIdDB::quantityLogScale(int32_t id, const KDBTableVariable* given) const
{
    id = upgradeQuantityId(0, id);
    const KDBTableVariable* v = given ? given : variable(id);
    if (v) {
        // A preference stored on the variable wins over its base id, the table and the category
        // list, even when it says linear.
        if (v->hasAttribute(KDBAttrLogScale))
            return v->logScaleAttribute();
        const int32_t base = static_cast<int32_t>(v->integerAttribute(KDBAttrBaseId));
        if (base != 0)
            id = base;
    }
    if (in(id, 0, 9999)) {
        const QuantityRow* row = findQuantityRow(id);
        // A row marked -1 states no preference and is treated like a missing row, so the variable
        // can decide.
        if (row && row->logScale != -1)
            return row->logScale;
        return fallbackLogScale(id, v);
    }
    if (in(id, 1000000, 1999999)) {
        const int32_t c = id / 1000;
        if (c >= 1231)
            return fallbackLogScale(id, v);
        // The category alone decides here and the variable is not asked: 1050002 is category 1050
        // and gives 1, while 1004000 is category 1004 and gives 0.
        return inAny(c, {1019, 1050, 1051, 1053, 1055, 1057, 1058, 1060, 1062, 1104, 1105, 1107, 1108, 1110,
                         1111, 1113, 1114, 1140, 1141, 1144, 1145, 1148, 1149, 1152, 1153, 1182, 1200, 1218,
                         1219, 1220, 1223, 1224})
                   ? 1
                   : 0;
    }
    if (in(id, 2000000, 3999999))
        return 0;
    // Left for this line are negative ids, those from 10000 to 999999 and those from 4000000
    // upward.
    return fallbackLogScale(id, v);
}

DW_String KDBTableIdDB::quantityName(int32_t id, const KDBTableVariable* variable) const
{
    static DW_String* const kept = new DW_String();
    // Passing 0 treats the id as old, which does not harm current ids, since they lie outside the
    // old ranges and come back unchanged. A null variable is looked up later under the upgraded
    // id.
    DW_String name = composeQuantityName(upgradeQuantityId(0, id), variable);
    *kept = name;
    return name;
}

DW_String KDBTableIdDB::quantityUnits(int32_t id, const KDBTableVariable* variable) const
{
    static DW_String* const kept = new DW_String();
    // Upgrades before composing, as quantityName does, so an old id and its current one get the
    // same units: 20 becomes 1004000, whose category 1004 gives "A".
    DW_String units = composeQuantityUnits(upgradeQuantityId(0, id), variable);
    *kept = units;
    return units;
}
