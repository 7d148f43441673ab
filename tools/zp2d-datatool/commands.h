#pragma once
// The subcommands of zp2d-datatool, one group per file. Each takes the words
// after its own name and returns the exit code; dumps are key=value lines.

#include <QString>

#include <string>
#include <vector>

using Args = std::vector<std::string>;

int commandError(const Args& args);
int commandTables(const Args& args);
int commandVocabulary(const std::string& table, const Args& args);
int commandTech(const Args& args);
int commandRsm(bool generic, const Args& args);
int commandSlots(const Args& args);
int commandRegmesh(const Args& args);
int commandConvert(const Args& args);
int commandLoad(const Args& args);
int commandSpreadsheet(const Args& args);
int commandOpen(const Args& args);
int commandTilde(const Args& args);
int commandCutline(const Args& args);
int commandDiff(const Args& args);
int commandExport(const Args& args);
int commandTitle(const Args& args);
// Plot arithmetic: curves given as text, or node quantities of structure files.
int commandArith(const Args& args);
// A structure file converted into a new slot; -1 after a message.
int convertStructureSlot(const QString& path);
// The key=value dump of a slot's data set.
void dumpSlot(int index);

// Shared helpers of the command files.
QString qs(const std::string& text);
void out(const QString& line); // one line on standard output in the local encoding
bool parseInt(const std::string& text, int& value);
bool parseDouble(const std::string& text, double& value);
int usageError(const char* what);
