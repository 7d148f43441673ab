#pragma once
// The levelled message facility of the in-house libraries. A message has a
// level (1: details, 8: warnings, 16: errors) and a text; the process-wide
// configuration decides which sinks receive it: the system event log,
// standard error, standard output, a log file and extra descriptors.
// DW_formatString formats into a string handle whose text stays valid until
// 100 further results have been made.

#include <utility/dw_string.h>

#include <cstdint>
#include <cstdio>
#include <vector>

struct DW_MessageWindow {
    int32_t minimum;
    int32_t maximum;
    bool ignoreThreshold;

    // Whether the window takes a level under a threshold.
    bool accepts(int32_t level, int32_t threshold) const
    {
        return minimum <= level && level <= maximum && (level >= threshold || ignoreThreshold);
    }
};

struct DW_MessageConfig {
    DW_String name;      // program name: event source and log lines
    int32_t serial = 3;  // identifies the state for the event-source cache
    int32_t threshold = 4;
    bool windowOverride = false;
    DW_String logFileName;
    FILE* logFile = nullptr; // opened on first use
    std::vector<int32_t> descriptors;
    DW_MessageWindow eventLog{4, 128, false};
    DW_MessageWindow standardError{16, 128, false};
    DW_MessageWindow standardOutput{0, 0, false};
    DW_MessageWindow logFileWindow{0, 0, false};
    DW_MessageWindow spare{64, 128, false}; // counts in the enabled test only

    // Whether a message of the level passes this configuration.
    bool enabled(int32_t level) const;
};

// Event priority (0 most severe to 7) of a level.
int DW_messagePriority(int32_t level);

// The process-wide configuration (created with the defaults on first use).
const DW_MessageConfig& DW_messageConfig();

void DW_message(int32_t level, const char* format, ...) __attribute__((format(printf, 2, 3)));
void DW_messageString(int32_t level, const char* text);
DW_String DW_formatString(const char* format, ...) __attribute__((format(printf, 1, 2)));
bool DW_messageEnabled(int32_t level);
// Writes a finished text to every sink of the configuration that takes the level.
void DW_writeMessage(DW_MessageConfig& configuration, int32_t level, const char* text);

// Where DW_writeMessage sends its texts; tests replace the host sinks.
struct DW_MessageSinks {
    bool (*openEventSource)(const char* name, int* error);
    void (*closeEventSource)();
    void (*reportEvent)(int priority, const char* text);
    void (*writeStream)(FILE* stream, const char* text); // text and a line break, flushed
};
// Installs sinks (null: the host's); returns the previous ones.
const DW_MessageSinks* DW_setMessageSinks(const DW_MessageSinks* sinks);

// Size of the formatting buffer: longer results are cut to one byte less.
enum : uint32_t { DW_MESSAGE_BUFFER = 10240, DW_FORMAT_RING_SLOTS = 100 };
