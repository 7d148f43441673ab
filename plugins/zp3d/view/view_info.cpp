// The 3D view's hooks around its drawing: the selection indicator of the
// status bar, the refresh of the browser, the display dialog and the tool
// windows after undo, redo and commands, and the file-information tabs.
#include <zp3d/view/view3d.h>

#include <zp3d/view/tool_windows.h>

#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene_neighbours.h>

#include <zp3d/geometry/gdb_structure.h>

#include <QCoreApplication>
#include <QLabel>
#include <QPixmap>
#include <QTextDocument>
#include <QTextEdit>

namespace Zp3d {

void View::updateSelectionIndicator()
{
    updateMainWindowActions();
    std::vector<CObject*> selected;
    mScene->selectedObjects(selected);
    if (!mIconLabel || !mNameLabel)
        return;
    if (selected.size() == 1) {
        const QPixmap* icon = selected.front()->icon();
        mIconLabel->setPixmap(icon ? *icon : QPixmap());
        mNameLabel->setText(selected.front()->name());
    } else {
        mIconLabel->setPixmap(QPixmap());
        mNameLabel->setText(QCoreApplication::translate("Selection", selected.empty() ? "None" : "Multiple"));
    }
}

void View::refreshRulerWindow()
{
    if (ToolWindows* windows = ToolWindows::instance())
        windows->refresh(RulerWindow, this);
}

void View::refreshAfterUndoRedo()
{
    updateSelectionIndicator();
    if (mBrowser)
        mBrowser->Rebuild();
    if (mDisplayDialog && mDisplayDialog->isVisible())
        mDisplayDialog->SetView(this);
    if (ToolWindows* windows = ToolWindows::instance())
        for (int kind : {CutplaneWindow, MarkersWindow, ProbeWindow, RulerWindow})
            windows->refresh(kind, this);
}

void View::fileInfoPages(std::vector<QWidget*>& pages)
{
    CObjectStruct* structure = mScene->structureObject();
    GDBStructure* geometry = structure ? structure->geometry() : nullptr;
    if (!geometry)
        return;
    const std::pair<const char*, QTextDocument*> tabs[] = {
        {QT_TRANSLATE_NOOP("Zephrane", "Junk Parameters"), geometry->parameterInfo()},
        {QT_TRANSLATE_NOOP("Zephrane", "Bias Info"), geometry->biasInfo()},
        {QT_TRANSLATE_NOOP("Zephrane", "Regions"), geometry->meshInfo()},
        {QT_TRANSLATE_NOOP("Zephrane", "Impurities"), geometry->impurityInfo()},
        {QT_TRANSLATE_NOOP("Zephrane", "Vector Impurities"), geometry->vectorImpurityInfo()},
    };
    for (const auto& [title, document] : tabs) {
        auto* page = new QTextEdit;
        page->setReadOnly(true);
        page->setWindowTitle(QCoreApplication::translate("Zephrane", title));
        // A copy of the geometry's document, owned by the page: a dialog
        // showing it may outlive the view and its geometry.
        if (document)
            page->setDocument(document->clone(page));
        pages.push_back(page);
    }
}

} // namespace Zp3d
