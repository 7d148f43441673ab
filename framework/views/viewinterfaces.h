#pragma once
// Forward declarations of what the view interfaces pass along without
// reading: the structure a plug-in shows, and the parsed command line.

class KDBStructure;
class CommandLineOptions;
class CommandLineRequest;
