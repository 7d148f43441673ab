/*
 * Registers and removes the program's compiled-in pictures, and maps the path of a bundled std_
 * icon to its freedesktop icon name through a fixed table. The lookup needs only the path text, so
 * it works whether or not the bundle is registered.
 */
#include <framework/resources/resources.h>

// Made by the resource compiler from zp5d_resources.qrc (format version 1).
int qInitResources_zp5d_resources();
// Declared at global scope because the resource compiler defines them there; inside Zp5d they
// would name other functions and fail to link.
int qCleanupResources_zp5d_resources();

#include <cstring>

namespace Zp5d {

namespace {

struct ThemeName {
    const char* stem;
    const char* name;
};

// Standard names of the freedesktop icon naming scheme; show and hide have
// none there and keep the bundled pictures.
constexpr ThemeName kThemeNames[] = {
    {"about", "help-about"},        {"add", "list-add"},          {"alt_delete", "edit-delete"},
    {"close", "window-close"},      {"delete", "edit-delete"},    {"exit", "application-exit"},
    {"help", "help-contents"},      {"new_file", "document-new"}, {"open_file", "document-open"},
    {"pref", "preferences-system"}, {"print", "document-print"},  {"redo", "edit-redo"},
    {"save_file", "document-save"}, {"undo", "edit-undo"},        {"zoom_full", "zoom-fit-best"},
    {"zoom_in", "zoom-in"},         {"zoom_out", "zoom-out"},     {"next_page", "go-next"},
    {"prev_page", "go-previous"},   {"paste", "edit-paste"},
};

} // namespace

const char* themeIconName(const char* resourcePath)
{
    static const char kPrefix[] = ":/icons/images/std_";
    if (!resourcePath || std::strncmp(resourcePath, kPrefix, sizeof kPrefix - 1) != 0)
        return "";
    const char* stem = resourcePath + sizeof kPrefix - 1;
    // The last underscore separates the size, so stems may hold underscores themselves:
    // "zoom_in_16.png" gives length 7, "zoom_in".
    const char* sizePart = std::strrchr(stem, '_');
    if (!sizePart)
        return "";
    const std::size_t length = std::size_t(sizePart - stem);
    for (const ThemeName& t : kThemeNames) {
        // Comparing the lengths first stops a stem from matching an entry that merely begins with
        // it.
        if (std::strlen(t.stem) == length && std::strncmp(stem, t.stem, length) == 0)
            return t.name;
    }
    return "";
}

int registerResources()
{
    qInitResources_zp5d_resources();
    return 1;
}

int unregisterResources()
{
    qCleanupResources_zp5d_resources();
    return 1;
}

} // namespace Zp5d
