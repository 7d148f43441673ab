#pragma once
// Shared pieces of the raw library's tests: plots built from value lists, the
// host hooks captured, files read back whole, and a scratch folder.

#include <rawlib/raw_message.h>
#include <rawlib/raw_plot.h>
#include <rawlib/raw_write.h>

#include <version/dw_version.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <unistd.h>
#include <utility>
#include <vector>

extern DW_VersionRecord* DW_rawlibVersionRecord;

namespace rawtest {

inline std::vector<std::string>& warnings()
{
    static std::vector<std::string> list;
    return list;
}

inline std::vector<std::string>& prints()
{
    static std::vector<std::string> list;
    return list;
}

// A fixture that records what the library hands to its host hooks, writes
// into a folder of its own and leaves the library's settings as it found them.
struct RawFixture : ::testing::Test {
    std::string dir;

    void SetUp() override
    {
        warnings().clear();
        prints().clear();
        raw_setWarningHook([](const char* text) { warnings().push_back(text); });
        raw_setPrintHook([](const char* text) { prints().push_back(text); });
        raw_setFormatName("ascii");
        std::string pattern = testing::TempDir() + "rawlib_test_XXXXXX";
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir = pattern;
    }

    void TearDown() override
    {
        raw_closeOutput();
        raw_setFormatName("ascii");
        raw_setWarningHook(nullptr);
        raw_setPrintHook(nullptr);
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
    }

    std::string path(const char* name) const { return dir + "/" + name; }
};

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream all;
    all << in.rdbuf();
    return all.str();
}

inline void writeTextFile(const std::string& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary);
    out << text;
}

// A real vector holding the values.
inline dvec* realVector(const char* name, int type, std::initializer_list<double> values)
{
    dvec* v = raw_newVector(name, type, VF_REAL, int(values.size()));
    int i = 0;
    for (double x : values)
        v->realdata[i++] = x;
    return v;
}

// A complex vector holding the (re, im) pairs.
inline dvec* complexVector(const char* name, int type, std::initializer_list<std::pair<double, double>> values)
{
    dvec* v = raw_newVector(name, type, VF_COMPLEX, int(values.size()));
    int i = 0;
    for (const auto& x : values)
        v->compdata[i++] = {x.first, x.second};
    return v;
}

// A plot whose vectors stand in the given order; the first is the scale.
inline RawPlot* makePlot(std::initializer_list<dvec*> vectors, const char* title = "t", const char* type = "transient0")
{
    RawPlot* plot = raw_newPlot(title, "Thu Jan 1 00:00:00 2026", "Exported XY-Graph Data", type, nullptr);
    for (dvec* v : vectors)
        raw_pushVector(plot, v);
    raw_read(plot); // creation order
    plot->scale = plot->vectors;
    return plot;
}

// The names of the plot's vectors, joined by blanks.
inline std::string names(const RawPlot* plot)
{
    std::string all;
    for (const dvec* v = plot->vectors; v; v = v->next)
        all += (all.empty() ? "" : " ") + std::string(v->name);
    return all;
}

inline std::string version()
{
    return DW_versionRecordVersion(DW_rawlibVersionRecord);
}

inline std::string bytes(std::initializer_list<int> list)
{
    std::string out;
    for (int b : list)
        out.push_back(char(b));
    return out;
}

} // namespace rawtest
