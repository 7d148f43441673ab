#pragma once
// Display names of a structure's extra numeric parameters (the structure
// database's junk parameters) and of ray-traced beam quantities.

#include <QString>

namespace Zp5d {

// The fixed, untranslated name of the parameter id; "(unknown junkparam N)"
// for an id without a name; -1 is "None".
QString junkParameterName(int id);

// "Light intensity (Beam #3)" becomes "Light intensity, beam 3"; any other
// name is returned unchanged.
QString beamDisplayName(const QString& name);

} // namespace Zp5d
