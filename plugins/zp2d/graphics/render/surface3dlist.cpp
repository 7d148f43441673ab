/*
 * Swaps the list maker held in the registry, reading the old one before replacing it, and calls
 * the current one to make each list.
 */
#include <zp2d/graphics/render/surface3dlist.h>

namespace Zp2d {

Surface3DListMaker setSurface3DListMaker(Surface3DListMaker maker)
{
    Surface3DListMaker previous = Zp5d::registry().current<Surface3DListKind>();
    Zp5d::registry().provide<Surface3DListKind>(std::move(maker));
    return previous;
}

std::unique_ptr<Surface3DList> makeSurface3DList()
{
    const Surface3DListMaker* maker = Zp5d::registry().find<Surface3DListKind>();
    return maker ? (*maker)() : nullptr;
}

} // namespace Zp2d
