#pragma once
// The annealing setup window: eight options of the annealing optimiser
// that a synthesis reads at the start of every annealing run.

#include <QDialog>

class QLineEdit;
class QPushButton;

namespace Zp2d {

// Limit acceptances, limit generated, cost precision (%), maximum cost
// repeat, number of cost samples, cost parameter scale, temperature anneal
// scale, testing frequency modulus.
constexpr int kAsaSettingCount = 8;

class AsaSetupDlg : public QDialog {
    Q_OBJECT
public:
    explicit AsaSetupDlg(QWidget* parent);
    ~AsaSetupDlg() override;

    // The fields read into the current values, then the window closes.
    void onOk();
    double value(int i) const { return m_current[i]; }
    double defaultValue(int i) const { return m_defaults[i]; }

    QLineEdit* fields[kAsaSettingCount] = {};
    QPushButton* mpOk = nullptr;

private:
    double m_defaults[kAsaSettingCount] = {};
    double m_current[kAsaSettingCount] = {};
};

} // namespace Zp2d
