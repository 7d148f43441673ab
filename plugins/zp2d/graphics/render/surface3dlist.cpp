#include <zp2d/graphics/render/surface3dlist.h>

namespace Zp2d {

namespace {

Surface3DListMaker& maker()
{
    static Surface3DListMaker m;
    return m;
}

} // namespace

Surface3DListMaker setSurface3DListMaker(Surface3DListMaker m)
{
    Surface3DListMaker previous = std::move(maker());
    maker() = std::move(m);
    return previous;
}

std::unique_ptr<Surface3DList> makeSurface3DList()
{
    return maker() ? maker()() : nullptr;
}

} // namespace Zp2d
