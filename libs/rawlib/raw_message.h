#pragma once
// Messages of the raw library. The library shows nothing itself: it hands its
// texts to two hooks of the host, raw_warning (a warning box titled
// "Zephrane Warning" in the 2D plug-in) and raw_print (a line on standard
// output). Until a host installs its own, warnings go to standard error.

using RawTextHook = void (*)(const char* text);

// Installs the host's hooks; null restores the library's default. Each
// returns the hook it replaces.
RawTextHook raw_setWarningHook(RawTextHook hook);
RawTextHook raw_setPrintHook(RawTextHook hook);

void raw_warning(const char* text);
void raw_print(const char* text);

// Formats printf-style into a buffer sized for the result. With a prefix the
// text (without the prefix) goes to raw_warning; without one it is dropped.
void raw_message(const char* prefix, const char* format, ...)
#if defined(__GNUC__)
    __attribute__((format(printf, 2, 3)))
#endif
    ;

// The library's message texts.
extern const char* const RAW_MSG_EMPTY_PLOT;     // "plot is empty, nothing written."
extern const char* const RAW_MSG_POINT_COUNT;    // "Can't update number of pts in rawfile"
extern const char* const RAW_MSG_NO_MEMORY;      // "Unable to allocate memory for data"
extern const char* const RAW_MSG_WRITE_FAILED;   // "(raw_write) Failed writing rawfile."
