#pragma once
// kdbtool's commands that look inside a structure file.

// False (with a message) when the path cannot be opened: it would read as an empty file.
bool kdbReadable(const char* path);
#include <memory>

class KDBStructure;

// The structure in the file, or null with a message: the path cannot be
// opened, the reader fails, or nothing in it is a structure record (a file of
// other bytes reads as an empty structure and must not pass for one).
std::unique_ptr<KDBStructure> kdbReadOrComplain(const char* path);
// Every fact of the structure in a stable text form.
int kdbCommandDump(const char* path);
// Reads, writes to a temporary file, reads again; prints "identical" or the first difference.
int kdbCommandRoundTrip(const char* path);
// The summary with the reader's warnings and the checksum status.
int kdbCommandInfo(const char* path);
