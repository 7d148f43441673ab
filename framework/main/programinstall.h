#pragma once
// The program's installation sequence: the framework's own registrations,
// then each plug-in's start-up entry and its maker. The program's entry runs
// it before the application starts; the tests run the same sequence.

namespace Zp5d {

// Runs once per process; later calls do nothing.
void installProgram();

} // namespace Zp5d
