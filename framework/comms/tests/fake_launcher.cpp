// A launcher of the family for the tests: it serves the start-up callback,
// prints its own reference ("ior=...") and that of an object of another
// interface ("other=..."), then runs commands read from standard input, one
// per line, fields separated by tabs, and prints one answer line for each:
//   wait-started [SECONDS]     started IOR | start-timeout (default limit: the hang bound)
//   load FILE SET SUB          ok ID | error ZPERR MESSAGE | exception NAME
//   overlay ID FILE            ok | error ...
//   overlay2 ID FILE SET       ok | error ...
//   destroy ID                 ok | error ...
//   ping | shutdown            ok | exception NAME
//   bg TAG COMMAND...          (later) TAG ANSWER, the command run on a thread
//   join                       joined, once every bg command answered
#include <testsupport/hang_bound.h>

//   quit                       ends the launcher
// "--raise" makes the start-up callback raise its exception.
#include <IZp5d.hh>
#include <Kipc2/kipc.h>
#include <Kipc2/kipcholders.h>
#include <Kipc2/principalinterface2impl.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace Korvane::LibKipc2;

// A viewer that has not called back by then never will.
constexpr std::chrono::seconds kStartLimit(kHangBoundMs / 1000);
// No remote call of the tests takes this long; a hung viewer fails the call.
constexpr CORBA::ULong kCallLimitMilliseconds = kHangBoundMs;

std::mutex g_outputMutex;

void say(const std::string& line)
{
    std::lock_guard<std::mutex> lock(g_outputMutex);
    std::cout << line << std::endl;
}

class Callback : public virtual POA_Korvane::LibKipc2::StartupCallback {
public:
    explicit Callback(bool raise) : m_raise(raise) {}

    void ProgramStarted(const char* ior) override
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_viewer = ior;
        }
        m_started.notify_all();
        if (m_raise)
            throw PrincipalInterface2Exception("launcher refuses");
    }
    // The viewer's reference, or empty after the time limit.
    std::string waitForViewer(std::chrono::seconds limit)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_started.wait_for(lock, limit, [this] { return !m_viewer.empty(); });
        return m_viewer;
    }

private:
    bool m_raise;
    std::mutex m_mutex;
    std::condition_variable m_started;
    std::string m_viewer;
};

std::vector<std::string> fields(const std::string& line)
{
    std::vector<std::string> out;
    std::stringstream stream(line);
    std::string field;
    while (std::getline(stream, field, '\t'))
        out.push_back(field);
    return out;
}

std::string field(const std::vector<std::string>& f, size_t i) { return i < f.size() ? f[i] : std::string(); }

CORBA::Long number(const std::vector<std::string>& f, size_t i) { return CORBA::Long(std::stol(field(f, i))); }

std::string run(IZp5d::Zp5dInterface_2_ptr viewer, const std::vector<std::string>& f)
{
    const std::string command = field(f, 0);
    try {
        if (command == "load")
            return "ok " + std::to_string(viewer->loadFile(field(f, 1).c_str(), field(f, 2).c_str(), field(f, 3).c_str()));
        if (command == "overlay")
            viewer->addOverlay(number(f, 1), field(f, 2).c_str());
        else if (command == "overlay2")
            viewer->addOverlay2(number(f, 1), field(f, 2).c_str(), field(f, 3).c_str());
        else if (command == "destroy")
            viewer->destroyPlot(number(f, 1));
        else if (command == "ping")
            viewer->Ping();
        else if (command == "shutdown")
            viewer->shutdown();
        else
            return "unknown " + command;
        return "ok";
    } catch (const IZp5d::Zp5dError& e) {
        return "error " + std::to_string(e.zperr) + " " + e.message.in();
    } catch (const CORBA::Exception& e) {
        return std::string("exception ") + e._name();
    }
}

} // namespace

int main(int argc, char** argv)
{
    const bool raise = argc > 1 && std::strcmp(argv[1], "--raise") == 0;
    int none = 0;
    Kipc::init(none, nullptr);
    omniORB::setClientCallTimeout(kCallLimitMilliseconds);
    auto* callback = new Callback(raise);
    auto* server = new Server2<Callback>(callback);
    auto* other = new Server2<PrincipalInterface2Impl>(new PrincipalInterface2Impl);
    CORBA::ORB_var orb = Kipc::instance().orb();
    std::thread loop([&] { orb->run(); });
    say("ior=" + server->reference());
    say("other=" + other->reference());

    std::unique_ptr<Client2<IZp5d::Zp5dInterface_2>> viewer;
    std::vector<std::thread> background;
    std::string line;
    while (std::getline(std::cin, line)) {
        const std::vector<std::string> f = fields(line);
        const std::string command = field(f, 0);
        if (command == "quit")
            break;
        if (command == "wait-started") {
            const std::string limit = field(f, 1);
            const std::string reference =
                callback->waitForViewer(limit.empty() ? kStartLimit : std::chrono::seconds(std::stol(limit)));
            if (reference.empty()) {
                say("start-timeout");
                continue;
            }
            try {
                viewer.reset(new Client2<IZp5d::Zp5dInterface_2>(reference.c_str()));
                say("started " + reference);
            } catch (...) {
                say("not-a-viewer");
            }
            continue;
        }
        if (command == "join") {
            for (std::thread& t : background)
                t.join();
            background.clear();
            say("joined");
            continue;
        }
        if (!viewer) {
            say("no-viewer");
            continue;
        }
        if (command == "bg") {
            const std::string tag = field(f, 1);
            const std::vector<std::string> rest(f.begin() + std::min<size_t>(2, f.size()), f.end());
            IZp5d::Zp5dInterface_2_ptr proxy = viewer->get();
            background.emplace_back([tag, rest, proxy] { say(tag + " " + run(proxy, rest)); });
            continue;
        }
        say(run(viewer->get(), f));
    }
    for (std::thread& t : background)
        t.join();
    viewer.reset();
    Kipc::instance().shutdownOrb();
    loop.join();
    delete other;
    delete server;
    Kipc::destroy();
    return 0;
}
