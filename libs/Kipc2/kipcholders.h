#pragma once
// Holders over the ORB singleton: Server2 puts one servant into service and
// keeps its stringified reference for peers; Client2 turns a peer's
// stringified reference into a proxy of the expected interface.

#include <Kipc2/kipc.h>

#include <string>

namespace Korvane {
namespace LibKipc2 {

// A servant in service in one adapter: the root adapter under an id the
// adapter chooses (no name, or an empty one), or the adapter for chosen keys
// under the name's bytes. The holder owns the servant until activation
// succeeded; then the adapter holds the only count and the ORB deletes the
// servant when it is taken out of service.
class ServerBase {
public:
    ServerBase(const ServerBase&) = delete;
    ServerBase& operator=(const ServerBase&) = delete;

    // The servant's stringified object reference, typed with its most
    // derived interface.
    const std::string& reference() const { return m_reference; }
    const std::string& name() const { return m_name; }

    // Takes the servant out of service; nothing once the ORB was shut down
    // (the shutdown did) or when done before. Throws Server2Exception.
    void deactivate();

    // Deactivates when not done yet; a failure is written to standard error,
    // since a destructor may not throw (call deactivate() to see it).
    virtual ~ServerBase();

protected:
    // Throws Server2Exception; KipcException when there is no ORB.
    ServerBase(PortableServer::ServantBase* servant, const char* name);

private:
    std::string m_name;
    std::string m_reference;
    PortableServer::ObjectId_var m_objectId;
    bool m_active = false;
};

template <class Servant>
class Server2 : public ServerBase {
public:
    explicit Server2(Servant* servant, const char* name = nullptr) : ServerBase(servant, name) {}
};

// A narrowed proxy of a peer, released with the holder.
template <class Interface>
class Client2 {
public:
    using Pointer = typename Interface::_ptr_type;

    // An ORB exception (text that is no reference, a peer that cannot be
    // asked for its type) passes through; a reference of another interface
    // throws CreateClientError.
    explicit Client2(const char* reference)
    {
        CORBA::ORB_var orb = Kipc::instance().orb();
        CORBA::Object_var object = orb->string_to_object(reference);
        m_proxy = Interface::_narrow(object);
        if (CORBA::is_nil(m_proxy))
            throw CreateClientError("error narrowing received IOR (wrong interface type?)");
    }
    ~Client2() { CORBA::release(m_proxy); }
    Client2(const Client2&) = delete;
    Client2& operator=(const Client2&) = delete;

    Pointer operator->() const { return m_proxy; }
    Pointer get() const { return m_proxy; }

private:
    Pointer m_proxy = Interface::_nil();
};

} // namespace LibKipc2
} // namespace Korvane
