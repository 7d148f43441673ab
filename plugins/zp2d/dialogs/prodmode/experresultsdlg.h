#pragma once
// The experimental results window: per technology output its measured
// result, the model's value at the nominal inputs, their difference and the
// corrected value; Apply stores the results and the models' offsets.

#include <QDialog>
#include <QStringList>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace Zp2d {

class ExperResultsDlg : public QDialog {
    Q_OBJECT
public:
    explicit ExperResultsDlg(QWidget* parent);
    ~ExperResultsDlg() override;

    void fillList(const QString& name);
    void selectOutput(const QString& name);
    void showSelected(const QString& line);
    void updateLine();
    void applyResults();
    void onOk();

    static QString formatLine(const QString& name, bool hasResult, double experimental, double modelled,
                              double corrected);
    // The name and the fields after it.
    static QString parseLine(const QString& line, QStringList* fields);
    // The output's model at the nominal inputs without its offset; 0 when
    // no model of that name is loaded.
    static double modelledValue(const QString& name);

    QListWidget* mpList = nullptr;
    QLineEdit* mpExperResult = nullptr;
    QPushButton* mpUpdate = nullptr;
    QPushButton* mpOk = nullptr;
    QPushButton* mpCancel = nullptr;
    QPushButton* mpApply = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    void showResultOf(const QString& name);

    bool m_selectionGuard = true;
};

} // namespace Zp2d
