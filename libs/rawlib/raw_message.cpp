// The raw library's message routine and the host hooks behind it.
#include <rawlib/raw_message.h>

#include <cstdarg>
#include <cstdio>
#include <vector>

// Texts for the user leave through two process-wide function pointers, each starting at a default
// that writes to a standard stream. raw_message formats its text and passes it to raw_warning,
// which calls whatever hook is installed at that moment. Neither pointer is ever null, so the
// calls need no test.
const char* const RAW_MSG_EMPTY_PLOT = "plot is empty, nothing written.";
const char* const RAW_MSG_POINT_COUNT = "Can't update number of pts in rawfile";
const char* const RAW_MSG_NO_MEMORY = "Unable to allocate memory for data";
const char* const RAW_MSG_WRITE_FAILED = "(raw_write) Failed writing rawfile.";

namespace {

void defaultWarning(const char* text) { std::fprintf(stderr, "Zephrane Warning: %s\n", text); }

void defaultPrint(const char* text)
{
    std::fputs(text, stdout);
    std::fputc('\n', stdout);
}

RawTextHook g_warning = defaultWarning;
RawTextHook g_print = defaultPrint;

} // namespace

RawTextHook raw_setWarningHook(RawTextHook hook)
{
    // The old hook is never null, so a host can pass it back later to restore it.
    const RawTextHook previous = g_warning;
    g_warning = hook ? hook : defaultWarning;
    return previous;
}

RawTextHook raw_setPrintHook(RawTextHook hook)
{
    const RawTextHook previous = g_print;
    g_print = hook ? hook : defaultPrint;
    return previous;
}

void raw_warning(const char* text) { g_warning(text ? text : ""); }
void raw_print(const char* text) { g_print(text ? text : ""); }

void raw_message(const char* prefix, const char* format, ...)
{
    if (!prefix || !format)
        return;
    va_list args;
    va_start(args, format);
    va_list again;
    // The measuring pass uses up args, so the second pass needs its own copy.
    va_copy(again, args);
    const int needed = std::vsnprintf(nullptr, 0, format, args);
    va_end(args);
    if (needed < 0) {
        va_end(again);
        return;
    }
    // The measured length leaves out the terminating zero, hence the extra byte.
    std::vector<char> text(size_t(needed) + 1);
    std::vsnprintf(text.data(), text.size(), format, again);
    va_end(again);
    raw_warning(text.data());
}
