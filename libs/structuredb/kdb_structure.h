#pragma once
// KDBStructure: one simulated device structure in memory. Each kind of content
// lives in its own mixin; the mixins share the point list, the node set and
// the region set through virtual bases, so a complete structure holds exactly
// one of each.

#include <structuredb/kdb_multilevel.h>
#include <structuredb/kdb_records.h>

#include <utility/dw_maps.h>
#include <utility/dw_string.h>

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

class KorFileIstream;
class KorFileOutput;

class KDBStructure : public virtual KDBJunk,
                     public virtual KDBSimulationArea,
                     public virtual KDBRegions,
                     public virtual KDBProbes,
                     public virtual KDBCircuitElements,
                     public virtual KDBDataTables,
                     public virtual KDBMultilevelBoxResolutions,
                     public virtual KDBMultilevelLines {
public:
    // isDefault: the process-wide structure that answers quantity names when
    // no structure is at hand (a start-up object).
    explicit KDBStructure(int32_t isDefault = 0);
    ~KDBStructure() override;

    // Fills the structure from an open record-file input (the structure file
    // reader). A format error is written to standard error and sets
    // formatError; the structure must then not be used.
    virtual void read(KorFileIstream* input);
    virtual void validate(bool verbose);

    // True when the file was read without a format error and was not cut
    // short (truncated).
    bool readFile(const char* path);
    bool readStream(std::istream& stream);
    bool readDescriptor(int fd);
    // The structure file writer (ASCII record file); false when output was lost.
    // Replaces the file safely (the old file stays on any failure); error,
    // when given, receives the cause of a failure.
    bool writeFile(const char* path, std::string* error = nullptr);
    void write(KorFileOutput* output);

    // A mesh given by a node table and an element table (parameter 713 = 1).
    void convertTableMesh();
    class TableMeshIndex;
    void splitQuadrilateral(int32_t a, int32_t b, int32_t c, int32_t d, KDBRegion* cellRegion, TableMeshIndex& index);
    // Multilevel line segments from the data table named by parameter 618.
    void loadLinesFromTable();

    // Full text of the structure library's version record.
    static const char* libraryVersion();
    int32_t dimension() { return KDBCoordinates::dimension(); }
    void setDimension(int32_t d);
    int32_t coordinateDimension();
    int32_t coordinateType() const;
    void setCreator(const DW_String& name);
    void setParameter(int32_t id, double value);
    int32_t addRecordR(const KDBRecordR& record);
    bool hasContentsWord(const char* word) const;

    // Derived information after reading or editing: element corner nodes and
    // point kinds; removal of unused points and nodes; dense renumbering.
    void rebuildTopology(bool withValues);
    void GarbageCollate();
    void compactStructure();
    void markUsed(KDBCoordinate* point, KDBRegion* region, bool withSurface);

    // Whether a creator name is one of the one-dimensional tools (setCreator).
    static bool isOneDimensionalCreator(const DW_String& name);

    DW_String creator;
    DW_String aText;
    DW_String qText;
    DW_StringMap contents;
    int32_t mFirst = 0;
    double mSecond = 0.0;
    int32_t mThird = 0;
    KDBArray<char*> keptComments;
    KDBArray<double> lValues;
    KDBArray<int32_t> lIds;
    KDBArray<KDBRecordB> recordsB;
    KDBArray<char*> textsA;
    std::vector<KDBRecordL, DW_HeapAllocator<KDBRecordL>> recordsL;
    KDBArray<KDBRecordO*> recordsO;
    KDBArray<KDBRecordR> recordsR;
    KDBArray<KDBExtract*> extracts;
    KDBArray<int32_t> materialFormat;
    KDBArray<KDBMaterials*> materials;
    int32_t checksumStatus = 4;
    bool formatError = false;
    // The file ended before the content its "k" record declared (fewer
    // points, edges or elements than announced), or its read stopped short
    // (beyond what its size allows, or no memory left): what was read is not
    // the structure. Read functions then return false as well.
    bool truncated = false;
    // Why the last read failed, one sentence without a line end ("The file
    // ends inside line 312, before its closing "EOF" record"); empty after a
    // read that succeeded. Callers put it into what they report.
    std::string readError;
    // Set by an owner that discards the structure as soon as a plug-in has
    // loaded it: the plug-in may then release what it has copied, so that
    // the two forms of a large mesh are not held at once.
    bool consumable = false;
    // Electrode values, one per electrode name.
    KDBArray<double> electrodeValues;
    // User-defined impurities of older files: value codes and entries.
    KDBArray<int32_t> impurityCodes;
    KDBArray<KDBImpurities*> impurities;
    // Grid lines evenly spaced between the bounding-box limits.
    bool uniformGrid = false;
    int32_t gridCounters[2] = {0, 0};

    // Indices and counts from a file above this are refused (a corrupt file
    // must not make one record allocate gigabytes).
    static constexpr int32_t maxFileIndex = 50000000;
    // Bytes of the input the read entry points are reading (-1 when unknown):
    // the reader ties the indices, grids and reservations a file may ask for
    // to its size, so that a small file costs little memory and time.
    int64_t inputSize = -1;
    // The items the last read's records left out, each read as the empty
    // item (also those of a read that failed, up to where it stopped).
    int64_t itemsReadAsEmpty = 0;
    // The most heap bytes the last read kept at once (DW_KeptBytes), also of
    // a read that failed.
    int64_t keptBytes = 0;
    // What the last read allowed beside what its file's size allows, for a
    // grid made from its parameters or axis tables (held to the grid's own
    // bound instead): the grid's bytes with room for its lists to grow.
    int64_t keptBytesOfGrid = 0;
    // How many items the records of an ASCII file of this many bytes may
    // leave out together: a read past it is refused.
    static int64_t itemsReadAsEmptyAllowed(int64_t bytes);
    // The heap bytes what is read from an ASCII file of this many bytes may
    // keep (besides keptBytesOfGrid): a read past it is refused.
    static int64_t keptBytesAllowed(int64_t bytes);
    // The file a read entry point is reading (empty for a stream): its
    // warnings name it.
    std::string inputName;
    int32_t isDefaultStructure;

    // The start-up objects of the library.
    static KDBStructure* defaultStructure;
};
