#pragma once
// Production mode as the plot model meets it: a plot whose levels go away
// tells its view's production-mode dialog that the analyses must run again.
// The dialog and its analyses belong to the production-mode layer, which
// derives from this class.

#include <QString>

#include <vector>

namespace Zp2d {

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
};

} // namespace Zp2d

// The probability density at x of a distribution kind: 1 Gaussian,
// 2 exponential, 3 log-normal. Provided by the statistics layer.
double ktfstat_evalfit(int kind, double x, double mean, double sdev);
