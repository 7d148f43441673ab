// Runs in a process of its own: CProperties must not exist before createAll().
#include <framework/settings/store.h>
#include <framework/settings/viewprefs.h>

#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace Zp5d {
namespace Settings {
namespace {

TEST(PropertiesLifetime, NullBeforeCreateAllThenOneObjectForTheRun)
{
    QTemporaryDir dir;
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, dir.path());
    EXPECT_EQ(CProperties::instance(), nullptr);
    createAll();
    CProperties* first = CProperties::instance();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->meshWidth().value(), 1);
    loadAll();
    resetAll();
    EXPECT_EQ(CProperties::instance(), first);
}

} // namespace
} // namespace Settings
} // namespace Zp5d
