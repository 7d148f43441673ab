#include "scene_neighbours.h"

namespace Zp3d {

namespace {

// Filled by the plug-in when it starts (and by tests); empty entries mean
// the service is absent.
NeighbourFactories g_factories;
SliceOperations g_sliceOperations;
SetFileOperations g_setFileOperations;

template <class T>
T replace(T& current, const T& next)
{
    const T previous = current;
    current = next;
    return previous;
}

} // namespace

CObjectBrowser::~CObjectBrowser() = default;

const std::vector<VectorSample>& CObjectVectorSet::GetSamples()
{
    static const std::vector<VectorSample> none;
    return none;
}

CObjectStruct* CObjectVectorSet::structureObject() const { return nullptr; }

const std::vector<IsoVertex>& CObjectIsosurface::vertices() const
{
    static const std::vector<IsoVertex> none;
    return none;
}

const std::vector<IsosurfaceTriangle>& CObjectIsosurface::triangles() const
{
    static const std::vector<IsosurfaceTriangle> none;
    return none;
}

const std::vector<IsosurfaceEdge>& CObjectIsosurface::outlineEdges() const
{
    static const std::vector<IsosurfaceEdge> none;
    return none;
}

const NeighbourFactories& neighbourFactories() { return g_factories; }
NeighbourFactories setNeighbourFactories(const NeighbourFactories& factories) { return replace(g_factories, factories); }

const SliceOperations& sliceOperations() { return g_sliceOperations; }
SliceOperations setSliceOperations(const SliceOperations& operations)
{
    return replace(g_sliceOperations, operations);
}

const SetFileOperations& setFileOperations() { return g_setFileOperations; }
SetFileOperations setSetFileOperations(const SetFileOperations& operations)
{
    return replace(g_setFileOperations, operations);
}

} // namespace Zp3d
