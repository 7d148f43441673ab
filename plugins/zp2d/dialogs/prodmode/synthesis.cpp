/*
 * Moves chosen process inputs until the response-surface models reach their technology targets, by
 * least-squares fitting or by simulated annealing. The start handler checks the page, then calls
 * setInputs, collectTargets, one setup method and run in that order, because each step reads the
 * vectors filled before it. Both optimisers call back through plain functions, which find the
 * running object through one file-wide pointer. Their callbacks also process events during the
 * run, so the stop button can raise the flag they poll. Releasing a run drops its inputs, targets
 * and work arrays but keeps the responses and their names for the page.
 */
#include <zp2d/dialogs/prodmode/synthesis.h>

#include <zp2d/dialogs/prodmode/asasetupdlg.h>
#include <zp2d/dialogs/prodmode/optimsetupdlg.h>
#include <zp2d/dialogs/prodmode/prodmodedialog.h>

#include <framework/views/abstractviewmanager.h>
#include <zp2d/dialogs/optimise/asa_log.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/zp2dview.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iostream>

namespace Zp2d {

namespace {

// The synthesis the optimisers' callbacks reach: the one created last, and
// during a run the one running (one optimiser run at a time).
ProdSynth* s_synthesis = nullptr;

// Uniform values are drawn with this resolution from the runtime's rand.
constexpr int kRandomResolution = 10000;

// Indices of the annealing setup window's values.
enum AsaSetting : int {
    // The numbers are handed to the setup window's value(), so they must keep step with the order
    // of its fields.
    SettingLimitAcceptances = 0,
    SettingLimitGenerated = 1,
    SettingCostPrecision = 2,
    SettingMaximumCostRepeat = 3,
    SettingNumberCostSamples = 4,
    SettingCostParameterScale = 5,
    SettingTemperatureAnnealScale = 6,
    SettingTestingFrequencyModulus = 7,
};

// Texts are looked up under the context "ProdModeDlg", which differs from the class name
// ProdModeDialog. Another context would miss their translations.
QString tr2(const char* source)
{
    return QCoreApplication::translate("ProdModeDlg", source);
}

// Fills the start callback of lmopt_run, where nothing is left to do because setupOptimizer has
// built the problem beforehand.
void noStart() {}

// Polled by the optimiser. The flag changes while optimizerModel processes events, so a stop takes
// effect at the next poll and not at the click itself.
int prodsynth_stopcb(int)
{
    return s_synthesis && s_synthesis->stopRequested() ? 1 : 0;
}

void prodsynth_optimizer3cb(const double* parameters, double* outputs)
{
    if (s_synthesis)
        s_synthesis->optimizerModel(parameters, outputs);
}

// The unnamed arguments are the bounds, tangents, curvature, dimension and types that run() gave
// to asa; the cost needs none of them.
double prodsynth_annealcb(double* parameters, double*, double*, double*, double*, int*, int*, int* valid,
                          int* exitStatus, AsaOptions* options)
{
    return s_synthesis ? s_synthesis->annealCost(parameters, valid, exitStatus, options) : 0.0;
}

// Gives steps of 0.0001 from 0 up to 0.9999, never 1. The seed argument is ignored, so the
// sequence depends on the state of std::rand and not on m_seed.
double prodsynth_randomcb(int*)
{
    return double(std::rand() % kRandomResolution) / kRandomResolution;
}

void prodsynth_eventscb()
{
    QCoreApplication::processEvents();
}

// Cuts toward zero, so a setting of 2.9 becomes 2 and -2.9 becomes -2.
int toInt(double x)
{
    return int(std::trunc(x));
}

// The selected 2D views that show a response-surface plot.
std::vector<CView*> selectedRsmViews(CView* view)
{
    std::vector<CView*> out;
    Zp5d::CAbstractViewManager* manager = view ? view->viewManager() : nullptr;
    if (!manager)
        return out;
    std::vector<Zp5d::CView*> selected;
    manager->selectedViews(selected, Zp5d::ViewType2D);
    for (Zp5d::CView* v : selected) {
        // A selected view may be of another class or hold no plot; both are passed over. A null
        // view or manager has already given an empty list.
        auto* v2 = dynamic_cast<CView*>(v);
        if (v2 && v2->plot() && v2->plot()->type == PlotTypeRsm)
            out.push_back(v2);
    }
    return out;
}

// Looked up afresh at each use, since a data set can go away while events are processed. Do not
// keep the pointer across processEvents.
const KTFRsm* slotModel(int slot)
{
    const KTFStructure* data = ktf_slot(slot);
    return data ? data->rsm.get() : nullptr;
}

} // namespace

ProdSynth::ProdSynth(ProdModeDialog* dialog, CView* view) : m_dialog(dialog), m_view(view)
{
    s_synthesis = this;
}

ProdSynth::~ProdSynth()
{
    release();
    // Cleared only if it still points here, so destroying an older object does not cut off the
    // callbacks of a newer one.
    if (s_synthesis == this)
        s_synthesis = nullptr;
}

// Lowers only the first flag of the pair; the second one, which requestStop also raises, stays as
// it is.
void ProdSynth::clearStop()
{
    if (m_dialog)
        m_dialog->stopRequests[2].first = false;
}

void ProdSynth::requestStop()
{
    if (m_dialog)
        m_dialog->stopRequests[2] = {true, true};
}

bool ProdSynth::stopRequested() const
{
    return m_dialog && m_dialog->stopRequests[2].first;
}

// The order of names fixes the order of the parameter vector: x[i] belongs to m_inputs[i] in every
// later evaluation. On an unknown name the inputs before it stay in the list until the caller's
// refuse() releases them.
bool ProdSynth::setInputs(const QString* names, const double* starts, int count)
{
    m_inputs.clear();
    const KTFTechnology* technology = ktf_technology();
    if (!technology)
        return false;
    for (int i = 0; i < count; ++i) {
        SynthInput input;
        input.name = names[i];
        if (!technology->getInputRange(input.name, &input.lower, &input.upper))
            return false;
        input.start = starts[i];
        m_inputs.push_back(input);
    }
    return true;
}

// m_slots[k] and m_targets[k] describe the same output, and both evaluation callbacks rely on this
// shared index.
bool ProdSynth::collectTargets()
{
    m_slots.clear();
    m_targets.clear();
    for (CView* v : selectedRsmViews(m_view)) {
        for (const PlotLevel& level : v->plot()->levels) {
            // Leaves only the inner loop. Later views are still visited, but the full list takes
            // nothing more.
            if (int(m_slots.size()) >= kSynthesisMaxOutputs)
                break;
            // A data set drawn in several plots counts once, so levels with slots 3, 5, 3 give 3
            // and 5; a repeat would weigh its distance double. Slots without a model are dropped
            // here because the loop below dereferences the model.
            if (std::find(m_slots.begin(), m_slots.end(), level.slot) == m_slots.end() && slotModel(level.slot))
                m_slots.push_back(level.slot);
        }
    }
    const KTFTechnology* technology = ktf_technology();
    if (!technology)
        return false;
    for (const int slot : m_slots) {
        SynthTarget target;
        target.name = slotModel(slot)->outputName;
        bool ok = false;
        target.measured = technology->getOutputTarget(target.name, &ok);
        if (!ok)
            return false;
        m_targets.push_back(target);
    }
    return true;
}

// Needs the inputs and targets to be collected already. The previous problem is released first,
// and without a setup window it stays empty.
void ProdSynth::setupOptimizer()
{
    lmopt_releaseproblem(m_problem);
    if (OptimSetupDlg* setup = m_dialog ? m_dialog->optimSetupDlg() : nullptr)
        setup->buildProblem(m_problem, m_inputs.data(), int(m_inputs.size()), m_targets.data(),
                            int(m_targets.size()));
    resetResults();
}

void ProdSynth::resetResults()
{
    m_results.assign(m_targets.size(), 0.0);
    // The names are copied because release() empties m_targets, while outputValue must still match
    // responses to outputs after the run.
    m_resultNames.clear();
    for (const SynthTarget& t : m_targets)
        m_resultNames.push_back(t.name);
    m_finalCost = 0.0;
}

// Starts from the production defaults and lays the setup window's values over them; without that
// window the defaults stand.
void ProdSynth::setupAnnealing()
{
    m_options = AsaOptions();
    asa_productionoptions(m_options);
    m_options.asa_out_file = asa_reservelogpath();
    if (const AsaSetupDlg* setup = m_dialog ? m_dialog->asaSetupDlg() : nullptr) {
        m_options.LIMIT_ACCEPTANCES = toInt(setup->value(SettingLimitAcceptances));
        m_options.LIMIT_GENERATED = toInt(setup->value(SettingLimitGenerated));
        m_options.MAXIMUM_COST_REPEAT = toInt(setup->value(SettingMaximumCostRepeat));
        m_options.NUMBER_COST_SAMPLES = toInt(setup->value(SettingNumberCostSamples));
        // A setting below 1, such as 0.4, would be cut to 0, and a modulus of 0 cannot be used in
        // a remainder.
        m_options.TESTING_FREQUENCY_MODULUS = std::max(1, toInt(setup->value(SettingTestingFrequencyModulus)));
        // A percentage of the summed targets until the run converts it.
        m_options.COST_PRECISION = setup->value(SettingCostPrecision);
        m_options.COST_PARAMETER_SCALE_RATIO = setup->value(SettingCostParameterScale);
        m_options.TEMPERATURE_ANNEAL_SCALE = setup->value(SettingTemperatureAnnealScale);
    }
    m_dimension = int(m_inputs.size());
    const size_t d = size_t(m_dimension);
    m_parameters.resize(d);
    m_minimum.resize(d);
    m_maximum.resize(d);
    m_delta.resize(d);
    for (size_t i = 0; i < d; ++i) {
        m_parameters[i] = m_inputs[i].start;
        m_minimum[i] = m_inputs[i].lower;
        m_maximum[i] = m_inputs[i].upper;
        // The step is a hundredth of the input's range: limits 0 and 5 give 0.05.
        m_delta[i] = (m_inputs[i].upper - m_inputs[i].lower) / 100;
    }
    m_types.assign(d, -1);
    m_tangents.assign(d, 0.0);
    // A square matrix stored flat, so three inputs take nine cells.
    m_curvature.assign(d * d, 0.0);
    // The options hold a bare pointer into m_delta, so the vector must not be resized or cleared
    // before asa returns. release() drops both together.
    m_options.user_delta_parameter = m_delta.data();
    resetResults();
    m_seed = 0;
}

// Inputs under synthesis take their value from x, the others their present value in the
// technology. With inputs A and B and x = {5, 0.3}, a model of A and C is evaluated at 5 and the
// current C. The measured shift is added to the model's result.
double ProdSynth::modelValue(int slot, const double* x) const
{
    const KTFRsm* model = slotModel(slot);
    if (!model)
        return 0.0;
    const KTFTechnology* technology = ktf_technology();
    // Keeps the loop inside the fixed array whatever count the model carries.
    const int n = std::clamp(model->inputCount, 0, kMaxRsmInputs);
    double values[kMaxRsmInputs] = {};
    for (int i = 0; i < n; ++i) {
        const QString& name = model->inputs[i].name;
        auto it = std::find_if(m_inputs.begin(), m_inputs.end(), [&](const SynthInput& in) { return in.name == name; });
        if (it != m_inputs.end())
            values[i] = x[it - m_inputs.begin()];
        else
            values[i] = technology ? technology->getInputRValue(name) : 0.0;
    }
    return ktfrsm_evaluate(*model, values) + model->measuredShift;
}

// The controllers are moved for display, but the models read the synthesised inputs from x, so
// what a controller makes of the value does not alter the response. The values array needs room
// for one entry per slot.
void ProdSynth::evaluateModels(const double* x, double* values)
{
    for (size_t i = 0; i < m_inputs.size(); ++i)
        m_dialog->setControllerValue(m_inputs[i].name, x[i]);
    for (size_t k = 0; k < m_slots.size(); ++k) {
        // A data set that went away during the run ends it.
        if (!slotModel(m_slots[k]))
            requestStop();
        // A lost model yields 0.0, which keeps the array complete until the stop is polled.
        values[k] = modelValue(m_slots[k], x);
    }
}

// Hands back plain responses, not differences; the targets went into the problem when it was
// built.
void ProdSynth::optimizerModel(const double* x, double* outputs)
{
    std::vector<double> values(m_slots.size(), 0.0);
    evaluateModels(x, values.data());
    // Target k was made from output slot k, so two data sets whose models
    // share a name keep a residual each.
    for (size_t k = 0; k < values.size(); ++k) {
        outputs[k] = values[k];
        if (k < m_results.size())
            m_results[k] = values[k];
    }
    // Lets a click on the stop button reach requestStop before the next poll.
    QCoreApplication::processEvents();
    refreshDisplay();
}

// The cost is the sum of absolute distances: responses 10.5 and 3 against targets 10 and 4 cost
// 0.5 + 1 = 1.5.
double ProdSynth::annealCost(double* x, int* valid, int* exitStatus, AsaOptions* options)
{
    std::vector<double> values(m_slots.size(), 0.0);
    evaluateModels(x, values.data());
    const KTFTechnology* technology = ktf_technology();
    double cost = 0.0;
    for (size_t k = 0; k < values.size(); ++k) {
        bool ok = false;
        // The target is read again at every evaluation, so an edit during the run counts at once.
        // The value collected at the start serves only when the lookup fails.
        const double target = technology ? technology->getOutputTarget(m_targets[k].name, &ok) : 0.0;
        cost += std::fabs(values[k] - (ok ? target : m_targets[k].measured));
    }
    *valid = 1;
    // Returns before m_results is written, so the responses of the previous evaluation remain. The
    // 0.0 returned is no measured cost.
    if (stopRequested()) {
        options->LIMIT_INVALID_GENERATED_STATES = 0;
        *exitStatus = 0;
        QCoreApplication::processEvents();
        return 0.0;
    }
    QCoreApplication::processEvents();
    // The page's "Current Value" is the response, as with the other method;
    // the cost is the run's own figure.
    for (size_t k = 0; k < values.size() && k < m_results.size(); ++k)
        m_results[k] = values[k];
    refreshDisplay();
    return cost;
}

// Unlike the callbacks, it neither processes events nor refreshes the page's text.
void ProdSynth::showState(const double* x)
{
    std::vector<double> values(m_slots.size(), 0.0);
    evaluateModels(x, values.data());
    for (size_t k = 0; k < values.size() && k < m_results.size(); ++k)
        m_results[k] = values[k];
}

void ProdSynth::refreshDisplay()
{
    if (!m_dialog || m_dialog->mode() != ProdModeDlg::Synthesis)
        return;
    QListWidgetItem* item = m_dialog->mpSynthList->currentItem();
    if (!item)
        return;
    // The list row holds formatted text, so the output's name is taken back out of it before the
    // lookup.
    const QString name = ProdModeDialog::nameFromLine(item->text());
    m_dialog->mpSynthCurVal->setText(QString::number(outputValue(name), 'g', 6));
}

// The loop does not stop at a match: of two targets with one name the later response is returned.
// An unknown name gives 0.
double ProdSynth::outputValue(const QString& output) const
{
    double value = 0.0;
    for (size_t k = 0; k < m_resultNames.size() && k < m_results.size(); ++k)
        if (m_resultNames[k] == output)
            value = m_results[k];
    return value;
}

double ProdSynth::targetCost() const
{
    const KTFTechnology* technology = ktf_technology();
    double sum = 0.0;
    for (const SynthTarget& t : m_targets)
        sum += technology ? technology->getOutputTarget(t.name) : 0.0;
    return sum;
}

// Blocks until the optimiser ends, though events are processed meanwhile. A second start arriving
// that way is turned away by m_running.
void ProdSynth::run()
{
    if (m_running)
        return;
    m_running = true;
    ProdSynth* previous = s_synthesis;
    s_synthesis = this;
    int status = 0;
    if (m_mode == Annealing) {
        // Turns the percentage into cost units: targets summing to 250 and a setting of 2 give 250
        // / 100 * 2 = 5. This overwrites the option, so setupAnnealing must precede each annealing
        // run or the result would be converted again.
        m_options.COST_PRECISION = targetCost() / 100 * m_options.COST_PRECISION;
        m_lastLog = m_options.asa_out_file;
        asa_seteventshook(prodsynth_eventscb);
        m_exitStatus = 0;
        m_valid = 1;
        m_finalCost = asa(prodsynth_annealcb, prodsynth_randomcb, &m_seed, m_parameters.data(), m_minimum.data(),
                          m_maximum.data(), m_tangents.data(), m_curvature.data(), &m_dimension, m_types.data(),
                          &m_valid, &m_exitStatus, &m_options);
        asa_seteventshook(nullptr);
        // The last evaluation was a derivative step or a rejected state; the
        // controllers show the best state the run found.
        if (m_exitStatus >= NORMAL_EXIT)
            showState(m_parameters.data());
        // Shifts annealing exit codes into the status range shared with the other method: the code
        // two past P_TEMP_TOO_SMALL becomes LmoptStatusParameterTemperature + 2. Codes outside the
        // range report 0.
        status = m_exitStatus >= P_TEMP_TOO_SMALL && m_exitStatus <= TOO_MANY_INVALID_STATES
                     ? int(LmoptStatusParameterTemperature) + m_exitStatus - int(P_TEMP_TOO_SMALL)
                     : 0;
    } else if (m_mode == Optimizer) {
        const int rc = lmopt_run(&m_problem, noStart, prodsynth_stopcb, prodsynth_optimizer3cb);
        // Has to come before release(), which gives up the problem and its result array.
        if (m_problem.result && m_dialog && m_dialog->optimSetupDlg())
            m_dialog->optimSetupDlg()->showResults(m_problem.result);
        if (rc == -1) {
            status = LmoptStatusMemory;
        } else if (rc == -2) {
            status = LmoptStatusInput;
        } else {
            const int exit = m_problem.result ? int(m_problem.result[LmoptExitStatus]) : 0;
            // The result array holds doubles, hence the cast. Only 1 to 10 are passed on: 7 stays
            // 7, 11 becomes 0.
            status = exit >= 1 && exit <= 10 ? exit : 0;
            // The last accepted point rather than the last trial.
            if (m_problem.start)
                showState(m_problem.start);
            const int singular = m_problem.result ? int(m_problem.result[LmoptSingularity]) : 0;
            if (singular == kLmoptSingularZero || singular == kLmoptSingularCycle)
                std::cerr << "optimizer error: " << lmopt_singularitytext(singular) << std::endl;
        }
    }
    m_lastStatus = status;
    if (m_dialog)
        m_dialog->updateStatus(ProdModeDlg::Synthesis, status);
    redrawViews();
    // m_running is still set here, so a start click handled now cannot refill the members that
    // release() is about to empty.
    QCoreApplication::processEvents();
    release();
    s_synthesis = previous ? previous : this;
    m_running = false;
}

// Stands in for run() after a failed preparation: it replaces the busy text and clears whatever
// the failed step left half filled.
void ProdSynth::refuse()
{
    // The technology has written which name it does not know.
    m_lastStatus = LmoptStatusInput;
    if (m_dialog)
        m_dialog->updateStatus(ProdModeDlg::Synthesis, LmoptStatusInput);
    release();
}

void ProdSynth::redrawViews()
{
    for (CView* v : selectedRsmViews(m_view))
        v->requestRedraw();
}

// Leaves m_slots, m_results, m_resultNames and the final cost alone, which is what lets
// outputValue answer after a run.
void ProdSynth::release()
{
    lmopt_releaseproblem(m_problem);
    m_inputs.clear();
    m_targets.clear();
    m_parameters.clear();
    m_minimum.clear();
    m_maximum.clear();
    m_tangents.clear();
    m_curvature.clear();
    m_types.clear();
    m_delta.clear();
    m_dimension = 0;
    m_options.user_delta_parameter = nullptr;
    m_options.asa_out_file.clear();
}

// ---- the dialog's synthesis page

void ProdModeDialog::onSynthesisStart()
{
    // Any index other than 1, also -1 for no selection, means the optimiser.
    const int method = mpSynthMethod->currentIndex() == 1 ? ProdSynth::Annealing : ProdSynth::Optimizer;
    if (!plot) {
        showInfo(tr2("Unable to perform process Synthesis:\nThere is no RSM plot selected.\nPlease select a plot "
                     "and try again."));
        return;
    }
    if (plot->quantityCount() == 0) {
        showInfo(tr2("Unable to perform process Synthesis:\nThere are no models chosen in the selected RSM "
                     "plot.\nPlease display one or more models and try again."));
        return;
    }
    ProdControllerWidget* inputs[kProdControllerCount] = {};
    double values[kProdControllerCount] = {};
    const int n = collectSliderControllers(inputs, values);
    if (n == 0) {
        showInfo(tr2("Unable to perform Synthesis:\nThere are no input controllers selected.\nPlease select one "
                     "or more inputs and try again."));
        return;
    }
    // A start click during a run ends here without a message, before the status text or any member
    // changes.
    if (!m_synthesis || m_synthesis->isRunning())
        return;
    mpSynthStatLbl->setText(tr2("Optimizer Busy..."));
    m_synthesis->setMode(method);
    // A flag left raised by an earlier stop would end the new run at its first poll.
    m_synthesis->clearStop();
    QString names[kProdControllerCount];
    for (int i = 0; i < n; ++i)
        names[i] = inputs[i]->inputName();
    // collectTargets is skipped when an input is unknown; either failure goes through refuse().
    if (!m_synthesis->setInputs(names, values, n) || !m_synthesis->collectTargets()) {
        m_synthesis->refuse();
        return;
    }
    if (method == ProdSynth::Optimizer)
        m_synthesis->setupOptimizer();
    else
        m_synthesis->setupAnnealing();
    m_synthesis->run();
}

// Only raises the flag. The run itself ends later, at the optimiser's next poll, and then reports
// its own status over this text.
void ProdModeDialog::onSynthesisStop()
{
    mpSynthStatLbl->setText(tr2("Optimizer Stopped"));
    if (m_synthesis)
        m_synthesis->requestStop();
    QCoreApplication::processEvents();
}

} // namespace Zp2d
