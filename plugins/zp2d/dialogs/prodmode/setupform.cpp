#include <zp2d/dialogs/prodmode/setupform.h>

#include <zp2d/dialogs/prodmode/setuprows.h>

#include <QCoreApplication>
#include <QDialog>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Zp2d {

namespace {

// The forms' layout spacing and margins in pixels.
constexpr int kFormSpacing = 6;
constexpr int kFormMargin = 11;

} // namespace

SetupForm::SetupForm(QDialog* dialog, const char* context, const char* title, int width, int height)
    : mDialog(dialog), mContext(context)
{
    dialog->resize(width, height);
    dialog->setWindowTitle(text(title));
    mTop = new QVBoxLayout(dialog);
    mTop->setObjectName(QStringLiteral("vboxLayout"));
    mTop->setSpacing(kFormSpacing);
    mTop->setContentsMargins(kFormMargin, kFormMargin, kFormMargin, kFormMargin);
}

QString SetupForm::text(const char* source) const { return QCoreApplication::translate(mContext, source); }

QHBoxLayout* SetupForm::row(const char* name)
{
    auto* r = new QHBoxLayout;
    r->setObjectName(QLatin1String(name));
    r->setSpacing(kFormSpacing);
    mTop->addLayout(r);
    return r;
}

QLabel* SetupForm::label(const char* name, const char* source)
{
    return named(new QLabel(text(source), mDialog), name);
}

QHBoxLayout* SetupForm::headings(const char* rowName,
                                 std::initializer_list<std::pair<const char*, const char*>> labels)
{
    QHBoxLayout* r = row(rowName);
    bool first = true;
    for (const auto& heading : labels) {
        if (!first)
            spacer(r);
        first = false;
        r->addWidget(label(heading.first, heading.second));
    }
    return r;
}

QListWidget* SetupForm::list()
{
    auto* list = named(new QListWidget(mDialog), "mpList");
    mTop->addWidget(list);
    list->setFont(setupListFont(mDialog->font()));
    return list;
}

QLineEdit* SetupForm::field(QHBoxLayout* row, const char* labelName, const char* text, const char* fieldName,
                            bool spaced)
{
    if (spaced)
        spacer(row);
    row->addWidget(label(labelName, text));
    auto* edit = named(new QLineEdit(mDialog), fieldName);
    row->addWidget(edit);
    return edit;
}

void SetupForm::spacer(QHBoxLayout* row, int width, int height)
{
    row->addItem(new QSpacerItem(width, height, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

SetupForm::Buttons SetupForm::buttons(const char* rowName, int spacerWidth, int spacerHeight)
{
    QHBoxLayout* r = row(rowName);
    Buttons b{};
    b.update = named(new QPushButton(text("&Update"), mDialog), "mpUpdate");
    b.update->setShortcut(QKeySequence(QStringLiteral("Alt+U")));
    r->addWidget(b.update);
    spacer(r, spacerWidth, spacerHeight);
    b.ok = named(new QPushButton(text("OK"), mDialog), "mpOk");
    b.ok->setDefault(true);
    r->addWidget(b.ok);
    b.cancel = named(new QPushButton(text("Cancel"), mDialog), "mpCancel");
    r->addWidget(b.cancel);
    b.apply = named(new QPushButton(text("&Apply"), mDialog), "mpApply");
    b.apply->setShortcut(QKeySequence(QStringLiteral("Alt+A")));
    r->addWidget(b.apply);
    return b;
}

} // namespace Zp2d
