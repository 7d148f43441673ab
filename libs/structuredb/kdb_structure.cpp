/*
 * Sets up and frees a structure's records, feeds files, streams and descriptors to the record
 * reader, and answers questions that depend on parameters, contents words and creator. readFile
 * opens the path and hands over to readDescriptor; that and readStream store the remaining input
 * size in inputSize and call read(), which derives its limits from it. The creator also decides
 * which way round the surface and back faces lie, so changes to it belong in setCreator.
 */
#include <structuredb/kdb_structure.h>

#include <structuredb/kdb_lists.h>
#include <structuredb/kdb_pool.h>

#include <recordfile/korfile_stream.h>

#include <platform/dw_files.h>
#include <version/dw_version.h>

#include <algorithm>
#include <cstring>
#include <iostream>
#include <memory>

#include <sys/stat.h>
#include <unistd.h>

extern DW_VersionRecord* DW_structuredbVersionRecord;

KDBStructure* KDBStructure::defaultStructure = nullptr;

namespace {

// Our own tools. The one-dimensional process simulators and the regression
// and statistics tools write the surface on the other face.
const char* const kOneDimensionalCreators[] = {"zp1dproc", "zp1dflow", "zp1dimpl", "zpregress", "zpstats"};
// Simulators whose structures use the device coordinate system (type 2).
const char* const kDeviceCoordinateCreators[] = {"zpdevice", "zpprocess", "zpmesh"};

// Counts in a file only size the lists ahead; a corrupt count must not claim
// gigabytes before a single element is read. Lists still grow past this.
constexpr int32_t kLargestReservation = 1 << 22;

} // namespace

KDBStructure::KDBStructure(int32_t isDefault)
    : KDBCoordinates(1000), KDBRegions(10), keptComments(10), recordsB(1000), textsA(100), recordsO(10),
      recordsR(10), extracts(10), materialFormat(10), materials(10), electrodeValues(10), impurityCodes(10), impurities(10), isDefaultStructure(isDefault)
{
    recordsL.reserve(10);
    // The first structure built with the flag takes the role; later ones leave it alone while that
    // one exists.
    if (isDefault && !defaultStructure)
        defaultStructure = this;
}

KDBStructure::~KDBStructure()
{
    for (int32_t i = 0; i < keptComments.count(); ++i)
        KDBFreeText(keptComments[i]);
    for (int32_t i = 0; i < textsA.count(); ++i)
        KDBFreeText(textsA[i]);
    for (int32_t i = 0; i < recordsO.count(); ++i)
        delete recordsO[i];
    for (int32_t i = 0; i < extracts.count(); ++i) {
        KDBExtract* e = extracts[i];
        // Null entries are skipped because the values are reached through the pointer; the plain
        // deletes accept null.
        if (!e)
            continue;
        for (int32_t k = 0; k < e->values.count(); ++k)
            delete e->values[k];
        delete e;
    }
    for (int32_t i = 0; i < materials.count(); ++i)
        delete materials[i];
    for (int32_t i = 0; i < impurities.count(); ++i)
        delete impurities[i];
    if (defaultStructure == this)
        defaultStructure = nullptr;
}

namespace {

// The size of what the entry point reads, so that the reader can tie what a
// file makes it build to what the file holds; -1 when it cannot be known
// (a pipe, a terminal).
int64_t sizeOfDescriptor(int fd)
{
    struct stat st;
    return fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? int64_t(st.st_size) : -1;
}

int64_t remainingInStream(std::istream& in)
{
    const std::istream::pos_type here = in.tellg();
    if (here == std::istream::pos_type(-1)) {
        // Clears the error state so that a stream that cannot seek can still be read.
        in.clear();
        return -1;
    }
    in.seekg(0, std::ios::end);
    const std::istream::pos_type end = in.tellg();
    // The flags go first, since seekg does nothing on a failed stream and the old position would
    // be lost. With 1000 bytes and a position of 200 the result is 800.
    in.clear();
    in.seekg(here);
    return end == std::istream::pos_type(-1) ? -1 : int64_t(end - here);
}

} // namespace

bool KDBStructure::readFile(const char* path)
{
    // Only a regular file: opening a FIFO would wait for a writer for ever,
    // and a device or a directory holds no structure.
    std::string problem;
    const int fd = DW_openRegularFile(path, &problem);
    if (fd < 0) {
        formatError = true;
        readError = "The file " + problem;
        std::cerr << "Error: " << readError << "\n" << std::flush;
        return false;
    }
    inputName = path;
    // inputName has to be set during the read, because warnings take the file name from it.
    const bool ok = readDescriptor(fd);
    inputName.clear();
    ::close(fd);
    return ok;
}

bool KDBStructure::readStream(std::istream& in)
{
    // Needed before read(), which computes its budget from it at the start; the reset to -1 keeps
    // a later direct read from using a stale size.
    inputSize = remainingInStream(in);
    std::unique_ptr<KorFileIstream> stream(new KorFileIstream(&in));
    read(stream.get());
    inputSize = -1;
    return !formatError && !truncated;
}

bool KDBStructure::readDescriptor(int fd)
{
    const int64_t size = sizeOfDescriptor(fd);
    const off_t at = lseek(fd, 0, SEEK_CUR);
    // Counts from the current offset, as the descriptor may already be partly read; an unknown
    // size or a failed seek gives -1, which leaves only the reader's fixed bounds.
    inputSize = size >= 0 && at >= 0 ? size - int64_t(at) : -1;
    std::unique_ptr<KorFileIfstream> stream(new KorFileIfstream(fd));
    read(stream.get());
    inputSize = -1;
    return !formatError && !truncated;
}

const char* KDBStructure::libraryVersion() { return DW_versionRecordText(DW_structuredbVersionRecord); }

void KDBStructure::setDimension(int32_t d)
{
    if (d > 3)
        std::cerr << "Invalid dimension specified\n";
    cachedDimension = d;
}

bool KDBStructure::hasContentsWord(const char* word) const
{
    return !contents.find(DW_String::fromCString(word)).notFound;
}

int32_t KDBStructure::coordinateDimension()
{
    int32_t d = KDBTruncate(value(1));
    if (dimension() > d)
        d = dimension();
    // From here the tests can only raise d: starting at 1, a positive value 15 gives 3, while a
    // positive value 5 alone gives 2.
    if (d > 2)
        return 3;
    if (value(15) > 0 || value(16) > 0 || hasContentsWord("Coord3D"))
        return 3;
    if (d < 2 && (value(5) > 0 || hasContentsWord("Coord2D")))
        return 2;
    if (d < 1 && (value(10) > 0 || hasContentsWord("Coord1D")))
        return 1;
    return d;
}

int32_t KDBStructure::coordinateType() const
{
    double type = 0.0;
    // A nonzero parameter 21 overrides whatever the creator would suggest.
    if (find(21, &type) && type != 0.0)
        return KDBTruncate(type);
    if (creator.length() == 0)
        return 2;
    const DW_String lower = creator.toLowerCase();
    // Only the beginning is compared, in lower case, so "ZPMesh 3" also gives type 2.
    for (const char* prefix : kDeviceCoordinateCreators)
        if (std::strncmp(lower.text(), prefix, std::strlen(prefix)) == 0)
            return 2;
    return 1;
}

bool KDBStructure::isOneDimensionalCreator(const DW_String& name)
{
    if (!name.text())
        return false;
    for (const char* n : kOneDimensionalCreators)
        if (std::strcmp(name.text(), n) == 0)
            return true;
    return false;
}

void KDBStructure::setCreator(const DW_String& name)
{
    // Compared before creator is overwritten, and swapped only when the kind changes: going from
    // "zpmesh" to "zp1dproc" swaps the faces, going on to "zpstats" does not.
    if (isOneDimensionalCreator(creator) != isOneDimensionalCreator(name))
        swapSurfaceAndBackFaces();
    creator = name;
    checksumStatus = 4;
}

void KDBStructure::setParameter(int32_t id, double v)
{
    // Negative counts become 0 and large ones are capped, so 5000000 reserves 4194304.
    const int32_t n = v < 0 ? 0 : std::min(KDBTruncate(v), kLargestReservation);
    switch (id) {
    case 3:
        nodes.reserveAtLeast(n);
        KDBPool::expectBlocks(sizeof(KDBNode), n);
        return;
    case 4:
        points.reserveAtLeast(n);
        KDBPool::expectBlocks(sizeof(KDBCoordinate), n);
        return;
    case 5: return;
    case 9: regionList.reserveAtLeast(n); return;
    case 10: setEdgeCapacity(n); return;
    case 15: items.reserveAtLeast(n); return;
    case 16: prismList.reserveAtLeast(n); return;
    default: break;
    }
    // Bounds change the box and fix it; like the ids handled above, they return before setValue.
    if (isBoundParameter(id)) {
        setBound(id, v);
        return;
    }
    setValue(id, v);
}

int32_t KDBStructure::addRecordR(const KDBRecordR& record) { return recordsR.append(record); }

void KDBStructure::validate(bool verbose)
{
    validatePoints(verbose);
    notifyTriangles(verbose ? 1 : 0);
    validateTetrahedra();
    // Region slots may be null or retired; both are passed over.
    for (int32_t i = 0; i < regionCount(); ++i)
        if (KDBRegion* r = regionList[i]; r && !r->isRetired())
            r->validate(verbose);
}
