#pragma once
// The input range window: the range and nominal value of every technology
// input as rows of a list, edited one row at a time and stored together.

#include <zp2d/dialogs/prodmode/rowsetupdlg.h>

#include <vector>

class QLineEdit;

namespace Zp2d {

class Plot;
class ProdModeDialog;

class InputRangeDlg : public RowSetupDlg {
    Q_OBJECT
public:
    explicit InputRangeDlg(ProdModeDialog* owner);
    ~InputRangeDlg() override;

    // Rebuilds the rows from the technology and shows the preferred input
    // (the first one when the name is empty).
    void fillList(const QString& preferred) override;
    void showInput(const QString& name);
    // Stores every valid row, repaints the response-surface plots and binds
    // the owner's controllers again.
    void apply() override;

    // "%-27s%17g%17g%17g" of the quoted name and the three numbers.
    static QString rowText(const QString& name, double min, double max, double nominal);

    QLineEdit* mpName = nullptr;
    QLineEdit* mpMin = nullptr;
    QLineEdit* mpMax = nullptr;
    QLineEdit* mpNominal = nullptr;

private:
    void buildForm();
    void onUpdate();
    void onCurrentTextChanged(const QString& text);

    std::vector<Plot*>* m_plots = nullptr;
    ProdModeDialog* m_owner;
};

} // namespace Zp2d
