#include <utility/dw_time.h>
#include <platform/dw_time_layer.h>

#include <gtest/gtest.h>

#include <atomic>

namespace {

std::atomic<int32_t> g_ticks{0};
int32_t injectedTicks() { return g_ticks.load(); }

// The adjuster is made once per process, so this executable holds only this
// scenario and the injected count is in place before the first reading.
TEST(MonotonicClock, SurvivesTheTickCountWrap)
{
    g_ticks = 2147483000;
    DW_platform::setTickSource(&injectedTicks);
    const double start = DW_monotonicNow();
    EXPECT_EQ(start, 0.0);

    g_ticks = 2147483640;
    const double beforeWrap = DW_monotonicNow();
    EXPECT_NEAR(beforeWrap - start, 0.64, 1e-6);

    // The signed limit passed: the clock advances by 0.01 s, not backwards.
    g_ticks = -2147483646;
    const double afterWrap = DW_monotonicNow();
    EXPECT_NEAR(afterWrap - beforeWrap, 0.01, 1e-6);

    // A reading up to 10 ticks back is ignored; one further back counts as a wrap.
    g_ticks = -2147483646 + 20;
    const double later = DW_monotonicNow();
    EXPECT_NEAR(later - afterWrap, 0.02, 1e-6);
    g_ticks = -2147483646 + 15;
    EXPECT_EQ(DW_monotonicNow(), later);
    g_ticks = -2147483646 + 10;
    EXPECT_EQ(DW_monotonicNow(), later);
    g_ticks = -2147483646 + 9;
    EXPECT_NEAR(DW_monotonicNow() - later, 4294967.296 - 0.011, 1e-6);

    DW_platform::setTickSource(nullptr);
}

} // namespace
