#pragma once
// The Monte Carlo yield analysis of production mode: every chosen input is
// sampled from its distribution, every output model evaluated at every
// sample, and each output's values shown as a histogram in a new 2D view;
// the controllers may follow the samples, and the samples may be written to
// a numbered "yield.nn" file in the working directory.

#include <QString>

#include <vector>

namespace Zp2d {

class CView;
class Plot;
class ProdControllerWidget;
class ProdModeDialog;

// A run handles at most this many chosen inputs and output models.
constexpr int kYaMaxEntries = 64;
// Without moving controllers, progress is reported every this many samples.
constexpr int kYaReportEvery = 100;
// The most samples a run takes: far more than a histogram can show, and the
// samples of every input and output (at most 2 * kYaMaxEntries arrays of
// doubles) stay within some 10 GB.
constexpr int kYaMaxSamples = 10000000;

// Bits of YaInfo::flags.
enum YaFlag : int { YaSliderUpdate = 1, YaSamplesFile = 2 };

class YaInfo {
public:
    virtual ~YaInfo() = default;
    YaInfo()
    {
        for (int& slot : outputSlots)
            slot = -1;
    }

    int outputSlots[kYaMaxEntries];
    int outputCount = 0;
    ProdControllerWidget* inputs[kYaMaxEntries] = {};
    int inputCount = 0;
    double** inputSamples = nullptr;
    double** outputSamples = nullptr;
    int sampleCount = 0;
    int flags = 0;
    bool stop = false;
};

class ProdYa {
public:
    ProdYa(CView* view, std::vector<Plot*>* plotList) : plotList(plotList), view(view) {}
    virtual ~ProdYa();

    // One analysis over count controllers (1 to 24); a negative sample count
    // counts as 0. Returns when finished or stopped.
    void analyse(ProdControllerWidget* const* controllers, int count, int samples, bool sliderUpdate,
                 bool samplesFile);
    bool isRunning() const { return m_running; }

    // The dialog that receives the reports: the one that made its yield
    // analysis last.
    static ProdModeDialog* reportDialog();
    static void setReportDialog(ProdModeDialog* dialog);

    std::vector<Plot*>* plotList;
    CView* view;
    YaInfo info;

    // The samples file of the last run.
    QString samplesFileName;

private:
    void sampleAndCollate();
    void writeResults();
    void writeSamplesFile();
    void freeSamples();
    // analyse's steps; a failed allocation leaves it to analyse.
    void run(ProdControllerWidget* const* controllers, int count, int samples, bool sliderUpdate, bool samplesFile);
    bool stopRequested() const;
    void report(int code);

    bool m_running = false;
};

} // namespace Zp2d
