#pragma once
// The test side of the fake launcher program: starts it, reads the
// references it prints, sends it command lines and reads its answers. Every
// wait has a limit; while waiting, the caller's Qt events can be processed,
// so that a viewer running in the test's own GUI thread can answer.

#include <testsupport/group_process.h>
#include <testsupport/hang_bound.h>

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QString>
#include <QStringList>

class FakeLauncher {
public:
    // Any answer of the launcher comes within this; a slower one is a hang.
    static constexpr int kAnswerLimitMs = kHangBoundMs;

    FakeLauncher(const QString& program, const QStringList& arguments = {})
    {
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(program, arguments);
        if (!m_process.waitForStarted(kAnswerLimitMs))
            return;
        ior = valueOf(answer(false), QStringLiteral("ior="));
        other = valueOf(answer(false), QStringLiteral("other="));
    }
    ~FakeLauncher()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        send(QStringLiteral("quit"));
        m_process.finishWithin(kAnswerLimitMs);
    }
    FakeLauncher(const FakeLauncher&) = delete;
    FakeLauncher& operator=(const FakeLauncher&) = delete;

    bool isReady() const { return ior.startsWith(QLatin1String("IOR:")); }

    void send(const QString& line)
    {
        m_process.write(line.toUtf8() + '\n');
        m_process.waitForBytesWritten(kAnswerLimitMs);
    }

    // The next answer line without its line end; "<timeout>" when none came.
    QString answer(bool processEvents = true, int limitMs = kAnswerLimitMs)
    {
        QDeadlineTimer deadline(limitMs);
        while (!m_process.canReadLine()) {
            if (deadline.hasExpired() || m_process.state() == QProcess::NotRunning)
                return QStringLiteral("<timeout>");
            if (processEvents)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            m_process.waitForReadyRead(5);
        }
        return QString::fromUtf8(m_process.readLine()).trimmed();
    }

    QString call(const QString& line, bool processEvents = true)
    {
        send(line);
        return answer(processEvents);
    }

    QString ior;
    QString other;

private:
    static QString valueOf(const QString& line, const QString& key)
    {
        return line.startsWith(key) ? line.mid(key.size()) : QString();
    }

    ZpTest::GroupProcess m_process;
};
