#pragma once
// Production mode as the plot model meets it: a plot whose levels go away
// tells its view's production-mode dialog that the analyses must run again.
// The dialog and its analyses belong to the production-mode layer, which
// derives from this class.

namespace Zp2d {

class ProdModeDlg {
public:
    virtual ~ProdModeDlg() = default;

    // Raises the pending flags of the dialog's four analyses: on the first
    // and second two flags are set; on the third and fourth one is set and
    // the one after it cleared.
    virtual void markAnalysesPending() = 0;
};

} // namespace Zp2d

// The probability density at x of a distribution kind: 1 Gaussian,
// 2 exponential, 3 log-normal. Provided by the statistics layer.
double ktfstat_evalfit(int kind, double x, double mean, double sdev);
