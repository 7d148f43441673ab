#pragma once
// The 2D set-file document reader on real 2D views, for the fuzz target and
// the test that replays its saved inputs. An input's first byte picks the
// kind of plot the set file is applied to (a 2D mesh, an xy graph, a
// statistics plot, a response surface, an HRX table); the rest is the file.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <QString>

namespace Zp2dTest {
class SetFileFixture;
}

class SetFile2DFuzzViews {
public:
    // The 2D plug-in over a fake view manager, the set-file readers, and one
    // small data file of each plot kind in a scratch folder. Needs the
    // application object.
    SetFile2DFuzzViews();
    ~SetFile2DFuzzViews();
    SetFile2DFuzzViews(const SetFile2DFuzzViews&) = delete;
    SetFile2DFuzzViews& operator=(const SetFile2DFuzzViews&) = delete;

    // Applies one input to a fresh view of the plot kind it picks, from
    // memory; the view, the user functions and the preferences are back to
    // where they were afterwards.
    void read(const uint8_t* data, size_t size);

private:
    std::unique_ptr<Zp2dTest::SetFileFixture> m_fixture;
    std::vector<QString> m_files;
};
