/*
 * Implements the rows of the property tree and the conversion of edited variants into their
 * values. Constructing an item with a parent links it into the tree, and deleting the root deletes
 * everything below it. For value rows, preview() and commit() both go through CValueItem::store(),
 * which calls the row's convert(), keeps the result and passes it to the matching callback. When
 * convert() returns false, the old value stays and no callback runs.
 */
#include <framework/propertyeditor/items.h>

#include <QCoreApplication>

namespace Zp5d {
namespace PropertyEditor {

// The parent lists the item before the derived constructor has run, so the tree must not be read
// until construction is complete.
CTreeItem::CTreeItem(CTreeItem* parent) : m_parent(parent)
{
    if (m_parent)
        m_parent->m_children.push_back(this);
}

// Deletes the whole subtree. An item does not remove itself from its parent's list, so a child
// must not be deleted on its own: the parent would delete it again.
CTreeItem::~CTreeItem()
{
    for (CTreeItem* child : m_children)
        delete child;
}

CTreeItem* CTreeItem::child(int row) const
{
    if (row < 0 || row >= childCount())
        return nullptr;
    return m_children[static_cast<size_t>(row)];
}

// Searches the siblings from the front, so the cost grows with their number. The third child of a
// group gives 2.
int CTreeItem::row() const
{
    if (!m_parent)
        return 0;
    const auto& siblings = m_parent->m_children;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i] == this)
            return static_cast<int>(i);
    }
    return 0;
}

CRootItem::CRootItem() : CTreeItem(nullptr) {}

QVariant CRootItem::data(int column) const
{
    if (column == 0)
        return QCoreApplication::translate("CPropertyEditor", "Property");
    if (column == 1)
        return QCoreApplication::translate("CPropertyEditor", "Value");
    return QVariant();
}

bool CRootItem::preview(int, const QVariant&) { return false; }
bool CRootItem::commit(int, const QVariant&) { return false; }

CGroupItem::CGroupItem(CTreeItem* parent, const QString& name) : CTreeItem(parent), m_name(name) {}

QVariant CGroupItem::data(int column) const
{
    return column == 0 ? QVariant(m_name) : QVariant();
}

bool CGroupItem::preview(int, const QVariant&) { return false; }
bool CGroupItem::commit(int, const QVariant&) { return false; }

CStringItem::CStringItem(CTreeItem* parent, const QString& name, const QString& value)
    : CValueItem<QString>(parent, name, value)
{
}

bool CStringItem::convert(const QVariant& in, QString& out) const
{
    out = in.toString();
    return true;
}

CFixedStringItem::CFixedStringItem(CTreeItem* parent, const QString& name, const QString& value)
    : CTreeItem(parent), m_name(name), m_value(value)
{
}

QVariant CFixedStringItem::data(int column) const
{
    if (column == 0)
        return m_name;
    if (column == 1)
        return m_value;
    return QVariant();
}

bool CFixedStringItem::preview(int, const QVariant&) { return false; }
bool CFixedStringItem::commit(int, const QVariant&) { return false; }

CButtonItem::CButtonItem(CTreeItem* parent, const QString& name, const QString& caption)
    : CTreeItem(parent), m_name(name), m_caption(caption)
{
}

QVariant CButtonItem::data(int column) const
{
    if (column == 0)
        return m_name;
    if (column == 1)
        return m_caption;
    return QVariant();
}

// The click arrives as a preview and its variant is ignored. A click in the value column counts as
// handled even when no action is set.
bool CButtonItem::preview(int column, const QVariant&)
{
    if (column != 1)
        return false;
    if (m_action)
        m_action();
    return true;
}

// The action belongs to the click alone; a commit when the editor closes must not run it a second
// time.
bool CButtonItem::commit(int, const QVariant&) { return false; }

CBoolItem::CBoolItem(CTreeItem* parent, const QString& name, bool value)
    : CValueItem<bool>(parent, name, value)
{
}

bool CBoolItem::convert(const QVariant& in, bool& out) const
{
    out = in.toBool();
    return true;
}

CComboItem::CComboItem(CTreeItem* parent, const QString& name, const QStringList& texts, int index)
    : CValueItem<int>(parent, name, index), m_texts(texts)
{
}

QString CComboItem::currentText() const
{
    return value() >= 0 && value() < m_texts.size() ? m_texts.at(value()) : QString();
}

// An index outside the list would be handed to the owner as a choice that
// does not exist.
bool CComboItem::convert(const QVariant& in, int& out) const
{
    const int index = in.toInt();
    // With three texts, 0 to 2 are accepted, while -1 and 3 are refused and the row keeps its
    // earlier choice.
    if (index < 0 || index >= m_texts.size())
        return false;
    out = index;
    return true;
}

CIntSpinBoxItem::CIntSpinBoxItem(CTreeItem* parent, const QString& name, int minimum, int maximum,
                                 int value)
    : CValueItem<int>(parent, name, value), m_minimum(minimum), m_maximum(maximum)
{
}

bool CIntSpinBoxItem::convert(const QVariant& in, int& out) const
{
    const int value = in.toInt();
    // Both limits are allowed, and a value beyond them is refused, not clamped: with 1 to 10, an
    // 11 leaves the old value in place.
    if (value < m_minimum || value > m_maximum)
        return false;
    out = value;
    return true;
}

CDoubleItem::CDoubleItem(CTreeItem* parent, const QString& name, double value)
    : CValueItem<double>(parent, name, value)
{
}

QString CDoubleItem::format(double value)
{
    // Six significant digits turn 0.1234567 into 0.123457 and 1234567 into 1.23457e+06.
    return QString::asprintf("%g", value);
}

bool CDoubleItem::convert(const QVariant& in, double& out) const
{
    // Text from the editor is in the C notation that format() writes; anything
    // else is not a number and counts as 0.
    out = in.toDouble();
    return true;
}

// Only the text is rounded; m_value keeps its full precision until an edit stores a new number.
QVariant CDoubleItem::show(const double& value) const
{
    return format(value);
}

CColorItem::CColorItem(CTreeItem* parent, const QString& name, const QColor& color)
    : CValueItem<QColor>(parent, name, color)
{
}

bool CColorItem::convert(const QVariant& in, QColor& out) const
{
    // Accepts whatever QColor can parse, so "red" works as well as "#ff0000", and both are stored
    // as the same colour.
    const QColor parsed(in.toString());
    if (!parsed.isValid())
        return false;
    // Cells hold opaque colours only.
    out = QColor(parsed.red(), parsed.green(), parsed.blue());
    return true;
}

} // namespace PropertyEditor
} // namespace Zp5d
