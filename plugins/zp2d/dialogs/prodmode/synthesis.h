#pragma once
// Synthesis of process inputs that drive the response-surface models of the
// outputs shown in the selected 2D views to their technology targets, with
// the Levenberg-Marquardt optimiser (each model value fitted to its target)
// or with adaptive simulated annealing (the summed absolute distance from
// the targets minimised). Every evaluation moves the inputs' controllers.

#include <zp2d/dialogs/optimise/asa.h>
#include <zp2d/dialogs/optimise/lmopt.h>
#include <zp2d/dialogs/optimise/optimrecords.h>

#include <QString>

#include <string>
#include <vector>

namespace Zp2d {

class CView;
class ProdModeDialog;

// The selected plots contribute at most this many distinct data sets.
constexpr int kSynthesisMaxOutputs = 64;

class ProdSynth {
public:
    enum Mode : int { Optimizer = 0, Annealing = 1 };

    ProdSynth(ProdModeDialog* dialog, CView* view);
    virtual ~ProdSynth();
    ProdSynth(const ProdSynth&) = delete;
    ProdSynth& operator=(const ProdSynth&) = delete;

    void setMode(int mode) { m_mode = mode; }
    int mode() const { return m_mode; }
    // The stop flag (shared with the dialog's stop requests).
    void clearStop();
    void requestStop();
    bool stopRequested() const;

    // False (after the technology's message) when an input is unknown.
    bool setInputs(const QString* names, const double* starts, int count);
    // The data sets of the selected response-surface views and their
    // targets; false (after the technology's message) when a model's output
    // is not in the technology.
    bool collectTargets();
    // Optimiser problem from the setup window's settings; a fresh result
    // array of one value per target.
    void setupOptimizer();
    void setupAnnealing();
    // Runs the prepared optimiser, reports, redraws and releases.
    void run();
    // Reports a refused run and releases it.
    void refuse();
    void release();
    bool isRunning() const { return m_running; }

    // The response of the named output at the state the run evaluated last
    // (after a run: at the state its controllers show), whatever the method.
    double outputValue(const QString& output) const;
    // The annealing run's final cost; 0 after any other.
    double finalCost() const { return m_finalCost; }
    double targetCost() const;

    const std::vector<SynthInput>& inputs() const { return m_inputs; }
    const std::vector<SynthTarget>& targets() const { return m_targets; }
    const std::vector<int>& outputSlots() const { return m_slots; }
    const AsaOptions& annealingOptions() const { return m_options; }
    int lastStatus() const { return m_lastStatus; }
    // The log of the last annealing run (it stays on disk).
    const std::string& lastLogPath() const { return m_lastLog; }

    // What the optimisers' callbacks do.
    void evaluateModels(const double* x, double* values);
    void optimizerModel(const double* x, double* outputs);
    double annealCost(double* x, int* valid, int* exitStatus, AsaOptions* options);
    void refreshDisplay();

private:
    double modelValue(int slot, const double* x) const;
    void redrawViews();
    void resetResults();
    // Moves the controllers to x and keeps the outputs' responses there.
    void showState(const double* x);

    ProdModeDialog* m_dialog;
    CView* m_view;
    std::vector<int> m_slots;
    int m_mode = Annealing;
    // One response per target, of the last evaluation.
    std::vector<double> m_results;
    // The output names the results belong to; they outlive the run so the
    // page can show the synthesised values afterwards.
    std::vector<QString> m_resultNames;
    std::vector<SynthInput> m_inputs;
    std::vector<SynthTarget> m_targets;
    LmoptProblem m_problem;
    std::vector<double> m_parameters;
    std::vector<double> m_minimum;
    std::vector<double> m_maximum;
    std::vector<double> m_tangents;
    std::vector<double> m_curvature;
    std::vector<int> m_types;
    std::vector<double> m_delta;
    int m_dimension = 0;
    AsaOptions m_options;
    int m_valid = 1;
    int m_exitStatus = 0;
    double m_finalCost = 0.0;
    int m_seed = 0;
    int m_lastStatus = -1;
    std::string m_lastLog;
    bool m_running = false;
};

} // namespace Zp2d
