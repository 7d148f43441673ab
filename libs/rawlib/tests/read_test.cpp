// Incremental reading takes values out of the middle of binary files that
// other tools wrote: one value off in the skip pattern shifts every curve, and
// a count the file does not back must not be trusted.

#include "raw_test_support.h"

#include <raw_read.h>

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

} // namespace
