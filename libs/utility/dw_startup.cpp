#include "dw_startup.h"

#include "dw_version.h"

DW_VersionRecord* DW_utilityVersionRecord = nullptr;

namespace {
DW_VersionRecord g_record;
const DW_VersionRecord* const g_registered =
    DW_registerVersion(&g_record, &DW_utilityVersionRecord, "utility", DW_buildVersionText(),
                       __DATE__ " " __TIME__, nullptr, nullptr, DW_VERSION_LIBRARY, nullptr);
} // namespace

// In this unit so that whoever uses the handle also links the registration.
const DW_String DW_microns = DW_String::fromLiteral("Microns");

const char* DW_utilityVersion() { return DW_versionRecordVersion(g_registered); }
