#pragma once
// The SPC limits window: the five control limits of every technology
// output as rows of a list, each a number or "None", edited one row at a
// time and stored together.

#include <zp2d/qtzpktf/ktftechnology.h>

#include <zp2d/dialogs/prodmode/rowsetupdlg.h>

class QLineEdit;

namespace Zp2d {

class SpcLimitsDlg : public RowSetupDlg {
    Q_OBJECT
public:
    explicit SpcLimitsDlg(QWidget* parent);
    ~SpcLimitsDlg() override;

    void fillList(const QString& preferred) override;
    void showOutput(const QString& name);
    void apply() override;

    // The quoted name in 17 characters, then each limit in nine ("None"
    // when not set), a value that fills its field after one blank.
    static QString rowText(const QString& name, const double limits[kSpcLimitCount],
                           const int set[kSpcLimitCount]);

    // USL, UCL, CS, LCL, LSL.
    QLineEdit* limitFields[kSpcLimitCount] = {};
    QLineEdit* mpModelName = nullptr;

private:
    void buildForm();
    void onUpdate();
    void onCurrentRowChanged(int row);

    bool m_updating = false;
};

} // namespace Zp2d
