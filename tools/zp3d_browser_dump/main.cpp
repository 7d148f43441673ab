// zp3d_browser_dump STRUCTURE [--iso QUANTITY=VALUE] [--vectors QUANTITY] [--select NAME]
//                   [--set ROW=VALUE [--commit]] [--undo] [--render OUT.png]:
// loads a 3D structure into an off-screen 3D view with the Object Browser
// dock, prints the object tree, the rows of the shown property set, the
// state the sets edit (axes, regions) and the undo labels after each step.
#include <tools/zp3d_browser_dump/dump_sets.h>

#include <zp3d/browser/object_browser.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/object_axes.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/view/plugin3d.h>
#include <zp3d/scene/scene.h>
#include <zp3d/view/view3d.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/propertyeditor/items.h>
#include <framework/journal/journal.h>
#include <framework/propertyeditor/model.h>
#include <framework/propertyeditor/objectbrowserdock.h>
#include <framework/settings/settings.h>
#include <framework/views/shaderlibrary.h>
#include <framework/propertyeditor/treeview.h>

#include <structuredb/kdb_structure.h>
#include <zp3d/fixtures/offscreen_view.h>

#include <framework/errors/imagesave.h>
#include <platform/dw_gldriver.h>

#include <QApplication>
#include <QFile>
#include <QMainWindow>
#include <QOffscreenSurface>
#include <QOpenGLContext>
#include <QOpenGLFramebufferObject>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <cstdio>
#include <memory>

using namespace Zp3d;

namespace {

// Writes UTF-8 bytes whatever the locale, so the dump of names reads the same in each environment.
void print(const QString& text)
{
    std::fputs(text.toUtf8().constData(), stdout);
}

int usage()
{
    std::fprintf(stderr, "usage: zp3d_browser_dump STRUCTURE [--iso QUANTITY=VALUE] [--vectors QUANTITY] "
                         "[--select NAME] [--set ROW=VALUE [--commit]] [--undo] [--render OUT.png]\n");
    return 2;
}

// Looks the dock up on each call. The dock has to exist by then: main creates it before the first
// use and destroys it after the last.
QTreeWidget* tree()
{
    return Zp5d::CObjectBrowserDock::instance()->objectTree();
}

Zp5d::PropertyEditor::CModel* model()
{
    return Zp5d::CObjectBrowserDock::instance()->propertyView()->propertyModel();
}

void printTree()
{
    print("Tree:\n");
    for (QTreeWidgetItemIterator it(tree()); *it; ++it) {
        int depth = 0;
        // The depth is the number of parents above the item, so a top-level item is indented by 2
        // spaces, its child by 4 and a grandchild by 6.
        for (QTreeWidgetItem* p = (*it)->parent(); p; p = p->parent())
            ++depth;
        print(QString(2 * depth + 2, ' ') + (*it)->text(0) + ((*it)->isHidden() ? " (hidden)" : "") +
              ((*it)->isSelected() ? " [selected]" : "") + "\n");
    }
}

// Walks the property model depth first, name from column 0 and value from column 1. An invalid
// parent with depth 0 starts at the top rows; each row then passes its own name cell as the parent
// of the next level.
void printRows(const QModelIndex& parent, int depth)
{
    Zp5d::PropertyEditor::CModel* m = model();
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex name = m->index(r, 0, parent);
        const QString value = m->index(r, 1, parent).data().toString();
        QString line = QString(2 * depth + 2, ' ') + name.data().toString();
        // Combo rows come first because they print their choices even when the current value is
        // empty. Other rows without a value, such as group headings, print just the name.
        if (auto* combo = dynamic_cast<Zp5d::PropertyEditor::CComboItem*>(m->item(name)))
            line += " = " + value + "  {" + combo->texts().join(", ") + "}";
        else if (!value.isEmpty())
            line += " = " + value;
        print(line + "\n");
        printRows(name, depth + 1);
    }
}

void printState(View& view, const char* heading)
{
    print(QString("State %1:\n").arg(heading));
    Scene* scene = view.scene();
    if (auto* axes = dynamic_cast<CAxisContainerObject*>(scene->axes()))
        for (int i = 0; i < 3; ++i)
            if (CAxisObject* a = axes->axis(i))
                print(QString("  %1 hidden=%2 draw=%3\n").arg(a->name()).arg(a->isHidden() ? "true" : "false")
                          .arg(a->drawMode()));
    if (CDisplayMode* mode = scene->displayMode())
        print(QString("  scene draw=%1\n").arg(mode->drawMode()));
    if (CObjectStruct* structure = scene->structureObject())
        for (CObjectMaterial* m : structure->materials()) {
            print(QString("  material %1 draw=%2\n").arg(m->name()).arg(m->drawMode()));
            for (CObjectRegion* r : m->regions())
                print(QString("    region %1 hidden=%2 draw=%3 transparent=%4\n")
                          .arg(r->name())
                          .arg(r->isHidden() ? "true" : "false")
                          .arg(r->drawMode())
                          .arg(r->isTransparent() ? "true" : "false"));
        }
    Dump::printSetState(view);
    // The undo labels, newest first (undone and redone again to read them).
    Zp5d::Journal::CJournal* journal = view.journal();
    QStringList labels;
    // Reading the labels really undoes the steps, since the journal gives just the label of the
    // next one. With steps A then B recorded, the loop collects B, A and leaves the view as it was
    // before A until the redo loop has run.
    while (journal->canUndo()) {
        labels << journal->undoLabel();
        journal->undo();
    }
    // Redoes as many steps as were undone above and no more. A step that --undo took back earlier
    // therefore stays undone: with A and B recorded and B undone, one label is read and one redo
    // brings back A alone.
    for (int i = 0; i < labels.size(); ++i)
        journal->redo();
    print("  undo: " + (labels.isEmpty() ? QString("(none)") : "\"" + labels.join("\", \"") + "\"") + "\n");
}

// Searches depth first and gives the value cell (column 1) of the first row with this label, in
// the order printRows prints them. Where a label occurs twice, the later row cannot be reached. An
// invalid index means that no row matched.
QModelIndex findCell(const QString& label, const QModelIndex& parent = QModelIndex())
{
    Zp5d::PropertyEditor::CModel* m = model();
    for (int r = 0; r < m->rowCount(parent); ++r) {
        const QModelIndex name = m->index(r, 0, parent);
        if (name.data().toString() == label)
            return m->index(r, 1, parent);
        const QModelIndex inner = findCell(label, name);
        if (inner.isValid())
            return inner;
    }
    return QModelIndex();
}

// The value a row's editor would send for a typed text.
QVariant editorValue(const QModelIndex& cell, const QString& text)
{
    Zp5d::PropertyEditor::CTreeItem* item = model()->item(cell);
    if (auto* combo = dynamic_cast<Zp5d::PropertyEditor::CComboItem*>(item)) {
        // A combo row takes an index, not a text. A known choice becomes its position in the list;
        // other text is read as the index itself, so "2" sends 2 unless a choice is called "2".
        const int index = combo->texts().indexOf(text);
        return index >= 0 ? QVariant(index) : QVariant(text.toInt());
    }
    // Just the exact word "true" switches the row on; other text, "1" or "True" included, sends
    // false.
    if (item && item->kind() == Zp5d::PropertyEditor::BoolKind)
        return text == "true";
    return text;
}

// Draws first and then reads the resolved framebuffer, giving a null image when there is none.
// printOverlayBox receives this function as a pointer to draw again, so its signature must stay as
// declared there.
QImage renderedImage(View& view)
{
    view.render();
    return view.resolveFramebuffer() ? view.resolveFramebuffer()->toImage() : QImage();
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    // Its windows and contexts load the GL driver: kept to the exit.
    qAddPostRoutine(DW_keepGLDriverLoaded);
    QStringList args = QCoreApplication::arguments();
    args.removeFirst();
    // The structure has to come before the options, so a leading option counts as wrong usage.
    if (args.isEmpty() || args.front().startsWith("--"))
        return usage();
    const QString path = args.takeFirst();
    QString select, set, render, iso, vectors;
    bool commit = false, undo = false;
    for (int i = 0; i < args.size(); ++i) {
        const QString& a = args[i];
        // An option whose value is missing fails its own test and drops through to usage(). The
        // next word is taken as the value even if it looks like an option.
        if (a == "--select" && i + 1 < args.size())
            select = args[++i];
        else if (a == "--set" && i + 1 < args.size() && args[i + 1].contains('='))
            set = args[++i];
        else if (a == "--iso" && i + 1 < args.size() && args[i + 1].contains('='))
            iso = args[++i];
        else if (a == "--vectors" && i + 1 < args.size())
            vectors = args[++i];
        else if (a == "--render" && i + 1 < args.size())
            render = args[++i];
        else if (a == "--commit")
            commit = true;
        else if (a == "--undo")
            undo = true;
        else
            return usage();
    }

    Zp5d::Settings::createAll();
    QMainWindow window;
    Zp5d::CObjectBrowserDock::create(&window);
    // A GL context only for --render.
    Fixtures::OffscreenViewManager manager;
    // The context must exist before the shader library is built, and && keeps that order. Without
    // --render neither is made, so nothing below may draw the view unless render is set.
    if (!render.isEmpty() && (!manager.createContext("zp3d_browser_dump") || !Zp5d::ShaderLibrary::build(&manager)))
        return 1;
    // The plug-in's own installation, as the program does it, plus the browser.
    std::unique_ptr<CZP3DPlugin> plugin(makePlugin3D(nullptr, nullptr));
    installObjectBrowser();

    KDBStructure structure;
    if (!Fixtures::readStructureFile(structure, path, "zp3d_browser_dump"))
        return 1;
    int status = 0;
    {
        // This block ends the view's life before the plug-in, the dock and the shader library are
        // torn down below.
        View view(&manager, 400, 300);
        view.resize(400, 300);
        // Answers with this one view whatever view it is asked about. It holds a reference to the
        // local view, so it must not be called once the block has ended.
        CSceneObjectBrowser::currentViewResolver() = [&view](View*) -> Zp5d::CView* { return &view; };
        if (!Fixtures::loadIntoView(view, path, &structure, "zp3d_browser_dump"))
            return 1;
        // Made before recording starts: they are part of the loaded state.
        if ((!iso.isEmpty() && !Dump::addIsosurfaces(view, iso)) ||
            (!vectors.isEmpty() && !Dump::addVectorSet(view, vectors)))
            return 1;
        view.journal()->startRecording();
        auto* browser = dynamic_cast<CSceneObjectBrowser*>(view.objectBrowser());
        if (!browser) {
            std::fprintf(stderr, "zp3d_browser_dump: the 3D view has no object browser\n");
            return 1;
        }
        // With a context, paint once first, as the program has before a user
        // clicks: the legends know only then whether they have content.
        if (!render.isEmpty())
            renderedImage(view);
        browser->Rebuild();
        if (!select.isEmpty()) {
            CObject* target = nullptr;
            // Takes the first item with exactly this text in tree order, hidden items included.
            for (QTreeWidgetItemIterator it(tree()); *it && !target; ++it)
                if ((*it)->text(0) == select)
                    target = itemObject(*it);
            if (!target) {
                std::fprintf(stderr, "zp3d_browser_dump: no tree item \"%s\"\n", qPrintable(select));
                return 1;
            }
            browser->SelectObject(target);
        }
        printTree();
        print(QString("Properties (%1):\n").arg(propertySetClassName(propertySetKind(browser->shownObject()))));
        printRows(QModelIndex(), 0);
        printState(view, "before");
        if (!set.isEmpty()) {
            // Splits at the first '=' and keeps later ones in the value: "A=B=C" is row "A" with
            // text "B=C".
            const QString row = set.section('=', 0, 0);
            const QString text = set.section('=', 1);
            const QModelIndex cell = findCell(row);
            if (!cell.isValid()) {
                std::fprintf(stderr, "zp3d_browser_dump: no row \"%s\"\n", qPrintable(row));
                return 1;
            }
            const QVariant value = editorValue(cell, text);
            bool ok = model()->setData(cell, value, Zp5d::PropertyEditor::PreviewRole);
            // The commit is tried even after a refused preview, because setData stands before ok
            // in the &&. Turning the two round would skip it. A refusal of either one leaves ok
            // false.
            if (commit)
                ok = model()->setData(cell, value, Qt::EditRole) && ok;
            if (!ok) {
                std::fprintf(stderr, "zp3d_browser_dump: row \"%s\" refused \"%s\"\n", qPrintable(row),
                             qPrintable(text));
                status = 1;
            }
            // Lets events queued by the change run before the state is read.
            QCoreApplication::processEvents();
            printState(view, commit ? "after commit" : "after preview");
        }
        if (undo) {
            view.journal()->undo();
            view.afterUndo();
            printState(view, "after undo");
        }
        if (!render.isEmpty()) {
            // Drawn after --set and --undo, so the picture shows the final state. printOverlayBox
            // needs it as the picture with the object still shown.
            const QImage image = renderedImage(view);
            if (!Zp5d::saveImageFileOrSay("zp3d_browser_dump", image, render, "PNG"))
                status = 1;
            Dump::printOverlayBox(view, browser->shownObject(), image, &renderedImage);
        }
    }
    // The view is gone by now. The shader library goes last, under the same condition as it was
    // built.
    plugin.reset();
    Zp5d::CObjectBrowserDock::destroy();
    if (!render.isEmpty())
        Zp5d::ShaderLibrary::destroy();
    return status;
}
