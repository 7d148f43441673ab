/*
 * Checks that, with no properties object in existence, the font routines take the application font
 * family at 10 points and do not create the object themselves.
 */
#include <framework/plotutils/scaledfonts.h>
#include <framework/settings/viewprefs.h>

#include <gtest/gtest.h>

using namespace Zp5d;

TEST(ScaledFontNoPreferences, ApplicationFontAtTenPoints)
{
    // An existing instance would hide the fallback, so the test stops here.
    ASSERT_EQ(Settings::CProperties::instance(), nullptr);
    const QFont font = scaledFont0012(1000, 800);
    EXPECT_EQ(font.family(), QFont().family());
    EXPECT_EQ(font.pointSizeF(), static_cast<double>(static_cast<float>(10 * 800 * static_cast<double>(0.0012f))));
    EXPECT_EQ(fixedFont80().pointSizeF(), 8.0);
    EXPECT_EQ(Settings::CProperties::instance(), nullptr); // nothing made on the way
}
