#pragma once
// The older keyword set files of 3D views: record files in which each record
// is one keyword and its values. They are read into the scene of an existing
// view (never written); older 2D command files are told apart and refused.

#include <zp3d/geometry/gdb_primitives.h>

#include <errorstatus/status.h>

#include <QString>

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace Zp3d {

class Scene;

// The 108 keywords and their positions in the fixed table; the position
// selects the handling. Lookups compare the whole text, case-sensitively.
const std::unordered_map<std::string, int>& LegacySetFile3DKeywords();

// The first words of the older 2D command files; none is a keyword above.
const std::unordered_set<std::string>& LegacySetFile2DCommandWords();

// Reads the file into the scene: success after a complete read; the
// "Load Set File" refusal when three records carry 2D command words (nothing
// is applied then); cannotReadSetFile for a binary file that is no record file.
// Undoable changes record into the scene's journal; the caller groups them.
QKor::Error::Status ReadLegacySetFile3D(const QString& fileName, Scene& scene);

// A region or electrode draw value of the file as a draw mode: 0 to 3 stay,
// 4 is the default mode 5, anything else solid (0).
int legacyRegionDrawMode(int value);

// Where the plane through p with the angles pan and pitch (degrees) lies
// within the box along its normal: -1 to 1, 0 at the centre.
double cutplaneElevation(const Point3d& p, double pan, double pitch, const BoundingBox& box);

// Builds the keyword tables and hands the reader to the 3D set-file reader,
// which sends it the names ending in ".set" (any letter case) that Load Set
// File is given. Called once by the program's start-up.
void installLegacySetFile3D();

} // namespace Zp3d
