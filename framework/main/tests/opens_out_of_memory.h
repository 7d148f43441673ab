#pragma once
// Files whose open meets a failed allocation on each thread that does open
// work, under the block limit a process test plants with
// testsupport/allocation_limit.h (the sanitizer's allocator returns no block
// larger than the limit, and the heap's users throw): each asks for one block
// a little above the limit where its thread makes it, and none before. The
// batch run and the remote tests walk the same rows.

#include <testsupport/test_paths.h>

#include <QByteArray>
#include <QFile>
#include <QString>

#include <vector>

namespace ZpTest {

struct OpenOutOfMemory {
    const char* thread; // where the block is asked for
    const char* name;   // of the file written for the row
    // The structure or data file the open reads; for a set-file row, the
    // set file, opened over the bundled cube (setFile true).
    QByteArray bytes;
    bool setFile;
    // The reason the refusal gives.
    QString reason;
};

namespace detail {

inline QByteArray sample(const char* name)
{
    QFile file(QString(sourcePath((QByteArray(ZP_SAMPLES_DIR "/") + name).constData())));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The sample with a line put after its first (a structure's title record)
// or in place of it (a data file's title): a text the reader keeps as the
// file's bytes and the program holds as twice as many (UTF-16).
inline QByteArray withSecondLine(const char* name, const QByteArray& line)
{
    const QByteArray bytes = sample(name);
    const int first = bytes.indexOf('\n') + 1;
    return bytes.left(first) + line + '\n' + bytes.mid(first);
}
inline QByteArray withFirstLine(const char* name, const QByteArray& line)
{
    const QByteArray bytes = sample(name);
    return line + bytes.mid(bytes.indexOf('\n'));
}

} // namespace detail

// Characters of a text whose UTF-16 copy is a little larger than the limit,
// while the file's own bytes, and the reader's blocks, stay below it.
inline int textBeyondBlocks(int limitMb) { return int(int64_t(limitMb) * 1024 * 1024 * 11 / 20); }

inline std::vector<OpenOutOfMemory> opensOutOfMemory(int limitMb)
{
    const QByteArray text(textBeyondBlocks(limitMb), 'T');
    const QByteArray title = "a \"" + text + '"';
    // A probe numbered so far on that the reader grows its list past the
    // limit in one block: a file large enough for that many indices (a long
    // comment line), valid otherwise.
    const int probe = int(int64_t(limitMb) * 1024 * 1024 / 8 * 21 / 20);
    const QByteArray farProbe = "korvane.file ASCII contents=KDB\n# " + QByteArray(probe, 'x') +
                                "\nc 1 0 0 0\nc 2 1 0 0\nc 3 0 1 0\no " + QByteArray::number(probe) + " far\nEOF\n";
    return {
        {"the structure reader's thread", "far.str", farProbe, false,
         "There is not enough memory (KDBGrowArray: out of memory)."},
        {"the work thread building the 3D geometry", "title3d.str", detail::withSecondLine("cube3d.str", title), false,
         "There is not enough memory (std::bad_alloc)."},
        {"the GUI thread converting a 2D structure", "title2d.str", detail::withSecondLine("diode2d.str", title), false,
         "There is not enough memory (std::bad_alloc)."},
        {"the GUI thread loading a 2D data file", "title.dat", detail::withFirstLine("iv_sweep.dat", "IV " + text),
         false, "There is not enough memory (std::bad_alloc)."},
        {"the GUI thread reading a set file", "title.setx",
         "<!DOCTYPE SetFile-3D>\n<setfile version=\"1\" >\n <title title=\"" + text + "\" />\n</setfile>\n", true,
         "There is not enough memory (std::bad_alloc)."},
    };
}

} // namespace ZpTest
