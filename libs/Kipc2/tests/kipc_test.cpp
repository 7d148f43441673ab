// The ORB wrapper: one singleton that can be made again after it was
// destroyed, ORB failures turned into the library's texts, servants put into
// service in the right adapter and deleted by the ORB, peers' references
// narrowed or refused, and a remote shutdown that ends the run loop once.
#include <Kipc2/kipc.h>
#include <Kipc2/kipcholders.h>
#include <Kipc2/principalinterface2impl.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <stdexcept>
#include <thread>

namespace Korvane {
namespace LibKipc2 {
namespace {

// No ORB step of these tests takes more than a fraction of this.
constexpr std::chrono::seconds kWaitLimit(20);

// Waits for a background step; a step that never ends fails the run at once
// instead of hanging it.
void waitOrDie(std::future<void>& done, const char* what)
{
    // A future that is not ready within 20 seconds counts as hung.
    if (done.wait_for(kWaitLimit) != std::future_status::ready) {
        std::fprintf(stderr, "timed out: %s\n", what);
        // Returning or throwing here could still hang, because the destructor of a future from
        // std::async waits for its thread. _Exit ends the process without running destructors.
        std::_Exit(1);
    }
    // get() rethrows an exception that ended the background step, so it fails the calling test.
    done.get();
}

// Atomic because the ORB may delete a servant on a thread of its own while a test reads the count.
std::atomic<int> g_servantsAlive{0};

// Raises the count when built and lowers it when destroyed, so a test can see when the ORB deletes
// a servant it no longer holds a pointer to.
class CountedPrincipal : public PrincipalInterface2Impl {
public:
    CountedPrincipal() { ++g_servantsAlive; }
    ~CountedPrincipal() override { --g_servantsAlive; }
};

class Callback : public virtual POA_Korvane::LibKipc2::StartupCallback {
public:
    // The argument belongs to the caller and is good only during the call; the assignment to a
    // std::string copies its characters.
    void ProgramStarted(const char* ior) override { received = ior; }
    std::string received;
};

// Polls every 5 ms until the condition holds, for effects that may come after the call that caused
// them. False means the time ran out, so the caller's expectation fails instead of the run
// hanging.
bool eventually(const std::function<bool()>& condition)
{
    const auto end = std::chrono::steady_clock::now() + kWaitLimit;
    // The condition is tested before the clock, so one that already holds returns at once without
    // a sleep.
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Gives each test a fresh ORB without command line options. TearDown runs after the test body has
// ended, so holders that are local to a test are gone before the singleton is destroyed.
class Orb : public ::testing::Test {
protected:
    void SetUp() override
    {
        int argc = 0;
        Kipc::init(argc, nullptr);
    }
    void TearDown() override { Kipc::destroy(); }
};

TEST(KipcSingleton, LivesFromInitToDestroyAndCanBeMadeAgain)
{
    const std::string absent = "Korvane::LibKipc2::Kipc was not initialised or was already destroyed";
    try {
        Kipc::instance();
        FAIL() << "no instance expected";
    } catch (const KipcException& e) {
        EXPECT_EQ(e.message(), absent);
    }
    // The second round shows that destroy() leaves a state from which init() works again.
    for (int round = 0; round < 2; ++round) {
        int argc = 0;
        Kipc::init(argc, nullptr);
        CORBA::ORB_var orb = Kipc::instance().orb();
        EXPECT_FALSE(CORBA::is_nil(orb));
        // A refused second init must leave the first instance in place, for the destroy() below to
        // end.
        try {
            Kipc::init(argc, nullptr);
            FAIL() << "second init accepted";
        } catch (const KipcException& e) {
            EXPECT_EQ(e.message(), "Kipc was already initialized");
        }
        Kipc::destroy();
        EXPECT_THROW(Kipc::instance(), KipcException);
    }
    Kipc::destroy(); // nothing to destroy: no effect
}

TEST(KipcSingleton, OrbOptionsComeOffTheCommandLineAndABadOneFailsTheInit)
{
    char program[] = "viewer";
    char traceOption[] = "-ORBtraceLevel";
    char traceLevel[] = "0";
    char file[] = "plot.plt";
    // The words are writable arrays in a null-terminated list, like the argv of main, because the
    // ORB takes its options out of the list in place.
    char* words[] = {program, traceOption, traceLevel, file, nullptr};
    int argc = 4;
    Kipc::init(argc, words);
    // Of the four words the option and its value are gone, so the file name has moved from index 3
    // to index 1.
    EXPECT_EQ(argc, 2);
    EXPECT_STREQ(words[1], "plot.plt");
    Kipc::destroy();

    char unknownOption[] = "-ORBnoSuchOption";
    char value[] = "1";
    char* bad[] = {program, unknownOption, value, nullptr};
    argc = 3;
    try {
        Kipc::init(argc, bad);
        FAIL() << "unknown ORB option accepted";
    } catch (const KipcException& e) {
        // rfind with position 0 can match only at the start, so this checks the prefix and leaves
        // the minor code after it open.
        EXPECT_EQ(e.message().rfind(",CORBA::SystemException:INITIALIZE,minor:", 0), 0u) << e.message();
    }
    // The failed init left nothing behind.
    EXPECT_THROW(Kipc::instance(), KipcException);
    argc = 0;
    Kipc::init(argc, nullptr);
    Kipc::destroy();
}

TEST(KipcExceptions, EachKindOfFailureHasItsText)
{
    struct Case {
        std::function<void()> raise;
        const char* text;
    };
    // Each entry throws one kind of failure and gives the exact text expected for it; minor code
    // 7, for example, must show up as "minor:7".
    const Case cases[] = {
        {[] { throw CORBA::ORB::InvalidName(); }, ",CORBA::ORB::InvalidName:InvalidName"},
        {[] { throw CORBA::TRANSIENT(7, CORBA::COMPLETED_NO); }, ",CORBA::SystemException:TRANSIENT,minor:7"},
        {[] { throw PrincipalInterface2Exception("no"); }, ",CORBA::Exception: PrincipalInterface2Exception"},
        {[] { throw omniORB::fatalException("orb.cc", 42, "broken"); },
         ",omniORB::fatalException:\n  file: orb.cc\n  line: 42\n  mesg: broken"},
        {[] { throw std::runtime_error("disk full"); }, ",std::exception:what: disk full"},
    };
    for (const Case& c : cases) {
        try {
            c.raise();
        } catch (...) {
            // The function takes no argument and looks at the exception being handled, so it has
            // to be called inside the catch block.
            const std::optional<std::string> text = describeCurrentException();
            ASSERT_TRUE(text.has_value()) << c.text;
            EXPECT_EQ(*text, c.text);
        }
    }
    // Ours and anything else are not converted: they pass through.
    try {
        throw KipcException("ours");
    } catch (...) {
        EXPECT_FALSE(describeCurrentException().has_value());
    }
    const Server2Exception server("activation failed");
    // Server2Exception converts to its base, so a handler for KipcException catches a failed
    // activation too.
    const KipcException& base = server;
    EXPECT_EQ(base.message(), "activation failed");
}

TEST_F(Orb, ServantsGoIntoTheAdapterTheirNameChooses)
{
    Kipc& kipc = Kipc::instance();
    PortableServer::POA_var root = kipc.rootAdapter();
    PortableServer::POA_var ins = kipc.insAdapter();
    CORBA::ORB_var orb = kipc.orb();
    // No name and an empty name must both lead to the root adapter. The cast gives both list
    // elements the one type that the braced list needs.
    for (const char* name : {static_cast<const char*>(nullptr), ""}) {
        Server2<CountedPrincipal> server(new CountedPrincipal, name);
        CORBA::Object_var object = orb->string_to_object(server.reference().c_str());
        EXPECT_TRUE(object->_is_a("IDL:Korvane/LibKipc2/PrincipalInterface2:1.0"));
        // reference_to_id throws WrongAdapter for a reference that another adapter made, so no
        // exception proves that the servant is in the root adapter.
        EXPECT_NO_THROW(PortableServer::ObjectId_var id = root->reference_to_id(object));
    }
    Server2<CountedPrincipal> named(new CountedPrincipal, "probe");
    CORBA::Object_var object = orb->string_to_object(named.reference().c_str());
    PortableServer::ObjectId_var id = ins->reference_to_id(object);
    // An object id is a sequence of bytes; turned back into text it must be the name given to the
    // holder.
    CORBA::String_var key = PortableServer::ObjectId_to_string(id);
    EXPECT_STREQ(key.in(), "probe");
    EXPECT_THROW(PortableServer::ObjectId_var rootId = root->reference_to_id(object),
                 PortableServer::POA::WrongAdapter);
}

TEST_F(Orb, TheOrbDeletesAServantTakenOutOfService)
{
    // The counts below are compared with this starting value, not with zero, so servants left from
    // earlier tests do not matter.
    const int before = g_servantsAlive;
    {
        Server2<CountedPrincipal> server(new CountedPrincipal);
        EXPECT_EQ(g_servantsAlive, before + 1);
    }
    // The holder's destructor has deactivated the servant, but the deletion may follow later on
    // another thread, so the test waits for the count.
    EXPECT_TRUE(eventually([&] { return g_servantsAlive == before; }));
    EXPECT_EQ(Kipc::deactivationsInProgress(), 0);

    // A second servant under a name already in service is refused, and the
    // refused servant does not outlive the refusal.
    Server2<CountedPrincipal> first(new CountedPrincipal, "twice");
    try {
        // The constructor throws, so no destructor of this holder runs; the servant has to be
        // deleted on the failure path of the constructor itself.
        Server2<CountedPrincipal> second(new CountedPrincipal, "twice");
        FAIL() << "second activation under one name accepted";
    } catch (const Server2Exception& e) {
        EXPECT_EQ(e.message(), ",CORBA::Exception: ObjectAlreadyActive");
    }
    // Only the servant of the first holder is left. The refused one must be gone by the time the
    // exception is caught, hence no waiting here.
    EXPECT_EQ(g_servantsAlive, before + 1);
}

TEST_F(Orb, AHolderDestroyedAfterTheShutdownDeactivatesNothing)
{
    // Made with new so that the test can destroy the holder at a chosen moment, after the
    // shutdown.
    auto* server = new Server2<CountedPrincipal>(new CountedPrincipal);
    Kipc::instance().shutdownOrb();
    EXPECT_NO_THROW(server->deactivate());
    EXPECT_EQ(Kipc::deactivationsInProgress(), 0);
    EXPECT_NO_THROW(delete server);
}

TEST_F(Orb, ClientsNarrowOrRefuseAReference)
{
    Server2<CountedPrincipal> principal(new CountedPrincipal);
    // The plain pointer is kept to read what arrived. It stays good while callbackServer keeps the
    // servant in service, which is until the test ends.
    auto* callback = new Callback;
    Server2<Callback> callbackServer(callback);

    Client2<StartupCallback> client(callbackServer.reference().c_str());
    client->ProgramStarted("IOR:viewer");
    EXPECT_EQ(callback->received, "IOR:viewer");

    try {
        // The text is a proper reference, so it parses; the narrowing then gives nil, because the
        // servant does not offer the callback interface.
        Client2<StartupCallback> wrong(principal.reference().c_str());
        FAIL() << "a principal interface narrowed to the start-up callback";
    } catch (const CreateClientError& e) {
        EXPECT_EQ(e.message(), "error narrowing received IOR (wrong interface type?)");
    }
    // This text fails earlier, in string_to_object, and the ORB's own exception passes through
    // unchanged.
    EXPECT_THROW(Client2<StartupCallback> garbage("no reference at all"), CORBA::BAD_PARAM);
}

TEST_F(Orb, RemoteShutdownEndsTheRunLoopOnceAndPingAnswers)
{
    Server2<CountedPrincipal> server(new CountedPrincipal);
    // The loop may start after the shutdown came in: it ends all the same.
    std::future<void> loop = std::async(std::launch::async, [] { Kipc::instance().runOrb(); });

    Client2<PrincipalInterface2> client(server.reference().c_str());
    client->Ping();
    // A wait of zero only asks for the state: the ping must not have ended the loop.
    EXPECT_EQ(loop.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    client->shutdown();
    waitOrDie(loop, "run loop after a remote shutdown");

    // Capturing begins after the loop has ended, so the expected line comes from this second
    // shutdown call.
    testing::internal::CaptureStdout();
    Kipc::instance().shutdownOrb();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ORB was already shut down; ignoring call\n");
}

TEST_F(Orb, TheServerListensOnTheLoopbackInterfaceOnly)
{
    Server2<CountedPrincipal> server(new CountedPrincipal);
    // The profile of a stringified reference holds the host as text; the
    // loopback address must be there, and no other address of the machine.
    CORBA::ORB_var orb = Kipc::instance().orb();
    CORBA::Object_var object = orb->string_to_object(server.reference().c_str());
    omniIOR* ior = object->_PR_getobj()->_getIOR();
    const IOP::TaggedProfileList& profiles = ior->iopProfiles();
    // An assertion, since profiles[0] below may be read only when there is at least one profile.
    ASSERT_GE(profiles.length(), 1u);
    IIOP::ProfileBody body;
    IIOP::unmarshalProfile(profiles[0], body);
    EXPECT_STREQ(body.address.host, "127.0.0.1");
    // _getIOR handed over a counted reference, which is given back here.
    ior->release();
}

} // namespace
} // namespace LibKipc2
} // namespace Korvane
