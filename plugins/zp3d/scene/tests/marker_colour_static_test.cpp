// The markers' default colour read by a static initialiser of another file:
// it must already hold #808000 then, whatever the link order.

#include <zp3d/scene/overlay_preferences.h>

#include <gtest/gtest.h>

namespace {

const QRgb seenDuringStartUp = Zp3d::defaultMarkerColor.rgba();
const bool validDuringStartUp = Zp3d::defaultMarkerColor.isValid();

TEST(MarkerColour, ReadyForOtherFilesStaticInitialisers)
{
    EXPECT_TRUE(validDuringStartUp);
    EXPECT_EQ(seenDuringStartUp, 0xFF808000u);
    EXPECT_EQ(Zp3d::defaultMarkerColor, QColor(Qt::darkYellow));
}

} // namespace
