/*
 * Fits chosen inputs of response-surface models to measured points, either with the least-squares
 * optimiser or by trying a grid of values. The dialog's start handler gathers controllers and
 * points and calls ProdCal::start, which prepares the problem, runs calibrate and releases the
 * data again. Both methods get their curve values from walkCurvePoints and put results into the
 * controllers and the technology through applyValues. Events are processed during a run, so the
 * dialog's handlers can be entered in the middle of it; the active flag turns away a second start,
 * and a stop is a flag that the run polls.
 */
#include <zp2d/dialogs/prodmode/calibration.h>

#include <zp2d/dialogs/prodmode/optimsetupdlg.h>
#include <zp2d/dialogs/prodmode/prodcontroller.h>
#include <zp2d/dialogs/prodmode/prodmodedialog.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/graphics/rsmmodel.h>
#include <zp2d/graphics/zp2dview.h>

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QComboBox>

#include <algorithm>
#include <chrono>
#include <iostream>
#include <functional>
#include <limits>

namespace Zp2d {

namespace {

// The calibration the optimiser's callbacks reach: the one created last,
// and during a run the one running (one optimiser run at a time).
ProdCal* s_calibration = nullptr;

// The grid of a matrix search never grows past this many combinations, so
// the product of the value counts cannot overflow.
constexpr long long kMaxCombinations = std::numeric_limits<long long>::max() / 1024;

void noStart() {}

// The optimiser's callbacks carry no object, hence the static pointer. With no calibration to ask,
// the answer is 1, a request to stop.
int stopCallback(int code)
{
    return s_calibration ? s_calibration->stopRequested(code) : 1;
}

void modelCallback(const double* parameters, double* outputs)
{
    if (s_calibration)
        s_calibration->evaluateResponses(parameters, outputs);
}

long long elapsedMs(std::chrono::steady_clock::time_point since)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since).count();
}

QString tr2(const char* source)
{
    return QCoreApplication::translate("ProdModeDlg", source);
}

} // namespace

ProdCal::ProdCal(ProdModeDialog* dialog, CView* view) : m_dialog(dialog), m_view(view)
{
    s_calibration = this;
}

ProdCal::~ProdCal()
{
    release();
    // A calibration created later may have taken the pointer over, and then it must stay.
    if (s_calibration == this)
        s_calibration = nullptr;
}

bool ProdCal::isRunning() const
{
    return m_active;
}

// Sets flags and returns; the run ends when the optimiser's stop callback or the matrix loop next
// looks at the first one.
void ProdCal::requestStop()
{
    if (!m_dialog)
        return;
    m_dialog->stopRequests[1].first = true;
    m_dialog->stopRequests[1].second = true;
}

int ProdCal::stopRequested(int) const
{
    return m_dialog && m_dialog->stopRequests[1].first ? 1 : 0;
}

// Runs the whole calibration before it returns. The order matters: the outputs are made from the
// points and the inputs, and the problem from the inputs and outputs. If the inputs cannot be set,
// nothing is run and the data is just released.
void ProdCal::start(Plot* plot, ProdControllerWidget* const* controllers, int controllerCount,
                    const RsmExperimentPoint* points, int pointCount, int method, bool update)
{
    if (m_active || !m_dialog)
        return;
    m_active = true;
    ProdCal* previous = s_calibration;
    s_calibration = this;
    m_failed = false;
    m_plot = plot;
    m_levelCount = plot ? int(plot->levels.size()) : 0;
    m_xName = plot ? plot->xName() : QString();
    m_method = method;
    m_update = update ? 1 : 0;
    // A request left from an earlier run would otherwise end this one at its first check.
    m_dialog->stopRequests[1].first = false;

    setMeasuredPoints(points, pointCount);
    if (setInputs(controllers, controllerCount)) {
        if (m_method == Optimizer)
            setResponseOutputs();
        else
            setErrorOutputs();
        if (OptimSetupDlg* setup = m_dialog->optimSetupDlg())
            setup->buildProblem(m_problem, m_inputs.data(), int(m_inputs.size()), m_outputs.data(),
                                int(m_outputs.size()));
        calibrate();
    }
    release();
    // Still marked active here, so a start click waiting in the queue is dropped instead of
    // beginning a nested run. A stop click handled here sets the second flag, which is why that
    // flag is cleared afterwards.
    QCoreApplication::processEvents();
    m_dialog->stopRequests[1].second = false;
    s_calibration = previous ? previous : this;
    m_active = false;
}

// Keeps a copy of at most kCalibrationMaxPoints points; a null pointer gives none, whatever the
// count.
void ProdCal::setMeasuredPoints(const RsmExperimentPoint* points, int count)
{
    m_points.clear();
    const int n = std::clamp(count, 0, kCalibrationMaxPoints);
    if (points)
        m_points.assign(points, points + n);
}

// Fills m_inputs and m_counts in step, since gridValue uses one index for both. An input without a
// range marks the run as failed and ends the setup.
bool ProdCal::setInputs(ProdControllerWidget* const* controllers, int count)
{
    m_inputs.clear();
    m_counts.clear();
    const KTFTechnology* technology = ktf_technology();
    if (!technology)
        return false;
    for (int i = 0; i < count; ++i) {
        const ProdControllerWidget* c = controllers[i];
        OptimInput input;
        input.name = c->inputName();
        if (!technology->getInputRange(input.name, &input.lower, &input.upper)) {
            m_failed = true;
            return false;
        }
        input.start = technology->getInputNominal(input.name);
        m_inputs.push_back(input);
        m_counts.push_back(c->calibrationCount());
    }
    return true;
}

// One output per measured point, however many curves there are, because evaluateErrors adds the
// curves' squared deviations up per point. The target of such a sum is 0.
void ProdCal::setErrorOutputs()
{
    m_outputs.clear();
    for (int m = 0; m < int(m_points.size()); ++m) {
        OptimOutput output;
        output.name = QStringLiteral("Error at MP %1").arg(m);
        output.measured = 0.0;
        m_outputs.push_back(output);
    }
}

void ProdCal::setResponseOutputs()
{
    // One output per curve and measured point, its measured value the
    // point's: the optimiser's residuals are then the relative deviations
    // of the curves from the data, so its acceptance of a step and its
    // error figures (and the status they give) judge the fit itself. Errors
    // handed over with a measured value of 0 would be compared with the
    // optimiser's noise floor instead: no figure would count a point, every
    // step would be accepted and the first would be reported as within the
    // error bound, wherever it went.
    m_outputs.clear();
    // A trial walk at the nominal values fixes the number and order of the outputs. Two curves
    // over three points, without family grouping, give six outputs, whose names run from MP 0 to
    // MP 2 twice.
    std::vector<double> x(m_inputs.size());
    for (size_t k = 0; k < m_inputs.size(); ++k)
        x[k] = m_inputs[k].start;
    walkCurvePoints(x.data(), [this](int m, double) {
        OptimOutput output;
        output.name = QStringLiteral("Response at MP %1").arg(m);
        output.measured = m_points[size_t(m)].y;
        m_outputs.push_back(output);
    });
}

void ProdCal::evaluateResponses(const double* x, double* outputs)
{
    size_t k = 0;
    walkCurvePoints(x, [&](int, double y) {
        // The walk at the start counted the outputs; it meets the same
        // curves and points again.
        if (k < m_outputs.size())
            outputs[k++] = y;
    });
    // A walk cut short by a failure or a missing model leaves outputs unvisited; zeros keep the
    // optimiser from reading leftover numbers.
    for (; k < m_outputs.size(); ++k)
        outputs[k] = 0.0;
    // Lets a click on Stop arrive between two evaluations.
    QCoreApplication::processEvents();
    showSynthesisValue();
}

// The array must have room for one number per measured point. Two curves that miss the same point
// by 1 and 2 give it 1 + 4 = 5.
void ProdCal::evaluateErrors(const double* x, double* errors)
{
    const int pointCount = int(m_points.size());
    std::fill(errors, errors + pointCount, 0.0);
    walkCurvePoints(x, [&](int m, double y) {
        const double d = y - m_points[size_t(m)].y;
        errors[m] += d * d;
    });
    QCoreApplication::processEvents();
    showSynthesisValue();
}

// The sum evaluateErrors would give over its points, but without processing events, so calibrate
// can compare before and after without a handler stepping in.
double ProdCal::totalError(const double* x)
{
    double sum = 0.0;
    walkCurvePoints(x, [&](int m, double y) {
        const double d = y - m_points[size_t(m)].y;
        sum += d * d;
    });
    return sum;
}

// Visits each curve's value at the measured points, level by level, then by family value, then by
// point. x holds one value per entry of m_inputs, in that order. With specified family values 1
// and 2 and points of families 1, 1 and 2, the first pass visits points 0 and 1 and the second
// visits point 2.
void ProdCal::walkCurvePoints(const double* x, const std::function<void(int point, double y)>& visit)
{
    const int pointCount = int(m_points.size());
    const KTFTechnology* technology = ktf_technology();
    if (m_failed || !technology || !m_plot)
        return;
    const QString familyName = m_plot->display.rsm.oneD.familyName;
    // Events handled during the run may change the plot, so the level count from the start is
    // limited by the present one.
    const int levelCount = std::min(m_levelCount, int(m_plot->levels.size()));
    for (int level = 0; level < levelCount && !m_failed; ++level) {
        const KTFRsm* model = rsmLevelModel(*m_plot, level);
        if (!model)
            continue;
        const int n = std::clamp(model->inputCount, 0, kMaxRsmInputs);

        double groups[kMaxSpecifiedValues] = {};
        int groupCount = 0;
        bool grouped = false;
        if (!familyName.isEmpty() && model->inputIndex(familyName) >= 0) {
            const ProdControllerWidget* c = m_dialog->findController(familyName);
            if (c && c->mode() == ProdControllerMode::Specify) {
                grouped = true;
                groupCount = c->specifiedValues(groups);
            }
        }
        // Without grouping, one pass takes all points and ignores their family values. A grouped
        // curve with no specified values gets no pass and adds nothing.
        const int passes = grouped ? groupCount : 1;
        for (int g = 0; g < passes && !m_failed; ++g) {
            for (int m = 0; m < pointCount && !m_failed; ++m) {
                const RsmExperimentPoint& point = m_points[size_t(m)];
                // An exact comparison: a point whose family value differs even slightly from a
                // specified one is left out of that pass.
                if (grouped && point.familyValue != groups[g])
                    continue;
                double values[kMaxRsmInputs] = {};
                // A calibrated input takes its trial value from x, the family input takes the
                // value of this pass, and the rest take what the technology holds now.
                for (int i = 0; i < n; ++i) {
                    const QString& name = model->inputs[i].name;
                    auto it = std::find_if(m_inputs.begin(), m_inputs.end(),
                                           [&](const OptimInput& in) { return in.name == name; });
                    if (it != m_inputs.end()) {
                        const double v = x[it - m_inputs.begin()];
                        values[i] = v;
                        // Tied to the first point so that a controller is not set again for every
                        // point of the curve.
                        if (m_update && m == 0)
                            m_dialog->setControllerValue(name, v);
                    } else if (grouped && name == familyName) {
                        values[i] = groups[g];
                    } else {
                        bool ok = false;
                        values[i] = technology->getInputRValue(name, &ok);
                        if (!ok) {
                            // The run ends here; the optimiser sees the stop
                            // at its next check and nothing is applied.
                            m_failed = true;
                            m_dialog->stopRequests[1].first = true;
                            break;
                        }
                    }
                }
                if (m_failed)
                    break;
                // Written after the loop, so the point's own x replaces whatever the loop chose
                // for the plot's x input.
                const int xi = model->inputIndex(m_xName);
                if (xi >= 0 && xi < n)
                    values[xi] = point.x;
                // As the plot draws the curve: with the model's experimental
                // offset.
                visit(m, ktfrsm_evaluate(*model, values) + model->measuredShift);
            }
        }
    }
}


void ProdCal::showSynthesisValue()
{
    if (!m_dialog || m_dialog->mode() != ProdModeDlg::Synthesis)
        return;
    QListWidgetItem* item = m_dialog->mpSynthList->currentItem();
    if (!item)
        return;
    const QString name = ProdModeDialog::nameFromLine(item->text());
    const double value = m_dialog->synthesisValue ? m_dialog->synthesisValue(name) : 0.0;
    m_dialog->mpSynthCurVal->setText(QString::number(value, 'g', 6));
}

// Reads j as a number with one digit per input, input 0 changing fastest. With counts 3 and 2, j =
// 4 gives level 4 % 3 = 1 for input 0, the middle of its range, and (4 / 3) % 2 = 1 for input 1,
// its upper limit.
double ProdCal::gridValue(int k, long long j) const
{
    const OptimInput& in = m_inputs[size_t(k)];
    const int count = m_counts[size_t(k)];
    // A count of 0 or 1 leaves the input at its nominal value.
    if (count <= 1)
        return in.start;
    long long stride = 1;
    for (int i = 0; i < k; ++i)
        stride *= std::max(1, m_counts[size_t(i)]);
    const long long level = (j / stride) % count;
    return in.lower + (in.upper - in.lower) * double(level) / double(count - 1);
}

// Sets controller and technology together: the dialog shows the one, and calibrate reads its
// values back from the other. It stops at the first unknown input, and the inputs before that keep
// their new values.
bool ProdCal::applyValues(const double* x)
{
    KTFTechnology* technology = ktf_technology();
    for (size_t k = 0; k < m_inputs.size(); ++k) {
        const QString& name = m_inputs[k].name;
        if (!technology || technology->findInput(name) < 0) {
            std::cerr << "KTFTechnology::setInputRValue: no such input: " << name.toStdString() << std::endl;
            m_failed = true;
            return false;
        }
        m_dialog->setControllerValue(name, x[k]);
        technology->setInputRValue(name, x[k]);
    }
    return true;
}

bool ProdCal::applyParameters(long long j)
{
    std::vector<double> x(m_inputs.size());
    for (size_t k = 0; k < m_inputs.size(); ++k)
        x[k] = gridValue(int(k), j);
    return applyValues(x.data());
}

void ProdCal::redrawView()
{
    if (m_view)
        m_view->requestRedraw();
}

void ProdCal::reportStatus(int status)
{
    m_lastStatus = status;
    if (m_dialog)
        m_dialog->updateStatus(ProdModeDlg::Calibration, status);
}

void ProdCal::calibrate()
{
    // Where the plot's curves stood before the run, and how far from the
    // data: a run never leaves them farther.
    const KTFTechnology* technology = ktf_technology();
    std::vector<double> before(m_inputs.size());
    for (size_t k = 0; k < m_inputs.size(); ++k)
        before[k] = technology ? technology->getInputRValue(m_inputs[k].name) : m_inputs[k].start;
    const double errorBefore = totalError(before.data());
    // Also catches a failure in the trial walk of setResponseOutputs, before any method has run.
    if (m_failed)
        return;
    runMethod();
    if (m_failed || !technology)
        return;
    std::vector<double> after(m_inputs.size());
    for (size_t k = 0; k < m_inputs.size(); ++k)
        after[k] = technology->getInputRValue(m_inputs[k].name);
    // An equal error keeps the new values; the old ones come back when the fit got worse.
    if (!(totalError(after.data()) > errorBefore) || m_failed)
        return;
    if (applyValues(before.data()))
        redrawView();
    m_lastStatus = NoBetterFit;
    // A stopped run keeps the stop's text.
    const bool stopped = m_dialog && m_dialog->stopRequests[1].first;
    if (m_dialog && !stopped && m_dialog->mode() == ProdModeDlg::Calibration)
        m_dialog->mpCalStatLbl->setText(tr2("No better fit found: inputs left as they were"));
}

void ProdCal::runMethod()
{
    const auto started = std::chrono::steady_clock::now();
    if (m_method == Optimizer) {
        m_dialog->stopRequests[1].second = true;
        const int rc = lmopt_run(&m_problem, noStart, stopCallback, modelCallback);
        int status = 0;
        if (rc == -1) {
            status = LmoptStatusMemory;
        } else if (rc == -2) {
            status = LmoptStatusInput;
        } else {
            const int exit = m_problem.result ? int(m_problem.result[LmoptExitStatus]) : 0;
            // An exit code from 1 to 10 is passed on as the status; anything else becomes 0.
            status = exit >= 1 && exit <= 10 ? exit : 0;
        }
        // The fitted values are taken from the problem's start array once the optimiser has
        // returned 0.
        if (rc == 0 && !m_failed && m_problem.start) {
            if (applyValues(m_problem.start))
                redrawView();
        }
        if (!m_failed)
            reportStatus(status);
        return;
    }
    if (m_method != Matrix)
        return;

    // Without inputs there is no combination, so the loop is skipped and nothing is applied.
    long long total = m_inputs.empty() ? 0 : 1;
    for (const int count : m_counts) {
        const long long c = std::max(1, count);
        // Dividing the limit first tests the product without computing it. Counts of 5, 4 and 3
        // give 60 combinations.
        total = total > kMaxCombinations / c ? kMaxCombinations : total * c;
    }
    const int pointCount = int(m_points.size());
    std::vector<double> errors(size_t(pointCount), 0.0);
    std::vector<double> x(m_inputs.size());
    long long best = 0;
    double bestSum = 0.0;
    bool stopped = false;
    for (long long j = 0; j < total && !m_failed; ++j) {
        for (size_t k = 0; k < m_inputs.size(); ++k)
            x[k] = gridValue(int(k), j);
        evaluateErrors(x.data(), errors.data());
        if (m_failed)
            break;
        double sum = 0.0;
        for (const double e : errors)
            sum += e;
        // The first combination is taken whatever its error, so best is valid from then on; among
        // equal sums the earliest stays.
        if (j == 0 || sum < bestSum) {
            best = j;
            bestSum = sum;
            // An improvement is applied at once, so the plot follows the search while it runs.
            if (!applyParameters(j))
                break;
            redrawView();
        }
        QCoreApplication::processEvents();
        if (m_dialog->stopRequests[1].first) {
            m_dialog->stopRequests[1].second = false;
            stopped = true;
            break;
        }
    }
    m_dialog->stopRequests[1].second = false;
    if (m_failed)
        return;
    // Needed although the best was applied when found: with m_update set, later trials have moved
    // the controllers on. A stopped search ends on its best combination so far.
    if (total > 0 && applyParameters(best))
        redrawView();
    if (m_failed)
        return;
    // A stopped search reports no status, which leaves the stop handler's text standing.
    if (!stopped)
        reportStatus(LmoptStatusStopped);
    // Whole seconds, rounded down: 1999 ms prints as 1. The first figure is the size of the grid,
    // even if the search was stopped early.
    std::cout << total << " iterations, " << m_levelCount << " RSMs, " << pointCount
              << " measured = " << elapsedMs(started) / 1000 << " seconds" << std::endl;
}

// Called at the end of start and again by the destructor, so it also meets a problem that was not
// built or is already released.
void ProdCal::release()
{
    lmopt_releaseproblem(m_problem);
    m_inputs.clear();
    m_counts.clear();
    m_outputs.clear();
    m_points.clear();
    m_xName.clear();
}

// ---- the dialog's calibration page

void ProdModeDialog::onCalibrationStart()
{
    int method = ProdCal::Optimizer;
    bool update = false;
    // Entry 1 searches the grid, entry 2 does the same while moving the controllers with the
    // trials, and anything else uses the optimiser.
    switch (mpCalMethod->currentIndex()) {
    case 1:
        method = ProdCal::Matrix;
        break;
    case 2:
        method = ProdCal::Matrix;
        update = true;
        break;
    default:
        break;
    }
    ProdControllerWidget* inputs[kProdControllerCount] = {};
    const int n = collectSliderControllers(inputs);
    if (n == 0) {
        showInfo(tr2("Unable to perform Calibration:\nThere are no inputs chosen to be calibrated.\nPlease select "
                     "one or more input controller and try again."));
        return;
    }
    if (!plot) {
        showInfo(tr2("Unable to perform Calibration:\nThere is no RSM plot selected for calibration.\nPlease "
                     "select one RSM plot and try again."));
        return;
    }
    int counted = 0;
    for (int level = 0; level < int(plot->levels.size()); ++level)
        counted += int(plot->levelExperimentPoints(level).size());
    if (counted == 0) {
        showInfo(tr2("Unable to perform Calibration:\nThere are no measured points to which the RSMs can be "
                     "calibrated.\nPlease select RSMs with measured points and try again."));
        return;
    }
    // A click during a run arrives here through processEvents; returning now leaves the running
    // calibration and its label alone.
    if (!m_calibration || m_calibration->isRunning())
        return;
    // Set before start, which does not return until the run is over.
    mpCalStatLbl->setText(tr2("* Calibrating ... *"));
    std::vector<RsmExperimentPoint> points = plot->allExperimentPoints();
    if (points.size() > size_t(kCalibrationMaxPoints))
        points.resize(size_t(kCalibrationMaxPoints));
    m_calibration->start(plot, inputs, n, points.data(), int(points.size()), method, update);
}

void ProdModeDialog::onCalibrationStop()
{
    // Written ahead of the request, since this handler can be running inside the calibration it
    // stops; the run itself ends after it returns.
    mpCalStatLbl->setText(tr2("Calibration Stopped"));
    if (m_calibration)
        m_calibration->requestStop();
    QCoreApplication::processEvents();
}

} // namespace Zp2d
