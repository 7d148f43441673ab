#pragma once
// The libraries' part of the start of every test program and test driver,
// before it makes anything: the environment its own process and every
// process it starts need, and, where an application object will be made,
// the graphics driver kept loaded to the end. No modal guard: a program
// whose application shows widgets starts with
// prepareGuiTestProcessWithModalGuard (framework/testsupport/
// widget_test_start.h), which calls these; the program-like ones add the
// program's own start (framework/shell/tests/testprogram.h). One start-up,
// so that no test program drifts from another.

#include <string>

namespace ZpTest {

// The environment of the run, also for the processes it starts: no session
// bus is started. Without one, every process that talks to the X server
// forks to start it, and a child forked while another thread holds the
// sanitizer's allocator lock spins for ever. The same value as ctest's
// (ZP_TEST_ENV in cmake/Zephrane.cmake), so that a test program run by hand
// or by a test runs as its entry does. Temporary files go to a folder of
// the process's own (TMPDIR and GoogleTest's TempDir), removed at its end;
// what a process that ended another way left (a crash, a sanitizer's
// _exit, a kill at a timeout) goes at the start of the next test process
// beside it, at the end of the ctest run (zp_sweep_test_folders), or with
// the folder of the test process that started it.
void prepareTestProcess();

// The process's own temporary folder (TMPDIR): every file or folder a test
// makes goes below it, never in the system's, where a test that fails or a
// process that is killed would leave it.
std::string temporaryFolder();

// Removes the folders that test processes made in `base` and that no living
// process holds: each process holds its own locked to its end, however it
// ends. Run by prepareTestProcess in the folder it makes its own in.
void removeFoldersOfEndedTestProcesses(const std::string& base);

// prepareTestProcess, and from then on every application object keeps the
// software GL driver loaded until the process ends: the driver is unloaded
// when the application closes its display, before the leak check at exit,
// and a block the driver keeps (its cache table on some processors) would
// then be reported from an unknown module that no suppression may name.
// No modal guard: a box shown with nobody to answer it waits (the program's
// start installs the guard itself, in the drivers that run it). Called
// before the first application object is made.
void prepareGuiTestProcessWithoutModalGuard();

} // namespace ZpTest
