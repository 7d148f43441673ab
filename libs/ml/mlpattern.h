#pragma once
// Basic regular expressions of the classic compile/step/advance kind, as the
// waveform reader's MLString::match uses them: ^ . [set] [^set] * \{m,n\}
// \( \) \1-\9 $ \n and backslash escapes. The compiled form lives in a fixed
// 256-byte program; a pattern that does not fit, or is malformed, never
// matches.

namespace MLPattern {

enum { ProgramSize = 256, MaxPatternLength = 255, MaxGroups = 9, OpenRangeLimit = 20000 };

struct Program {
    unsigned char code[ProgramSize];
    int size = 0;         // bytes of code in use
    bool anchored = false; // leading ^
};

// Compiles pattern into program; false when it is malformed, 256 characters
// or longer, or its compiled form exceeds ProgramSize bytes.
bool compile(const char* pattern, Program& program);

// Searches text as the classic step does (leftmost start, greedy items);
// on success sets begin/end to the matched range.
bool search(const Program& program, const char* text, const char** begin, const char** end);

// True when the first match found covers the whole text.
bool matchesWhole(const char* pattern, const char* text);

} // namespace MLPattern
