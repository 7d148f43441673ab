/*
 * Builds the dialog's widgets into one vertical layout: the curve chooser, one row for each
 * formula and the button row. setupUi creates every widget and row and keeps them in the form's
 * fields, then calls retranslateUi, which writes through those fields and so must not run before
 * them. No signal is connected here; the form only creates, arranges and labels.
 */
#include <zp2d/dialogs/plotedit/shiftcoorddlgbase.h>

#include <zp2d/dialogs/plotedit/formbuilders.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

using namespace Zp2d;

namespace {


QString tr(const char* text)
{
    return QCoreApplication::translate("ShiftCoordDlgBase", text);
}

QHBoxLayout* row(const char* name)
{
    auto* layout = new QHBoxLayout();
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(kFormSpacing);
    return layout;
}

} // namespace

void Ui_ShiftCoordDlgBase::setupUi(QDialog* dialog)
{
    vboxLayout = setupFormDialog(dialog, "ShiftCoordDlgBase", 310, 163);

    mpCurveName = namedChild<QComboBox>(dialog, "mpCurveName");
    vboxLayout->addWidget(mpCurveName);

    hboxLayout = row("hboxLayout");
    mpXLabel = namedChild<QLabel>(dialog, "mpXLabel");
    mpXFormula = namedChild<QLineEdit>(dialog, "mpXFormula");
    hboxLayout->addWidget(mpXLabel);
    hboxLayout->addWidget(mpXFormula);
    hboxLayout->addItem(new QSpacerItem(41, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    vboxLayout->addLayout(hboxLayout);

    hboxLayout1 = row("hboxLayout1");
    mpYLabel = namedChild<QLabel>(dialog, "mpYLabel");
    mpYFormula = namedChild<QLineEdit>(dialog, "mpYFormula");
    hboxLayout1->addWidget(mpYLabel);
    hboxLayout1->addWidget(mpYFormula);
    hboxLayout1->addItem(new QSpacerItem(41, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    vboxLayout->addLayout(hboxLayout1);

    hboxLayout2 = row("hboxLayout2");
    // The stretch comes before the buttons and takes the row's spare width, so they stay together
    // at its far end.
    hboxLayout2->addStretch();
    mpOkBtn = namedChild<QPushButton>(dialog, "mpOkBtn");
    mpOkBtn->setDefault(true);
    mpOkBtn->setAutoDefault(true);
    mpCancelBtn = namedChild<QPushButton>(dialog, "mpCancelBtn");
    mpApply = namedChild<QPushButton>(dialog, "mpApply");
    hboxLayout2->addWidget(mpOkBtn);
    hboxLayout2->addWidget(mpCancelBtn);
    hboxLayout2->addWidget(mpApply);
    vboxLayout->addLayout(hboxLayout2);

    // Runs last because it dereferences the labels and buttons made above.
    retranslateUi(dialog);
}

void Ui_ShiftCoordDlgBase::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(tr("Shift Coordinates"));
    mpXLabel->setText(tr("x ="));
    mpYLabel->setText(tr("y ="));
    mpOkBtn->setText(tr("OK"));
    mpCancelBtn->setText(tr("Cancel"));
    mpApply->setText(tr("&Apply"));
    // Set after the text, because setText replaces a button's shortcut with the one its ampersand
    // defines. The key goes through tr as well, so a translation can move it together with the
    // letter.
    mpApply->setShortcut(QKeySequence(tr("Alt+A")));
}
