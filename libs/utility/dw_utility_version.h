#pragma once
// The utility library's entry in the component version registry.

struct DW_VersionRecord;

extern DW_VersionRecord* DW_utilityVersionRecord;
// The version text of the utility library's record.
const char* DW_utilityVersion();
