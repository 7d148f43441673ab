#pragma once
// Calibration of chosen process inputs against the measured points of one
// response-surface plot: either a Levenberg-Marquardt fit of the squared
// deviations of every curve from every point, or a search over a grid of
// evenly spaced input values that keeps the best combination.

#include <zp2d/dialogs/optimise/lmopt.h>
#include <zp2d/dialogs/optimise/optimrecords.h>
#include <zp2d/graphics/plot.h>

#include <QString>

#include <functional>

#include <vector>

namespace Zp2d {

class CView;
class ProdControllerWidget;
class ProdModeDialog;

// A run takes part with at most this many measured points (the dialog hands
// over the first ones in level order).
constexpr int kCalibrationMaxPoints = 512;

class ProdCal {
public:
    enum Method : int { Optimizer = 0, Matrix = 2 };
    // lastStatus() of a run whose result fitted the data worse than the
    // values it started from: those values were put back.
    static constexpr int NoBetterFit = -2;

    ProdCal(ProdModeDialog* dialog, CView* view);
    virtual ~ProdCal();
    ProdCal(const ProdCal&) = delete;
    ProdCal& operator=(const ProdCal&) = delete;

    // Prepares and runs one calibration; returns when it is over. A start
    // while this calibration runs is ignored.
    void start(Plot* plot, ProdControllerWidget* const* controllers, int controllerCount,
               const RsmExperimentPoint* points, int pointCount, int method, bool update);

    void setMeasuredPoints(const RsmExperimentPoint* points, int count);
    // False (after the technology's message) when an input is unknown.
    bool setInputs(ProdControllerWidget* const* controllers, int count);
    void setErrorOutputs();
    // The optimiser's outputs: one per curve and measured point, measured
    // value the point's.
    void setResponseOutputs();
    // Runs the method; a result that fits worse than the values the run
    // started from is not kept.
    void calibrate();
    // The sum over every curve of the plot of its squared deviation from
    // each measured point, one error per point.
    void evaluateErrors(const double* x, double* errors);
    // The optimiser's model: each curve's response at each measured point,
    // in the order of setResponseOutputs.
    void evaluateResponses(const double* x, double* outputs);
    int stopRequested(int code) const;
    // Moves the controllers and the technology to combination j of the grid.
    bool applyParameters(long long j);
    void release();

    bool isRunning() const;
    // The stop request and the running flag (the dialog's stop action sets
    // both).
    void requestStop();

    // What a run holds (for the dialog and the tests).
    const std::vector<OptimInput>& inputs() const { return m_inputs; }
    const std::vector<int>& valueCounts() const { return m_counts; }
    int pointCount() const { return int(m_points.size()); }
    // Set when the last run ended on an input the technology does not know.
    bool failed() const { return m_failed; }
    int lastStatus() const { return m_lastStatus; }

private:
    void runMethod();
    // Calls visit(point index, curve response) for every curve of the plot
    // at every measured point it is compared with.
    void walkCurvePoints(const double* x, const std::function<void(int point, double y)>& visit);
    // The errors of evaluateErrors summed over the points.
    double totalError(const double* x);
    double gridValue(int k, long long j) const;
    bool applyValues(const double* x);
    void redrawView();
    void showSynthesisValue();
    void reportStatus(int status);

    ProdModeDialog* m_dialog;
    CView* m_view;
    Plot* m_plot = nullptr;
    int m_levelCount = 0;
    int m_update = 0;
    std::vector<OptimInput> m_inputs;
    std::vector<int> m_counts;
    std::vector<OptimOutput> m_outputs;
    LmoptProblem m_problem;
    std::vector<RsmExperimentPoint> m_points;
    QString m_xName;
    int m_method = Optimizer;
    bool m_failed = false;
    bool m_active = false;
    int m_lastStatus = -1;
};

} // namespace Zp2d
