// Linux side of the event log: the system log through syslog(3), under the
// user facility, with the process id in each line.

#include <platform/dw_eventlog.h>

#include <cstring>
#include <syslog.h>

const char* const DW_eventLogDefaultSource = "zephrane5d";

namespace {

// openlog keeps the pointer it is given, so the name lives here.
char g_ident[256];
bool g_open = false;

} // namespace

int DW_eventLogHostPriority(int priority)
{
    if (priority <= 3)
        return LOG_ERR;
    if (priority <= 5)
        return LOG_WARNING;
    return LOG_INFO;
}

bool DW_eventLogOpen(const char* sourceName, int* error)
{
    const char* name = (sourceName && *sourceName) ? sourceName : DW_eventLogDefaultSource;
    if (g_open)
        closelog();
    std::strncpy(g_ident, name, sizeof g_ident - 1);
    g_ident[sizeof g_ident - 1] = 0;
    openlog(g_ident, LOG_PID, LOG_USER); // cannot fail: the log is reached lazily
    g_open = true;
    if (error)
        *error = 0;
    return true;
}

void DW_eventLogClose()
{
    if (g_open)
        closelog();
    g_open = false;
}

void DW_eventLogReport(int priority, const char* text)
{
    if (!text)
        return;
    syslog(LOG_USER | DW_eventLogHostPriority(priority), "%s", text);
}
