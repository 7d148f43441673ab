/*
 * Serves a property tree to a Qt view by turning each index into its item and back. An index made
 * here carries the item's address; item() reads it out again, and data, flags, edits and parent
 * lookups all start from that pointer, so an index is good only while its tree lives. The root has
 * no index of its own: an invalid index stands for it. Edits run the other way, from setData into
 * the item, which decides whether it takes the value.
 */
#include <framework/propertyeditor/model.h>

#include <QColor>
#include <QFont>
#include <QHeaderView>
#include <QSize>
#include <QTreeView>

namespace Zp5d {
namespace PropertyEditor {

namespace {

constexpr int RowHeight = 20;

bool isEditableKind(int kind)
{
    // Goes by enumerator order: the kinds from ButtonKind to ColorKind must stay contiguous, with
    // no read-only kind among them. StringKind is tested on its own.
    return kind == StringKind || (kind >= ButtonKind && kind <= ColorKind);
}

} // namespace

CModel::CModel(QTreeView* view) : QAbstractItemModel(view), m_view(view), m_root(new CRootItem) {}

CModel::~CModel()
{
    delete m_root;
}

CTreeItem* CModel::item(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != this)
        return nullptr;
    return static_cast<CTreeItem*>(index.internalPointer());
}

QModelIndex CModel::index(int row, int column, const QModelIndex& parent) const
{
    // hasIndex asks rowCount and columnCount, so a negative or too large row or column ends here,
    // as does a child of a value cell, before child(row) is reached.
    if (!hasIndex(row, column, parent))
        return QModelIndex();
    const CTreeItem* parentItem = parent.isValid() ? item(parent) : m_root;
    if (!parentItem)
        return QModelIndex();
    return createIndex(row, column, parentItem->child(row));
}

QModelIndex CModel::parent(const QModelIndex& index) const
{
    const CTreeItem* child = item(index);
    if (!child)
        return QModelIndex();
    CTreeItem* parentItem = child->parent();
    // A top-level row reports no parent, so the root never shows up as a row.
    if (!parentItem || parentItem == m_root)
        return QModelIndex();
    return createIndex(parentItem->row(), 0, parentItem);
}

int CModel::rowCount(const QModelIndex& parent) const
{
    if (parent.column() > 0)
        return 0;
    const CTreeItem* parentItem = parent.isValid() ? item(parent) : m_root;
    return parentItem ? parentItem->childCount() : 0;
}

int CModel::columnCount(const QModelIndex&) const
{
    return 2;
}

QVariant CModel::data(const QModelIndex& index, int role) const
{
    const CTreeItem* it = item(index);
    if (!it)
        return QVariant();
    const int column = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // The item's own data is the number of the choice: with the entries "Linear" and "Log" and
        // choice 1, this role gives "Log" while the edit role gives 1.
        if (it->kind() == ComboKind && column == 1)
            return static_cast<const CComboItem*>(it)->currentText();
        return it->data(column);
    case Qt::EditRole:
        return it->data(column);
    case Qt::FontRole:
        if (it->kind() == GroupKind) {
            QFont font = m_view ? m_view->font() : QFont();
            font.setWeight(QFont::Bold);
            return font;
        }
        return QVariant();
    case Qt::BackgroundRole:
        return it->kind() == GroupKind ? QVariant(QColor(192, 192, 192)) : QVariant();
    case Qt::ForegroundRole:
        return it->kind() == GroupKind ? QVariant(QColor(Qt::darkRed)) : QVariant();
    case Qt::SizeHintRole:
        return QSize(m_view ? m_view->header()->sectionSize(column) : 0, RowHeight);
    default:
        return QVariant();
    }
}

bool CModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    CTreeItem* it = item(index);
    if (!it)
        return false;
    if (role == Qt::EditRole)
        return it->commit(index.column(), value);
    if (role == PreviewRole)
        return it->preview(index.column(), value);
    return false;
}

Qt::ItemFlags CModel::flags(const QModelIndex& index) const
{
    const CTreeItem* it = item(index);
    if (!it)
        return Qt::NoItemFlags;
    Qt::ItemFlags result = Qt::ItemIsSelectable | Qt::ItemIsEnabled;
    if (index.column() == 1 && isEditableKind(it->kind()))
        result |= Qt::ItemIsEditable;
    return result;
}

QVariant CModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_root->data(section);
    return QVariant();
}

} // namespace PropertyEditor
} // namespace Zp5d
