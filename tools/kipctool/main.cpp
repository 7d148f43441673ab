// kipctool: plays the launcher of the viewer from a shell, to try the
// inter-process interface by hand.
//
//   kipctool run PROGRAM [ARGS...]
//       Starts PROGRAM ARGS... -KIPC_PARENT <own reference>, waits for the
//       program to hand back its reference (printed as "viewer=IOR:..."),
//       then runs the commands read from standard input, one per line, and
//       prints each answer. At the end of the input it waits for the program
//       to end (send "shutdown", or close its window).
//   kipctool call IOR COMMAND [ARGS...]
//       Runs one command on a viewer that is already running.
//
// Commands (fields separated by tabs when the line holds one, else by
// blanks):
//   load FILE [SETFILE [SUBTITLE]]    -> "plot N"
//   overlay ID FILE [SETFILE]         -> "ok"
//   destroy ID                        -> "ok"
//   ping | shutdown                   -> "ok"
// A failure prints "error: TEXT" (the viewer's reason) and the exit code of
// "call" is then 1.
#include <IZp5d.hh>
#include <Kipc2/kipc.h>
#include <Kipc2/kipcholders.h>

#include <QProcess>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace {

using namespace Korvane::LibKipc2;

// A program that has not called back by then is not going to.
constexpr std::chrono::seconds kStartLimit(120);

class Callback : public virtual POA_Korvane::LibKipc2::StartupCallback {
public:
    void ProgramStarted(const char* ior) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_viewer = ior;
        m_started.notify_all();
    }
    std::string waitForViewer(const QProcess& program)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        const auto end = std::chrono::steady_clock::now() + kStartLimit;
        while (m_viewer.empty() && program.state() != QProcess::NotRunning && std::chrono::steady_clock::now() < end)
            m_started.wait_for(lock, std::chrono::milliseconds(200));
        return m_viewer;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_started;
    std::string m_viewer;
};

QStringList words(const QString& line)
{
    if (line.contains(QLatin1Char('\t')))
        return line.split(QLatin1Char('\t'));
    return line.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
}

// Runs one command; prints its answer; false on a failure.
bool runCommand(IZp5d::Zp5dInterface_2_ptr viewer, const QStringList& w)
{
    const QString command = w.value(0);
    const auto arg = [&](int i) { return w.value(i).toUtf8(); };
    try {
        if (command == QLatin1String("load") && w.size() >= 2) {
            std::printf("plot %d\n", int(viewer->loadFile(arg(1).constData(), arg(2).constData(), arg(3).constData())));
        } else if (command == QLatin1String("overlay") && w.size() >= 3) {
            if (w.size() >= 4)
                viewer->addOverlay2(w[1].toInt(), arg(2).constData(), arg(3).constData());
            else
                viewer->addOverlay(w[1].toInt(), arg(2).constData());
            std::printf("ok\n");
        } else if (command == QLatin1String("destroy") && w.size() >= 2) {
            viewer->destroyPlot(w[1].toInt());
            std::printf("ok\n");
        } else if (command == QLatin1String("ping")) {
            viewer->Ping();
            std::printf("ok\n");
        } else if (command == QLatin1String("shutdown")) {
            viewer->shutdown();
            std::printf("ok\n");
        } else {
            std::printf("error: unknown command or missing arguments: %s\n", qPrintable(w.join(QLatin1Char(' '))));
            return false;
        }
    } catch (const IZp5d::Zp5dError& e) {
        std::printf("error: %s\n", e.message.in());
        return false;
    } catch (const CORBA::Exception& e) {
        std::printf("error: CORBA exception %s\n", e._name());
        return false;
    }
    std::fflush(stdout);
    return true;
}

int usage()
{
    std::fputs("usage: kipctool run PROGRAM [ARGS...]\n"
               "       kipctool call IOR COMMAND [ARGS...]\n"
               "commands: load FILE [SETFILE [SUBTITLE]] | overlay ID FILE [SETFILE] | destroy ID | ping | shutdown\n",
               stderr);
    return 2;
}

int run(int argc, char** argv)
{
    auto* callback = new Callback;
    Server2<Callback> server(callback);
    CORBA::ORB_var orb = Kipc::instance().orb();
    std::thread loop([&] { orb->run(); });

    QStringList arguments;
    for (int i = 3; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    arguments << QStringLiteral("-KIPC_PARENT") << QString::fromStdString(server.reference());
    QProcess program;
    program.setProcessChannelMode(QProcess::ForwardedChannels);
    program.start(QString::fromLocal8Bit(argv[2]), arguments);
    int rc = 0;
    if (!program.waitForStarted(-1)) {
        std::fprintf(stderr, "kipctool: cannot start %s\n", argv[2]);
        rc = 1;
    } else {
        const std::string reference = callback->waitForViewer(program);
        if (reference.empty()) {
            std::fprintf(stderr, "kipctool: the program did not hand back its reference\n");
            rc = 1;
        } else {
            std::printf("viewer=%s\n", reference.c_str());
            std::fflush(stdout);
            Client2<IZp5d::Zp5dInterface_2> viewer(reference.c_str());
            std::string line;
            while (std::getline(std::cin, line)) {
                const QStringList w = words(QString::fromUtf8(line.c_str()));
                if (!w.isEmpty())
                    runCommand(viewer.get(), w);
            }
        }
        program.waitForFinished(-1);
    }
    Kipc::instance().shutdownOrb();
    loop.join();
    return rc;
}

} // namespace

int main(int argc, char** argv)
{
    // Each answer shows as soon as it is known, also through a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    if (argc < 3)
        return usage();
    int none = 0;
    Kipc::init(none, nullptr);
    int rc = 0;
    try {
        if (std::strcmp(argv[1], "run") == 0) {
            rc = run(argc, argv);
        } else if (std::strcmp(argv[1], "call") == 0 && argc >= 4) {
            Client2<IZp5d::Zp5dInterface_2> viewer(argv[2]);
            QStringList w;
            for (int i = 3; i < argc; ++i)
                w << QString::fromLocal8Bit(argv[i]);
            rc = runCommand(viewer.get(), w) ? 0 : 1;
        } else {
            rc = usage();
        }
    } catch (const KipcException& e) {
        std::fprintf(stderr, "kipctool: %s\n", e.message().c_str());
        rc = 1;
    } catch (const CORBA::Exception& e) {
        std::fprintf(stderr, "kipctool: CORBA exception %s\n", e._name());
        rc = 1;
    }
    Kipc::destroy();
    return rc;
}
