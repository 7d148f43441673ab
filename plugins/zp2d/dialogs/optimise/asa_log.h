#pragma once
// The annealing log: every line a run writes, in order, with printf
// formats, flushed after every writer so the file is complete at any moment.
// The file is created safely: never through a symbolic link, never into a
// file of another user, new files readable by the owner only.

#include <zp2d/dialogs/optimise/asa.h>

#include <cstdio>
#include <string>

// How often the log was opened since the program started.
struct AsaLogCounters {
    int number_asa_open = 0;
    int recursive_asa_open = 0;
    bool open = false; // a run holds the log
};
AsaLogCounters asa_logcounters();

// A fresh path for one run's log in the system temporary directory, in the
// file-system encoding. The name is reserved and the file removed again; the
// log later creates it exclusively, and refuses a file someone put there
// meanwhile.
std::string asa_reservelogpath();

// One parameter line of a state print.
struct AsaStateView {
    long indexCostAcceptances = 0;
    double costTemperature = 0;
    double acceptedToGeneratedRatio = 0;
    long invalidStates = 0;
    long generated = 0;
    long accepted = 0;
    double bestCost = 0;
    double lastCost = 0;
    int dimension = 0;
    const double* best = nullptr;
    const double* temperatures = nullptr;
    const double* tangents = nullptr;
    const double* curvature = nullptr;
    const char* usable = nullptr; // non-zero: parameters with a usable range
    bool curvature0 = false;
};

class AsaLog {
public:
    AsaLog() = default;
    ~AsaLog();
    AsaLog(const AsaLog&) = delete;
    AsaLog& operator=(const AsaLog&) = delete;

    // At a run's entry; a log that cannot be opened is reported once on
    // standard error and the run goes on without one.
    void open(const std::string& path);
    // At a run's end (also when it ends by an exception).
    void close();

    void optionBlock(const AsaOptions& o);
    void seedLine(int seed);
    void dimensionMessage();
    void parameterTable(int d, const double* minimum, const double* maximum, const double* values,
                        const int* types);
    void arrayBlock(const AsaOptions& o, int d);
    void startingStateNote();
    void scaleBlock(double scale, const double* parameterScales, int d, bool perParameter, double costScale);
    void statePrint(const AsaStateView& v);
    void line(const char* text);
    void bestLine(double cost, long accepted, long generated);
    void derivativeNote(long invalid);
    void exitBlock(int code, long parameterIndex, double parameterTemperature, double costTemperature,
                   double finalCost, long acceptedAtBest, long generatedAtBest);

private:
    void print(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void flush();

    std::FILE* stream_ = nullptr;
    bool ownsStream_ = false;
    bool opened_ = false;
};
