#pragma once
// Process-wide registry of build-version records, newest first. Records are
// never removed; each caller owns its record's storage for the whole run and
// usually keeps a pointer to it in a slot of its own.

#include <cstdint>

enum {
    DW_VERSION_APPLICATION = 0,
    DW_VERSION_LIBRARY = 1,
    DW_VERSION_REGISTRY = 2, // the registry's own record, always the oldest
};

struct DW_VersionRecord {
    char* fullText = nullptr; // "name version (date)"
    char* name = nullptr;
    char* version = nullptr;  // the version, or the version with its alias
    char* date = nullptr;
    char* builder = nullptr;  // absent when not given
    char* host = nullptr;     // absent when not given
    int32_t kind = DW_VERSION_LIBRARY;
    DW_VersionRecord* next = nullptr;
};

// The slot of the registry's own record.
extern DW_VersionRecord* DW_versionRegistryRecord;

// Fills and registers the caller's record; builder, host and alias may be
// null. The first registration of a run registers the registry's own record
// first. Returns the record.
DW_VersionRecord* DW_registerVersion(DW_VersionRecord* record, DW_VersionRecord** slot, const char* name,
                                     const char* version, const char* date, const char* builder,
                                     const char* host, int32_t kind, const char* alias);

// The record after the given one; the newest for null; null at the end.
DW_VersionRecord* DW_nextVersionRecord(const DW_VersionRecord* record);
// The first application record after the given one (from the newest for null).
DW_VersionRecord* DW_findApplicationRecord(const DW_VersionRecord* record);

const char* DW_versionRecordName(const DW_VersionRecord* record);
const char* DW_versionRecordVersion(const DW_VersionRecord* record);
const char* DW_versionRecordDate(const DW_VersionRecord* record);
const char* DW_versionRecordText(const DW_VersionRecord* record);

// The product version this build was made from (for the libraries' records).
const char* DW_buildVersionText();
// The version text of the registry's own record.
const char* DW_versionRegistryVersion();
