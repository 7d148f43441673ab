/*
 * Runs the production-mode window: one interactive page and four analysis pages beside a shared
 * column of input controllers. Choosing a mode goes through setMode, which shows the page, records
 * the current analysis, sets up the controllers and refills that page's list. The run and stop
 * buttons go through connectRun, which ties each handler to a run of the view so that closing the
 * view can stop the work. Progress arrives in updateStatus as a mode and a code and is shown only
 * while that mode is current.
 */
#include <zp2d/dialogs/prodmode/prodmodedialog.h>

#include <zp2d/dialogs/prodmode/analysisfiles.h>
#include <zp2d/dialogs/prodmode/asasetupdlg.h>
#include <zp2d/dialogs/prodmode/calibration.h>
#include <zp2d/dialogs/prodmode/experresultsdlg.h>
#include <zp2d/dialogs/prodmode/failureanalysis.h>
#include <zp2d/dialogs/prodmode/inputdistribdlg.h>
#include <zp2d/dialogs/prodmode/inputrangedlg.h>
#include <zp2d/dialogs/prodmode/optimsetupdlg.h>
#include <zp2d/dialogs/prodmode/spclimitsdlg.h>
#include <zp2d/dialogs/prodmode/synthesis.h>
#include <zp2d/dialogs/prodmode/yieldanalysis.h>

#include <framework/views/viewrun.h>

#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/view/viewwindows.h>
#include <zp2d/graphics/zp2dview.h>

#include <QApplication>
#include <QComboBox>
#include <QDoubleValidator>
#include <QFont>
#include <QIcon>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Zp2d {

namespace {

const char* const kContext = "ProdModeDlg";
constexpr int kModeCount = 5;
constexpr int kRunIconSize = 32;

QString tr2(const char* source)
{
    return QCoreApplication::translate(kContext, source);
}

// Leaves both buttons disabled, so the constructor has to enable the ones that may run after this
// call.
void setRunIcons(QPushButton* start, QPushButton* stop)
{
    start->setIcon(QIcon(QStringLiteral(":/icons/images/zp2d_playf.png")));
    stop->setIcon(QIcon(QStringLiteral(":/icons/images/zp2d_stop16.png")));
    start->setIconSize(QSize(kRunIconSize, kRunIconSize));
    stop->setIconSize(QSize(kRunIconSize, kRunIconSize));
    // The analyses that these buttons run are not part of this build.
    start->setEnabled(false);
    stop->setEnabled(false);
}

// The failure and yield analyses are part of this build.
void enableRun(QPushButton* start, QPushButton* stop)
{
    start->setEnabled(true);
    stop->setEnabled(true);
}

// Clearing a list can emit currentTextChanged, which would run the row handlers. The earlier
// blocking state is put back, not simply switched off, so a list that was already blocked stays
// blocked.
void clearQuietly(QListWidget* list)
{
    const bool blocked = list->blockSignals(true);
    list->clear();
    list->blockSignals(blocked);
}

} // namespace

ProdModeDialog::ProdModeDialog(QWidget* parent, CView* view) : QDialog(parent), m_view(view)
{
    buildForm();

    connect(mpOk, &QPushButton::clicked, this, &ProdModeDialog::onOk);
    connect(mpMode, QOverload<int>::of(&QComboBox::activated), this, &ProdModeDialog::onModeActivated);
    connect(mpInterUpdate, &QPushButton::clicked, this, &ProdModeDialog::onProcessNameUpdate);
    connect(mpResetNom, &QPushButton::clicked, this, &ProdModeDialog::onResetNominals);
    connect(mpStoreNom, &QPushButton::clicked, this, &ProdModeDialog::onStoreNominals);
    connect(mpFAList, &QListWidget::currentTextChanged, this, &ProdModeDialog::onFailureRowChanged);
    connect(mpFaUpdate, &QPushButton::clicked, this, &ProdModeDialog::applyFailedValue);
    connect(mpCalList, &QListWidget::currentTextChanged, this, &ProdModeDialog::onCalibrationRowChanged);
    connect(mpCalUpdate, &QPushButton::clicked, this, &ProdModeDialog::onCalibrationUpdate);
    connect(mpSynthList, &QListWidget::currentTextChanged, this, &ProdModeDialog::onSynthesisRowChanged);
    connect(mpSynthUpdate, &QPushButton::clicked, this, &ProdModeDialog::applyTargetValue);
    connect(mpSynthDisposition, &QPushButton::clicked, this, &ProdModeDialog::onDisposition);
    connectRun(mpCalStart, &ProdModeDialog::onCalibrationStart);
    connectRun(mpCalStop, &ProdModeDialog::onCalibrationStop);
    connectRun(mpSynthStart, &ProdModeDialog::onSynthesisStart);
    connectRun(mpSynthStop, &ProdModeDialog::onSynthesisStop);

    m_calibration = new ProdCal(this, view);
    m_synthesis = new ProdSynth(this, view);
    // updateStatus asks this function for the value of the selected output. m_synthesis is read at
    // each call, not captured here.
    synthesisValue = [this](const QString& output) { return m_synthesis->outputValue(output); };
    connectRun(mpFAStart, &ProdModeDialog::onFailureStart);
    connectRun(mpFAStop, &ProdModeDialog::onFailureStop);
    connectRun(mpYAStart, &ProdModeDialog::onYieldStart);
    connectRun(mpYAStop, &ProdModeDialog::onYieldStop);

    m_inputRange = new InputRangeDlg(this);
    m_inputDistrib = new InputDistribDlg(this);
    m_spcLimits = new SpcLimitsDlg(this);
    m_experResults = new ExperResultsDlg(this);
    m_optimSetup = new OptimSetupDlg(this);
    m_asaSetup = new AsaSetupDlg(this);
    m_failure = new ProdFa(this, m_view, analysisPlotList());
    m_yield = new ProdYa(m_view, analysisPlotList());
    // ProdYa holds one report dialog for the whole class, so the window built last takes it over.
    ProdYa::setReportDialog(this);

    m_calibrationListGuard = m_failureListGuard = m_synthesisListGuard = true;

    // Columns padded with blanks line up only in a fixed-pitch font; the style hint asks for a
    // similar face where Courier is missing.
    QFont courier(QStringLiteral("Courier"), font().pointSize());
    courier.setStyleHint(QFont::TypeWriter);
    for (QListWidget* list : {mpYAList, mpFAList, mpCalList, mpSynthList})
        list->setFont(courier);

    // The item order is the mode numbering, since onModeActivated passes the index straight to
    // setMode. Adding the first item changes the current index but does not emit activated, so no
    // mode is set here.
    for (const char* item : {"Interactive", "Failure Analysis", "Calibration", "Synthesis", "Yield Analysis"})
        mpMode->addItem(tr2(item));
    auto* doubles = new QDoubleValidator(this);
    auto* ints = new QIntValidator(this);
    mpSynthTargetVal->setValidator(doubles);
    mpSynthCurVal->setValidator(doubles);
    mpFAValue->setValidator(doubles);
    mpYANumSamples->setValidator(ints);
    mpCalDivs->setValidator(ints);

    for (const char* item :
         {"First Order", "Second Order", "Third Order", "Fourth Order", "Fifth Order", "Sixth Order"})
        mpFAMethod->addItem(tr2(item));
    setRunIcons(mpFAStart, mpFAStop);
    enableRun(mpFAStart, mpFAStop);
    clearQuietly(mpFAList);
    for (const char* item : {"Optimizer", "Matrix", "Matrix With Update"})
        mpCalMethod->addItem(tr2(item));
    setRunIcons(mpCalStart, mpCalStop);
    clearQuietly(mpCalList);
    for (const char* item : {"Optimizer", "ASA"})
        mpSynthMethod->addItem(tr2(item));
    setRunIcons(mpSynthStart, mpSynthStop);
    clearQuietly(mpSynthList);
    for (const char* item : {"Fast", "Slider Update", "Neural-Net File", "Update and NN File"})
        mpYAMethod->addItem(tr2(item));
    setRunIcons(mpYAStart, mpYAStop);
    enableRun(mpYAStart, mpYAStop);
    clearQuietly(mpYAList);
    for (QPushButton* b : {mpCalStart, mpCalStop, mpSynthStart, mpSynthStop})
        b->setEnabled(true);

    m_controllerContainer = new QWidget;
    m_controllerLayout = new QVBoxLayout;
    for (int i = 0; i < kProdControllerCount; ++i) {
        // Created as children of the dialog, the controllers move under the container at
        // setLayout, and the scroll area then takes ownership of the container.
        m_controllers[size_t(i)] = new ProdControllerWidget(this);
        m_controllerLayout->addWidget(m_controllers[size_t(i)]);
    }
    m_controllerContainer->setLayout(m_controllerLayout);
    mpScrollView->setWidget(m_controllerContainer);
}

// The report dialog is cleared only if it is still this one, as a newer window may have taken it
// over. The objects then go in the reverse order of their creation. Deleting a child QObject takes
// it off its parent's list, so it is not deleted a second time.
ProdModeDialog::~ProdModeDialog()
{
    if (ProdYa::reportDialog() == this)
        ProdYa::setReportDialog(nullptr);
    delete m_yield;
    delete m_failure;
    delete m_asaSetup;
    delete m_optimSetup;
    delete m_experResults;
    delete m_spcLimits;
    delete m_inputDistrib;
    delete m_inputRange;
    delete m_synthesis;
    delete m_calibration;
}

// Start and stop buttons share this path, so a stop click is itself a run on the view and can be
// nested inside the run it is meant to end.
void ProdModeDialog::connectRun(QPushButton* button, void (ProdModeDialog::*handler)())
{
    connect(button, &QPushButton::clicked, this, [this, handler] {
        // Every run pumps events: a close of the view or of the program
        // served there stops every analysis of this window, and the view,
        // with this window, waits until the handler has returned.
        const Zp5d::CViewRun run(m_view, [this] { stopAllAnalyses(); });
        // If a stop already stands when the run object is made, the handler is not entered at all.
        if (!run.stopRequested())
            (this->*handler)();
    });
}

// Sets the request pairs of all four analyses and also the stop flags that the failure and yield
// objects carry themselves. It does not wait for a run to end.
void ProdModeDialog::stopAllAnalyses()
{
    markAnalysesPending();
    m_failure->info.stop = true;
    m_yield->info.stop = true;
}

// The dialog deletes these windows itself, so a caller must not. An unknown number gives null.
QWidget* ProdModeDialog::setupWindow(int which)
{
    switch (which) {
    case InputRange:
        return m_inputRange;
    case SpcLimits:
        return m_spcLimits;
    case ExperResults:
        return m_experResults;
    case OptimSetup:
        return m_optimSetup;
    case AsaSetup:
        return m_asaSetup;
    case InputDistrib:
        return m_inputDistrib;
    default:
        return nullptr;
    }
}

// Each slot is one below the analysis's place in the mode list: calibration is item 2 and uses
// slot 1. updateStatus reads first of slots 1 and 2 to tell a stopped run from a successful one.
void ProdModeDialog::markAnalysesPending()
{
    // Failure and calibration stop both of their runs; the synthesis and
    // the yield analysis stop and drop their restart.
    stopRequests[0] = {true, true};
    stopRequests[1] = {true, true};
    stopRequests[2] = {true, false};
    stopRequests[3] = {true, false};
}

const ProdController* ProdModeDialog::controller(const QString& inputName) const
{
    return findController(inputName);
}

void ProdModeDialog::selectPage(int page)
{
    if (page < 0 || page >= kModeCount)
        return;
    // Setting the combo box from code does not emit activated, so this does not lead back into
    // onModeActivated.
    mpMode->setCurrentIndex(page);
    mpWidgetStack->setCurrentIndex(page);
}

void ProdModeDialog::setTechnologyText(const QString& text)
{
    mpProcessName->setText(text);
}

void ProdModeDialog::setMode(int mode)
{
    if (mode < 0 || mode >= kModeCount)
        return;
    selectPage(mode);
    currentAnalysis = mode;
    // Fetched again at each mode change, and null when the dialog has no view.
    plot = m_view ? m_view->plot() : nullptr;
    setupControllers();
    switch (mode) {
    case Interactive:
        if (const KTFTechnology* technology = ktf_technology())
            setTechnologyText(technology->title);
        break;
    case FailureAnalysis:
        fillFailureList();
        break;
    case Calibration:
        fillCalibrationList();
        break;
    case Synthesis:
        fillSynthesisList();
        break;
    case YieldAnalysis:
        fillYieldList();
        break;
    default:
        break;
    }
}

void ProdModeDialog::onOk()
{
    accept();
}

void ProdModeDialog::onModeActivated(int index)
{
    mpWidgetStack->setCurrentIndex(index);
    setMode(index);
}

// The code is the index into the table, so the entries must stay in the order of the status
// numbers. With 17 entries, 16 gives "Input parameter error", while 17 or -1 gives an empty text.
QString ProdModeDialog::optimizerStatusText(int code)
{
    static const char* const kTexts[] = {
        "Succeeded",
        "Convergence test < EPSILON",
        "Norm of gradient < delta",
        // Every output within the optimiser's tolerance of its target: a
        // success, never shown as an error.
        "Outputs within tolerance",
        "Marquard param > max",
        "Function evals > max",
        "Jacobian evals > max",
        "RMS error < specified error",
        "Avg error < specified error",
        "Max error < specified error",
        "Max iterations reached",
        "Parameter temp too small",
        "Cost temp too small",
        "Cost repeating",
        "Too many invalid states",
        "Memory allocation error",
        "Input parameter error",
    };
    constexpr int kCount = int(sizeof(kTexts) / sizeof(kTexts[0]));
    return code >= 0 && code < kCount ? tr2(kTexts[code]) : QString();
}

// A report for a mode that is not current is dropped, not kept; setMode refills an analysis list
// when its page is next chosen. The meaning of code depends on the mode, so the same number can be
// a count, a status or a request to refill.
void ProdModeDialog::updateStatus(int mode, int code)
{
    if (mode != currentAnalysis)
        return;
    switch (mode) {
    case Interactive:
        if (const KTFTechnology* technology = ktf_technology())
            mpProcessName->setText(technology->title);
        break;
    case FailureAnalysis:
        if (code < 0)
            mpFAStatLbl->setText(tr2("Collating Data..."));
        else if (code == 0)
            fillFailureList();
        break;
    case Calibration:
        // The stop test comes before the text lookup, because a stopped run carries status 0,
        // which the table would show as "Succeeded".
        if (code < 0)
            fillCalibrationList();
        else if (code == LmoptStatusStopped && stopRequests[1].first)
            mpCalStatLbl->setText(tr2("Calibration Stopped"));
        else
            mpCalStatLbl->setText(optimizerStatusText(code));
        break;
    case Synthesis:
        // With no row selected, neither the value nor the status text is updated. A negative code
        // refreshes the value and leaves the status text as it was.
        if (QListWidgetItem* item = mpSynthList->currentItem()) {
            const QString name = nameFromLine(item->text());
            const double value = synthesisValue ? synthesisValue(name) : 0.0;
            mpSynthCurVal->setText(QString::number(value, 'g', 6));
            // The optimiser's status 0 is also that of a run stopped on
            // request: never shown as a success then.
            if (code == LmoptStatusStopped && stopRequests[2].first)
                mpSynthStatLbl->setText(tr2("Optimizer Stopped"));
            else if (code >= 0)
                mpSynthStatLbl->setText(optimizerStatusText(code));
        }
        break;
    case YieldAnalysis:
        // A negative code means data is being gathered, 0 refills the list, and a positive code is
        // a number of points: 250 shows as "250 Points Sampled".
        if (code < 0)
            mpYAStatLbl->setText(tr2("Collating Data..."));
        else if (code == 0)
            fillYieldList();
        else
            mpYAStatLbl->setText(tr2("%1 Points Sampled").arg(code));
        break;
    default:
        break;
    }
}

// Takes the text between the first two double quotes, so a name may hold blanks. In a line that
// starts with "dose" the quotes are at 0 and 5, and mid(1, 4) gives dose. A line without two
// quotes gives an empty name.
QString ProdModeDialog::nameFromLine(const QString& line)
{
    const int first = line.indexOf(QLatin1Char('"'));
    if (first < 0)
        return QString();
    const int second = line.indexOf(QLatin1Char('"'), first + 1);
    if (second < 0)
        return QString();
    return line.mid(first + 1, second - first - 1);
}

void ProdModeDialog::showInfo(const QString& text)
{
    messageBox(BoxInformation, tr2("Zephrane Information"), text);
}

// Registers a function that builds this dialog, so code that knows only ProdModeDlg can open it.
// Each call of that function makes a new dialog, which its parent deletes if one is given.
void installProdModeDialog()
{
    setProdModeDlgMaker([](QWidget* parent, CView* view) -> ProdModeDlg* { return new ProdModeDialog(parent, view); });
}

} // namespace Zp2d
