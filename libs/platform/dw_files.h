#pragma once
// UTF-8 file access for the in-house libraries. Every file name inside the
// program is a UTF-8 byte string; these calls open such names on the host
// (a name with non-ASCII characters takes the wide route where the host has
// one) and give the case-insensitive comparisons the parsers use.

#include <cstdio>
#include <fstream>
#include <string>

// Flags of DW_open. They keep the values of the C runtime the libraries were
// written against (create = 0x100), so stored callers stay unchanged; the
// platform layer maps them to the host's flags.
enum : int {
    DW_O_RDONLY = 0x0000,
    DW_O_WRONLY = 0x0001,
    DW_O_RDWR = 0x0002,
    DW_O_APPEND = 0x0008,
    DW_O_CREAT = 0x0100,
    DW_O_TRUNC = 0x0200,
    DW_O_EXCL = 0x0400,
    DW_O_TEXT = 0x4000,
    DW_O_BINARY = 0x8000,
};

// Permission bits for DW_open with DW_O_CREAT (read and write for the owner).
enum : int {
    DW_S_IREAD = 0x0100,
    DW_S_IWRITE = 0x0080,
};

// Sharing protection of the stream constructors: no denial (the only value
// this system uses).
enum : int { DW_SH_DENYNO = 0x40 };

// A new zero-terminated UTF-16 text for a UTF-8 text with at least one byte
// from 0x80 on, or null (null, empty, plain ASCII or invalid UTF-8 text, or no
// memory). The caller frees the result with free().
char16_t* DW_utf8ToWide(const char* text);

// True when a path takes the wide route (it converts by DW_utf8ToWide).
bool DW_pathIsWide(const char* path);

// Opens a UTF-8 path; flags are DW_O_*, the permission is used only with
// DW_O_CREAT. Returns the descriptor or -1 (errno set).
int DW_open(const char* path, int flags, int permission = 0);

// fopen for a UTF-8 path; on the wide route at most 79 mode characters count.
FILE* DW_fopen(const char* path, const char* mode);

enum : unsigned { DW_FOPEN_MODE_MAX = 79 };

// Copies at most DW_FOPEN_MODE_MAX characters of mode into out (which holds
// DW_FOPEN_MODE_MAX + 1 units) and terminates it; returns the number copied.
unsigned DW_limitMode(const char* mode, char16_t* out);

// Byte comparison after tolower(); a null text sorts before every other.
int DW_strcasecmp(const char* a, const char* b);
int DW_strncasecmp(const char* a, const char* b, unsigned long n);

// Input file stream over a UTF-8 path. Declared at global scope: adding names
// to namespace std is not allowed.
class DW_ifstream : public std::ifstream {
public:
    DW_ifstream() = default;
    // Opens with the input mode added; on failure the fail state is set.
    DW_ifstream(const char* path, std::ios_base::openmode mode, int protection = DW_SH_DENYNO);
};

// Output file stream over a UTF-8 path (output mode always added).
class DW_ofstream : public std::ofstream {
public:
    DW_ofstream() = default;
    DW_ofstream(const char* path, std::ios_base::openmode mode, int protection = DW_SH_DENYNO);
};

// Opens a path for reading only when it names a regular file (a link to one
// included): a FIFO, a device, a socket or a directory is refused at once
// and never opened in a way that could block or touch a device. Returns the
// descriptor (blocking reads, closed on exec) or -1 with the reason in
// *reason ("is a FIFO (named pipe), not a regular file", or the system's
// text of why it could not be opened).
int DW_openRegularFile(const char* path, std::string* reason);
// The same check without opening: empty for a regular file, else the reason.
std::string DW_regularFileProblem(const char* path);
