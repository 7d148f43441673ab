#pragma once
// The SPC limits window: the five control limits of every technology
// output as rows of a list, each a number or "None", edited one row at a
// time and stored together.

#include <ktftechnology.h>

#include <QDialog>

class QLineEdit;
class QListWidget;
class QPushButton;

namespace Zp2d {

class SpcLimitsDlg : public QDialog {
    Q_OBJECT
public:
    explicit SpcLimitsDlg(QWidget* parent);
    ~SpcLimitsDlg() override;

    void fillList(const QString& preferred);
    void showOutput(const QString& name);
    void apply();
    bool isModified() const { return m_modified; }

    // The quoted name in 17 characters, then each limit in nine ("None"
    // when not set), a value that fills its field after one blank.
    static QString rowText(const QString& name, const double limits[kSpcLimitCount],
                           const int set[kSpcLimitCount]);

    // USL, UCL, CS, LCL, LSL.
    QLineEdit* limitFields[kSpcLimitCount] = {};
    QListWidget* mpList = nullptr;
    QLineEdit* mpModelName = nullptr;
    QPushButton* mpUpdate = nullptr;
    QPushButton* mpOk = nullptr;
    QPushButton* mpCancel = nullptr;
    QPushButton* mpApply = nullptr;

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void buildForm();
    void onOk();
    void onCancel();
    void onUpdate();
    void onCurrentRowChanged(int row);
    bool confirmClose();

    bool m_modified = false;
    bool m_updating = false;
};

} // namespace Zp2d
