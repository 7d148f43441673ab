#pragma once
// The property tree view: always a CModel with a CDelegate.

#include <QTreeView>

namespace Zp5d {
namespace PropertyEditor {

class CDelegate;
class CModel;

class CTreeView : public QTreeView {
    Q_OBJECT

public:
    explicit CTreeView(QWidget* parent = nullptr);

    // Gives the view a fresh, empty model and deletes the previous one with its
    // tree. Called before the tree of a newly selected object is built.
    void resetModel();

    CModel* propertyModel() const;
    CDelegate* propertyDelegate() const;

    // Ends the open editor as leaving it would: its value is committed and
    // it closes. False when no editor was open.
    bool commitOpenEditor();
};

} // namespace PropertyEditor
} // namespace Zp5d
