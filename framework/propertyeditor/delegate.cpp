/*
 * Edits and paints the cells of the property tree according to the kind of their item.
 * createEditor() builds a widget with the item's value and then connects its change signal to a
 * PreviewSender, which writes to the model under PreviewRole. setEditorData() refills the widget
 * with its signals blocked, and setModelData() commits the final value under EditRole. The casts
 * in both rely on createEditor() having made the matching widget for the same kind. Indexes
 * without an item, and kinds not handled here, go to QStyledItemDelegate.
 */
#include <framework/propertyeditor/delegate.h>

#include <framework/propertyeditor/colorwidget.h>
#include <framework/propertyeditor/model.h>

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QStyle>

namespace Zp5d {
namespace PropertyEditor {

namespace {

constexpr int SwatchExtent = 18; // with its outline the swatch covers 19 by 19 pixels
// Starts the text one pixel to the right of the 19 pixels that the outlined swatch covers.
constexpr int ColorTextIndent = 20;
// The text a double editor last sent to the model. When the view closes an
// editor after its commit, it takes the focus away first, and the line edit
// finishes editing once more: that repeat must not preview after the commit.
const char* const SentTextProperty = "zpSentText";

// Gives null for an invalid index, which has no model, and for an index of another model class.
// Callers then fall back to the base class.
const CTreeItem* itemOf(const QModelIndex& index)
{
    const auto* model = qobject_cast<const CModel*>(index.model());
    return model ? model->item(index) : nullptr;
}

// Sends an editor's intermediate value to the model. The editor may outlive
// the model by a moment (it is deleted later), hence the guarded pointer.
class PreviewSender {
public:
    // An index hands out its model as const, but a preview has to call setData(), hence the cast.
    explicit PreviewSender(const QModelIndex& index)
        : m_model(const_cast<QAbstractItemModel*>(index.model())), m_index(index)
    {
    }
    void operator()(const QVariant& value) const
    {
        if (m_model)
            m_model->setData(m_index, value, PreviewRole);
    }

private:
    QPointer<QAbstractItemModel> m_model;
    // A plain index, not a persistent one: it fits only as long as the model keeps the row where
    // it was when the editor opened.
    QModelIndex m_index;
};

// Selects the current entry before the caller connects to the combo box, so the initial selection
// sends no preview.
QComboBox* makeCombo(QWidget* parent, const QStringList& texts, int current)
{
    auto* combo = new QComboBox(parent);
    combo->addItems(texts);
    combo->setCurrentIndex(current);
    return combo;
}

} // namespace

CDelegate::CDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

void CDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                      const QModelIndex& index) const
{
    const CTreeItem* item = itemOf(index);
    // Only the value column has special painting; names in column 0 are drawn by the base class
    // even for button and colour rows.
    if (!item || index.column() != 1) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyle* style = QApplication::style();
    // This is only a picture of a button. The one that reacts to clicks is the QPushButton that
    // createEditor() places over the cell.
    if (item->kind() == ButtonKind) {
        QStyleOptionButton button;
        button.rect = option.rect;
        button.text = static_cast<const CButtonItem*>(item)->caption();
        button.direction = option.direction;
        button.palette = option.palette;
        style->drawControl(QStyle::CE_PushButton, &button, painter);
    } else if (item->kind() == ColorKind) {
        const QColor color = static_cast<const CColorItem*>(item)->value();
        // The view uses the same painter for other cells, so the brush must not stay changed after
        // this one.
        painter->save();
        painter->setBrush(QBrush(color, Qt::SolidPattern));
        const QPoint topLeft = option.rect.topLeft();
        painter->drawRect(QRect(topLeft, QSize(SwatchExtent, SwatchExtent)));
        painter->restore();
        style->drawItemText(painter, option.rect.adjusted(ColorTextIndent, 0, 0, 0),
                            static_cast<int>(option.displayAlignment), option.palette, true,
                            color.name());
    } else {
        QStyledItemDelegate::paint(painter, option, index);
    }
}

QWidget* CDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const
{
    const CTreeItem* item = itemOf(index);
    if (!item)
        return QStyledItemDelegate::createEditor(parent, option, index);

    // The lambdas below copy this sender, so it remains usable after the function returns. Each
    // connection names the editor as its context and therefore ends when the editor is destroyed.
    const PreviewSender preview(index);
    QWidget* editor = nullptr;
    switch (item->kind()) {
    case ButtonKind: {
        auto* button = new QPushButton(static_cast<const CButtonItem*>(item)->caption(), parent);
        // A click has no value to send. The empty variant only reaches CButtonItem::preview(),
        // which ignores it and runs the row's action.
        connect(button, &QPushButton::clicked, button, [preview] { preview(QVariant()); });
        editor = button;
        break;
    }
    case BoolKind: {
        const QStringList texts{QCoreApplication::translate("CPropertyEditor", "false"),
                                QCoreApplication::translate("CPropertyEditor", "true")};
        QComboBox* combo = makeCombo(parent, texts, static_cast<const CBoolItem*>(item)->value() ? 1 : 0);
        // Entry 1 is "true", so the comparison turns the index into the bool that the row stores.
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), combo,
                [preview](int i) { preview(i == 1); });
        editor = combo;
        break;
    }
    case ComboKind: {
        const auto* comboItem = static_cast<const CComboItem*>(item);
        QComboBox* combo = makeCombo(parent, comboItem->texts(), comboItem->value());
        connect(combo, QOverload<int>::of(&QComboBox::currentIndexChanged), combo,
                [preview](int i) { preview(i); });
        editor = combo;
        break;
    }
    case IntSpinBoxKind: {
        const auto* spinItem = static_cast<const CIntSpinBoxItem*>(item);
        auto* spin = new QSpinBox(parent);
        // The range has to come before the value: a new spin box allows 0 to 99 and would cut a
        // value of 150 down to 99.
        spin->setRange(spinItem->minimum(), spinItem->maximum());
        spin->setValue(spinItem->value());
        connect(spin, QOverload<int>::of(&QSpinBox::valueChanged), spin,
                [preview](int v) { preview(v); });
        editor = spin;
        break;
    }
    case DoubleKind: {
        auto* line = new QLineEdit(parent);
        auto* validator = new QDoubleValidator(line);
        // The cell's text is written and read in the C notation (%g), whatever
        // the locale; a group separator would pass here ("0,5" as 5) and then
        // read as no number at all.
        QLocale notation = QLocale::c();
        notation.setNumberOptions(QLocale::OmitGroupSeparator | QLocale::RejectGroupSeparator);
        validator->setLocale(notation);
        line->setValidator(validator);
        connect(line, &QLineEdit::editingFinished, line, [preview, line] {
            // The property is unset until the first text is sent, so the first end of editing
            // always previews. After "0.5" has been sent, another end of editing with "0.5" does
            // nothing, while "0.6" is sent.
            const QVariant sent = line->property(SentTextProperty);
            if (sent.isValid() && sent.toString() == line->text())
                return;
            // Recorded before the preview runs, so an end of editing that occurs during the
            // preview already counts as a repeat.
            line->setProperty(SentTextProperty, line->text());
            preview(line->text());
        });
        editor = line;
        break;
    }
    case ColorKind: {
        auto* colorWidget = new CColorWidget(parent);
        colorWidget->setColor(static_cast<const CColorItem*>(item)->value());
        // The widget owns this callback, so the captured raw pointer cannot outlive the widget it
        // points to.
        colorWidget->setColorChosenCallback([preview, colorWidget] { preview(colorWidget->color()); });
        editor = colorWidget;
        break;
    }
    // Editors made by the base class, such as those of string rows, return here and leave
    // m_editing and m_editor untouched.
    default:
        return QStyledItemDelegate::createEditor(parent, option, index);
    }
    m_editing = true;
    m_editor = editor;
    return editor;
}

void CDelegate::destroyEditor(QWidget* editor, const QModelIndex&) const
{
    m_editing = false;
    // If another editor has been recorded in the meantime, its pointer is kept.
    if (m_editor == editor)
        m_editor = nullptr;
    // Closing can start from one of the editor's own signals, so the widget must survive until
    // control is back in the event loop.
    editor->deleteLater();
}

void CDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    const CTreeItem* item = itemOf(index);
    if (!item) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    // Filling an editor is no edit: it must not send a preview.
    const QSignalBlocker blocker(editor);
    // The value arrives as a variant and each case converts it to what its widget takes; doubles
    // and colours are read as text.
    const QVariant value = index.data(Qt::EditRole);
    switch (item->kind()) {
    case BoolKind:
        static_cast<QComboBox*>(editor)->setCurrentIndex(value.toBool() ? 1 : 0);
        break;
    case ComboKind:
        static_cast<QComboBox*>(editor)->setCurrentIndex(value.toInt());
        break;
    case IntSpinBoxKind:
        static_cast<QSpinBox*>(editor)->setValue(value.toInt());
        break;
    case DoubleKind:
        static_cast<QLineEdit*>(editor)->setText(value.toString());
        break;
    case ColorKind:
        static_cast<CColorWidget*>(editor)->setColor(QColor(value.toString()));
        break;
    default:
        QStyledItemDelegate::setEditorData(editor, index);
        break;
    }
}

// Writes the final value under EditRole. Refusing a value is left to the item's convert(), so
// nothing is checked here.
void CDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                             const QModelIndex& index) const
{
    const CTreeItem* item = itemOf(index);
    if (!item) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    switch (item->kind()) {
    case BoolKind:
        model->setData(index, static_cast<QComboBox*>(editor)->currentIndex() == 1, Qt::EditRole);
        break;
    case ComboKind:
        model->setData(index, static_cast<QComboBox*>(editor)->currentIndex(), Qt::EditRole);
        break;
    case IntSpinBoxKind: {
        auto* spin = static_cast<QSpinBox*>(editor);
        // Takes in typed text that the spin box has not yet evaluated; otherwise value() could
        // return the number from before. If this changes the value, valueChanged sends its preview
        // ahead of the commit below.
        spin->interpretText();
        model->setData(index, spin->value(), Qt::EditRole);
        break;
    }
    case DoubleKind: {
        // Losing the focus commits before the line edit finishes editing; the
        // preview of that end of editing is sent here, ahead of the commit.
        auto* line = static_cast<QLineEdit*>(editor);
        const QVariant sent = line->property(SentTextProperty);
        // For example, "2.5" is typed and the focus leaves: the text is recorded and previewed
        // here, then committed. When the line edit finishes editing afterwards, it finds "2.5"
        // already sent and stays silent.
        if (!sent.isValid() || sent.toString() != line->text()) {
            line->setProperty(SentTextProperty, line->text());
            model->setData(index, line->text(), PreviewRole);
        }
        // The commit is sent even if the text was previewed earlier, because a preview does not
        // replace it.
        model->setData(index, line->text(), Qt::EditRole);
        break;
    }
    case ColorKind:
        // The variant holds a QColor; CColorItem::convert() reads it as text, which gives the
        // #rrggbb name.
        model->setData(index, static_cast<CColorWidget*>(editor)->color(), Qt::EditRole);
        break;
    default:
        QStyledItemDelegate::setModelData(editor, model, index);
        break;
    }
}

void CDelegate::updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                                     const QModelIndex&) const
{
    // The editor covers the whole cell and so hides the swatch or button that paint() draws there.
    editor->setGeometry(option.rect);
}

} // namespace PropertyEditor
} // namespace Zp5d
