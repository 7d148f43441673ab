#pragma once
// Whether the preferences are written to the settings store at exit. True at
// every start and never stored; the preferences dialog's check box sets it and
// the program's main routine reads it once, after the event loop has ended.

namespace Zp5d {

bool saveSettingsOnExit();
void setSaveSettingsOnExit(bool save);

} // namespace Zp5d
