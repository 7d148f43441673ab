#pragma once
// Reads a time text: an absolute date and time in one of several common forms,
// or a number with an optional duration unit (seconds). Unreadable text gives
// 0; nothing is reported except the composition's day and month warnings.

#include <utility/dw_time.h>

#include <iosfwd>

// *result is set to 0 first; a null text gives the current time. local == 1
// reads forms without a zone of their own in the local zone.
void DW_parseTime(DW_Time* result, const char* text, int32_t local, std::ostream* warnings);
void DW_parseTimeText(DW_Time* result, const char* text, int32_t local);

// Reads a zone at the start of text: offset in seconds east of GMT. A zone was
// read when *end differs from text.
void DW_parseZone(DW_Time* offset, const char* text, const char** end);
