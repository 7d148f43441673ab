/*
 * Builds the widgets of a setup window from top to bottom into one vertical layout. The
 * constructor creates that layout, and rows and the list are then appended in call order, so the
 * order of calls is the order on screen. Headings are the exception: they are inserted above a
 * list that is already there and sized from its font. Widgets get the dialog as parent and an
 * object name, so they outlive the form object, which can be a local variable.
 */
#include <zp2d/dialogs/prodmode/setupform.h>

#include <zp2d/dialogs/prodmode/setuprows.h>

#include <QCoreApplication>
#include <QDialog>
#include <QFontMetricsF>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QStyle>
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

QHBoxLayout* SetupForm::headings(const char* rowName, QListWidget* list, std::initializer_list<Heading> labels)
{
    auto* r = new QHBoxLayout;
    r->setObjectName(QLatin1String(rowName));
    // The list must already be in the top layout, since its index is looked up here. Inserting at
    // that index pushes the list down one place, which leaves the headings directly above it.
    mTop->insertLayout(mTop->indexOf(list), r);
    std::vector<ColumnHeading> columns;
    for (const Heading& h : labels)
        columns.push_back({label(h.name, h.text), h.first, h.end, h.rightAligned});
    alignColumnHeadings(r, list, columns);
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

void alignColumnHeadings(QHBoxLayout* row, QListWidget* list, const std::vector<ColumnHeading>& headings)
{
    // takeAt hands over ownership of the layout item, so it has to be deleted here; this also
    // clears spacing left by an earlier alignment.
    while (QLayoutItem* item = row->takeAt(0))
        delete item; // the labels stay the dialog's children
    row->setSpacing(0);
    // Polishing applies the style's font to the list first; metrics taken earlier could belong to
    // another font.
    list->ensurePolished();
    // Where a line's character n begins: advances are fractional, and a
    // whole pixel a character would drift by a pixel every few characters.
    const QFontMetricsF metrics(list->font());
    auto x = [&metrics](int n) { return qRound(metrics.horizontalAdvance(QString(n, QLatin1Char(' ')))); };
    // The list's lines start inside its frame and the item's text margin
    // (the margin the item views' styles draw text with).
    row->addSpacing(list->frameWidth() + list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
    int at = 0;
    for (const ColumnHeading& h : headings) {
        if (x(h.first) > at)
            row->addSpacing(x(h.first) - at);
        // Both edges are rounded from the line's start, so rounding errors don't add up. With 7.2
        // pixels a character, the column [17, 26) runs from 122 to 187 and gets a width of 65.
        h.label->setFixedWidth(x(h.end) - x(h.first));
        h.label->setAlignment((h.rightAligned ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignBottom);
        row->addWidget(h.label);
        at = x(h.end);
    }
    row->addStretch();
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
    // Set after the text, because setting a button's text replaces its shortcut. Alt+U thus holds
    // even when a translation puts the ampersand before another letter.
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
