#pragma once
// The item model of a property tree: two columns, "Property" and "Value",
// over a tree of items owned by the model's root. Rows are never inserted or
// removed through the model; a new object gets a new model.

#include <framework/propertyeditor/items.h>

#include <QAbstractItemModel>

class QTreeView;

namespace Zp5d {
namespace PropertyEditor {

// setData with this role stores an intermediate value of an open editor.
constexpr int PreviewRole = Qt::UserRole + 1;

class CModel : public QAbstractItemModel {
    Q_OBJECT

public:
    // The view is the model's Qt parent and gives the font and column widths.
    explicit CModel(QTreeView* view);
    ~CModel() override;

    QModelIndex index(int row, int column, const QModelIndex& parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex& index) const override;
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // The owner builds its tree below this item (or a group under it).
    CRootItem* rootItem() const { return m_root; }
    // The item of a valid index of this model, else null.
    CTreeItem* item(const QModelIndex& index) const;

private:
    QTreeView* m_view;
    CRootItem* m_root;
};

} // namespace PropertyEditor
} // namespace Zp5d
