/*
 * Puts a servant into service and takes it out again. The constructor activates it at one of
 * Kipc's two adapters and stores its reference as text; deactivate(), which the destructor also
 * calls, goes back to the same adapter, chosen by the same name test. Kipc must be initialised
 * first and destroyed last.
 */
#include <Kipc2/kipcholders.h>

#include <cstdio>

namespace Korvane {
namespace LibKipc2 {

namespace {

// Call inside a catch block. An exception without a description, such as KipcException, passes on
// unchanged.
[[noreturn]] void rethrowAsServer2Exception()
{
    if (std::optional<std::string> text = describeCurrentException())
        throw Server2Exception(*text);
    throw;
}

} // namespace

// A null or empty name lets the root adapter choose the object id; otherwise the name itself
// becomes the id.
ServerBase::ServerBase(PortableServer::ServantBase* servant, const char* name)
    : m_name(name ? name : "")
{
    PortableServer::POA_var adapter;
    try {
        Kipc& kipc = Kipc::instance();
        adapter = m_name.empty() ? kipc.rootAdapter() : kipc.insAdapter();
        if (m_name.empty()) {
            m_objectId = adapter->activate_object(servant);
        } else {
            m_objectId = PortableServer::string_to_ObjectId(m_name.c_str());
            adapter->activate_object_with_id(m_objectId, servant);
        }
        m_active = true;
        CORBA::Object_var object = adapter->id_to_reference(m_objectId);
        CORBA::ORB_var orb = kipc.orb();
        CORBA::String_var text = orb->object_to_string(object);
        m_reference = text.in();
    } catch (...) {
        // No destructor runs after a throwing constructor, so a completed activation is undone
        // here.
        if (m_active) {
            try {
                adapter->deactivate_object(m_objectId);
            } catch (...) {
                // The activation failure is the one to report.
            }
        }
        // The creator's count is dropped on failure too, so the caller must not delete the
        // servant.
        servant->_remove_ref();
        rethrowAsServer2Exception();
    }
    // The adapter keeps its own count from here on.
    servant->_remove_ref();
}

ServerBase::~ServerBase()
{
    try {
        deactivate();
    } catch (const KipcException& e) {
        std::fprintf(stderr, "%s\n", e.message().c_str());
    }
}

void ServerBase::deactivate()
{
    if (!m_active)
        return;
    // Cleared first, so the destructor does not repeat a failed deactivation.
    m_active = false;
    if (!Kipc::beginDeactivation())
        return;
    try {
        Kipc& kipc = Kipc::instance();
        PortableServer::POA_var adapter = m_name.empty() ? kipc.rootAdapter() : kipc.insAdapter();
        adapter->deactivate_object(m_objectId);
    } catch (...) {
        Kipc::endDeactivation();
        rethrowAsServer2Exception();
    }
    Kipc::endDeactivation();
}

} // namespace LibKipc2
} // namespace Korvane
