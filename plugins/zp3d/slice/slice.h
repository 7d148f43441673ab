#pragma once
// The slice: the cut of the scene's structure along the cut-plane tool's
// plane, shown as one part per material group and region (each with its own
// hidden flag, region parts with a palette colour and a display name) and the
// structure's vector set sampled in the plane. The scene keeps at most one
// and makes it again whenever the plane moves; it is written as a 2D
// structure file on request.

#include <zp3d/geometry/gdb_planar.h>
#include <zp3d/geometry/slice_parts.h>

#include <errorstatus/status.h>

#include <QString>

#include <utility>
#include <vector>

namespace Zp3d {

class CObjectCutplaneTool;
class CObjectStruct;
class Scene;
class SliceVectorField;
struct CutplaneSettings;

class Slice {
public:
    // Cuts the structure object's geometry with the tool's plane. Success
    // with the new slice in *slice; "Empty Planar Structure" with *slice left
    // as it was when the cut gives nothing.
    static QKor::Error::Status create(Scene* scene, CObjectStruct* structure, CObjectCutplaneTool* tool, Slice** slice,
                                      bool projectVectors);

    // Takes the planar structure; reads only the settings' vector components
    // and their swap flag.
    Slice(Scene* owner, GDBPlanarStruct* planarStructure, CObjectStruct* structureObject,
          const CutplaneSettings& settings);
    Slice(const Slice&) = delete;
    Slice& operator=(const Slice&) = delete;
    ~Slice();

    // Writes the planar structure as a 2D structure file; cannotWriteFile
    // when the folder is not writable or the file cannot be written completely.
    QKor::Error::Status exportStructure(const QString& path) const;
    // The union of the parts' boxes; empty for a hidden slice.
    BoundingBox2D bounds2D() const;
    // Every part the preferences do not leave out takes the flag.
    void setHidden(bool h);
    // Shows the slice and its parts again; true when anything changed (the
    // scene then rebuilds its regions).
    bool restoreDefaults();
    // Whether the slice shows anything; a hidden part with a shown region
    // part, and then the slice, are shown again.
    bool refreshVisibility();
    // The range of quantity q over the contoured parts; concentrations from 1e12.
    std::pair<double, double> valueRange(int q) const;

    Scene* scene;
    GDBPlanarStruct* planar;
    CObjectStruct* structure;
    SliceVectorField* vectorField = nullptr;
    std::vector<SliceMaterialPart*> materialParts;
    bool hidden = false;
};

// The first object in [first, last) whose name() is name exactly, else last.
template <class Iterator>
Iterator findObjectByName(Iterator first, Iterator last, const QString& name)
{
    for (; first != last; ++first)
        if ((*first)->name() == name)
            return first;
    return last;
}

// Hands the slice operations to the scene.
void installSliceOperations();

} // namespace Zp3d
