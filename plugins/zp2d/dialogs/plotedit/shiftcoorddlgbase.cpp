#include "shiftcoorddlgbase.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace {

// Layout spacing and outer margins of the form.
constexpr int kSpacing = 6;
constexpr int kMargin = 11;

QString tr(const char* text)
{
    return QCoreApplication::translate("ShiftCoordDlgBase", text);
}

template <class T>
T* named(QWidget* parent, const char* name)
{
    T* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

QHBoxLayout* row(const char* name)
{
    auto* layout = new QHBoxLayout();
    layout->setObjectName(QString::fromLatin1(name));
    layout->setSpacing(kSpacing);
    return layout;
}

} // namespace

void Ui_ShiftCoordDlgBase::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("ShiftCoordDlgBase"));
    dialog->resize(310, 163);

    vboxLayout = new QVBoxLayout(dialog);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(kSpacing);
    vboxLayout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);

    mpCurveName = named<QComboBox>(dialog, "mpCurveName");
    vboxLayout->addWidget(mpCurveName);

    hboxLayout = row("hboxLayout");
    mpXLabel = named<QLabel>(dialog, "mpXLabel");
    mpXFormula = named<QLineEdit>(dialog, "mpXFormula");
    hboxLayout->addWidget(mpXLabel);
    hboxLayout->addWidget(mpXFormula);
    hboxLayout->addItem(new QSpacerItem(41, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    vboxLayout->addLayout(hboxLayout);

    hboxLayout1 = row("hboxLayout1");
    mpYLabel = named<QLabel>(dialog, "mpYLabel");
    mpYFormula = named<QLineEdit>(dialog, "mpYFormula");
    hboxLayout1->addWidget(mpYLabel);
    hboxLayout1->addWidget(mpYFormula);
    hboxLayout1->addItem(new QSpacerItem(41, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    vboxLayout->addLayout(hboxLayout1);

    hboxLayout2 = row("hboxLayout2");
    hboxLayout2->addStretch();
    mpOkBtn = named<QPushButton>(dialog, "mpOkBtn");
    mpOkBtn->setDefault(true);
    mpOkBtn->setAutoDefault(true);
    mpCancelBtn = named<QPushButton>(dialog, "mpCancelBtn");
    mpApply = named<QPushButton>(dialog, "mpApply");
    hboxLayout2->addWidget(mpOkBtn);
    hboxLayout2->addWidget(mpCancelBtn);
    hboxLayout2->addWidget(mpApply);
    vboxLayout->addLayout(hboxLayout2);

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
    mpApply->setShortcut(QKeySequence(tr("Alt+A")));
}
