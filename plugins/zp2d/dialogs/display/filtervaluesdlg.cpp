/*
 * Lays out a table above a row of buttons and leaves the actual work to the owning DisplayHrxDlg.
 * OK and Apply both call the owner's applyFilterValues, and OK then closes the dialog as accepted;
 * Cancel closes it without that call. The constructor puts no rows or columns in the table.
 */
#include <zp2d/dialogs/display/filtervaluesdlg.h>

#include <zp2d/dialogs/display/displayhrxdlg.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

namespace Zp2d {

namespace {

constexpr const char* kForm = "FilterValuesDlgBase";
constexpr int kDialogWidth = 520;
constexpr int kDialogHeight = 441;
constexpr int kLayoutSpacing = 6;
constexpr int kLayoutMargin = 11;
constexpr int kSpacerWidth = 211;
constexpr int kSpacerHeight = 31;

QString formText(const char* text)
{
    return QCoreApplication::translate(kForm, text);
}

QPushButton* button(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QPushButton(formText(text), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

} // namespace

// The owner is also the Qt parent, so it deletes this dialog when it is destroyed itself. A null
// owner is allowed: the buttons then apply nothing.
FilterValuesDlg::FilterValuesDlg(DisplayHrxDlg* owner) : QDialog(owner), m_owner(owner)
{
    if (objectName().isEmpty())
        setObjectName(QLatin1String(kForm));
    setWindowTitle(formText("Filter Values"));
    resize(kDialogWidth, kDialogHeight);

    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("vboxLayout"));
    outer->setSpacing(kLayoutSpacing);
    outer->setContentsMargins(kLayoutMargin, kLayoutMargin, kLayoutMargin, kLayoutMargin);
    mpTable = new QTableWidget(this);
    mpTable->setObjectName(QStringLiteral("mpTable"));
    outer->addWidget(mpTable);

    auto* row = new QHBoxLayout;
    row->setObjectName(QStringLiteral("hboxLayout"));
    row->setSpacing(kLayoutSpacing);
    row->addItem(new QSpacerItem(kSpacerWidth, kSpacerHeight, QSizePolicy::Expanding, QSizePolicy::Minimum));
    mpOk = button(this, "mpOk", "OK");
    mpCancel = button(this, "mpCancel", "Cancel");
    mpApply = button(this, "mpApply", "&Apply");
    // Must follow the button's text, because setting a text with an ampersand replaces the
    // shortcut by the one taken from that text.
    mpApply->setShortcut(QKeySequence(formText("Alt+A")));
    mpOk->setDefault(true);
    row->addWidget(mpOk);
    row->addWidget(mpCancel);
    row->addWidget(mpApply);
    outer->addLayout(row);

    // The values are applied before accept, so the owner gets the call while the dialog is still
    // open.
    connect(mpOk, &QPushButton::clicked, this, [this] {
        if (m_owner)
            m_owner->applyFilterValues();
        accept();
    });
    connect(mpApply, &QPushButton::clicked, this, [this] {
        if (m_owner)
            m_owner->applyFilterValues();
    });
    connect(mpCancel, &QPushButton::clicked, this, &QDialog::reject);
}

} // namespace Zp2d
