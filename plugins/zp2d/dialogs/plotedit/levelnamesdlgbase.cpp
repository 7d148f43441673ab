#include "levelnamesdlgbase.h"

#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Layout spacing and outer margins of the form.
constexpr int kSpacing = 6;
constexpr int kMargin = 11;
// The points and lines switches: square, at fixed places in their box.
constexpr int kSwitchSize = 31;

QString tr(const char* text)
{
    return QCoreApplication::translate("LevelNamesDlgBase", text);
}

template <class T>
T* named(QWidget* parent, const char* name)
{
    T* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

void Ui_LevelNamesDlgBase::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("LevelNamesDlgBase"));
    dialog->resize(437, 281);

    vboxLayout = new QVBoxLayout(dialog);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(kSpacing);
    vboxLayout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);

    auto* titleRow = new QHBoxLayout();
    mpLevelsLbl = named<QLabel>(dialog, "mpLevelsLbl");
    titleRow->addStretch();
    titleRow->addWidget(mpLevelsLbl);
    titleRow->addStretch();
    vboxLayout->addLayout(titleRow);

    auto* listRow = new QHBoxLayout();
    listRow->setSpacing(kSpacing);
    mpLevels = named<QListWidget>(dialog, "mpLevels");
    mpLevels->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QFont courier(QStringLiteral("Courier"), dialog->font().pointSize());
    courier.setStyleHint(QFont::TypeWriter);
    mpLevels->setFont(courier);
    new QListWidgetItem(tr("New Item"), mpLevels);
    listRow->addWidget(mpLevels);
    auto* moveColumn = new QVBoxLayout();
    mpUp = named<QPushButton>(dialog, "mpUp");
    mpDown = named<QPushButton>(dialog, "mpDown");
    moveColumn->addStretch();
    moveColumn->addWidget(mpUp);
    moveColumn->addWidget(mpDown);
    moveColumn->addStretch();
    listRow->addLayout(moveColumn);
    vboxLayout->addLayout(listRow);

    auto* nameRow = new QHBoxLayout();
    nameRow->setSpacing(kSpacing);
    mpNameLbl = named<QLabel>(dialog, "mpNameLbl");
    mpNameLbl->setFrameShape(QFrame::NoFrame);
    mpName = named<QLineEdit>(dialog, "mpName");
    mpNameLbl->setBuddy(mpName);
    mpChange = named<QPushButton>(dialog, "mpChange");
    mpShowLbl = named<QLabel>(dialog, "mpShowLbl");
    buttonGroup117 = named<QGroupBox>(dialog, "buttonGroup117");
    buttonGroup117->setMinimumSize(82, 45);
    mpMarks = named<QPushButton>(buttonGroup117, "mpMarks");
    mpMarks->setGeometry(10, 10, kSwitchSize, kSwitchSize);
    mpMarks->setCheckable(true);
    mpLines = named<QPushButton>(buttonGroup117, "mpLines");
    mpLines->setGeometry(50, 10, kSwitchSize, kSwitchSize);
    mpLines->setCheckable(true);
    nameRow->addWidget(mpNameLbl);
    nameRow->addWidget(mpName);
    nameRow->addWidget(mpChange);
    nameRow->addWidget(mpShowLbl);
    nameRow->addWidget(buttonGroup117);
    vboxLayout->addLayout(nameRow);

    auto* buttonRow = new QHBoxLayout();
    buttonRow->setSpacing(kSpacing);
    mpDelete = named<QPushButton>(dialog, "mpDelete");
    mpOk = named<QPushButton>(dialog, "mpOk");
    mpOk->setDefault(true);
    mpOk->setAutoDefault(true);
    mpCancel = named<QPushButton>(dialog, "mpCancel");
    mpApply = named<QPushButton>(dialog, "mpApply");
    buttonRow->addWidget(mpDelete);
    buttonRow->addStretch();
    buttonRow->addWidget(mpOk);
    buttonRow->addWidget(mpCancel);
    buttonRow->addWidget(mpApply);
    vboxLayout->addLayout(buttonRow);

    QWidget* order[] = {mpLevels, mpName, mpChange, mpMarks, mpLines, mpDelete, mpOk, mpApply, mpCancel};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    retranslateUi(dialog);
}

void Ui_LevelNamesDlgBase::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(tr("Level Names"));
    mpLevelsLbl->setText(tr("Levels:"));
    mpNameLbl->setText(tr("Name:"));
    mpChange->setText(tr("&Change"));
    mpChange->setShortcut(QKeySequence(tr("Alt+C")));
    mpShowLbl->setText(tr("Show:"));
    buttonGroup117->setTitle(QString());
    mpDelete->setText(tr("&Delete"));
    mpDelete->setShortcut(QKeySequence(tr("Alt+D")));
    mpOk->setText(tr("OK"));
    mpCancel->setText(tr("Cancel"));
    mpApply->setText(tr("&Apply"));
    mpApply->setShortcut(QKeySequence(tr("Alt+A")));
}
