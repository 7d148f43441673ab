#pragma once
// A 3D view with a loaded structure as the current 3D view of the shared
// Object Browser dock, with the real overlays (axes, title, legends,
// markers, rulers) and isosurface objects, its journal recording; helpers
// that find rows of the property editor and drive them the way its delegate
// does (user role + 1 previews, the edit role commits).

#include <zp3d/browser/object_browser.h>

#include <zp3d/view/tests/view_test_support.h>

#include <zp3d/fixtures/gdb_fixtures.h>
#include <zp3d/scene/object_axes.h>
#include <zp3d/objects/object_isosurface.h>
#include <zp3d/objects/object_legend.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/overlay_objects.h>
#include <zp3d/scene/scene.h>

#include <framework/propertyeditor/items.h>
#include <framework/journal/journal.h>
#include <framework/propertyeditor/model.h>
#include <framework/propertyeditor/objectbrowserdock.h>
#include <framework/settings/settings.h>
#include <framework/propertyeditor/treeview.h>

#include <structuredb/kdb_structure.h>

#include <QCoreApplication>
#include <QMainWindow>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace Zp3d {
namespace Testing {

struct BrowserFixture : ::testing::Test {
    QMainWindow window;
    std::unique_ptr<ScopedViewNeighbours> neighbours;
    FakeViewManager manager;
    std::unique_ptr<View> view;
    View* current = nullptr;

    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        Zp5d::CObjectBrowserDock::create(&window);
        installOverlayObjects();
        installLegendObjects();
        installIsosurfaceObjects();
        neighbours = std::make_unique<ScopedViewNeighbours>();
        installObjectBrowser();
        CSceneObjectBrowser::currentViewResolver() = [this](View*) -> Zp5d::CView* { return current; };
    }
    void TearDown() override
    {
        view.reset();
        current = nullptr;
        neighbours.reset();
        Zp5d::CObjectBrowserDock::destroy();
        Zp5d::Settings::resetAll();
    }

    // A view of the fixture (empty name: no structure), current, recording.
    View* makeView(const std::string& fixture = "cube2", const Fixtures::Cube2Options& options = {})
    {
        view = std::make_unique<View>(&manager, 400, 300);
        if (!fixture.empty()) {
            std::unique_ptr<KDBStructure> s = Fixtures::byName(fixture, options);
            EXPECT_TRUE(view->scene()->loadStructure(("/tmp/" + fixture + ".str").c_str(), s.get(), nullptr));
        }
        current = view.get();
        view->journal()->startRecording();
        return view.get();
    }

    CSceneObjectBrowser* browser() const { return dynamic_cast<CSceneObjectBrowser*>(view->objectBrowser()); }
    static QTreeWidget* tree() { return Zp5d::CObjectBrowserDock::instance()->objectTree(); }
    static Zp5d::PropertyEditor::CTreeView* editor() { return Zp5d::CObjectBrowserDock::instance()->propertyView(); }
    static Zp5d::PropertyEditor::CModel* model() { return editor()->propertyModel(); }

    CAxisObject* axis(int i) const { return static_cast<CAxisContainerObject*>(view->scene()->axes())->axis(i); }
    std::vector<CObjectRegion*> regions() const
    {
        std::vector<CObjectRegion*> out;
        for (CObjectMaterial* m : view->scene()->structureObject()->materials())
            out.insert(out.end(), m->regions().begin(), m->regions().end());
        return out;
    }

    // The value cell of the first row with this label (depth first).
    static QModelIndex cell(const QString& label, const QModelIndex& parent = QModelIndex())
    {
        Zp5d::PropertyEditor::CModel* m = model();
        for (int r = 0; r < m->rowCount(parent); ++r) {
            const QModelIndex name = m->index(r, 0, parent);
            if (name.data().toString() == label)
                return m->index(r, 1, parent);
            const QModelIndex inner = cell(label, name);
            if (inner.isValid())
                return inner;
        }
        return QModelIndex();
    }
    static QStringList choices(const QString& label)
    {
        auto* item = dynamic_cast<Zp5d::PropertyEditor::CComboItem*>(model()->item(cell(label)));
        return item ? item->texts() : QStringList{"<no combo>"};
    }
    static void preview(const QString& label, const QVariant& value)
    {
        ASSERT_TRUE(model()->setData(cell(label), value, Zp5d::PropertyEditor::PreviewRole))
            << label.toStdString() << " " << value.toString().toStdString() << " of "
            << choices(label).join(",").toStdString();
    }
    static void commit(const QString& label, const QVariant& value)
    {
        ASSERT_TRUE(model()->setData(cell(label), value, Qt::EditRole)) << label.toStdString();
    }
    // The group labels under the editor's root.
    static QStringList groups()
    {
        QStringList out;
        for (int r = 0; r < model()->rowCount(); ++r)
            out << model()->index(r, 0).data().toString();
        return out;
    }

    // How many steps the journal can undo (undone and redone again).
    int undoDepth() const
    {
        Zp5d::Journal::CJournal* j = view->journal();
        int n = 0;
        while (j->canUndo()) {
            j->undo();
            ++n;
        }
        for (int i = 0; i < n; ++i)
            j->redo();
        return n;
    }
};

} // namespace Testing
} // namespace Zp3d
