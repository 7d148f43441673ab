#pragma once
// The process-wide ORB of a program of the family: initialised once with the
// UTF-8 native code set, listening on the loopback interface, with the root
// adapter and the adapter for chosen object keys active; shut down once and
// destroyed. Every failure leaves as one of the library's exceptions, whose
// text names the ORB exception that caused it.

#include <omniORB4/CORBA.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace Korvane {
namespace LibKipc2 {

// The library's failures; each carries one text.
class KipcException {
public:
    explicit KipcException(std::string text);
    virtual ~KipcException();
    virtual std::string message() const;

private:
    std::string m_text;
};

// Putting a servant into service or taking it out failed.
class Server2Exception : public KipcException {
public:
    explicit Server2Exception(std::string text);
    std::string message() const override;

private:
    std::string m_text;
};

// A peer's reference is not of the expected interface.
class CreateClientError : public KipcException {
public:
    explicit CreateClientError(std::string text);
    std::string message() const override;

private:
    std::string m_text;
};

// The text for the exception in flight (call inside a catch block): an ORB,
// omniORB or standard exception becomes ",CORBA::SystemException:TRANSIENT,
// minor:..." and the like; any other exception gives nothing, and the caller
// lets it pass unchanged.
std::optional<std::string> describeCurrentException();

class Kipc {
public:
    // The ORB's address unless the ORB's own configuration adds others: a
    // peer on another machine cannot reach the server. Port chosen by the
    // system.
    static constexpr const char* kLoopbackEndPoint = "giop:tcp:127.0.0.1:";

    // Makes the singleton. argc/argv are handed to the ORB, which removes its
    // own "-ORB" words; argc 0 gives the ORB an argument list of one null
    // entry. Throws KipcException (also when it exists already).
    static void init(int& argc, char** argv);
    // Throws KipcException when there is none.
    static Kipc& instance();
    // Destroys the ORB and the singleton (with or without a shutdown before);
    // nothing without one. Throws KipcException.
    static void destroy();

    // New references: the caller releases them.
    CORBA::ORB_ptr orb() const;
    PortableServer::POA_ptr rootAdapter() const;
    PortableServer::POA_ptr insAdapter() const;

    // Asks the ORB to shut down without waiting; the ORB's run loop returns
    // once it has. A second call only says so on standard output. Safe from
    // an upcall.
    void shutdownOrb();

    // Serves requests until the ORB shuts down. A shutdown that came in
    // before the loop started (a fast remote caller) ends it at once instead
    // of failing.
    void runOrb();

    // Around a server holder's deactivation: begin answers false (and counts
    // nothing) once the ORB was shut down, which took every servant out of
    // service already.
    static bool beginDeactivation();
    static void endDeactivation();
    static std::int32_t deactivationsInProgress();

    Kipc(const Kipc&) = delete;
    Kipc& operator=(const Kipc&) = delete;
    // Only destroy() deletes the record.
    ~Kipc();

private:
    Kipc() = default;

    std::unique_ptr<char*[]> m_ownArguments;
    CORBA::ORB_var m_orb;
    PortableServer::POA_var m_rootAdapter;
    PortableServer::POA_var m_insAdapter;
    bool m_shutDown = false;
    std::int32_t m_deactivations = 0;
};

} // namespace LibKipc2
} // namespace Korvane
