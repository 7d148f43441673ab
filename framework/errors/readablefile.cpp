/*
 * Opens user files for reading only when they are regular files, and turns refusals and failed
 * allocations into one-sentence reasons or a reported error. Paths are encoded to the system's
 * file name bytes before each system or platform call. The reasons come from the platform layer
 * and end up in a status through cannotReadFileBecause().
 */
#include <framework/errors/readablefile.h>

#include <framework/errors/errors.h>
#include <framework/errors/reporter.h>
#include <framework/errors/savefailure.h>

#include <platform/dw_files.h>
#include <utility/dw_heap.h>

#include <string>

#include <cerrno>

#include <sys/stat.h>
#include <unistd.h>

namespace Zp5d {

namespace {

// "is a FIFO ..." from the platform layer as a sentence of its own.
QString sentence(const std::string& problem)
{
    if (problem.empty())
        return QString();
    return QStringLiteral("It %1.").arg(QString::fromLocal8Bit(problem.c_str()));
}

} // namespace

QString regularFileProblem(const QString& path)
{
    return sentence(DW_regularFileProblem(QFile::encodeName(path).constData()));
}

bool fileIsMissing(const QString& path)
{
    if (path.isEmpty())
        return true;
    const QByteArray name = QFile::encodeName(path);
    struct stat st;
    if (::stat(name.constData(), &st) == 0)
        return false;
    // Any other failure, such as a folder that may not be searched or a loop of links, does not
    // prove that the path is empty.
    if (errno != ENOENT && errno != ENOTDIR)
        return false;
    // stat() follows links, so a dangling link also ends in ENOENT; lstat() looks at the link
    // itself and finds it.
    return ::lstat(name.constData(), &st) != 0;
}

QString withinMemory(const std::function<void()>& work)
{
    // Only a failed allocation is turned into a reason; other exceptions pass on to the caller.
    try {
        work();
        return QString();
    } catch (const std::bad_alloc& failure) {
        return QString::fromStdString(DW_memoryRanOutReason(failure));
    }
}

bool readWithinMemory(const QString& file, const std::function<void()>& work)
{
    const QString reason = withinMemory(work);
    if (reason.isEmpty())
        return true;
    reportError(cannotReadFileBecause(file, reason));
    return false;
}

bool openRegularFile(QFile& file, QIODevice::OpenMode mode, QString* problem)
{
    std::string reason;
    const int fd = DW_openRegularFile(QFile::encodeName(file.fileName()).constData(), &reason);
    // QFile takes over the descriptor instead of opening the name a second time, and closes it
    // later. When it refuses, the descriptor is still ours to close.
    if (fd >= 0 && !file.open(fd, mode | QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        reason = file.errorString().toLocal8Bit().constData();
        ::close(fd);
        if (problem)
            *problem = file.errorString();
        return false;
    }
    if (problem)
        *problem = sentence(reason);
    return fd >= 0;
}

QKor::Error::Status cannotReadFileBecause(const QString& file, const QString& reason)
{
    return withCause(Errors::cannotReadFile(file), reason);
}

} // namespace Zp5d
