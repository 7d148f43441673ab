#pragma once
// The setup windows that edit their rows one at a time and store them
// together: showing one refills its rows, OK stores and hides, and closing
// with edits not yet stored asks first.

#include <zp2d/dialogs/prodmode/setupform.h>

#include <QDialog>
#include <QString>

class QCloseEvent;
class QListWidget;
class QPushButton;
class QShowEvent;

namespace Zp2d {

class RowSetupDlg : public QDialog {
public:
    // Rebuilds the rows and shows the preferred one (the first when empty).
    virtual void fillList(const QString& preferred) = 0;
    // Stores every row.
    virtual void apply() = 0;
    bool isModified() const { return m_modified; }

    QListWidget* mpList = nullptr;
    QPushButton* mpUpdate = nullptr;
    QPushButton* mpOk = nullptr;
    QPushButton* mpCancel = nullptr;
    QPushButton* mpApply = nullptr;

protected:
    // context: the translation context of the window's own texts.
    RowSetupDlg(QWidget* parent, const char* context);

    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void onOk();
    void onCancel();
    // True when nothing is pending or the user agrees to drop it.
    bool confirmClose();
    // Keeps the form's button row, OK, Cancel and Apply connected to their slots.
    void takeButtons(const SetupForm::Buttons& buttons);

    bool m_modified = false;

private:
    const char* m_context;
};

} // namespace Zp2d
