#pragma once
// kdbtool's commands that look inside a structure file.

// False (with a message) when the path cannot be opened: it would read as an empty file.
bool kdbReadable(const char* path);
// Every fact of the structure in a stable text form.
int kdbCommandDump(const char* path);
// Reads, writes to a temporary file, reads again; prints "identical" or the first difference.
int kdbCommandRoundTrip(const char* path);
// The summary with the reader's warnings and the checksum status.
int kdbCommandInfo(const char* path);
