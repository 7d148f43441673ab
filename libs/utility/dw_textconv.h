#pragma once
// Text conversions: UTF-16 from the host into UTF-8, and UTF-8 names from
// files into plain ASCII for display and comparison.

#include <cstdint>
#include <string>

// Converts a zero-terminated UTF-16 text (a leading FEFF or byte-swapped FFFE
// sets the unit order) and returns the UTF-8 bytes the whole text needs,
// without the terminator; 0 for a null text. A null destination only measures.
// Sequences that do not fit are written as zero bytes; a terminator follows
// only when there is room, so callers measure first and allocate length + 1.
uint32_t DW_utf16ToUtf8(char* destination, uint32_t size, const char16_t* text);

// Decodes one UTF-8 sequence at *cursor and moves the cursor behind it.
// Malformed input gives '?' (63); a null cursor gives 0.
uint32_t DW_utf8Decode(const char** cursor);

// Writes the ASCII form of source (to its first zero byte) and a terminator
// into destination, which needs room for 2 x the source length + 1 bytes.
// Returns whether a byte of 0x80 or above was seen; a null destination only
// answers that.
bool DW_transliterateToAscii(char* destination, const char* source);
