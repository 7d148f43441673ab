#pragma once
// Where a test, a test driver or a fuzz fixture reads the project's files
// (samples/, a library's data/ and fuzz/ folders) and finds the programs the
// build made: the source and build folders of the clone whose build made the
// program. They come with the linked program (one generated object of the
// build tree), never with a compiled test: a path compiled into an object
// would make the compiler cache miss it in every other clone, or hand one
// clone's path to another.

namespace ZpTest {

// "<source folder>/<relative>" and "<build folder>/<relative>". Kept for the
// life of the process, as the string literal each one stands for.
const char* sourcePath(const char* relative);
const char* buildPath(const char* relative);

} // namespace ZpTest
