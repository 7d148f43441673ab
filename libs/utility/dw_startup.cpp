#include <utility/dw_startup.h>

#include <version/dw_version.h>

DW_VersionRecord* DW_utilityVersionRecord = nullptr;

namespace {
DW_VersionRecord g_record;
const DW_VersionRecord* const g_registered =
    DW_registerVersion(&g_record, &DW_utilityVersionRecord, "utility", DW_buildVersionText(),
                       __DATE__ " " __TIME__, nullptr, nullptr, DW_VERSION_LIBRARY, nullptr);
} // namespace

// Made before main in every program that links the library (see the build).
const DW_String DW_microns = DW_String::fromLiteral("Microns");
const DW_String DW_emptyText = DW_String::fromLiteral("");
const DW_String DW_errnoText = DW_String::fromLiteral("errno");

const char* DW_utilityVersion() { return DW_versionRecordVersion(g_registered); }
