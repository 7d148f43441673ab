#pragma once
// Information pages about the loaded data and the OpenGL context: a tree of
// page titles on the left, the chosen page under a heading on the right. The
// data pages are built by the current view (or handed in by a view); the
// dialog adds "OpenGL Context", a table of the context's properties.

#include <framework/dialogs/persistentgeometry.h>
#include "ui_fileinfodlg.h"

#include <QDialog>
#include <QString>
#include <QTextCharFormat>

#include <utility>
#include <vector>

class QTextCursor;
class QTextDocument;
class QTextTable;
class QTreeWidgetItem;

namespace Zp5d {

class CFileInfoDlg : public QDialog, public Ui::FileInfoDlg, public TPersistentGeometry<CFileInfoDlg> {
public:
    // The current view's pages, then "OpenGL Context"; the first is shown.
    explicit CFileInfoDlg(QWidget* parent);
    // The given pages (the dialog takes them over), then "OpenGL Context";
    // the page at index is shown, none for an index outside the list.
    CFileInfoDlg(QWidget* parent, const std::vector<QWidget*>& pages, int index);
    // Deletes every page, then the OpenGL page's document.
    ~CFileInfoDlg() override;

    // The pages in tree order.
    std::vector<QWidget*> pages() const;

private:
    void setUp();
    void addPages(const std::vector<QWidget*>& pages);
    void selectPage(QWidget* page);
    void onSelectionChanged();
    QWidget* createOpenGLPage();

    std::vector<std::pair<QTreeWidgetItem*, QWidget*>> m_pages;
    QTextDocument* m_document = nullptr;
};

} // namespace Zp5d
