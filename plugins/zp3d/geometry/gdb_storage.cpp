/*
 * Hands the large-page advice on to the structure database's pool.
 */
#include <zp3d/geometry/gdb_storage.h>

#include <structuredb/kdb_pool.h>

namespace Zp3d {

void adviseLargePages(void* p, size_t bytes) { KDBPool::adviseLargePages(p, bytes); }

} // namespace Zp3d
