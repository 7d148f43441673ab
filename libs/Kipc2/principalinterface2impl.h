#pragma once
// The servant side of the principal interface that every server of the
// family offers: a remote shutdown ends the ORB's run loop, a ping answers.
// A program's servant derives from it and from its own interface's skeleton.

#include <LibKipc2.hh>

namespace Korvane {
namespace LibKipc2 {

class PrincipalInterface2Impl : public virtual POA_Korvane::LibKipc2::PrincipalInterface2 {
public:
    // Kipc::shutdownOrb on the singleton; returns before the ORB has stopped.
    void shutdown() override;
    void Ping() override;
};

} // namespace LibKipc2
} // namespace Korvane
