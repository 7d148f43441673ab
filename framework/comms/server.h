#pragma once
// The viewer's servant. The ORB calls it on its own worker threads; each of
// the four viewer operations becomes a command message that the GUI thread
// runs (views, plug-ins and OpenGL live there), and the call waits for it
// and answers with the message's status. Ping and shutdown come ready from
// the principal-interface servant and never involve the GUI thread.

#include <IZp5d.hh>
#include <Kipc2/principalinterface2impl.h>

namespace Zp5d {
namespace Comms {

class CServer : public Korvane::LibKipc2::PrincipalInterface2Impl, public virtual POA_IZp5d::Zp5dInterface_2 {
public:
    CORBA::Long loadFile(const char* fileName, const char* setFileName, const char* subTitle) override;
    void addOverlay(CORBA::Long plotId, const char* fileName) override;
    void destroyPlot(CORBA::Long plotId) override;
    void addOverlay2(CORBA::Long plotId, const char* fileName, const char* setFileName) override;
};

} // namespace Comms
} // namespace Zp5d
