#pragma once
// The failure analysis of production mode: each chosen input is swept over
// its controller's range with the other chosen inputs at their nominal
// values; the smallest normalised distance of the outputs from their failed
// values gives each input a comparative failure index, shown as a histogram
// in a new 2D view with one label per input naming the value found.

#include <QString>

#include <vector>

namespace Zp2d {

class CView;
class Plot;
class ProdControllerWidget;
class ProdModeDialog;

// A run handles at most this many chosen inputs and output models.
constexpr int kFaMaxEntries = 64;
// Sweep points per input; the top of the range itself is never evaluated.
constexpr int kFaSweepSteps = 100;

class FaInfo {
public:
    virtual ~FaInfo() = default;

    int outputSlots[kFaMaxEntries];
    int outputCount = 0;
    ProdControllerWidget* inputs[kFaMaxEntries] = {};
    int inputCount = 0;
    int order = 0;
    bool stop = false;

    FaInfo()
    {
        for (int& slot : outputSlots)
            slot = -1;
    }
};

// One row of the result table.
struct FaEntry {
    QString name;
    double index = 0.0;
};

// Sort order of the result table (qsort style): the larger index first; 0
// when either is not a number.
int compareFaEntries(const void* a, const void* b);

class ProdFa {
public:
    ProdFa(ProdModeDialog* dialog, CView* view, std::vector<Plot*>* plotList)
        : plotList(plotList), view(view), dialog(dialog)
    {
    }
    virtual ~ProdFa() = default;

    // One analysis over count controllers (2 to 24) with the index exponent
    // order (1 to 6); returns when finished or stopped.
    void run(ProdControllerWidget* const* controllers, int count, int order);
    bool isRunning() const { return m_running; }

    std::vector<Plot*>* plotList;
    CView* view;
    ProdModeDialog* dialog;
    FaInfo info;

private:
    void analyse();
    void writeResults(const double* best, const double* indexes);
    bool stopRequested() const;
    void report(int code);

    bool m_running = false;
};

} // namespace Zp2d
