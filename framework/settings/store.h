#pragma once
// Operations over all preference sections together, always in the one
// fixed section order, against the platform's native settings store.

#include <framework/settings/item.h>

#include <QSettings>

#include <vector>

class QTreeWidget;

namespace Zp5d {

class CPublisher;

namespace Settings {

// Where the native store lives: the current user's scope under these names
// (on Linux $XDG_CONFIG_HOME/korvane/zephrane5d.conf, INI).
extern const char kOrganisationName[];
extern const char kApplicationName[];

// The native store of the current user; writes pending changes when destroyed.
class CNativeStore : public QSettings {
public:
    CNativeStore();
};

// Creates CProperties on the heap, then initialises every section with its
// factory defaults. Called once per run, before anything reads a preference.
void createAll();
// Every item back to its factory default; only the materials notify.
void resetAll();
// Stored values replace current ones where the store has the key.
void loadAll();
// Writes every item, also defaults; removes nothing. Through the save
// routine: on failure the old store stays as it was and the result is the
// cause ("<store>: No space left on device"); empty on success.
QString saveAll();
// Adds a checked "All" node with one node per section; does not clear first.
void buildPreferenceTree(QTreeWidget* tree);
// Each section takes its entries out of the map and notifies its own
// subscribers once when a value of it changed.
void importSections(ImportMap& values);

// Every section's publisher with its class name, in section order (the
// main-window members just before the main-window section), for drivers
// that watch all notifications.
struct SSectionRef {
    const char* className;
    CPublisher* publisher;
};
std::vector<SSectionRef> allSections();

} // namespace Settings
} // namespace Zp5d
