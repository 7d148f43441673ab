#pragma once
// Shared by the fuzz entry points and the tests that replay their saved
// inputs: silences the readers' warnings while one input is read, and lists
// the inputs kept in a folder of the source tree.

#include <utility/dw_message.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <streambuf>
#include <string>
#include <utility>
#include <vector>

// While it lives, standard error through iostreams and the message facility
// go nowhere: a hostile input makes readers warn thousands of times, which
// would bury a fuzzer's report and slow it down.
class ZpQuietOutput {
public:
    ZpQuietOutput() : m_cerr(std::cerr.rdbuf(&m_null)), m_sinks(DW_setMessageSinks(&kSilent)) {}
    ~ZpQuietOutput()
    {
        std::cerr.rdbuf(m_cerr);
        DW_setMessageSinks(m_sinks);
    }
    ZpQuietOutput(const ZpQuietOutput&) = delete;
    ZpQuietOutput& operator=(const ZpQuietOutput&) = delete;

private:
    struct NullBuffer : std::streambuf {
        int overflow(int c) override { return traits_type::not_eof(c); }
        std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
    };
    static bool open(const char*, int*) { return true; }
    static void close() {}
    static void report(int, const char*) {}
    static void write(FILE*, const char*) {}
    static constexpr DW_MessageSinks kSilent = {&open, &close, &report, &write};

    NullBuffer m_null;
    std::streambuf* m_cerr;
    const DW_MessageSinks* m_sinks;
};

// Every file of a folder (none when it does not exist), in name order, as
// (file name, bytes).
inline std::vector<std::pair<std::string, std::string>> zpFuzzInputs(const std::string& folder)
{
    std::vector<std::pair<std::string, std::string>> inputs;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (!entry.is_regular_file())
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        inputs.emplace_back(entry.path().filename().string(),
                            std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()));
    }
    std::sort(inputs.begin(), inputs.end());
    return inputs;
}
