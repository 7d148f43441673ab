#pragma once
// Forward declarations of what the view interfaces pass along without
// reading: the structure a plug-in shows (structure database, global), and
// the parsed command line, whose one definition is the shell's.

class KDBStructure;

namespace Zp5d {
class CommandLineOptions;
struct CommandLineRequest;
} // namespace Zp5d
