#include <zp2d/setfile/fuzz/setfile2d_fuzz_read.h>

#include <zp2d/setfile/setfile2ddocument.h>
#include <zp2d/setfile/tests/setfilefixture.h>
#include <zp2d/setfile/tests/setfileparse.h>

#include <framework/settings/settings.h>
#include <zp2d/view/view2d.h>
#include <testsupport/test_paths.h>

#include <QByteArray>

#include <climits>

namespace {

// A response surface of two inputs and an HRX table of three columns, as the
// response tests write them.
const char* const kPlane = "RSMFILE plane\nOUTPUT y 0 1\nINPUT A 0 10 5\nINPUT B 0 1 0.5\nMODEL POLY\nLINEAR 20 1\n";
const char* const kTable = "L, W ,Vt\ninput:D,inputs,INPUT\n1,2,0.5\n2,2,0.7\n3,4,0.9\n";

// Small views: each input paints its view once, and the readers do not
// depend on the size.
constexpr int kViewWidth = 64;
constexpr int kViewHeight = 48;

} // namespace

SetFile2DFuzzViews::SetFile2DFuzzViews() : m_fixture(std::make_unique<Zp2dTest::SetFileFixture>())
{
    Zp2dTest::SetFileFixture& f = *m_fixture;
    m_files = {QString(ZpTest::sourcePath(ZP_SAMPLES_DIR "/diode2d.str")), f.ivFile(), f.statsFile(),
               f.write(QStringLiteral("plane.rsm"), kPlane), f.write(QStringLiteral("table.csv"), kTable)};
}

SetFile2DFuzzViews::~SetFile2DFuzzViews() = default;

void SetFile2DFuzzViews::read(const uint8_t* data, size_t size)
{
    if (size == 0 || size - 1 > size_t(INT_MAX))
        return;
    Zp2dTest::SetFileFixture& f = *m_fixture;
    // "0" mesh, "1" xy graph, "2" statistics, "3" response surface, "4" HRX
    // table; any other byte picks one of them as well.
    Zp2d::View* view =
        f.open(m_files[static_cast<unsigned>(data[0] - '0') % m_files.size()], kViewWidth, kViewHeight);
    if (!view)
        return;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), int(size - 1));
    Zp2d::ReadSetFile2DBytes(bytes, QStringLiteral("fuzz.setx"), *view);
    delete view;
    Zp2dTest::clearFunctionStore();
    Zp5d::Settings::resetAll();
    f.boxes.lines.clear();
}
