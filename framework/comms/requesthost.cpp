#include <framework/comms/requesthost.h>

#include <atomic>

namespace Zp5d {
namespace Comms {

namespace {

// Read by the ORB's worker threads, set by the GUI thread.
std::atomic<CRequestHost*> g_host{nullptr};

} // namespace

CRequestHost::~CRequestHost() = default;

CRequestHost* CRequestHost::instance() { return g_host.load(); }

CRequestHost* CRequestHost::setInstance(CRequestHost* host) { return g_host.exchange(host); }

} // namespace Comms
} // namespace Zp5d
