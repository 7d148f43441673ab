// proptool: builds a property tree the way an object browser does and shows
// it through the model.
//   proptool demo          the tree of a sample object, then a few edits
//   proptool dock          the Object Browser dock's widgets after create

#include <framework/propertyeditor/delegate.h>
#include <framework/propertyeditor/items.h>
#include <framework/propertyeditor/model.h>
#include <framework/propertyeditor/objectbrowserdock.h>
#include <framework/propertyeditor/treeview.h>

#include <QApplication>
#include <QDockWidget>
#include <QHeaderView>
#include <QMainWindow>
#include <QSplitter>
#include <QTreeWidget>

#include <cstdio>
#include <cstring>

namespace PE = Zp5d::PropertyEditor;

namespace {

// The UTF-8 copy is a temporary that lives until the end of the printf statement, so its pointer
// must not be kept beyond it.
void out(const QString& text)
{
    std::printf("%s\n", text.toUtf8().constData());
}

// Stands in for an object of the 3D scene.
struct Region {
    QString name = QStringLiteral("Silicon_1");
    bool visible = true;
    int style = 1;
    int lineWidth = 2;
    double opacity = 0.75;
    // QColor::name() writes this as "#336699", the form the Colour commit prints.
    QColor color = QColor(0x33, 0x66, 0x99);
};

// Builds two groups under the model's root and connects each editable item to its field. The
// commit callbacks hold region by reference, so region must still exist whenever a commit can
// reach the model. The items get the field values once, here; a later direct change to region is
// not passed on to them.
void buildTree(PE::CModel* model, Region& region)
{
    PE::CRootItem* root = model->rootItem();
    auto* general = new PE::CGroupItem(root, QStringLiteral("General"));
    auto* name = new PE::CStringItem(general, QStringLiteral("Name"), region.name);
    // No pointer is kept because this item gets no callback: it has no field in Region to write
    // back to.
    new PE::CFixedStringItem(general, QStringLiteral("Material"), QStringLiteral("Silicon"));
    auto* visible = new PE::CBoolItem(general, QStringLiteral("Visible"), region.visible);
    auto* display = new PE::CGroupItem(root, QStringLiteral("Display"));
    // The choice travels as an int, not as text: the commit callback stores the number it gets in
    // region.style.
    auto* style = new PE::CComboItem(display, QStringLiteral("Style"),
                                     {QStringLiteral("Wire"), QStringLiteral("Solid"), QStringLiteral("Both")},
                                     region.style);
    auto* width = new PE::CIntSpinBoxItem(display, QStringLiteral("Line width"), 1, 10, region.lineWidth);
    auto* opacity = new PE::CDoubleItem(display, QStringLiteral("Opacity"), region.opacity);
    auto* color = new PE::CColorItem(display, QStringLiteral("Colour"), region.color);
    auto* reset = new PE::CButtonItem(display, QStringLiteral("Defaults"), QStringLiteral("Reset"));

    // Previews only show; commits are what an owner would record for undo.
    name->setCommitCallback([&region](const QString& v) {
        region.name = v;
        out(QStringLiteral("  commit  Name = %1").arg(v));
    });
    // Prints only and leaves region.visible alone, so a preview that is never committed changes
    // nothing in the region.
    visible->setPreviewCallback([](bool v) { out(QStringLiteral("  preview Visible = %1").arg(v ? "true" : "false")); });
    visible->setCommitCallback([&region](bool v) {
        region.visible = v;
        out(QStringLiteral("  commit  Visible = %1").arg(v ? "true" : "false"));
    });
    style->setCommitCallback([&region](int v) {
        region.style = v;
        out(QStringLiteral("  commit  Style = %1").arg(v));
    });
    width->setCommitCallback([&region](int v) {
        region.lineWidth = v;
        out(QStringLiteral("  commit  Line width = %1").arg(v));
    });
    opacity->setCommitCallback([&region](double v) {
        region.opacity = v;
        out(QStringLiteral("  commit  Opacity = %1").arg(v));
    });
    color->setPreviewCallback([](const QColor& v) { out(QStringLiteral("  preview Colour = %1").arg(v.name())); });
    color->setCommitCallback([&region](const QColor& v) {
        region.color = v;
        out(QStringLiteral("  commit  Colour = %1").arg(v.name()));
    });
    // Pressing the button is only reported; neither region nor the other items are set back here.
    reset->setActionCallback([] { out(QStringLiteral("  action  Defaults")); });
}

// Walks the tree depth first, printing a row before its children. Column 0 holds the name and
// column 1 the value.
void printRows(const QAbstractItemModel* model, const QModelIndex& parent, int depth)
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex name = model->index(row, 0, parent);
        const QModelIndex value = model->index(row, 1, parent);
        const bool editable = model->flags(value) & Qt::ItemIsEditable;
        // The negative field width pads on the right. Indent and name together fill 24 characters:
        // at depth 1 that is 2 blanks plus a name padded to 22. This holds while depth stays below
        // 12, where the width reaches 0.
        out(QStringLiteral("%1%2 %3| %4")
                .arg(QString(depth * 2, QLatin1Char(' ')))
                .arg(name.data().toString(), -(24 - depth * 2))
                .arg(editable ? QStringLiteral("*") : QStringLiteral(" "))
                .arg(value.data().toString()));
        // Children are looked up under the column 0 index, so the name index is the parent to pass
        // on, not the value index.
        printRows(model, name, depth + 1);
    }
}

void printModel(const QAbstractItemModel* model)
{
    // Two blanks before the bar match the blank and the edit mark that printRows puts there, so
    // header and rows line up.
    out(QStringLiteral("%1  | %2")
            .arg(model->headerData(0, Qt::Horizontal).toString(), -24)
            .arg(model->headerData(1, Qt::Horizontal).toString()));
    // An invalid index stands for the root, so the walk starts at the top-level rows.
    printRows(model, QModelIndex(), 0);
}

// Searches depth first by the text in column 0 and returns the value cell beside the match, ready
// for setData. The first match wins, so a name used in two groups reaches only the earlier one.
// Without a match the index is invalid.
QModelIndex find(const QAbstractItemModel* model, const QString& name, const QModelIndex& parent = {})
{
    for (int row = 0; row < model->rowCount(parent); ++row) {
        const QModelIndex index = model->index(row, 0, parent);
        if (index.data().toString() == name)
            return index.siblingAtColumn(1);
        // The row itself was compared first, so a group is found before an item of the same name
        // inside it.
        const QModelIndex below = find(model, name, index);
        if (below.isValid())
            return below;
    }
    return QModelIndex();
}

int demo()
{
    PE::CTreeView view;
    view.resize(400, 300);
    Region region;
    buildTree(view.propertyModel(), region);
    view.expandAll();
    // The abstract interface is enough from here on: every edit goes through setData, as it would
    // from a delegate.
    QAbstractItemModel* model = view.model();
    out(QStringLiteral("Property tree of a region (* = editable in place):"));
    printModel(model);

    out(QStringLiteral("\nEdits through the model (preview role %1, then edit role):").arg(PE::PreviewRole));
    // Visible and Colour are the two items with a preview callback, so each gets the same value
    // twice: first as a preview, then as the edit that commits it.
    model->setData(find(model, QStringLiteral("Visible")), false, PE::PreviewRole);
    model->setData(find(model, QStringLiteral("Visible")), false, Qt::EditRole);
    model->setData(find(model, QStringLiteral("Style")), 2, Qt::EditRole);
    model->setData(find(model, QStringLiteral("Line width")), 5, Qt::EditRole);
    // Text that is no number is sent to the double item; the listing after the edits shows what
    // Opacity then holds.
    model->setData(find(model, QStringLiteral("Opacity")), QStringLiteral("abc"), Qt::EditRole);
    model->setData(find(model, QStringLiteral("Colour")), QColor(Qt::red), PE::PreviewRole);
    model->setData(find(model, QStringLiteral("Colour")), QColor(Qt::red), Qt::EditRole);
    // A button has no value to set, so the QVariant is empty and the role alone carries the
    // request.
    model->setData(find(model, QStringLiteral("Defaults")), QVariant(), PE::PreviewRole);
    const bool fixed = model->setData(find(model, QStringLiteral("Material")), QStringLiteral("Oxide"), Qt::EditRole);
    out(QStringLiteral("  Material (fixed string) accepts an edit: %1").arg(fixed ? "yes" : "no"));

    out(QStringLiteral("\nAfter the edits:"));
    printModel(model);
    return 0;
}

int dock()
{
    QMainWindow window;
    // The dock is a single shared instance: create must come before instance, and browser must not
    // be used after destroy.
    Zp5d::CObjectBrowserDock::create(&window);
    Zp5d::CObjectBrowserDock* browser = Zp5d::CObjectBrowserDock::instance();
    window.addDockWidget(Qt::LeftDockWidgetArea, browser->dockWidget());
    // The item adds itself to the tree given as its parent, and the tree then owns it.
    new QTreeWidgetItem(browser->objectTree(), QStringList(QStringLiteral("Structure")));
    Region region;
    buildTree(browser->propertyView()->propertyModel(), region);
    // The three strings go in with one call, and the count then fills the remaining %4.
    out(QStringLiteral("dock \"%1\" (%2), splitter \"%3\" with %4 widgets")
            .arg(browser->dockWidget()->windowTitle(), browser->dockWidget()->objectName(),
                 browser->splitter()->objectName())
            .arg(browser->splitter()->count()));
    // rowCount without a parent counts top-level rows only, so the tree from buildTree counts as
    // its two groups, not as its items.
    out(QStringLiteral("before clear: %1 object(s), %2 property row(s)")
            .arg(browser->objectTree()->topLevelItemCount())
            .arg(browser->propertyView()->model()->rowCount()));
    // Empties the dock but must leave the instance in place, as browser is read again just below.
    Zp5d::CObjectBrowserDock::clear();
    out(QStringLiteral("after clear:  %1 object(s), %2 property row(s)")
            .arg(browser->objectTree()->topLevelItemCount())
            .arg(browser->propertyView()->model()->rowCount()));
    Zp5d::CObjectBrowserDock::destroy();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // A platform chosen by the caller is kept. The variable has to be set before QApplication is
    // constructed, because the platform plugin is loaded there.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // QApplication takes argc by reference and removes the options Qt knows, so this count covers
    // only what is left.
    if (argc == 2 && std::strcmp(argv[1], "demo") == 0)
        return demo();
    if (argc == 2 && std::strcmp(argv[1], "dock") == 0)
        return dock();
    std::fprintf(stderr, "usage: proptool demo | dock\n");
    return 2;
}
