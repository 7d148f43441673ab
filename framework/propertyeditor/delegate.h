#pragma once
// Creates one editor per value kind, sends every intermediate change of an
// editor to the model as a preview and its final value as a commit, and
// paints button and colour cells.

#include <QPointer>
#include <QStyledItemDelegate>

namespace Zp5d {
namespace PropertyEditor {

class CDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    explicit CDelegate(QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void destroyEditor(QWidget* editor, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;
    void updateEditorGeometry(QWidget* editor, const QStyleOptionViewItem& option,
                              const QModelIndex& index) const override;

    // True while an editor of a value row (button to colour) is open; the
    // object browsers then keep the tree instead of rebuilding it.
    bool isEditing() const { return m_editing; }
    // The open editor of a value row, or null.
    QWidget* openEditor() const { return m_editor; }

private:
    mutable bool m_editing = false;
    mutable QPointer<QWidget> m_editor;
};

} // namespace PropertyEditor
} // namespace Zp5d
