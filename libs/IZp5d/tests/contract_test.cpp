// The remote interface contract: the identifiers launchers of the family
// rely on, the bases a viewer's reference answers to (so that a launcher
// knowing only an older interface can narrow it), the error that carries a
// reason, UTF-8 text arriving intact, and operation names matched exactly.
#include <IZp5d.hh>
#include <Kipc2/kipc.h>
#include <Kipc2/kipcholders.h>
#include <Kipc2/principalinterface2impl.h>

#include <gtest/gtest.h>

#include <string>

namespace {

using Korvane::LibKipc2::Client2;
using Korvane::LibKipc2::Kipc;
using Korvane::LibKipc2::PrincipalInterface2Impl;
using Korvane::LibKipc2::Server2;

// Stands in for a real viewer: each operation records its arguments, joined by "|", so that a test
// can compare what arrived with what the client sent.
class Viewer : public PrincipalInterface2Impl, public virtual POA_IZp5d::Zp5dInterface_2 {
public:
    CORBA::Long loadFile(const char* fileName, const char* setFileName, const char* subTitle) override
    {
        // Recorded before the error is thrown, so a failing call leaves its arguments behind too.
        received = std::string(fileName) + "|" + setFileName + "|" + subTitle;
        // This one file name selects the error path; any other name yields the fixed plot id 42.
        if (std::string(fileName) == "missing")
            throw IZp5d::Zp5dError(0, "File not found");
        return 42;
    }
    void addOverlay(CORBA::Long plotId, const char* fileName) override
    {
        received = std::to_string(plotId) + "|" + fileName;
    }
    void destroyPlot(CORBA::Long plotId) override { received = std::to_string(plotId); }
    void addOverlay2(CORBA::Long plotId, const char* fileName, const char* setFileName) override
    {
        received = std::to_string(plotId) + "|" + fileName + "|" + setFileName;
    }
    // Overwritten by each recorded call, so a test checks it before making the next one. The calls
    // are synchronous, so the text is in place once the client call returns.
    std::string received;
};

// Gives each test its own ORB, a viewer in service and an object reference made from the viewer's
// reference text, as a launcher would obtain it.
class Contract : public ::testing::Test {
protected:
    void SetUp() override
    {
        int argc = 0;
        // With argc 0, init() supplies the ORB's argument list itself, so a null argv is fine
        // here.
        Kipc::init(argc, nullptr);
        viewer = new Viewer;
        server = new Server2<Viewer>(viewer);
        orb = Kipc::instance().orb();
        // Left as a plain object and not narrowed, so that tests can ask it for its interfaces and
        // send it operation names of their own.
        object = orb->string_to_object(server->reference().c_str());
    }
    void TearDown() override
    {
        // References are released and the server is deleted while the ORB still exists; taking a
        // servant out of service needs the Kipc singleton, which destroy() removes. The viewer is
        // not deleted here, since the adapter holds it.
        object = CORBA::Object::_nil();
        orb = CORBA::ORB::_nil();
        delete server;
        Kipc::destroy();
    }
    Viewer* viewer = nullptr; // the adapter's
    Server2<Viewer>* server = nullptr;
    CORBA::ORB_var orb;
    CORBA::Object_var object;
};

// Needs neither an ORB nor the fixture: the ids are constants of the generated classes, and the
// Any is filled and read locally.
TEST(ContractIds, RepositoryIdsAreTheFamilysOwn)
{
    EXPECT_STREQ(IZp5d::Zp5dError::_PD_repoId, "IDL:IZp5d/Zp5dError:1.0");
    EXPECT_STREQ(Korvane::LibKipc2::PrincipalInterface2Exception::_PD_repoId,
                 "IDL:Korvane/LibKipc2/PrincipalInterface2Exception:1.0");
    EXPECT_STREQ(Korvane::LibKipc2::PrincipalInterface2::_PD_repoId, "IDL:Korvane/LibKipc2/PrincipalInterface2:1.0");
    EXPECT_STREQ(Korvane::LibKipc2::StartupCallback::_PD_repoId, "IDL:Korvane/LibKipc2/StartupCallback:1.0");
    EXPECT_STREQ(IZp5d::Zp5dInterface::_PD_repoId, "IDL:IZp5d/Zp5dInterface:1.0");
    EXPECT_STREQ(IZp5d::Zp5dInterface_2::_PD_repoId, "IDL:IZp5d/Zp5dInterface_2:1.0");
    // The error's members, in order; the exception travels inside an Any.
    const IZp5d::Zp5dError error(0, "Plot not found");
    CORBA::Any any;
    any <<= error;
    const IZp5d::Zp5dError* back = nullptr;
    // The pointer refers into the Any, which keeps ownership, so it is not deleted. A failed
    // extraction leaves nothing to read, hence the assertion that stops the test.
    ASSERT_TRUE(any >>= back);
    EXPECT_EQ(back->zperr, 0);
    EXPECT_STREQ(back->message.in(), "Plot not found");
}

// The cases hold the viewer's own interface and its bases, then two ids that must be refused: an
// interface it does not implement and one that differs from a real id only in letter case.
TEST_F(Contract, TheViewersReferenceAnswersForEachBase)
{
    const struct {
        const char* id;
        bool answers;
    } cases[] = {
        {"IDL:IZp5d/Zp5dInterface_2:1.0", true},
        {"IDL:IZp5d/Zp5dInterface:1.0", true},
        {"IDL:Korvane/LibKipc2/PrincipalInterface2:1.0", true},
        {"IDL:omg.org/CORBA/Object:1.0", true},
        {"IDL:Korvane/LibKipc2/StartupCallback:1.0", false},
        {"IDL:izp5d/zp5dinterface:1.0", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(object->_is_a(c.id), c.answers) << c.id;

    // A launcher that knows only the first interface, or only the principal
    // one, narrows and uses the reference.
    Client2<IZp5d::Zp5dInterface> older(server->reference().c_str());
    // The 42 shows that the call through the older interface reached the viewer's own loadFile().
    EXPECT_EQ(older->loadFile("a.plt", "", ""), 42);
    Client2<Korvane::LibKipc2::PrincipalInterface2> principal(server->reference().c_str());
    principal->Ping();
}

TEST_F(Contract, ErrorsCarryTheirReasonAndTextArrivesAsUtf8)
{
    Client2<IZp5d::Zp5dInterface_2> client(server->reference().c_str());
    try {
        client->loadFile("missing", "", "");
        // Without this line a call that raised nothing would let the test pass unnoticed.
        FAIL() << "no error raised";
    } catch (const IZp5d::Zp5dError& e) {
        EXPECT_EQ(e.zperr, 0);
        EXPECT_STREQ(e.message.in(), "File not found");
    }
    // The escapes spell one two-byte and two three-byte UTF-8 characters. A hex escape runs on
    // over following hex digits, so take care which letter comes straight after one.
    const std::string name = "/d\xC3\xA4ten/\xE6\x97\xA5\xE6\x9C\xAC.plt";
    // The negative id, and the largest 32-bit one below, check that sign and range survive the
    // trip.
    client->addOverlay2(-3, name.c_str(), "s.setx");
    EXPECT_EQ(viewer->received, "-3|" + name + "|s.setx");
    client->addOverlay(2147483647, "x");
    EXPECT_EQ(viewer->received, "2147483647|x");
    client->destroyPlot(9);
    EXPECT_EQ(viewer->received, "9");
    EXPECT_EQ(client->loadFile("f", "g", "h"), 42);
    EXPECT_EQ(viewer->received, "f|g|h");
}

// Calls are built by name at run time, because the generated client classes cannot send a misspelt
// operation.
TEST_F(Contract, OperationNamesMatchExactly)
{
    // The dynamic interface keeps a system exception in the request's
    // environment instead of throwing it.
    const auto failure = [&](const char* name) -> std::string {
        CORBA::Request_var request = object->_request(name);
        request->invoke();
        CORBA::Exception* raised = request->env()->exception();
        // The exception belongs to the request's environment, so its name is copied out before the
        // request is released; an empty text means that the call succeeded.
        return raised ? raised->_name() : "";
    };
    for (const char* name : {"ping", "PING", "loadfile", "Shutdown", "destroyplot", "noSuchOperation"})
        EXPECT_EQ(failure(name), "BAD_OPERATION") << name;
    // The counterpart with the exact name: it shows that the failures above come from the names
    // and not from the way the calls are made.
    EXPECT_EQ(failure("Ping"), "");
}

} // namespace
