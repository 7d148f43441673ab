#pragma once
// The system event log as the message facility uses it: one event source at a
// time, events with a priority of 0 (most severe) to 7.

// Registers the event source under a name (null or empty: a fixed default
// name); false on failure, with the host's error code in *error.
bool DW_eventLogOpen(const char* sourceName, int* error);
// Deregisters the source, if one is registered.
void DW_eventLogClose();
// Reports one event: priorities 0-3 are errors, 4-5 warnings, 6-7 information.
// The text is reported as it is, never read as a format.
void DW_eventLogReport(int priority, const char* text);

// The host's priority for an event priority (exposed for tests).
int DW_eventLogHostPriority(int priority);

// The source name used while the configuration has none.
extern const char* const DW_eventLogDefaultSource;
