#pragma once
// The one bound on how long a test waits for a process, an answer or a file:
// a wait that outlasts it has hung. Far above the slowest time seen on a
// loaded machine (the sanitizers, three runnable processes per core), so
// that it never stands for a speed check; under the ctest timeout of an
// entry that waits once (cmake/Zephrane.cmake), and entries that wait many
// times get a timeout of their own.
constexpr int kHangBoundMs = 240000;
