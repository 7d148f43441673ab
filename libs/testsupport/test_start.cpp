#include <testsupport/test_start.h>

#include <cstdlib>

namespace ZpTest {

void prepareTestProcess()
{
    setenv("DBUS_SESSION_BUS_ADDRESS", ZP_TEST_SESSION_BUS, 1);
}

} // namespace ZpTest
