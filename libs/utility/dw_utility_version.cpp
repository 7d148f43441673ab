#include "dw_utility_version.h"

#include "dw_version.h"

DW_VersionRecord* DW_utilityVersionRecord = nullptr;

namespace {
DW_VersionRecord g_record;
// Registered during static initialisation, before the entry point runs.
const DW_VersionRecord* const g_registered =
    DW_registerVersion(&g_record, &DW_utilityVersionRecord, "utility", DW_buildVersionText(),
                       __DATE__ " " __TIME__, nullptr, nullptr, DW_VERSION_LIBRARY, nullptr);
} // namespace

const char* DW_utilityVersion() { return DW_versionRecordVersion(g_registered); }
