#pragma once
// The two small forms the Functions dialog runs to collect a new entry: a
// macro (name and definition) and a function (name, definition, units, with
// the quantities of the selected plots offered for insertion). Neither checks
// its fields nor touches the store: the Functions dialog does both.

#include <QDialog>
#include <QString>

#include <memory>

namespace Ui {
class MacroAddDlgBase;
class FunctionAddDlgBase;
}

namespace Zp2d {

class CView;

class MacroAddDlg : public QDialog {
public:
    explicit MacroAddDlg(QWidget* parent);
    ~MacroAddDlg() override;

    // The texts as typed, untrimmed.
    QString name() const;
    QString definition() const;

private:
    std::unique_ptr<Ui::MacroAddDlgBase> m_ui;
};

class FunctionAddDlg : public QDialog {
public:
    // The quantity list follows the store's current function type: the
    // curve quantities of the selected xy graphs, or the node quantities of
    // the selected mesh plots; empty without a view.
    FunctionAddDlg(QWidget* parent, CView* view);
    ~FunctionAddDlg() override;

    QString name() const;
    QString definition() const;
    QString units() const;

    // Types the chosen quantity name into the definition at its cursor,
    // replacing a selection, as the line edit's own insert does.
    void onQuantityActivated(const QString& text);

private:
    std::unique_ptr<Ui::FunctionAddDlgBase> m_ui;
};

} // namespace Zp2d
