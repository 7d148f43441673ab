#pragma once
// The 2D data module: the table of 100 data-set slots, the data type that
// decides how a data set is plotted, the shared accessors, the user quantity
// registry, electrode renaming, and the mesh and data queries. Slot numbers
// are the only handles other code keeps. Errors go through ktf_error.

#include <zp2d/qtzpktf/ktferror.h>
#include <zp2d/qtzpktf/ktfstructure.h>

#include <utility/dw_string.h>
#include <structuredb/kdb_multilevel.h>
#include <framework/registry/registry.h>

#include <QString>

#include <cstdint>
#include <functional>
#include <vector>

class KDBStructure;
class KDBTableIdDB;
class QFile;
class QIODevice;

// ---- the slot table

// The plug-in shows at most this many data sets at once.
constexpr int kKTFSlotCount = 100;
// Process-wide; a null entry is a free slot.
extern KTFStructure* ktf_slots[kKTFSlotCount];
extern int ktf_slotcount;

// The lowest free slot, holding a new empty data set; -1 with an Overflow
// report when all slots are taken.
int ktf_newslot();
// Clears and destroys the slot's data set; the first time the table becomes
// empty in the process, the electricals vocabulary is emptied too.
void ktf_freeslot(int index);
// Empties a data set for re-use by a loader (null: nothing).
void ktf_clear(KTFStructure* s);
void ktf_destroy(KTFStructure* s);
// The slot's data set, or null for a free slot or an index outside the table.
KTFStructure* ktf_slot(int index);

// ---- data type

enum KTFLoadType : int {
    KTFLoadStructure = 2,
    KTFLoadReserved3 = 3,
    KTFLoadStatistics = 4,
    KTFLoadReserved5 = 5,
    KTFLoadResponseSurface = 6,
    KTFLoadUserData = 7,
    KTFLoadTechnology = 8,
    KTFLoadHrx = 11,
};

// dataType once derived, else derived from loadType and stored.
int ktf_getdatatype(KTFStructure* s);
// The data type of a converted structure, from junk parameter 11 or its contents.
int ktf_structuredatatype(const KTFStructure* s);
// The plot class of the slot's stored data type, for the overlay check.
int ktf_plotkind(int index);

// ---- accessors

KTFRegion* ktf_region(KTFStructure* s, int i);
// Null after a Lookup report when the data set has no such junk parameter.
KTFParameter* ktf_junkparameter(KTFStructure* s, int id);
KTFLine* ktf_line(int index, int i);
QString ktf_axislabel(int index, bool y);
QString ktf_filename(int index);
QString ktf_title(int index);
QString ktf_comment(int index);
// Copies triangle index of the slot; out of range a Lookup report and
// triangle 0, or an all-zero triangle when there is none.
void ktf_gettriangle(int index, int triangle, KTFTriangle* out);
KTFColumn* ktf_column(KTFColumns* columns, int i);
int ktf_findcolumn(const KTFColumns* columns, const QString& name);
void ktf_columnrange(const KTFColumns* columns, const QString& name, double* min, double* max);
int ktf_raycount(const KTFStructure* s);
double ktf_rayintensitymin(const KTFStructure* s);
double ktf_rayintensitymax(const KTFStructure* s);
// Order 0 sorts triangles from (cornerX, cornerY), order 2 trianglesAlt from
// (secondX, cornerY), by the squared distance of the nearest corner. Any other
// order is a programming error and stops the program.
void ktf_sorttriangles(KTFStructure* s, int order, double cornerX, double cornerY, double secondX);
// The node records of a point; outside the points a Lookup report and null.
// User functions and plot arithmetic change and extend the records in place.
std::vector<KTFNodeValues>* ktf_nodevalues(int index, int point);
// The value count of the first column; -1 without a column list or columns.
int ktf_columnlength(const KTFColumns* columns);

// ---- quantity ids and names

// User quantity ids start here, above every built-in id.
constexpr int kFirstUserQuantityId = 10000000;
// The id of the last registry entry of the name, or a new id.
int ktf_registerquantity(int sourceId, const QString& name);
// The registry entry of a user id: the id its column came with, and its name.
bool ktf_registeredquantity(int id, int* sourceId, QString* name);
// The quantity id of a column of a structure's data table; a column whose
// name differs from the built-in name of its id gets a user id.
int ktf_tablequantityid(const KDBStructure& s, int table, int column);
// Name and units of a quantity id in a structure's table-id database; the
// latest result is also held here until the next call.
DW_String quantityNameCached(const KDBTableIdDB& db, int32_t id);
DW_String quantityUnitsCached(const KDBTableIdDB& db, int32_t id);

// ---- electrode names

void ktf_applyelectrodenames(const KTFStructure* s);
// Replaces the label "#%02d" of the electrode number in every electricals
// name by the electrode name found last.
void ktf_renameelectricals(int number);
// The electrode name found last by ktf_applyelectrodenames.
QString ktf_electrodename();

// ---- structure-database reads of the conversion

// Segment k of mesh level `level`: for level 1 and up first the outline
// segments of the boxes of box level level - 1, box by box, then the line
// segments of line level `level`. (The stored triangle with its fallbacks is
// KDBTriangles::triangle, a node's material KDBNode::effectiveMaterial.)
KDBSegment ktf_levelsegment(const KDBStructure& s, int level, int k);

// ---- geometry and producers

bool ktf_segmentintersection(KTFPoint a0, KTFPoint a1, KTFPoint b0, KTFPoint b1, KTFPoint* p);
// The canonical package name of a producer text (a name of the package
// table), or an empty text.
QString ktf_packagename(const QString& producer);

// ---- mesh and data queries (slot arguments name occupied slots)

void ktf_setpoints(int index, const KTFPoint* points, int n);
void ktf_setextent(KTFStructure* s);
bool ktf_pointintriangle(KTFPoint p, KTFPoint a, KTFPoint b, KTFPoint c);
int ktf_findtriangle(int index, KTFPoint p);
int ktf_trianglewithcorner(int index, int point);
// The nearest point (or edge end point); the position moves onto it. -1 and
// the position unchanged when there is no candidate.
int ktf_nearestpoint(int index, double* x, double* y, bool edgesOnly);
bool ktf_hasregularmesh(const KTFStructure* s);
void ktf_buildregularmesh(int index);
bool ktf_islogimpurity(int id);
double ktf_impuritymin(int index, int id, bool magnitudes);
double ktf_impuritymax(int index, int id, bool magnitudes);
double ktf_materialimpuritymin(int index, int id, bool magnitudes, int material);
double ktf_materialimpuritymax(int index, int id, bool magnitudes, int material);
void ktf_triangleimpurity(int index, int id, const KTFTriangle& triangle, double out[3]);
int ktf_impurityindex(int index, int id);
void ktf_removequantity(int index, int id);

// ---- services of the layers above, registered by the plug-in

// The plot layer's material collector (fills materialIds and materialCount
// from the regions, else from the node records) and the number of user
// impurity functions in the user-function store. Without a registration the
// conversion leaves materialIds empty and adds no user function columns.
struct KTFConversionServices {
    std::function<void(KTFStructure*)> collectMaterials;
    std::function<int()> impurityFunctionCount;
};
// Provides every service (an empty one takes it away).
void ktf_setconversionservices(const KTFConversionServices& services);
// The services as the registry holds them now.
KTFConversionServices ktf_conversionservices();
// Each entry is a registry kind; the functions above read and provide them all.
struct ConversionCollectMaterialsKind {
    using Provider = decltype(KTFConversionServices::collectMaterials);
    static constexpr const char* name = "zp2d.conversion.collect-materials";
};
struct ConversionImpurityFunctionCountKind {
    using Provider = decltype(KTFConversionServices::impurityFunctionCount);
    static constexpr const char* name = "zp2d.conversion.impurity-function-count";
};
// The slots of the table.
std::vector<Zp5d::RegistrySlot> ktf_conversionslots();

// ---- structure conversion

// Fills an empty data set from a structure file (file not null: a structure
// is read from its descriptor and kept by the data set) or from a caller's
// structure. -1 without a structure or for a 3D one (target unchanged),
// kKTFUnreadableStructure for a file with a format error or cut short
// (target unchanged), otherwise the structure's checksum status. Indices the file gives that name
// no point, edge or region are dropped here, with one report, so every later
// query can trust the mesh.
constexpr int kKTFUnreadableStructure = -2;
int ktf_load_structure(KTFStructure* target, QFile* file, KDBStructure* structure);

// Derived node quantities of a converted structure: the doping sums (and one
// placeholder column per user impurity function), then the current totals.
void ktf_adddopingquantities(KTFStructure* s);
void ktf_addcurrenttotals(KTFStructure* s);

// ---- text loaders
// Each fills an empty data set from an open device and returns 0, or 2 for a
// bad file (reported through ktf_error where the format has messages); a data
// set that is not empty is a programming error and stops the program.
// Counts a file gives are checked against what the file holds before they
// size anything.

// Statistics file ("STATFILE"); closes the device.
int ktfstat_load(KTFStructure* s, QIODevice* device);
// HRX table (names, input/output tags, rows); closes the device.
int ktfhrx_load(KTFStructure* s, QIODevice* device);
// User data: one bias set per block of title, counts, names and rows.
int ktf_load_user(KTFStructure* s, QIODevice* device);
// Comma-separated file: one bias set titled "Spreadsheet Data".
int ktf_load_csv(KTFStructure* s, QIODevice* device);
// The next significant line of a user data file, simplified, and its length;
// 0 at the end.
int ktf_userline(QIODevice* device, QString* line);
// The counts of the user data block at the device's position; the device
// returns there. Each pointer may be null.
void ktf_userblocksize(QIODevice* device, int* rowCount, int* columnCount, int* nameCount, QString* comment);
// Response-surface file into the data set's model; registers its inputs and
// output in the technology (a taken output name gets ".k"). Always 0.
int ktfrsm_load(KTFStructure* s, QIODevice* device);
// The slot of the response-surface data set whose output is `name`, -1 when
// there is none.
int ktf_findrsm(const QString& name);

// ---- copies and the one-dimensional solver

struct misc_OldStructure;

// A complete, independent copy in a new slot, with headerNumber -1 and no
// axis labels, level segments, dimension or structure; -1 when no slot is
// free.
int ktf_copy(int slot);
// The slot's node records, each with the single value 0.0.
std::vector<std::vector<KTFNodeValues>> ktf_copynodevalues(int slot);
// Puts quantity id (overwritten in place, or appended) into every record from
// the first value of the matching record of `copy`, a list that
// ktf_copynodevalues made from this slot. A list of another shape breaks that
// contract and ends the process.
void ktf_appendquantity(int slot, int id, const std::vector<std::vector<KTFNodeValues>>& copy);
// The solver input of a one-dimensional data set: positions, and one record
// per node in the order the solver walks them. It stays the current input
// (freed by the next call). User impurity function columns are left out.
misc_OldStructure* ktf_solverinput(int slot);

// ---- difference and cutline

// One crossing of a cutline with a triangle edge: its rounded distance along
// the line and a record per side (two at an interface, once merged).
struct CutlineCrossing {
    double distance = 0.0;
    std::vector<KTFNodeValues> values;
};
// A new data set with first minus second for their common quantities (in
// first's order), records matched by position; -1 when no slot is free.
int ktf_difference(int first, int second);
// Appends the sorted, merged crossings of the n segments with the mesh.
void ktf_cutlinepoints(int slot, const KTFPoint* starts, const KTFPoint* ends, int n, std::vector<CutlineCrossing>& out);
// A new "Cutline" cross-section data set of the crossings; -1 when no slot
// is free.
int ktf_cutline(int slot, const std::vector<CutlineCrossing>& crossings);
bool crossingBefore(const CutlineCrossing& a, const CutlineCrossing& b);
// Drops duplicates, orders interface runs and joins the two sides of each
// interface crossing.
void ktf_mergecrossings(std::vector<CutlineCrossing>& list);
// log10 above 1, -log10(-v) below -1, else the process-wide log floor.
double ktf_signedlog(double v);

// ---- file kinds

// The kind of a data file from its first two lines and its name (the load
// types above; 0 when unrecognised or unreadable). A ".csv" name (any case)
// is 7 when its second line starts with a number, else 11.
int ktf_filekind(const QString& fileName);
