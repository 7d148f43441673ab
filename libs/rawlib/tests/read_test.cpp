// Incremental reading takes values out of the middle of binary files that
// other tools wrote: one value off in the skip pattern shifts every curve, and
// a count the file does not back must not be trusted.

#include <rawlib/tests/raw_test_support.h>

#include <rawlib/raw_read.h>

#include <algorithm>
#include <cstring>

namespace {

using rawtest::RawFixture;

// Values of variable v at point p, distinct everywhere.
double sample(int p, int v) { return 100.0 * p + v + 0.25; }

constexpr int kVariables = 4;
constexpr int kPoints = 3;
const char kHeader[] = "Binary:\n";

struct Reading : RawFixture {
    RawPlot* plot = nullptr;
    std::vector<dvec*> vectors;

    void TearDown() override
    {
        raw_freePlots(plot);
        raw_setProgressHook(nullptr);
        RawFixture::TearDown();
    }

    // A file of the header and the values of kVariables variables over
    // kPoints points, point-major or variable by variable, as double or
    // float, in host order or big-endian.
    std::string writeValues(const char* name, bool transposed, bool single, bool bigEndian, int keepBytes = -1)
    {
        std::string data(kHeader);
        auto put = [&](double v) {
            unsigned char b[8];
            int width = single ? 4 : 8;
            if (single) {
                float f = float(v);
                std::memcpy(b, &f, 4);
            } else {
                std::memcpy(b, &v, 8);
            }
            if (bigEndian && raw_hostByteOrder() == RAW_BYTEORDER_LITTLE)
                std::reverse(b, b + width);
            data.append(reinterpret_cast<char*>(b), size_t(width));
        };
        if (transposed) {
            for (int v = 0; v < kVariables; ++v)
                for (int p = 0; p < kPoints; ++p)
                    put(sample(p, v));
        } else {
            for (int p = 0; p < kPoints; ++p)
                for (int v = 0; v < kVariables; ++v)
                    put(sample(p, v));
        }
        if (keepBytes >= 0)
            data.resize(size_t(keepBytes));
        const std::string file = path(name);
        rawtest::writeTextFile(file, data);
        return file;
    }

    // A plot of four unloaded vectors "v0".."v3" read from the file.
    void makePlot(const std::string& file, int format, bool withScale = true)
    {
        plot = raw_newPlot("t", "d", "p", "transient0", nullptr);
        for (int v = kVariables - 1; v >= 0; --v) {
            const std::string name = "v" + std::to_string(v);
            dvec* vec = raw_newVector(name.c_str(), 5, VF_REAL, 0);
            vec->loaded = false;
            vec->index = v;
            raw_pushVector(plot, vec);
        }
        plot->scale = withScale ? plot->vectors : nullptr;
        plot->fileInfo = new RawFileInfo;
        plot->fileInfo->format = format;
        plot->fileInfo->variableCount = kVariables;
        plot->fileInfo->pointCount = kPoints;
        plot->fileInfo->dataOffset = long(std::strlen(kHeader));
        plot->fileInfo->fileName = strdup(file.c_str());
        vectors.clear();
        for (dvec* v = plot->vectors; v; v = v->next)
            vectors.push_back(v);
    }
};

TEST_F(Reading, PointMajorFilesReadTheRequestedColumnsOnly)
{
    struct Case {
        int format;
        bool single;
        bool bigEndian;
    };
    for (const Case& c : {Case{RAW_FORMAT_BINARY, false, false}, Case{RAW_FORMAT_BINARY_FLOAT, true, false},
                          Case{RAW_FORMAT_BINARY_XDR, false, true}, Case{RAW_FORMAT_BINARY_FLOAT_XDR, true, true}}) {
        raw_freePlots(plot);
        makePlot(writeValues("pm.raw", false, c.single, c.bigEndian), c.format);
        const char* names[] = {"v3", "v1"};
        ASSERT_EQ(QkletIGetVectors(plot, names, 2), 1) << c.format;
        ASSERT_EQ(rawtest::prints().size(), 1u);
        EXPECT_EQ(rawtest::prints().back(), "Incremental loading Analysis transient0\nWith 2 vector(s)");
        rawtest::prints().clear();
        for (int v : {1, 3}) {
            ASSERT_TRUE(vectors[size_t(v)]->loaded);
            ASSERT_EQ(vectors[size_t(v)]->length, kPoints);
            for (int p = 0; p < kPoints; ++p)
                EXPECT_EQ(vectors[size_t(v)]->realdata[p], sample(p, v)) << c.format << " " << v << " " << p;
        }
        EXPECT_FALSE(vectors[0]->loaded);
        EXPECT_FALSE(vectors[2]->loaded);
    }
}

TEST_F(Reading, TransposedFiles)
{
    for (int format : {RAW_FORMAT_BINARY_FAST, RAW_FORMAT_BINARY_FAST_FLOAT_XDR}) {
        raw_freePlots(plot);
        const bool single = format == RAW_FORMAT_BINARY_FAST_FLOAT_XDR;
        makePlot(writeValues("tr.raw", true, single, single), format);
        const char* names[] = {"v2", "v0"};
        ASSERT_EQ(QkletIGetVectors(plot, names, 2), 1);
        for (int v : {0, 2})
            for (int p = 0; p < kPoints; ++p)
                EXPECT_EQ(vectors[size_t(v)]->realdata[p], sample(p, v)) << format;
    }
}

TEST_F(Reading, AnAlreadyLoadedVectorFailsTheRequest)
{
    makePlot(writeValues("pm.raw", false, false, false), RAW_FORMAT_BINARY);
    const char* names[] = {"v1"};
    ASSERT_EQ(QkletIGetVectors(plot, names, 1), 1);
    rawtest::warnings().clear();
    EXPECT_EQ(QkletIGetVectors(plot, names, 1), 0);
    ASSERT_EQ(rawtest::warnings().size(), 1u);
    EXPECT_EQ(rawtest::warnings()[0],
              "No matching vectors from the current plot were found,\nor all specified vectors were already loaded.\n");
    // A name nothing bears takes nothing and fails nothing: answered 1, with
    // the message.
    rawtest::warnings().clear();
    const char* unknown[] = {"nothing"};
    EXPECT_EQ(QkletIGetVectors(plot, unknown, 1), 1);
    EXPECT_EQ(rawtest::warnings().size(), 1u);
    // No names at all asks for nothing.
    const char* empty[] = {""};
    EXPECT_EQ(QkletIGetVectors(plot, empty, 1), 1);
    EXPECT_EQ(QkletIGetVectors(plot, names, 0), 0);
}

TEST_F(Reading, CountsTheFileDoesNotBackAreRefused)
{
    // Truncated inside the last point.
    const int fullBytes = int(std::strlen(kHeader)) + kPoints * kVariables * 8;
    makePlot(writeValues("short.raw", false, false, false, fullBytes - 5), RAW_FORMAT_BINARY);
    const char* names[] = {"v3"};
    testing::internal::CaptureStderr();
    EXPECT_EQ(QkletIGetVectors(plot, names, 1), 0);
    // A huge declared count allocates nothing.
    raw_freePlots(plot);
    makePlot(writeValues("pm.raw", false, false, false), RAW_FORMAT_BINARY);
    plot->fileInfo->pointCount = 2000000000;
    EXPECT_EQ(QkletIGetVectors(plot, names, 1), 0);
    // An index beyond the variables is not sought.
    raw_freePlots(plot);
    makePlot(writeValues("tr.raw", true, false, false), RAW_FORMAT_BINARY_FAST);
    vectors[3]->index = 40;
    EXPECT_EQ(QkletIGetVectors(plot, names, 1), 0);
    // No file name, and a file that is not there.
    free(plot->fileInfo->fileName);
    plot->fileInfo->fileName = nullptr;
    plot->fileInfo->format = RAW_FORMAT_BINARY;
    vectors[3]->index = 3;
    rawtest::warnings().clear();
    EXPECT_EQ(QkletIGetDVecsSlow(nullptr, plot, &vectors[3], 1), 0);
    ASSERT_FALSE(rawtest::warnings().empty());
    EXPECT_EQ(rawtest::warnings().back(), "QkletIGetDVecsSlow: No filename or file pointer supplied.");
    plot->fileInfo->fileName = strdup(path("missing.raw").c_str());
    EXPECT_EQ(QkletIGetDVecsSlow(nullptr, plot, &vectors[3], 1), 0);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("missing.raw"), std::string::npos);
}

TEST_F(Reading, TheProgressHookCanStopAndThePointCountIsReadAgain)
{
    makePlot(writeValues("pm.raw", false, false, false), RAW_FORMAT_BINARY);
    raw_setProgressHook([](int percent) { return percent < 50 ? 1 : 0; });
    const char* names[] = {"v2"};
    testing::internal::CaptureStderr();
    EXPECT_EQ(QkletIGetVectors(plot, names, 1), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(vectors[2]->loaded); // the values read so far stay

    // Without a scale the point count comes from the "No. Points:" line.
    raw_setProgressHook(nullptr);
    const std::string file = path("grow.raw");
    rawtest::writeTextFile(file, "Title: x\nNo. Points: 2          \n");
    FILE* f = std::fopen(file.c_str(), "rb");
    RawFileInfo info;
    info.pointsLineOffset = 9;
    info.pointCount = 7;
    EXPECT_EQ(raw_readPointCount(f, &info), 2);
    info.pointsLineOffset = -4;
    EXPECT_EQ(raw_readPointCount(f, &info), 7);
    EXPECT_EQ(rawtest::warnings().back(), "Can't update number of pts in rawfile");
    std::fclose(f);
}

// ---- the third-party binary post format

// A post file written here: blocks of four words (4, items, 4, bytes), the
// payload and a trailer word, in the host's order or swapped; a header block
// whose text opens with the version numbers and ends with "$&%#"; then the
// values point by point in data blocks of blockBytes, so that points
// straddle block boundaries, the end-of-sweep value, and a second sweep that
// must not be read.
struct PostFile {
    std::string versionField; // the leading four-digit numbers
    int version = 9601;
    bool swapped = false;
    std::vector<bool> complex; // per variable; variable 0 is the scale
    int points = kPoints;
    size_t blockBytes = 20;

    int width(int index) const
    {
        if (version == 2001)
            return 8;
        if (version == 2013)
            return index == 0 ? 8 : 4;
        return 4;
    }
    static double im(int p, int v) { return -(10.0 * p + v + 0.5); }

    std::string bytes() const
    {
        std::string out;
        auto word = [&](uint32_t w) {
            unsigned char b[4];
            std::memcpy(b, &w, 4);
            if (swapped)
                std::reverse(b, b + 4);
            out.append(reinterpret_cast<char*>(b), 4);
        };
        auto block = [&](const std::string& payload) {
            word(4);
            word(uint32_t(payload.size() / 4));
            word(4);
            word(uint32_t(payload.size()));
            out += payload;
            word(uint32_t(payload.size()));
        };
        std::string header = versionField;
        header.resize(96, ' ');
        header += "TIME v(1) v(2) $&%#    ";
        block(header);

        std::string data;
        auto put = [&](double v, int w) {
            unsigned char b[8];
            if (w == 4) {
                const float f = float(v);
                std::memcpy(b, &f, 4);
            } else {
                std::memcpy(b, &v, 8);
            }
            if (swapped)
                std::reverse(b, b + w);
            data.append(reinterpret_cast<char*>(b), size_t(w));
        };
        for (int sweep = 0; sweep < 2; ++sweep) {
            for (int p = 0; p < points; ++p) {
                for (int v = 0; v < int(complex.size()); ++v) {
                    put(sample(p, v) + 1000.0 * sweep, width(v));
                    if (complex[size_t(v)])
                        put(im(p, v), width(v));
                }
            }
            put(1e30, width(0));
        }
        for (size_t at = 0; at < data.size(); at += blockBytes)
            block(data.substr(at, blockBytes));
        return out;
    }
};

// The header block of those files: the words, 96 characters, the names with
// the end mark (23 characters) and the trailer.
constexpr size_t kPostHeaderBytes = 16 + 96 + 23 + 4;

struct PostReading : Reading {
    // A plot of three unloaded vectors "v0".."v2" (v0 the scale) of a post file.
    void makePostPlot(const std::string& file, const std::vector<bool>& complex)
    {
        plot = raw_newPlot("t", "d", "p", "transient0", nullptr);
        for (int v = int(complex.size()) - 1; v >= 0; --v) {
            const std::string name = "v" + std::to_string(v);
            dvec* vec = raw_newVector(name.c_str(), 5, complex[size_t(v)] ? VF_COMPLEX : VF_REAL, 0);
            vec->loaded = false;
            vec->index = v;
            raw_pushVector(plot, vec);
        }
        plot->scale = plot->vectors;
        plot->fileInfo = new RawFileInfo;
        plot->fileInfo->format = RAW_FORMAT_HSPICE_BINARY;
        plot->fileInfo->variableCount = int(complex.size());
        plot->fileInfo->fileName = strdup(file.c_str());
        vectors.clear();
        for (dvec* v = plot->vectors; v; v = v->next)
            vectors.push_back(v);
    }
};

TEST_F(PostReading, BothByteOrdersEveryVersionAndComplexValues)
{
    const std::vector<bool> real = {false, false, false};
    const std::vector<bool> ac = {false, true, true};
    struct Case {
        const char* field;
        int version;
        bool swapped;
        std::vector<bool> complex;
        size_t blockBytes;
    };
    const Case cases[] = {
        {"00030000000000009601", 9601, false, real, 20},
        {"00030000000000009601", 9601, true, real, 20},
        {"0003000000009007", 9007, true, ac, 12},
        {"000300000000000000002001", 2001, true, real, 40},
        {"000300000000000000002001", 2001, false, ac, 1000},
        {"0003000000002013", 2013, false, real, 6},
        {"0003000000002013", 2013, true, ac, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + (c.swapped ? " swapped" : " host order") + " blocks of " +
                     std::to_string(c.blockBytes));
        PostFile post;
        post.versionField = c.field;
        post.version = c.version;
        post.swapped = c.swapped;
        post.complex = c.complex;
        post.blockBytes = c.blockBytes;
        raw_freePlots(plot);
        const std::string file = path("post.tr0");
        rawtest::writeTextFile(file, post.bytes());
        makePostPlot(file, c.complex);
        const char* names[] = {"v2", "v1"};
        ASSERT_EQ(QkletIGetVectors(plot, names, 2), 1);
        EXPECT_TRUE(rawtest::warnings().empty()) << rawtest::warnings().front();
        EXPECT_FALSE(vectors[0]->loaded);
        for (int v : {1, 2}) {
            const dvec* vec = vectors[size_t(v)];
            ASSERT_TRUE(vec->loaded);
            ASSERT_EQ(vec->length, kPoints); // the second sweep is not read
            for (int p = 0; p < kPoints; ++p) {
                if (c.complex[size_t(v)]) {
                    ASSERT_NE(vec->compdata, nullptr);
                    EXPECT_EQ(vec->compdata[p].re, sample(p, v)) << v << " " << p;
                    EXPECT_EQ(vec->compdata[p].im, PostFile::im(p, v)) << v << " " << p;
                } else {
                    ASSERT_NE(vec->realdata, nullptr);
                    EXPECT_EQ(vec->realdata[p], sample(p, v)) << v << " " << p;
                }
            }
        }
    }
    // The scale alone, of a file with one variable.
    PostFile post;
    post.versionField = "00010000000000009601";
    post.complex = {false};
    raw_freePlots(plot);
    const std::string file = path("one.tr0");
    rawtest::writeTextFile(file, post.bytes());
    makePostPlot(file, {false});
    const char* names[] = {"v0"};
    ASSERT_EQ(QkletIGetVectors(plot, names, 1), 1);
    ASSERT_EQ(vectors[0]->length, kPoints);
    EXPECT_EQ(vectors[0]->realdata[kPoints - 1], sample(kPoints - 1, 0));
}

TEST_F(PostReading, FilesThatAreNoPostFilesOrBreakOffAreRefused)
{
    PostFile post;
    post.versionField = "00030000000000009601";
    post.complex = {false, false, false};
    const std::string good = post.bytes();
    const std::string failed = "Failed to read vector data points from file:  ";
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string noMarker = good;
    noMarker[0] = 5;
    noMarker[3] = 5;
    std::string badVersion = good;
    badVersion.replace(16 + 16, 4, "1234");
    std::string letters = good;
    letters[16 + 2] = 'x';
    const Case cases[] = {
        {"a block header without its 4s", noMarker},
        {"an unknown version", badVersion},
        {"a version field that is not digits", letters},
        {"a data block of the sweep cut short", good.substr(0, kPostHeaderBytes + 40 + 10)},
        {"a header block cut short", good.substr(0, 16 + 96 + 4)},
        {"an empty file", std::string()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        raw_freePlots(plot);
        const std::string file = path("bad.tr0");
        rawtest::writeTextFile(file, c.bytes);
        makePostPlot(file, post.complex);
        rawtest::warnings().clear();
        dvec* asked[] = {vectors[1]};
        EXPECT_EQ(raw_readHspiceBinary(nullptr, plot, asked, 1), 0);
        ASSERT_EQ(rawtest::warnings().size(), 1u);
        EXPECT_EQ(rawtest::warnings()[0], failed + file + " ");
    }
    // A file that ends at a block boundary before the end of the sweep is
    // one still being written: the points so far are read.
    std::string growing = post.bytes();
    PostFile shortPost = post;
    shortPost.blockBytes = 12; // one point a block
    growing = shortPost.bytes();
    growing.resize(kPostHeaderBytes + 2 * (16 + 12 + 4));
    raw_freePlots(plot);
    const std::string file = path("growing.tr0");
    rawtest::writeTextFile(file, growing);
    makePostPlot(file, post.complex);
    rawtest::warnings().clear();
    dvec* asked[] = {vectors[2]};
    EXPECT_EQ(raw_readHspiceBinary(nullptr, plot, asked, 1), 1);
    EXPECT_TRUE(rawtest::warnings().empty());
    ASSERT_EQ(vectors[2]->length, 2);
    EXPECT_EQ(vectors[2]->realdata[1], sample(1, 2));
    // A missing file: the system's error text with its name.
    raw_freePlots(plot);
    makePostPlot(path("missing.tr0"), post.complex);
    testing::internal::CaptureStderr();
    dvec* missing[] = {vectors[1]};
    EXPECT_EQ(raw_readHspiceBinary(nullptr, plot, missing, 1), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("missing.tr0"), std::string::npos);
}

} // namespace
