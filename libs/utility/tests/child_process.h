#pragma once
// Runs this test binary again, in a fresh process, with a test filter and
// extra environment: for behaviour that is fixed once per process (the local
// zone description) and must be seen under several settings.

#include <string>
#include <utility>
#include <vector>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

struct ChildRun {
    int exitCode = -1; // -1: did not exit normally
    std::string output;
};

inline ChildRun runThisBinary(const std::string& filter, const std::vector<std::pair<std::string, std::string>>& env)
{
    ChildRun run;
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return run;
    const std::string filterArg = "--gtest_filter=" + filter;
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], 1);
        dup2(pipeFds[1], 2);
        close(pipeFds[0]);
        close(pipeFds[1]);
        for (const auto& [name, value] : env)
            setenv(name.c_str(), value.c_str(), 1);
        setenv("ZP_TEST_CHILD", "1", 1);
        execl("/proc/self/exe", "/proc/self/exe", filterArg.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    char buffer[4096];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        run.output.append(buffer, size_t(n));
    close(pipeFds[0]);
    int status = 0;
    if (pid > 0 && waitpid(pid, &status, 0) == pid && WIFEXITED(status))
        run.exitCode = WEXITSTATUS(status);
    return run;
}

// Child-only tests skip themselves in the ordinary run.
inline bool inTestChild() { return getenv("ZP_TEST_CHILD") != nullptr; }
