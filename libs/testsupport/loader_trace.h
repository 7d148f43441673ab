#pragma once
// The loader's own account of the processes a test starts (LD_DEBUG=files,
// one file per process): whether a GL driver was unloaded while a process
// ran. A driver unloaded before the exit takes the only pointers to its
// blocks with it, and the leak check at exit then reports them from an
// unknown module that no suppression may name, on the processors where the
// driver keeps such a block. Read here, the unload shows on every machine.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

#include <string>

namespace ZpTest {

class LoaderTrace {
public:
    // The processes started with env write their trace to files named
    // prefix.PID (prefix: a path in a folder of the test's own).
    LoaderTrace(QProcessEnvironment& env, const QString& prefix) : m_prefix(prefix)
    {
        env.insert(QStringLiteral("LD_DEBUG"), QStringLiteral("files"));
        env.insert(QStringLiteral("LD_DEBUG_OUTPUT"), prefix);
    }

    // What the traced processes said, read once and removed: "" when a
    // process was traced and no GL driver was unloaded before its exit, else
    // what went wrong (no trace at all guards nothing).
    std::string unloadedDrivers()
    {
        const QFileInfo prefix(m_prefix);
        const QStringList names =
            QDir(prefix.path()).entryList({prefix.fileName() + QStringLiteral(".*")}, QDir::Files, QDir::Name);
        if (names.isEmpty())
            return "no loader trace was written";
        QStringList unloaded;
        for (const QString& name : names) {
            QFile file(QDir(prefix.path()).filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                return "cannot read " + file.fileName().toStdString();
            // "file=/…/swrast_dri.so [0];  destroying link map": a dlclose,
            // which the exit never does.
            while (!file.atEnd()) {
                const QByteArray line = file.readLine();
                if (line.contains("_dri.so") && line.contains("destroying link map"))
                    unloaded << QString::fromUtf8(line.trimmed());
            }
            file.close();
            file.remove();
        }
        return unloaded.join(QLatin1Char('\n')).toStdString();
    }

private:
    QString m_prefix;
};

} // namespace ZpTest
