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
};

} // namespace PropertyEditor
} // namespace Zp5d
