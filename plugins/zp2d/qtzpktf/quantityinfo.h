#pragma once
// The 2D plug-in's quantity vocabulary: three process-wide tables that name
// materials, node quantities (impurities) and electrical quantities. Every
// data set, plot and view shares them; lookups never fail but yield a fixed
// miss record, and the first match in insertion order always wins.

#include <QString>

#include <utility>
#include <vector>

struct KTFPoint;

// How resolve() matches: by the record's id or by its name. Any other value
// matches nothing.
enum LookupMode : int { ById = 0, ByName = 1 };

struct MaterialInfo {
    int id = -1;
    QString name;
    int materialClass = 0; // 1 insulator, 2 semiconductor, 3 conductor, 0 none

    MaterialInfo() = default;
    MaterialInfo(int id_, const QString& name_, int class_) : id(id_), name(name_), materialClass(class_) {}

    // Fills the other fields from the first matching entry; a miss gives id -1,
    // "(unknown material)" and leaves materialClass as it was.
    void resolve(LookupMode mode);

    static int count();
    // The entry at pos, or {-1, "unknown", 3} outside the table.
    static MaterialInfo at(int pos);
    static void add(int id, const QString& name, int materialClass);
};

struct ImpurityInfo {
    int id = -1;
    QString name;
    QString units;
    bool logarithmic = false;
    int nextComponent = -1; // next component of a vector quantity, -1 none

    ImpurityInfo() = default;
    ImpurityInfo(int id_, const QString& name_, const QString& units_, bool log_, int next_)
        : id(id_), name(name_), units(units_), logarithmic(log_), nextComponent(next_)
    {
    }

    // A miss gives id -1, "(unknown impurity)", units "---", linear, no next component.
    void resolve(LookupMode mode);
    // The value at x on the edge p-q whose ends hold vp and vq: linear, or
    // between the logarithms for a logarithmic quantity (ktfcutline.cpp).
    double interpolate(KTFPoint p, KTFPoint q, double vp, double vq, KTFPoint x) const;

    static int count();
    static ImpurityInfo at(int pos);
    // Replaces the first entry of the id in place, else appends.
    static void add(int id, const QString& name, const QString& units, bool logarithmic, int nextComponent);
    // Updates the first entry of the id (empty texts keep the old ones); never appends.
    static void refresh(int id, const QString& name, const QString& units, bool logarithmic);
    static void setLogarithmic(int id, bool logarithmic);
    static void remove(const QString& name);
    // The standard solution quantities, registered once per process only.
    static void addStandardQuantities();
};

struct ElectricalInfo {
    int id = -1;
    QString name;
    QString units;

    ElectricalInfo() = default;
    ElectricalInfo(int id_, const QString& name_, const QString& units_) : id(id_), name(name_), units(units_) {}

    // By name the texts are compared upper-cased and the record keeps its own
    // name. A miss gives id -1, "(unknown electricals)" and units "---".
    void resolve(LookupMode mode);

    static int count();
    static ElectricalInfo at(int pos);
    // Appends unless an entry of the same name (case-sensitive) is present.
    static void add(int id, const QString& name, const QString& units);
    // The first entry of the id takes the name; units stay.
    static void rename(int id, const QString& name);
    static void remove(const QString& name);
    static void clear();
    // The electrode renaming rewrites names in place (see ktf_renameelectricals).
    static void replaceInNames(const QString& label, const QString& replacement);
    // What replaceInNames does with the label of each electrode number
    // ("#01", "#02", ..., "#100") and its name, in this order; in one pass
    // over the names, each asking only for the labels it holds.
    static void renameElectrodes(const std::vector<std::pair<int, QString>>& renamings);
};

// The electrical table's two lookups. The name of an id not registered is
// "(unknown electricals)"; the id of a name not registered (compared without
// regard to case) is -1. Nothing is cached: a rename shows at once.
QString electricalName(int id);
int electricalId(const QString& name);
// An axis name: one holding "bias" stands for the voltage of that bias
// ("Gate bias" for "Gate Voltage"), unless only the name as written is
// registered.
int electricalIdOfAxis(const QString& name);

// The impurity and material tables' lookups: the name of an id and the id of
// a full, case-sensitive name (-1 when not registered).
QString impurityName(int id);
int impurityId(const QString& name);
QString materialName(int id);
int materialId(const QString& name);

// The id of conductivity, whose units the impurity table always fixes.
constexpr int kConductivityQuantityId = 543;
