/*
 * Holds the process's single ORB together with its two adapters. init() builds a complete record
 * before publishing it in g_instance, instance() hands it out, and destroy() withdraws it and then
 * destroys the ORB. The lock guards the pointer, the shut-down flag and the deactivation count,
 * but is not held while runOrb() serves requests. ORB failures are turned into KipcException
 * through describeCurrentException().
 */
#include <Kipc2/kipc.h>

#include <condition_variable>
#include <cstdio>
#include <mutex>

namespace Korvane {
namespace LibKipc2 {

namespace {

// One lock for the singleton pointer, the shut-down flag and the count of
// deactivations; made before main and kept until the process ends.
std::mutex g_mutex;
std::condition_variable g_deactivationsDone;
Kipc* g_instance = nullptr;

// The ORB identifier every program of the family initialises.
constexpr const char* kOrbId = "omniORB4";

} // namespace

KipcException::KipcException(std::string text) : m_text(std::move(text)) {}
KipcException::~KipcException() = default;
std::string KipcException::message() const { return m_text; }

// The base gets a copy and is initialised first, so moving the text into the member afterwards is
// sound.
Server2Exception::Server2Exception(std::string text) : KipcException(text), m_text(std::move(text)) {}
std::string Server2Exception::message() const { return m_text; }

CreateClientError::CreateClientError(std::string text) : KipcException(text), m_text(std::move(text)) {}
std::string CreateClientError::message() const { return m_text; }

std::optional<std::string> describeCurrentException()
{
    try {
        // Rethrows the exception that the caller is handling, to sort it by type. The derived
        // CORBA types must come before CORBA::Exception, which would otherwise catch them and lose
        // the minor code. After the return the caller's exception is still current, so its own
        // bare throw works.
        throw;
    } catch (const CORBA::ORB::InvalidName& e) {
        return std::string(",CORBA::ORB::InvalidName:") + e._name();
    } catch (const CORBA::SystemException& e) {
        return std::string(",CORBA::SystemException:") + e._name() + ",minor:" + std::to_string(e.minor());
    } catch (const CORBA::Exception& e) {
        return std::string(",CORBA::Exception: ") + e._name();
    } catch (const omniORB::fatalException& e) {
        return std::string(",omniORB::fatalException:\n  file: ") + e.file() + "\n  line: " + std::to_string(e.line())
            + "\n  mesg: " + e.errmsg();
    } catch (const std::exception& e) {
        return std::string(",std::exception:what: ") + e.what();
    } catch (...) {
        return std::nullopt;
    }
}

void Kipc::init(int& argc, char** argv)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_instance)
        throw KipcException("Kipc was already initialized");
    // Owned locally until the end, so a failure on the way frees the record and a later init() can
    // try again.
    std::unique_ptr<Kipc> record(new Kipc);
    try {
        const char* options[][2] = {{"nativeCharCodeSet", "UTF-8"}, {"endPoint", kLoopbackEndPoint}, {nullptr, nullptr}};
        if (argc == 0) {
            // Kept in the record, so that the array lives as long as the ORB that was given it.
            record->m_ownArguments.reset(new char*[1]{nullptr});
            argv = record->m_ownArguments.get();
        }
        record->m_orb = CORBA::ORB_init(argc, argv, kOrbId, options);
        CORBA::Object_var root = record->m_orb->resolve_initial_references("RootPOA");
        record->m_rootAdapter = PortableServer::POA::_narrow(root);
        CORBA::Object_var ins = record->m_orb->resolve_initial_references("omniINSPOA");
        record->m_insAdapter = PortableServer::POA::_narrow(ins);
        PortableServer::POAManager_var rootManager = record->m_rootAdapter->the_POAManager();
        // An adapter manager starts out holding requests back; until it is activated, calls would
        // wait unanswered.
        rootManager->activate();
        PortableServer::POAManager_var insManager = record->m_insAdapter->the_POAManager();
        insManager->activate();
    } catch (...) {
        // Still nil when ORB_init itself failed, and then there is nothing to destroy.
        if (!CORBA::is_nil(record->m_orb)) {
            try {
                record->m_orb->destroy();
            } catch (...) {
                // The first failure is the one to report.
            }
        }
        if (std::optional<std::string> text = describeCurrentException())
            throw KipcException(*text);
        throw;
    }
    g_instance = record.release();
}

// The lock covers only the lookup. The reference is valid until destroy(), so callers must not
// keep it beyond that.
Kipc& Kipc::instance()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_instance)
        throw KipcException("Korvane::LibKipc2::Kipc was not initialised or was already destroyed");
    return *g_instance;
}

void Kipc::destroy()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_instance)
        return;
    std::unique_ptr<Kipc> record(g_instance);
    // Cleared before the ORB is destroyed, so even a failure below leaves no singleton behind.
    g_instance = nullptr;
    try {
        record->m_orb->destroy();
    } catch (...) {
        if (std::optional<std::string> text = describeCurrentException())
            throw KipcException(*text);
        throw;
    }
}

Kipc::~Kipc() = default; // adapters before the ORB: members go in reverse order

// The duplicate belongs to the caller, who normally puts it into a _var that releases it.
CORBA::ORB_ptr Kipc::orb() const { return CORBA::ORB::_duplicate(m_orb); }

PortableServer::POA_ptr Kipc::rootAdapter() const { return PortableServer::POA::_duplicate(m_rootAdapter); }

PortableServer::POA_ptr Kipc::insAdapter() const { return PortableServer::POA::_duplicate(m_insAdapter); }

void Kipc::shutdownOrb()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (m_shutDown) {
        std::fputs("ORB was already shut down; ignoring call\n", stdout);
        std::fflush(stdout);
        return;
    }
    // False means not to wait: an upcall that waited would be waiting for its own completion. The
    // flag is set afterwards, so it stays false if this call throws.
    m_orb->shutdown(false);
    m_shutDown = true;
}

void Kipc::runOrb()
{
    // Runs without the lock, since shutdownOrb() needs it to end the loop.
    CORBA::ORB_var orb = this->orb();
    try {
        orb->run();
    } catch (const CORBA::BAD_INV_ORDER&) {
        // Taking the lock waits for a shutdownOrb() still in progress, so the flag is set by the
        // time it is read. Without a shutdown the error is a real one and passes on.
        std::lock_guard<std::mutex> lock(g_mutex);
        if (!m_shutDown)
            throw;
    }
}

// Tests the pointer itself because instance() would take the same non-recursive lock again. Each
// true answer must be matched by one endDeactivation(), a false one by none.
bool Kipc::beginDeactivation()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_instance)
        throw KipcException("Korvane::LibKipc2::Kipc was not initialised or was already destroyed");
    if (g_instance->m_shutDown)
        return false;
    ++g_instance->m_deactivations;
    return true;
}

void Kipc::endDeactivation()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // The singleton may have been destroyed since the matching begin; the count went with it.
    if (g_instance && --g_instance->m_deactivations == 0)
        g_deactivationsDone.notify_all();
}

std::int32_t Kipc::deactivationsInProgress()
{
    std::lock_guard<std::mutex> lock(g_mutex);
    return g_instance ? g_instance->m_deactivations : 0;
}

} // namespace LibKipc2
} // namespace Korvane
