#pragma once
// Small services of the misc library.

// log10(x) for x > 0; the process-wide floor value for zero, negative values
// and NaN, so plots of data with zeros need no special case.
double misc_safeLog10(double x);
double misc_logFloor();
void misc_setLogFloor(double floor);

// The bytes of the file at a UTF-8 path in a new zero-terminated buffer (free
// it with free()), or null when the file is missing, empty or unreadable.
// A file of size n gives n bytes, zero bytes inside included; *size (when
// given) receives n.
char* misc_readWholeFile(const char* path, long long* size = nullptr);

// A look through a whole text file before any of it is used: how the older
// set-file readers tell text from data.
struct MiscTextCheck {
    bool opened = false;
    // A zero byte anywhere: no text file.
    bool zeroByte = false;
};
// Reads the file at a UTF-8 path in pieces, so a file of any size costs
// little memory.
MiscTextCheck misc_checkTextFile(const char* path);
