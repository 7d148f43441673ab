#pragma once
// Objects the utility library makes during static initialisation, before the
// entry point runs: its entry in the component version registry and the
// permanent "Microns" handle (the default axis title of table variables).

#include <utility/dw_string.h>

struct DW_VersionRecord;

extern DW_VersionRecord* DW_utilityVersionRecord;
// The version text of the utility library's record.
const char* DW_utilityVersion();

extern const DW_String DW_microns;
// Permanent handles of the empty text and of "errno".
extern const DW_String DW_emptyText;
extern const DW_String DW_errnoText;
