// Read-speed benchmark of structure files and record files: writes
// tetrahedral cubes through the structure writer, meshes given by tables
// and large files of numbers in the three record encodings, then reads each
// one in a child process and prints MB/s, seconds and peak memory. Run by
// `make bench`.
//
//   kdb_read_bench [--dir DIR] [--repeat N] [--cells N[,N...]] [--numbers MB] [--keep]

#include <recordfile/tests/encoders.h>

#include <structuredb/kdb_pool.h>
#include <structuredb/kdb_samplemesh.h>
#include <structuredb/kdb_structure.h>
#include <recordfile/korfile.h>
#include <recordfile/korfile_stream.h>

#include <malloc.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Cubes of about 1/8, 1/2 and 1 million tetrahedra (6 n^3 each).
const std::vector<int> kDefaultCells = {28, 44, 56};
// Values per record of the number files (a row of a wide table).
constexpr int kValuesPerRecord = 8;
// Default size of each number file.
constexpr int kDefaultNumberMegabytes = 64;
// The goal for a structure read: its peak at most this multiple of the raw
// arrays it holds (corners, neighbours and region of each tetrahedron, point
// coordinates, node values).
constexpr double kGoalPeakOverRaw = 1.5;

struct Options {
    std::string dir = "bench-data";
    int repeat = 5;
    std::vector<int> cells = kDefaultCells;
    int numberMegabytes = kDefaultNumberMegabytes;
    bool keep = false;
};

// What one child process measured.
struct Result {
    double seconds = 0.0;  // best of the repetitions (wall clock)
    double cpu = 0.0;      // best processor time (user and system) of the repetitions
    double heapMB = 0.0;   // heap held by what was read, measured after the read
    double peakMB = 0.0;   // peak resident size of the child above its start
    long long items = 0;   // elements or items read, a check against dead code
    double rawMB = 0.0;    // the raw arrays of a structure read (0 for records)
    bool ok = false;
};

double now()
{
    using clock = std::chrono::steady_clock;
    return std::chrono::duration<double>(clock::now().time_since_epoch()).count();
}

// Processor time of this process so far (user and system).
double cpuSeconds()
{
    struct rusage u;
    getrusage(RUSAGE_SELF, &u);
    return double(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + double(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

double fileMB(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? double(st.st_size) / 1e6 : 0.0;
}

// The heap and the element pool's chunks.
double heapInUseMB()
{
    const struct mallinfo2 m = mallinfo2();
    return double(m.uordblks + m.hblkhd + KDBPool::mappedBytes()) / 1e6;
}

double residentMB()
{
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1e3;
        }
        status.ignore(1 << 10, '\n');
    }
    return 0.0;
}

// Runs one measurement in a child so that each gets its own peak memory.
// The child sends its figures back through a pipe.
template <typename Body>
Result inChild(Body body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    // A child that flushes would print the parent's pending lines again.
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        Result r = body();
        if (write(fds[1], &r, sizeof r) != ssize_t(sizeof r))
            _exit(1);
        _exit(0);
    }
    close(fds[1]);
    Result r;
    const bool got = read(fds[0], &r, sizeof r) == ssize_t(sizeof r);
    close(fds[0]);
    int status = 0;
    struct rusage usage;
    wait4(pid, &status, 0, &usage);
    r.ok = got && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return r;
}

// Peak above the child's resident size at its start; the child reports the
// start, the kernel the peak.
Result readStructure(const std::string& path, int repeat, bool countTriangles = false)
{
    return inChild([&] {
        Result r;
        const double startMB = residentMB();
        r.seconds = r.cpu = 1e30;
        for (int k = 0; k < repeat; ++k) {
            const double heapBefore = heapInUseMB();
            const double t0 = now(), c0 = cpuSeconds();
            KDBStructure* s = new KDBStructure();
            s->readFile(path.c_str());
            r.seconds = std::min(r.seconds, now() - t0);
            r.cpu = std::min(r.cpu, cpuSeconds() - c0);
            r.heapMB = heapInUseMB() - heapBefore;
            r.items = countTriangles ? s->triangleCount() : s->tetrahedronCount();
            const double values = double(s->KDBNodes::nodeCount()) * double(s->KDBNodes::columns.count());
            r.rawMB = (double(s->tetrahedronCount()) * 9 * sizeof(int32_t) + double(s->pointCount()) * 3 * sizeof(double) +
                       values * sizeof(double)) / 1e6;
            delete s;
        }
        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        r.peakMB = double(usage.ru_maxrss) / 1e3 - startMB;
        return r;
    });
}

Result readRecords(const std::string& path, int repeat)
{
    return inChild([&] {
        Result r;
        const double startMB = residentMB();
        r.seconds = r.cpu = 1e30;
        for (int k = 0; k < repeat; ++k) {
            const double t0 = now(), c0 = cpuSeconds();
            KorFileIfstream in(path.c_str());
            KorFileInput* reader = in.reader();
            long long items = 0;
            double sum = 0.0;
            while (reader->nextRecord())
                for (KorFileItem* it = reader->nextItem(); it->type() != KorFileItemType::None;
                     it = reader->nextItem()) {
                    sum += it->asDouble();
                    ++items;
                }
            r.seconds = std::min(r.seconds, now() - t0);
            r.cpu = std::min(r.cpu, cpuSeconds() - c0);
            r.items = items + (sum == 0.123 ? 1 : 0);
        }
        struct rusage usage;
        getrusage(RUSAGE_SELF, &usage);
        r.peakMB = double(usage.ru_maxrss) / 1e3 - startMB;
        return r;
    });
}

bool writeCube(int cells, const std::string& path, long long* tetrahedra)
{
    std::unique_ptr<KDBStructure> s = KDBSampleMesh::tetrahedralCube(cells);
    *tetrahedra = s->tetrahedronCount();
    return s->writeFile(path.c_str());
}

// A mesh given by tables: a node table of (n+1)^2 points and a cell table
// of n^2 quadrilaterals, each split into four triangles as it is read.
bool writeTableMesh(int n, const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "w");
    if (!f)
        return false;
    std::fprintf(f, "korvane.file ASCII contents=KDB\nj 2 713 1\nk 1 2\np 3 69 307 1\n");
    for (int j = 0; j <= n; ++j)
        for (int i = 0; i <= n; ++i)
            std::fprintf(f, "d %d %d %g\n", i, j, 0.5 * i + 0.25 * j);
    std::fprintf(f, "p 4 1 1 1 1\n");
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i) {
            const int a = j * (n + 1) + i;
            std::fprintf(f, "d %d %d %d %d\n", a, a + 1, a + n + 1, a + n + 2);
        }
    std::fprintf(f, "EOF\n");
    return std::fclose(f) == 0;
}

// The same rows of numbers in the three encodings.
double rowValue(long long row, int column) { return double(row) * 0.001 + double(column) * 1.25e-3 + 1e-7; }

bool writeNumbers(const std::string& dir, int megabytes, std::string paths[3])
{
    const long long rows = (long long)megabytes * 1000000 / (kValuesPerRecord * 21);
    const std::string version = KorFile::libraryVersion();
    paths[0] = dir + "/numbers-ascii.rec";
    paths[1] = dir + "/numbers-binary.rec";
    paths[2] = dir + "/numbers-compressed.rec";
    {
        std::FILE* f = std::fopen(paths[0].c_str(), "wb");
        if (!f)
            return false;
        std::fprintf(f, "korvane.file ASCII version=%s format=1\n", version.c_str());
        for (long long row = 0; row < rows; ++row) {
            std::fputc('d', f);
            for (int c = 0; c < kValuesPerRecord; ++c)
                std::fprintf(f, " %.17g", rowValue(row, c));
            std::fputc('\n', f);
        }
        std::fputs("EOF\n", f);
        std::fclose(f);
    }
    {
        std::ofstream f(paths[1], std::ios::binary);
        f << "korvane.file binary version=" << version << " format=1\n";
        for (long long row = 0; row < rows; ++row) {
            BinaryEncoder e;
            e.text("d");
            for (int c = 0; c < kValuesPerRecord; ++c)
                e.float64(rowValue(row, c));
            e.end();
            f << e.bytes();
        }
        if (!f)
            return false;
    }
    {
        std::ofstream f(paths[2], std::ios::binary);
        f << "korvane.file compressed version=" << version << " format=1\n";
        BitWriter w;
        for (long long row = 0; row < rows; ++row) {
            if (row == 0) {
                // No template: the keyword, an explicit structure of doubles.
                w.bits(0, 3).stringField("d").bit(false).bit(true).bits(kValuesPerRecord, 6);
                for (int c = 0; c < kValuesPerRecord; ++c)
                    w.bits(2, 4);
            } else {
                w.bit(true); // the last record's template, its structure repeated
            }
            for (int c = 0; c < kValuesPerRecord; ++c)
                w.bit(false).doubleField(rowValue(row, c));
        }
        f << w.bytes();
        if (!f)
            return false;
    }
    return true;
}

void printResult(const char* what, const std::string& path, const Result& r, const char* unit, double perUnit)
{
    if (!r.ok) {
        std::printf("%-26s FAILED (%s)\n", what, path.c_str());
        return;
    }
    const double mb = fileMB(path);
    std::printf("%-24s %6.1f MB %7.3f s %6.1f MB/s (cpu %6.3f s %6.1f MB/s) peak %6.1f MB heap %6.1f MB %6.3f s/M%s\n",
                what, mb, r.seconds, mb / r.seconds, r.cpu, mb / r.cpu, r.peakMB, r.heapMB, r.seconds / perUnit, unit);
    std::fflush(stdout);
}

Options parse(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--dir" && i + 1 < argc)
            o.dir = argv[++i];
        else if (a == "--repeat" && i + 1 < argc)
            o.repeat = std::max(1, std::atoi(argv[++i]));
        else if (a == "--numbers" && i + 1 < argc)
            o.numberMegabytes = std::max(1, std::atoi(argv[++i]));
        else if (a == "--keep")
            o.keep = true;
        else if (a == "--cells" && i + 1 < argc) {
            o.cells.clear();
            for (char* p = argv[++i]; *p;) {
                o.cells.push_back(std::atoi(p));
                while (*p && *p != ',')
                    ++p;
                if (*p == ',')
                    ++p;
            }
        } else {
            std::fprintf(stderr, "usage: kdb_read_bench [--dir DIR] [--repeat N] [--cells N,...] [--numbers MB] [--keep]\n");
            std::exit(2);
        }
    }
    return o;
}

} // namespace

int main(int argc, char** argv)
{
    const Options o = parse(argc, argv);
    mkdir(o.dir.c_str(), 0755);
    double load[3] = {0, 0, 0};
    getloadavg(load, 3);
    std::printf("cores: %ld, load average %.1f; best of %d reads each (wall clock, and processor time);\n"
                "peak = resident size above the reading process's start; heap = what the read structure holds\n",
                sysconf(_SC_NPROCESSORS_ONLN), load[0], o.repeat);

    std::printf("\nASCII structure files (tetrahedral cubes, one node quantity):\n");
    for (int cells : o.cells) {
        const std::string path = o.dir + "/cube" + std::to_string(cells) + ".str";
        long long tetrahedra = 0;
        const bool written = inChild([&] {
                                 Result r;
                                 r.ok = writeCube(cells, path, &tetrahedra);
                                 r.items = tetrahedra;
                                 return r;
                             }).items > 0;
        tetrahedra = 6LL * cells * cells * cells;
        if (!written) {
            std::printf("cube %d could not be written to %s\n", cells, path.c_str());
            return 1;
        }
        const Result r = readStructure(path, o.repeat);
        char what[64];
        std::snprintf(what, sizeof what, "cube %d (%lld tets)", cells, tetrahedra);
        printResult(what, path, r, "tet", double(tetrahedra) / 1e6);
        if (r.ok && r.rawMB > 0)
            std::printf("  raw arrays %.1f MB: peak %.2f x, held %.2f x (goal: peak at most %.2f x)\n", r.rawMB,
                        r.peakMB / r.rawMB, r.heapMB / r.rawMB, kGoalPeakOverRaw);
        if (r.ok && r.items != tetrahedra)
            std::printf("  read %lld tetrahedra, expected %lld\n", r.items, tetrahedra);
        if (!o.keep)
            std::remove(path.c_str());
    }

    std::printf("\nASCII structure files of table-described meshes (n x n cells, four triangles each):\n");
    for (int n : {100, 300, 1000}) {
        const std::string path = o.dir + "/tablemesh" + std::to_string(n) + ".str";
        if (!writeTableMesh(n, path)) {
            std::printf("table mesh %d could not be written to %s\n", n, path.c_str());
            return 1;
        }
        const Result r = readStructure(path, o.repeat, true);
        char what[64];
        std::snprintf(what, sizeof what, "cells %d x %d", n, n);
        printResult(what, path, r, "tri", 4.0 * n * n / 1e6);
        if (r.ok && r.items != 4LL * n * n)
            std::printf("  read %lld triangles, expected %lld\n", r.items, 4LL * n * n);
        if (!o.keep)
            std::remove(path.c_str());
    }

    std::printf("\nRecord files of numbers (%d reals per record):\n", kValuesPerRecord);
    std::string paths[3];
    if (!writeNumbers(o.dir, o.numberMegabytes, paths)) {
        std::printf("number files could not be written to %s\n", o.dir.c_str());
        return 1;
    }
    const char* names[3] = {"ASCII records", "binary records", "compressed records"};
    for (int k = 0; k < 3; ++k) {
        const Result r = readRecords(paths[k], o.repeat);
        printResult(names[k], paths[k], r, "item", double(r.items) / 1e6);
        if (!o.keep)
            std::remove(paths[k].c_str());
    }
    return 0;
}
