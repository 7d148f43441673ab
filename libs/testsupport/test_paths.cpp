#include <testsupport/test_paths.h>

#include <mutex>
#include <set>
#include <string>

namespace ZpTest {

// The folders of this build tree (test_folders.cpp, generated).
extern const char* const kSourceFolder;
extern const char* const kBuildFolder;

namespace {

// Every path handed out, each once: the tests keep them as they kept literals.
// "." (and "") is the folder itself.
const char* kept(const char* folder, const char* relative)
{
    static std::mutex lock;
    static std::set<std::string> paths;
    const std::string below(relative);
    const std::lock_guard<std::mutex> held(lock);
    return paths.insert(below.empty() || below == "." ? std::string(folder) : std::string(folder) + '/' + below)
        .first->c_str();
}

} // namespace

const char* sourcePath(const char* relative) { return kept(kSourceFolder, relative); }

const char* buildPath(const char* relative) { return kept(kBuildFolder, relative); }

} // namespace ZpTest
