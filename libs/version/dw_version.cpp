/*
 * Keeps one process-wide list of version records, linked newest first, that callers can walk or
 * search for application records. Registration fills the caller's record with its own copies of
 * the texts and pushes it at the head, under one mutex. The registry's own record goes in ahead of
 * the first other one, so a walk meets it last. Nothing here unlinks or frees a record, so its
 * storage must stay valid as long as the list is in use.
 */
#include <version/dw_version.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#ifndef ZP_VERSION_TEXT
#define ZP_VERSION_TEXT "0"
#endif

DW_VersionRecord* DW_versionRegistryRecord = nullptr;

namespace {

// Constant-initialised, so registrations from other libraries' static
// initialisers may come in any order.
DW_VersionRecord* g_newest = nullptr;
std::mutex g_registryMutex;

char* copyText(const char* text) { return text ? strdup(text) : nullptr; }

// The first snprintf only measures, the second writes into a block of that length plus the
// terminator. A format with two placeholders ignores the surplus c.
char* formatText(const char* format, const char* a, const char* b, const char* c = "")
{
    const int n = snprintf(nullptr, 0, format, a, b, c);
    char* text = static_cast<char*>(malloc(size_t(n) + 1));
    snprintf(text, size_t(n) + 1, format, a, b, c);
    return text;
}

const char* orEmpty(const char* text) { return text ? text : ""; }

// The version text: an alias that extends the version ("1.2" -> "1.2.7")
// replaces it; any other alias is shown beside it.
char* versionText(const char* version, const char* alias)
{
    if (!alias)
        return copyText(orEmpty(version));
    const size_t n = version ? strlen(version) : 0;
    // The dot keeps "1.20" from passing as an extension of "1.2"; that pair gives "1.2 (aka
    // 1.20)". Equality over n characters also ensures that alias[n] can be read.
    const bool extendsVersion = n > 0 && strncmp(alias, version, n) == 0 && alias[n] == '.';
    if (n > 0 && !extendsVersion)
        return formatText("%s (aka %s)", version, alias);
    return copyText(alias);
}

} // namespace

namespace {

void fill(DW_VersionRecord* record, const char* name, const char* version, const char* date,
          const char* builder, const char* host, int32_t kind, const char* alias)
{
    record->kind = kind;
    record->next = nullptr;
    record->version = versionText(version, alias);
    // Needs record->version, so it must follow the line that sets it.
    record->fullText = formatText("%s %s (%s)", orEmpty(name), record->version, orEmpty(date));
    record->name = copyText(orEmpty(name));
    record->date = copyText(orEmpty(date));
    // Unlike name and date, a null builder or host stays null.
    record->builder = copyText(builder);
    record->host = copyText(host);
}

void link(DW_VersionRecord* record, DW_VersionRecord** slot)
{
    record->next = g_newest;
    g_newest = record;
    if (slot)
        *slot = record;
}

// Under the registry mutex.
void registerOwnRecord()
{
    if (DW_versionRegistryRecord)
        return;
    auto* own = new DW_VersionRecord; // lives for the whole run, like every record
    fill(own, "version", ZP_VERSION_TEXT, __DATE__ " " __TIME__, nullptr, nullptr, DW_VERSION_REGISTRY,
         nullptr);
    link(own, &DW_versionRegistryRecord);
}

} // namespace

DW_VersionRecord* DW_registerVersion(DW_VersionRecord* record, DW_VersionRecord** slot, const char* name,
                                     const char* version, const char* date, const char* builder,
                                     const char* host, int32_t kind, const char* alias)
{
    if (!record)
        return nullptr;
    std::lock_guard<std::mutex> lock(g_registryMutex);
    // The slot's address marks the registry's own registration, which must not trigger
    // registerOwnRecord first.
    if (slot == &DW_versionRegistryRecord) {
        // The own record is registered once; a second attempt changes nothing.
        if (DW_versionRegistryRecord)
            return record;
    } else {
        registerOwnRecord();
    }
    fill(record, name, version, date, builder, host, kind, alias);
    link(record, slot);
    return record;
}

DW_VersionRecord* DW_nextVersionRecord(const DW_VersionRecord* record)
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    // Null starts at the newest record. The lock covers one step, so records pushed during a walk
    // are not seen by it.
    return record ? record->next : g_newest;
}

DW_VersionRecord* DW_findApplicationRecord(const DW_VersionRecord* record)
{
    // The search starts behind the given record, so passing the last match finds the next one.
    for (DW_VersionRecord* r = DW_nextVersionRecord(record); r; r = DW_nextVersionRecord(r))
        if (r->kind == DW_VERSION_APPLICATION)
            return r;
    return nullptr;
}

const char* DW_versionRecordName(const DW_VersionRecord* record) { return record ? record->name : nullptr; }
const char* DW_versionRecordVersion(const DW_VersionRecord* record) { return record ? record->version : nullptr; }
const char* DW_versionRecordDate(const DW_VersionRecord* record) { return record ? record->date : nullptr; }
const char* DW_versionRecordText(const DW_VersionRecord* record) { return record ? record->fullText : nullptr; }

const char* DW_buildVersionText() { return ZP_VERSION_TEXT; }

const char* DW_versionRegistryVersion()
{
    std::lock_guard<std::mutex> lock(g_registryMutex);
    // Makes the record exist even when nothing has been registered yet.
    registerOwnRecord();
    return DW_versionRegistryRecord->version;
}
