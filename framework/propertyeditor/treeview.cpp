/*
 * Pairs a tree view with a model and a delegate that are its Qt children, and swaps the model for
 * an empty one on reset. The typed getters cast what is installed at the moment, so a foreign
 * model or delegate gives null.
 */
#include <framework/propertyeditor/treeview.h>

#include <framework/propertyeditor/delegate.h>
#include <framework/propertyeditor/model.h>

namespace Zp5d {
namespace PropertyEditor {

CTreeView::CTreeView(QWidget* parent) : QTreeView(parent)
{
    setModel(new CModel(this));
    setItemDelegate(new CDelegate(this));
}

void CTreeView::resetModel()
{
    QAbstractItemModel* previous = model();
    // Setting the new model first closes any open editor while the old model
    // still exists.
    setModel(new CModel(this));
    delete previous;
}

CModel* CTreeView::propertyModel() const
{
    return qobject_cast<CModel*>(model());
}

CDelegate* CTreeView::propertyDelegate() const
{
    return qobject_cast<CDelegate*>(itemDelegate());
}

bool CTreeView::commitOpenEditor()
{
    CDelegate* delegate = propertyDelegate();
    QWidget* editor = delegate ? delegate->openEditor() : nullptr;
    if (!editor)
        return false;
    // Commit before close: once closed, the view no longer ties the editor to an index.
    commitData(editor);
    closeEditor(editor, QAbstractItemDelegate::NoHint);
    return true;
}

} // namespace PropertyEditor
} // namespace Zp5d
