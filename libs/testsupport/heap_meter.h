#pragma once
// The heap and processor time of a program a test starts, measured inside
// the program: the test preloads the meter (heap_meter.cpp, the module
// zp_heap_meter) through the program's environment, marks the pieces of work
// it wants apart with a signal, and reads what the meter wrote at each mark
// and at the exit. The heap's peak is seen where the program is built with
// the address sanitizer (ZpTest::HeapPeak's hooks); elsewhere only the
// processor time is, and peakSeen() says so.

#include <testsupport/heap_peak.h>

#include <signal.h>

#ifdef QT_CORE_LIB
#include <QByteArray>
#include <QDeadlineTimer>
#include <QFile>
#include <QList>
#include <QProcessEnvironment>
#include <QString>
#include <QThread>

#include <sys/types.h>
#endif

#include <cstdint>
#include <string>
#include <vector>

namespace ZpTest {

// The environment variable naming the file the meter writes to.
inline constexpr char kHeapMeterFileVariable[] = "ZP_HEAP_METER_FILE";
// The signal that asks the meter for a mark.
inline constexpr int kHeapMeterMarkSignal = SIGUSR2;
inline constexpr char kHeapMeterMark[] = "mark";
inline constexpr char kHeapMeterExit[] = "exit";

#ifdef QT_CORE_LIB

// One line of the meter: the heap's peak since the last mark (or the
// start), what it held then, the process's processor time so far.
struct HeapMeterReading {
    std::string event;
    int64_t peak = -1;
    int64_t held = -1;
    int64_t cpuMs = -1;
};

class HeapMeter {
public:
    // Preloads the meter (the module's path) into the programs started with
    // env, each writing its lines to file.
    HeapMeter(QProcessEnvironment& env, const QString& module, const QString& file) : m_file(file)
    {
        QFile::remove(file);
        QString preload = env.value(QStringLiteral("LD_PRELOAD"));
        env.insert(QStringLiteral("LD_PRELOAD"), preload.isEmpty() ? module : module + QLatin1Char(':') + preload);
        env.insert(QString::fromLatin1(kHeapMeterFileVariable), file);
        // The sanitizer's runtime then comes after the meter in the loader's list.
        QString options = env.value(QStringLiteral("ASAN_OPTIONS"));
        env.insert(QStringLiteral("ASAN_OPTIONS"),
                   (options.isEmpty() ? QString() : options + QLatin1Char(':')) +
                       QStringLiteral("verify_asan_link_order=0"));
    }

    static constexpr bool peakSeen() { return HeapPeak::peakSeen(); }

    // Every line written so far.
    std::vector<HeapMeterReading> readings() const
    {
        std::vector<HeapMeterReading> out;
        QFile file(m_file);
        if (!file.open(QIODevice::ReadOnly))
            return out;
        for (const QByteArray& line : file.readAll().split('\n')) {
            const QList<QByteArray> words = line.split(' ');
            if (words.size() != 4)
                continue;
            HeapMeterReading r;
            r.event = words[0].toStdString();
            r.peak = words[1].mid(5).toLongLong();
            r.held = words[2].mid(5).toLongLong();
            r.cpuMs = words[3].mid(7).toLongLong();
            out.push_back(r);
        }
        return out;
    }

    // The last exit line, or an empty event when the program wrote none
    // (it ended without its exit handlers, or never started the meter).
    HeapMeterReading atExit() const
    {
        for (const HeapMeterReading& r : readings())
            if (r.event == kHeapMeterExit)
                return r;
        return {};
    }

    // Asks the program for a mark and waits for its line, at most limitMs;
    // an empty event when none came.
    HeapMeterReading mark(qint64 pid, int limitMs)
    {
        const size_t before = readings().size();
        if (::kill(pid_t(pid), kHeapMeterMarkSignal) != 0)
            return {};
        QDeadlineTimer deadline(limitMs);
        while (!deadline.hasExpired()) {
            const std::vector<HeapMeterReading> now = readings();
            if (now.size() > before)
                return now.back();
            QThread::msleep(5);
        }
        return {};
    }

private:
    QString m_file;
};

#endif

} // namespace ZpTest
