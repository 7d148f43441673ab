#pragma once
// The input distribution window: per technology input a distribution kind
// with mean and standard deviation, edited as rows of a list and stored
// together into the technology for the Monte Carlo yield analysis.

#include <zp2d/qtzpktf/ktftechnology.h>

#include <QDialog>

class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace Zp2d {

class ProdModeDialog;

class InputDistribDlg : public QDialog {
    Q_OBJECT
public:
    explicit InputDistribDlg(ProdModeDialog* owner);
    ~InputDistribDlg() override;

    void fillList(const QString& preferred);
    void showInput(const QString& name);
    void apply();
    bool isChanged() const { return m_changed; }

    struct Row {
        QString name;
        QString type;
        double mean = 0.0;
        double sdev = 0.0;
    };
    // "%-36s %16s %10g %10g": quoted name, type name, mean, sdev.
    static QString formatRow(const QString& name, const KTFDistribution& d);
    static Row parseRow(const QString& row);
    // "None", "Gaussian", "Exponential", "LogNormal"; "?" otherwise.
    static QString kindName(int kind);
    static int kindFromName(const QString& name);

    void onCurrentTextChanged(const QString& text);
    void onDistribActivated(int kind);
    void onUpdateMean();
    void onUpdateStdDev();
    // Opens the distribution editor for the input in the name field.
    void onView();

    QListWidget* mpList = nullptr;
    QLineEdit* mpName = nullptr;
    QLineEdit* mpMean = nullptr;
    QLineEdit* mpStdDev = nullptr;
    QComboBox* mpDistrib = nullptr;
    QPushButton* mpUpdateMean = nullptr;
    QPushButton* mpUpdateStdDev = nullptr;
    QPushButton* mpView = nullptr;
    QPushButton* mpOk = nullptr;
    QPushButton* mpCancel = nullptr;
    QPushButton* mpApply = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildForm();
    void writeCurrentRow(int kind);
    bool confirmClose();

    ProdModeDialog* m_owner;
    bool m_changed = false;
};

} // namespace Zp2d
