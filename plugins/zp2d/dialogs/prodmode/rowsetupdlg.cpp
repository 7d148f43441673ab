/*
 * Runs the life cycle of a setup window around two hooks of the derived class: showing the window
 * calls fillList, while OK and Apply call apply. Cancel and the window's close button both pass
 * through confirmClose, which asks the user only while m_modified is set.
 */
#include <zp2d/dialogs/prodmode/rowsetupdlg.h>

#include <zp2d/utils/messagesink.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QPushButton>
#include <QShowEvent>

namespace Zp2d {

RowSetupDlg::RowSetupDlg(QWidget* parent, const char* context) : QDialog(parent), m_context(context) {}

bool RowSetupDlg::confirmClose()
{
    if (!m_modified)
        return true;
    if (askQuestion(QCoreApplication::translate(m_context, "Zephrane Information"),
                    QCoreApplication::translate(
                        m_context, "Some changes have not yet been applied.\nAre you sure you want to close this dialog?")))
        return true;
    m_modified = false;
    return false;
}

void RowSetupDlg::takeButtons(const SetupForm::Buttons& buttons)
{
    mpUpdate = buttons.update;
    mpOk = buttons.ok;
    mpCancel = buttons.cancel;
    mpApply = buttons.apply;
    connect(mpOk, &QPushButton::clicked, this, &RowSetupDlg::onOk);
    connect(mpCancel, &QPushButton::clicked, this, &RowSetupDlg::onCancel);
    // apply is virtual, so a click runs the derived class's version even though the connection is
    // made here.
    connect(mpApply, &QPushButton::clicked, this, &RowSetupDlg::apply);
}

void RowSetupDlg::onOk()
{
    apply();
    accept();
}

void RowSetupDlg::onCancel()
{
    if (confirmClose())
        reject();
}

void RowSetupDlg::closeEvent(QCloseEvent* event)
{
    // Ignoring the event is what keeps the window open when the user declines.
    if (confirmClose())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

void RowSetupDlg::showEvent(QShowEvent* event)
{
    fillList(QString());
    QDialog::showEvent(event);
}

} // namespace Zp2d
