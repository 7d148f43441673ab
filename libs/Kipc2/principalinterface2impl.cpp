/*
 * Forwards a remote shutdown to the Kipc singleton; a ping returns without doing anything.
 */
#include <Kipc2/principalinterface2impl.h>

#include <Kipc2/kipc.h>

namespace Korvane {
namespace LibKipc2 {

void PrincipalInterface2Impl::shutdown() { Kipc::instance().shutdownOrb(); }

void PrincipalInterface2Impl::Ping() {}

} // namespace LibKipc2
} // namespace Korvane
