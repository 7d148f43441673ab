/*
 * Keeps the tetrahedra of a 3D mesh in fixed-size blocks and measures, checks, orients and
 * renumbers them. New elements pass from createTetrahedron to the store's append, which takes
 * another block when the last one is full. A tetrahedron knows neither its index nor its list, so
 * the index is worked out from its address. Corners and neighbours are indices, and neighbour k
 * lies across the face opposite corner k; code that reorders one array has to reorder the other.
 * Negative neighbours stand for no element or a boundary marker.
 */
#include <structuredb/kdb_tetrahedra.h>

#include <structuredb/kdb_pool.h>
#include <structuredb/kdb_regions.h>

#include <utility/dw_heap.h>

#include <algorithm>
#include <cstdint>
#include <iostream>
#include <new>
#include <ostream>

namespace {

// The bytes mapped for a block: its tetrahedra fill all but a few.
constexpr std::size_t kBlockBytes = KDBPool::chunkBytes;
// If blockSize were raised past this bound, append would construct the last entries of a block
// beyond the bytes taken for it.
static_assert(sizeof(KDBTetrahedron) * std::size_t(KDBTetrahedronStore::blockSize) <= kBlockBytes, "a block fits");

// Builds with a sanitizer take blocks from the heap, where it sees them.
KDBTetrahedron* newBlock(bool largePages)
{
    // Nothing is constructed here: the bytes stay raw until append builds an entry in them. The
    // heap branch ignores largePages.
    void* p = KDBPool::inUse ? KDBPool::mapSpan(kBlockBytes, largePages)
                             : DW_heapAllocate(kBlockBytes, "KDBTetrahedra");
    return static_cast<KDBTetrahedron*>(p);
}

// Has to follow the same switch and byte count as newBlock. No destructors are run, which is fine
// while a tetrahedron holds nothing but integers.
void freeBlock(KDBTetrahedron* block)
{
    if (KDBPool::inUse)
        KDBPool::unmapSpan(block, kBlockBytes);
    else
        DW_heapFree(block);
}

} // namespace

KDBTetrahedron* KDBTetrahedra::createTetrahedron(KDBTetrahedra* list, int32_t c0, int32_t c1, int32_t c2, int32_t c3,
                                                 int32_t region)
{
    // The temporary below is copied into the store, and the pointer returned is to the stored
    // entry, whose four neighbours start at -1.
    KDBTetrahedra* owner = list ? list : defaultList;
    // Without any list the tetrahedron would belong to nobody: none is made.
    return owner ? owner->items.append(KDBTetrahedron(c0, c1, c2, c3, region)) : nullptr;
}

KDBTetrahedron* KDBTetrahedronStore::append(const KDBTetrahedron& t)
{
    // Entries are added at the end one at a time, so this index is at most one past the last
    // block. With a blockSize of 4 and 8 entries held, block is 2 while two blocks exist, and a
    // third is taken.
    const int32_t block = size / blockSize;
    if (block == blocks.count())
        blocks.append(newBlock(largePagesFor(block))); // raw: the tail of the last block stays untouched
    KDBTetrahedron* at = new (blocks[block] + size % blockSize) KDBTetrahedron(t);
    // Counted after construction, so contains and indexOf never accept an entry that is not yet
    // built.
    ++size;
    return at;
}

bool KDBTetrahedronStore::largePagesFor(int32_t block) const
{
    // Not the first block (a small list must not cost a large page), nor the
    // block where the reserved count ends part way: a large page would back
    // all of it, however few of its entries are used.
    if (block == 0)
        return false;
    // In 64 bits, since first + blockSize can pass the int32_t range for the last blocks. With
    // room reserved for two and a half blocks, block 1 gets large pages and block 2 does not; with
    // exactly three reserved, block 2 does as well.
    const int64_t first = int64_t(block) * blockSize;
    return !(reserved > first && reserved < first + blockSize);
}

void KDBTetrahedronStore::reserveAtLeast(int32_t n)
{
    // n is a total, not an addition to the present count, and the reservation never shrinks here.
    if (n <= reserved)
        return;
    // Also steers largePagesFor, so it affects blocks mapped from now on; those already mapped
    // stay as they are.
    reserved = n;
    // Rounds up to whole blocks: blockSize + 1 tetrahedra need two. The sum is taken in 64 bits
    // because it could overflow for a large n.
    blocks.reserveAtLeast(int32_t((int64_t(n) + blockSize - 1) / blockSize));
}

int32_t KDBTetrahedronStore::indexOf(const KDBTetrahedron* t) const
{
    // Compared as integers, because the language gives no dependable order to pointers into
    // separate allocations. The cost grows with the number of blocks, not of tetrahedra.
    const auto at = reinterpret_cast<uintptr_t>(t);
    for (int32_t b = 0; b < blocks.count(); ++b) {
        const auto first = reinterpret_cast<uintptr_t>(blocks[b]);
        if (at < first || at >= first + sizeof(KDBTetrahedron) * std::size_t(blockSize))
            continue;
        const int32_t i = b * blockSize + int32_t((at - first) / sizeof(KDBTetrahedron));
        // An address in the unused tail of the last block, or one inside an entry rather than at
        // its start, gives -1. With 36-byte entries, offset 72 is entry 2 of the block and offset
        // 80 is none.
        return i < size && (at - first) % sizeof(KDBTetrahedron) == 0 ? i : -1;
    }
    return -1;
}

void KDBTetrahedronStore::releaseStorage()
{
    // Pointers handed out by append or operator[] are dead after this.
    for (int32_t b = 0; b < blocks.count(); ++b)
        freeBlock(blocks[b]);
    blocks.releaseStorage();
    size = reserved = 0;
}

KDBTetrahedron* KDBTetrahedra::tetrahedron(int32_t i) const
{
    // The result is never null, but it may be one of the list's shared placeholders, so a write
    // through it without checking the index would change what later lookups see.
    switch (i) {
    case -1025: return const_cast<KDBTetrahedron*>(&outsideTetrahedron);
    case -1024: return const_cast<KDBTetrahedron*>(&backSideTetrahedron);
    case -1023: return const_cast<KDBTetrahedron*>(&ambientTetrahedron);
    default: break;
    }
    // Other negative indices, -1 among them, end here too.
    if (!items.contains(i))
        return const_cast<KDBTetrahedron*>(&defaultTetrahedron);
    return items[i];
}

double KDBTetrahedra::tetrahedronVolume(const KDBTetrahedron& t)
{
    const KDBCoordinate* p[4];
    for (int k = 0; k < 4; ++k)
        p[k] = coordinate(t.corners[k]);
    const double ax = p[1]->x - p[0]->x, ay = p[1]->y - p[0]->y, az = p[1]->z - p[0]->z;
    const double bx = p[2]->x - p[0]->x, by = p[2]->y - p[0]->y, bz = p[2]->z - p[0]->z;
    const double cx = p[3]->x - p[0]->x, cy = p[3]->y - p[0]->y, cz = p[3]->z - p[0]->z;
    // The triple product (a x b) . c of the edges leaving corner 0. Corners (0,0,0), (1,0,0),
    // (0,1,0), (0,0,1) give 1 for a volume of 1/6; swapping two corners flips the sign, and four
    // points in a plane give 0.
    return (ay * bz - az * by) * cx + (az * bx - ax * bz) * cy + (ax * by - ay * bx) * cz;
}

void KDBTetrahedra::printTetrahedron(std::ostream& out, const KDBTetrahedron& t, bool close)
{
    // A tetrahedron outside this list prints as #-1.
    out << "#" << tetrahedronIndex(&t) << "(reg=#" << t.region << ",v=(#";
    for (int k = 0; k < 4; ++k) {
        if (k)
            out << ",#";
        out << t.corners[k];
        const KDBCoordinate* p = coordinate(t.corners[k]);
        out << "(" << (p ? p->x : 0.0) << "," << (p ? p->y : 0.0) << "," << (p ? p->z : 0.0) << ")";
    }
    if (close)
        out << ")";
}

void KDBTetrahedra::validateTetrahedron(const KDBTetrahedron& t)
{
    std::ostream& err = std::cerr;
    bool header = false;
    // The back references below are matched against this index, so t has to be an entry of this
    // list: with -1, an unlinked slot of the neighbour would pass for a reference back.
    const int32_t self = tetrahedronIndex(&t);
    auto writeHeader = [&]() {
        if (header)
            return;
        err << std::endl << "Tetrahedra #" << self << std::endl;
        printTetrahedron(err, t, true);
        header = true;
    };
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            if (t.corners[i] == t.corners[j]) {
                // Nothing further is checked, as face matching counts on four distinct corners.
                writeHeader();
                err << "Tetrahedron contains duplicate vertices." << std::endl;
                return;
            }
    for (int l = 0; l < 4; ++l) {
        const int32_t a = t.neighbours[l];
        if (a < 0)
            continue;
        if (a >= tetrahedronCount()) {
            writeHeader();
            err << "Neighbor #" << l << " is out of range." << std::endl;
            continue;
        }
        const KDBTetrahedron* other = items[a];
        // The neighbour's slot that points back; the face shared with t is then the one opposite
        // its corner m.
        int m = -1;
        for (int k = 0; k < 4; ++k)
            if (other->neighbours[k] == self) {
                m = k;
                break;
            }
        if (m < 0) {
            writeHeader();
            err << "Neighbor #" << l << " is has no reference back." << std::endl << "Tetrahedra #" << a << std::endl;
            printTetrahedron(err, *other, true);
            continue;
        }
        // Leaves out corner l here and corner m there, the two off the shared face. The remaining
        // three of each must be the same points in any order, so a sound link counts 3.
        int count = 0;
        for (int i = 0; i < 4; ++i) {
            if (i == l)
                continue;
            for (int j = 0; j < 4; ++j)
                if (j != m && other->corners[j] == t.corners[i])
                    ++count;
        }
        if (count != 3) {
            writeHeader();
            err << "Neighbor #" << l << " only has " << count << " matching points." << std::endl
                << "Tetrahedra #" << a << std::endl;
            printTetrahedron(err, *other, true);
        }
    }
    // This message carries the index itself and goes out without the header.
    if (regionSet && regionSet->regionCount() > 0) {
        KDBRegion* r = regionSet->region(t.region);
        for (int k = 0; k < 4; ++k) {
            const KDBNode* n = coordinate(t.corners[k])->nodeInRegion(r);
            if (!n || n->isRetired()) {
                err << "No node exists for GetIndex()=" << self << " point=" << t.corners[k] << " reg=";
                if (r)
                    r->print(err, true);
                err << "." << std::endl;
            }
        }
    }
}

void KDBTetrahedra::validateTetrahedra()
{
    for (int32_t i = tetrahedronCount(); i > 0; --i)
        validateTetrahedron(*items[i - 1]);
}

void KDBTetrahedra::orientTetrahedra()
{
    for (int32_t i = 0; i < tetrahedronCount(); ++i) {
        KDBTetrahedron* t = items[i];
        if (tetrahedronVolume(*t) > 0)
            continue;
        // Exchanging two corners turns a volume of -1 into 1; a flat tetrahedron is swapped as
        // well and stays at 0. The neighbours move along to stay opposite their corners. Indices
        // do not change, so links from other tetrahedra hold.
        std::swap(t->corners[2], t->corners[3]);
        std::swap(t->neighbours[2], t->neighbours[3]);
    }
    oriented = 1;
}

void KDBTetrahedra::checkCollapsed()
{
    for (int32_t i = 0; i < tetrahedronCount(); ++i) {
        const KDBTetrahedron* t = items[i];
        // Reports and changes nothing, stopping at the first hit. A negative volume counts too, so
        // the list should be oriented beforehand.
        if (tetrahedronVolume(*t) <= 0) {
            std::cerr << "ERROR: KDB collapsing tetrahedron not currently supported.\n       Structure is probably unusable."
                      << std::endl;
            return;
        }
    }
}

void KDBTetrahedra::remapRegions(const KDBIndexMap& map)
{
    for (int32_t i = 0; i < tetrahedronCount(); ++i) {
        KDBTetrahedron* t = items[i];
        // Negative regions bypass the map and keep their value.
        if (t->region >= 0)
            t->region = map(t->region);
    }
}
