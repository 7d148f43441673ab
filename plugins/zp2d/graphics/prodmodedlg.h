#pragma once
// Production mode as the plot model meets it: a plot whose levels go away
// tells its view's production-mode dialog that the analyses must run again.
// The dialog and its analyses belong to the production-mode layer, which
// derives from this class.

#include <QString>

#include <vector>

class QWidget;

namespace Zp2d {

class Plot;

// One input's controller of the production-mode dialog: kind 0 follows the
// technology's current value, kind 1 is a slider, kind 2 a list of values.
class ProdController {
public:
    virtual ~ProdController() = default;
    virtual int kind() const = 0;
    // The controller's one value (kinds 0 and 1).
    virtual double value() const = 0;
    // The values of the list (kind 2); empty for the other kinds.
    virtual std::vector<double> listValues() const = 0;
};

class ProdModeDlg {
public:
    virtual ~ProdModeDlg() = default;

    // Raises the pending flags of the dialog's four analyses: on the first
    // and second two flags are set; on the third and fourth one is set and
    // the one after it cleared.
    virtual void markAnalysesPending() = 0;

    // The controller of the input, or none.
    virtual const ProdController* controller(const QString& inputName) const
    {
        (void)inputName;
        return nullptr;
    }

    // ---- what the 2D view's production commands use

    // The analysis pages, in the order of the selector and the page stack.
    enum Page : int { Interactive = 0, FailureAnalysis = 1, Calibration = 2, Synthesis = 3, YieldAnalysis = 4 };
    // The six setup windows the production menu opens on their own.
    enum SetupWindow : int {
        AsaSetup = 0,       // AsaSetupDlg
        ExperResults = 1,   // ExperResultsDlg
        InputDistrib = 2,   // InputDistribDlg
        InputRange = 3,     // InputRangeDlg
        OptimSetup = 4,     // OptimSetupDlg
        SpcLimits = 5,      // SpcLimitsDlg
    };

    // The dialog's own window.
    virtual QWidget* window() = 0;
    // One of the six setup windows; none when the dialog has no such window.
    virtual QWidget* setupWindow(int which) = 0;
    // The analysis selector and the page stack to the page.
    virtual void selectPage(int page) = 0;
    // Resets the input controllers and binds one per technology input.
    virtual void setupControllers() = 0;
    // The interactive page's process-name field.
    virtual void setTechnologyText(const QString& text) = 0;
    // The lists of the four analysis pages.
    virtual void fillCalibrationList() = 0;
    virtual void fillFailureList() = 0;
    virtual void fillSynthesisList() = 0;
    virtual void fillYieldList() = 0;

    int currentAnalysis = Interactive;
    Plot* plot = nullptr;
};

} // namespace Zp2d

// The probability density at x of a distribution kind: 1 Gaussian,
// 2 exponential, 3 log-normal. Provided by the statistics layer.
double ktfstat_evalfit(int kind, double x, double mean, double sdev);
