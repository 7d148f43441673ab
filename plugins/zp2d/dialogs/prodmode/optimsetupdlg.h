#pragma once
// The optimiser setup window: the fifteen user settings of the
// Levenberg-Marquardt optimiser beside the figures of the last run, and the
// problem record built from them for a calibration or a synthesis.

#include <zp2d/dialogs/optimise/optimrecords.h>

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace Zp2d {

class OptimSetupDlg : public QDialog {
    Q_OBJECT
public:
    explicit OptimSetupDlg(QWidget* parent);
    ~OptimSetupDlg() override;

    // Reads the requested fields into the settings, then hides.
    void onOk();
    // Entries 1 to 15 of a result array into the current column.
    void showResults(const double* result);
    // New arrays for the problem from the inputs, outputs and settings.
    void buildProblem(LmoptProblem& problem, const OptimInput* inputs, int n, const OptimOutput* outputs,
                      int m) const;
    double setting(int row) const { return m_values[row]; }

    QLineEdit* requested[kOptimUserSettingCount] = {};
    QLineEdit* current[kOptimUserSettingCount] = {};
    QPushButton* mpOk = nullptr;

private:
    double m_values[kOptimUserSettingCount] = {};
};

} // namespace Zp2d
