/*
 * Creates the widgets of the level-names form and arranges them from top to bottom: title, list
 * with move buttons, name line, button row. setupUi() stores them in the members the dialog works
 * with, and ends by calling retranslateUi(), which can be called again later to renew the texts.
 * No signals are connected here.
 */
#include <zp2d/dialogs/plotedit/levelnamesdlgbase.h>

#include <zp2d/dialogs/plotedit/formbuilders.h>

#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Zp2d;

namespace {

// The points and lines switches: square, at fixed places in their box.
constexpr int kSwitchSize = 31;

// The form class is not a QObject, so this local function supplies the translation context; the
// same context name is passed to translateFormButtons() below.
QString tr(const char* text)
{
    return QCoreApplication::translate("LevelNamesDlgBase", text);
}

} // namespace

void Ui_LevelNamesDlgBase::setupUi(QDialog* dialog)
{
    vboxLayout = setupFormDialog(dialog, "LevelNamesDlgBase", 437, 281);

    auto* titleRow = new QHBoxLayout();
    mpLevelsLbl = namedChild<QLabel>(dialog, "mpLevelsLbl");
    titleRow->addStretch();
    titleRow->addWidget(mpLevelsLbl);
    titleRow->addStretch();
    vboxLayout->addLayout(titleRow);

    auto* listRow = new QHBoxLayout();
    listRow->setSpacing(kFormSpacing);
    mpLevels = namedChild<QListWidget>(dialog, "mpLevels");
    // Extended selection lets several levels be deleted together; the dialog's other actions have
    // to cope with more than one selected row.
    mpLevels->setSelectionMode(QAbstractItemView::ExtendedSelection);
    QFont courier(QStringLiteral("Courier"), dialog->font().pointSize());
    // If Courier is missing, the hint asks for another typewriter face, so the row prefixes still
    // line up.
    courier.setStyleHint(QFont::TypeWriter);
    mpLevels->setFont(courier);
    // A placeholder row that disappears when the dialog's fill() clears the list.
    new QListWidgetItem(tr("New Item"), mpLevels);
    listRow->addWidget(mpLevels);
    auto* moveColumn = new QVBoxLayout();
    mpUp = namedChild<QPushButton>(dialog, "mpUp");
    mpDown = namedChild<QPushButton>(dialog, "mpDown");
    moveColumn->addStretch();
    moveColumn->addWidget(mpUp);
    moveColumn->addWidget(mpDown);
    moveColumn->addStretch();
    listRow->addLayout(moveColumn);
    vboxLayout->addLayout(listRow);

    auto* nameRow = new QHBoxLayout();
    nameRow->setSpacing(kFormSpacing);
    mpNameLbl = namedChild<QLabel>(dialog, "mpNameLbl");
    mpNameLbl->setFrameShape(QFrame::NoFrame);
    mpName = namedChild<QLineEdit>(dialog, "mpName");
    // The buddy makes a mnemonic in the label's text move the focus to the name field.
    mpNameLbl->setBuddy(mpName);
    mpChange = namedChild<QPushButton>(dialog, "mpChange");
    mpShowLbl = namedChild<QLabel>(dialog, "mpShowLbl");
    buttonGroup117 = namedChild<QGroupBox>(dialog, "buttonGroup117");
    // The switches are placed by hand and no layout reserves room for them. The right one spans 50
    // to 81 across and 10 to 41 down, so 82 by 45 just holds both.
    buttonGroup117->setMinimumSize(82, 45);
    mpMarks = namedChild<QPushButton>(buttonGroup117, "mpMarks");
    mpMarks->setGeometry(10, 10, kSwitchSize, kSwitchSize);
    mpMarks->setCheckable(true);
    mpLines = namedChild<QPushButton>(buttonGroup117, "mpLines");
    mpLines->setGeometry(50, 10, kSwitchSize, kSwitchSize);
    mpLines->setCheckable(true);
    nameRow->addWidget(mpNameLbl);
    nameRow->addWidget(mpName);
    nameRow->addWidget(mpChange);
    nameRow->addWidget(mpShowLbl);
    nameRow->addWidget(buttonGroup117);
    vboxLayout->addLayout(nameRow);

    // The four button members are filled through reference parameters here, so the lines below
    // that use them cannot move above this one.
    vboxLayout->addLayout(formButtonRow(dialog, "mpDelete", mpDelete, mpOk, mpCancel, mpApply));
    mpOk->setAutoDefault(true);

    // Apply comes before Cancel in the tab chain although it stands to the right of it. The up and
    // down buttons are not part of this list.
    chainTabOrder({mpLevels, mpName, mpChange, mpMarks, mpLines, mpDelete, mpOk, mpApply, mpCancel});

    // Goes last because it sets texts on widgets created above.
    retranslateUi(dialog);
}

void Ui_LevelNamesDlgBase::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(tr("Level Names"));
    mpLevelsLbl->setText(tr("Levels:"));
    mpNameLbl->setText(tr("Name:"));
    mpChange->setText(tr("&Change"));
    // Set after the text, since setText() replaces the shortcut with the text's mnemonic.
    mpChange->setShortcut(QKeySequence(tr("Alt+C")));
    mpShowLbl->setText(tr("Show:"));
    buttonGroup117->setTitle(QString());
    mpDelete->setText(tr("&Delete"));
    mpDelete->setShortcut(QKeySequence(tr("Alt+D")));
    translateFormButtons("LevelNamesDlgBase", mpOk, mpCancel, mpApply);
}
