/*
 * Builds the parts that the dialog forms have in common, in the order a form needs them: first the
 * outer column, then the button row to put into it, then the tab chain and the texts. The
 * functions keep no state; widgets go back to the form through return values and reference
 * parameters.
 */
#include <zp2d/dialogs/plotedit/formbuilders.h>

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QVBoxLayout>

namespace Zp2d {

QVBoxLayout* setupFormDialog(QDialog* dialog, const char* formName, int width, int height)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QString::fromLatin1(formName));
    dialog->resize(width, height);

    // Passing the dialog to the constructor installs the column as its layout, so the dialog owns
    // it.
    auto* column = new QVBoxLayout(dialog);
    column->setObjectName(QStringLiteral("vboxLayout"));
    column->setSpacing(kFormSpacing);
    column->setContentsMargins(kFormMargin, kFormMargin, kFormMargin, kFormMargin);
    return column;
}

QHBoxLayout* formButtonRow(QDialog* dialog, const char* leadingName, QPushButton*& leading, QPushButton*& ok,
                           QPushButton*& cancel, QPushButton*& apply)
{
    // The row has no parent yet; the caller must add it to a layout, which then takes ownership.
    auto* row = new QHBoxLayout();
    row->setSpacing(kFormSpacing);
    leading = namedChild<QPushButton>(dialog, leadingName);
    ok = namedChild<QPushButton>(dialog, "mpOk");
    ok->setDefault(true);
    cancel = namedChild<QPushButton>(dialog, "mpCancel");
    apply = namedChild<QPushButton>(dialog, "mpApply");
    row->addWidget(leading);
    row->addStretch();
    row->addWidget(ok);
    row->addWidget(cancel);
    row->addWidget(apply);
    return row;
}

void translateFormButtons(const char* context, QPushButton* ok, QPushButton* cancel, QPushButton* apply)
{
    ok->setText(QCoreApplication::translate(context, "OK"));
    cancel->setText(QCoreApplication::translate(context, "Cancel"));
    apply->setText(QCoreApplication::translate(context, "&Apply"));
    // This has to follow setText(), which resets a button's shortcut to the mnemonic in its text.
    apply->setShortcut(QKeySequence(QCoreApplication::translate(context, "Alt+A")));
}

void chainTabOrder(std::initializer_list<QWidget*> order)
{
    // {a, b, c} links a to b and then b to c; an empty list or a single widget links nothing.
    QWidget* previous = nullptr;
    for (QWidget* widget : order) {
        if (previous)
            QWidget::setTabOrder(previous, widget);
        previous = widget;
    }
}

} // namespace Zp2d
