#pragma once
// Ending the process from inside the library. The requesting thread does not
// end the process itself: it records the request for a watchdog thread, which
// shows the message through the message facility and ends the process with
// the code. The requester waits for DW_EXIT_TIMEOUT (a time text, default one
// day) and, should the process still exist then, ends only itself.

#include <utility/dw_string.h>

#include <cstdint>

struct DW_ThreadRecord;

struct DW_ExitRecord {
    DW_String message;   // may be empty
    int32_t code = -1;
    int32_t level = 0;   // 0: 2 for code 0, else 16
    int32_t show = 0;    // non-zero: show the message even for code 0

    // Hands the record to the watchdog; never returns.
    [[noreturn]] static void exit(DW_ExitRecord* record);
    // On the watchdog: shows the message when due and ends the process.
    [[noreturn]] static void finish(DW_ExitRecord* record);
};

[[noreturn]] void DW_exit(int32_t code, const char* message);
[[noreturn]] void DW_exit(int32_t code, const DW_String& message);
[[noreturn]] void DW_exitWithLevel(int32_t code, int32_t level, const char* message);

// One-time set-up of the facility and start of the watchdog thread.
void DW_exitInit();
// Ends the process at once, without any clean-up.
[[noreturn]] void DW_exitProcess(int32_t code);
// The watchdog thread's function.
int64_t DW_exitWatchdog(void* argument);

// How long a requesting thread waits, from DW_EXIT_TIMEOUT.
double DW_exitTimeout();

// Where the watchdog sends the message; DW_messageString unless replaced.
using DW_ExitReporter = void (*)(int level, const char* text);
DW_ExitReporter DW_exitSetReporter(DW_ExitReporter reporter);

// The watchdog's thread record, once the facility is set up (else null).
const DW_ThreadRecord* DW_exitWatchdogRecord();
