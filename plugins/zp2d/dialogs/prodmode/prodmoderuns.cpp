// The start and stop buttons of the failure and yield analysis pages: the
// refusals, what each analysis is handed, and the stop requests.

#include <zp2d/dialogs/prodmode/failureanalysis.h>
#include <zp2d/dialogs/prodmode/prodmodedialog.h>
#include <zp2d/dialogs/prodmode/yieldanalysis.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>

#include <new>

namespace Zp2d {

namespace {

QString tr2(const char* source)
{
    return QCoreApplication::translate("ProdModeDlg", source);
}

// The failure analysis compares inputs: it needs this many at least.
constexpr int kFailureMinInputs = 2;

} // namespace

void ProdModeDialog::onFailureStart()
{
    // A run in progress keeps its inputs; a second start waits for its end.
    if (m_failure->isRunning())
        return;
    if (!plot) {
        showInfo(tr2("Unable to perform Failure Analysis test:\nThere is no RSM plot selected.\nPlease select a plot "
                     "and try again."));
        return;
    }
    ProdControllerWidget* inputs[kProdControllerCount] = {};
    const int count = collectSliderControllers(inputs);
    if (count < kFailureMinInputs) {
        showInfo(tr2("Unable to perform Failure Analysis:\nThere must be at least two inputs chosen for probability "
                     "testing.\nPlease select more input controller and try again."));
        return;
    }
    mpFAStatLbl->setText(tr2("Working..."));
    m_failure->run(inputs, count, mpFAMethod->currentIndex() + 1);
}

void ProdModeDialog::onFailureStop()
{
    mpFAStatLbl->setText(tr2("Failure Analysis Stopped"));
    m_failure->info.stop = true;
    QCoreApplication::processEvents();
}

void ProdModeDialog::onYieldStart()
{
    if (m_yield->isRunning())
        return;
    if (!plot) {
        showInfo(tr2("Unable to perform Yield Analysis:\nThere are no RSM plots selected.\nPlease select at least one "
                     "plot and try again."));
        return;
    }
    ProdControllerWidget* inputs[kProdControllerCount] = {};
    const int count = collectSliderControllers(inputs);
    if (count == 0) {
        showInfo(tr2("Unable to perform Yield Analysis:\nThere are no input controllers selected.\nPlease select one "
                     "or more inputs and try again."));
        return;
    }
    // No samples would draw empty histograms on made-up axes and report
    // the run as done: the field is refused like the other start checks.
    bool ok = false;
    const int samples = mpYANumSamples->text().toInt(&ok, 10);
    if (!ok || samples <= 0) {
        showInfo(tr2("Unable to perform Yield Analysis:\nThe number of samples must be a whole number greater than "
                     "0.\nPlease enter the number of samples and try again."));
        return;
    }
    if (samples > kYaMaxSamples) {
        showInfo(tr2("Unable to perform Yield Analysis:\nThe number of samples must be at most %1.\nPlease enter "
                     "fewer samples and try again.")
                     .arg(kYaMaxSamples));
        return;
    }
    const int method = mpYAMethod->currentIndex();
    const bool sliderUpdate = method == 1 || method == 3;
    const bool samplesFile = method == 2 || method == 3;
    const QString before = mpYAStatLbl->text();
    mpYAStatLbl->setText(tr2("Working..."));
    try {
        m_yield->analyse(inputs, count, samples, sliderUpdate, samplesFile);
    } catch (const std::bad_alloc&) {
        mpYAStatLbl->setText(before);
        showInfo(tr2("Unable to perform Yield Analysis:\nThe samples do not fit in memory.\nPlease enter fewer "
                     "samples and try again."));
    }
}

void ProdModeDialog::onYieldStop()
{
    mpYAStatLbl->setText(tr2("Yield Analysis Stopped"));
    m_yield->info.stop = true;
    QCoreApplication::processEvents();
}

} // namespace Zp2d
