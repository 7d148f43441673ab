/*
 * Builds a dialog that lists information pages in a tree and shows the selected one in a stacked
 * widget. Both constructors call setUp, put the OpenGL page after the other pages and pass them to
 * addPages, which pairs each page with its tree item in m_pages. Page switches run through the
 * tree: selectPage only sets the current item, and the selection signal then makes
 * onSelectionChanged switch the stack and the panel label.
 */
#include <framework/dialogs/fileinfodlg.h>

#include <framework/dialogs/viewmanagerlookup.h>

#include <framework/plotutils/infotables.h>
#include <framework/views/view.h>
#include <framework/views/viewmanager.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>
#include <QTreeWidget>

namespace Zp5d {

namespace {

QString trInfo(const char* text) { return QCoreApplication::translate("File Info", text); }

// Font weight of the table's data rows.
constexpr int kRowWeight = 50;

} // namespace

CFileInfoDlg::CFileInfoDlg(QWidget* parent) : QDialog(parent, Qt::WindowFlags())
{
    setUp();
    std::vector<QWidget*> pages;
    if (CViewManager* manager = findViewManager(this)) {
        if (CView* view = manager->currentView(0))
            view->fileInfoPages(pages);
    }
    // This page is pushed in every case, so front() below has an element even without a manager or
    // a current view.
    pages.push_back(createOpenGLPage());
    addPages(pages);
    selectPage(pages.front());
}

// The dialog takes over the given pages and deletes them in its destructor. index counts the given
// pages only: with two of them, 0 and 1 select a page, while 2, the place of the OpenGL page,
// selects none.
CFileInfoDlg::CFileInfoDlg(QWidget* parent, const std::vector<QWidget*>& pages, int index)
    : QDialog(parent, Qt::WindowFlags())
{
    setUp();
    std::vector<QWidget*> all = pages;
    all.push_back(createOpenGLPage());
    addPages(all);
    if (index >= 0 && std::size_t(index) < pages.size())
        selectPage(pages[std::size_t(index)]);
}

CFileInfoDlg::~CFileInfoDlg()
{
    // The pages first: the OpenGL page's editor still refers to the document.
    for (auto& [item, page] : m_pages)
        delete page;
    m_pages.clear();
    delete m_document;
}

void CFileInfoDlg::setUp()
{
    setupUi(this);
    connect(m_pButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pTreeWidget, &QTreeWidget::itemSelectionChanged, this, &CFileInfoDlg::onSelectionChanged);
    setWindowTitle(trInfo("File Info"));
    // Unsorted, so that the tree keeps the order in which addPages got the pages.
    m_pTreeWidget->setSortingEnabled(false);
    m_pTreeWidget->setHeaderHidden(true);
    m_pTreeWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    m_pTreeWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
}

void CFileInfoDlg::addPages(const std::vector<QWidget*>& pages)
{
    for (QWidget* page : pages) {
        m_pStackedWidget->addWidget(page);
        // The title is copied into the tree here, so a page needs its window title before it is
        // added.
        auto* item = new QTreeWidgetItem(m_pTreeWidget, QStringList(page->windowTitle()));
        m_pages.emplace_back(item, page);
    }
}

std::vector<QWidget*> CFileInfoDlg::pages() const
{
    std::vector<QWidget*> out;
    for (const auto& pair : m_pages)
        out.push_back(pair.second);
    return out;
}

void CFileInfoDlg::selectPage(QWidget* page)
{
    for (const auto& [item, widget] : m_pages) {
        if (widget == page) {
            m_pTreeWidget->setCurrentItem(item);
            return;
        }
    }
}

void CFileInfoDlg::onSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = m_pTreeWidget->selectedItems();
    // An empty selection leaves the last page showing.
    if (selected.size() != 1)
        return;
    for (const auto& [item, page] : m_pages) {
        if (item == selected.front()) {
            m_pStackedWidget->setCurrentWidget(page);
            m_pPanelLabel->setText(page->windowTitle());
            return;
        }
    }
}

QWidget* CFileInfoDlg::createOpenGLPage()
{
    CViewManager* manager = findViewManager(this);
    const std::vector<QPair<QString, QString>> properties =
        manager ? manager->openGLInfo() : CViewManager::collectGLInfo();

    m_document = new QTextDocument;
    QTextCursor cursor(m_document);
    QTextTable* table =
        insertInfoTable(cursor, int(properties.size()), QStringList{trInfo("String"), trInfo("Value")});
    QTextCharFormat format = cursor.charFormat();
    format.setFontWeight(kRowWeight);
    // Row 0 is left to the two headings, so three properties fill rows 1 to 3.
    int row = 1;
    for (const auto& [name, value] : properties) {
        setInfoTableCell(table, row, 0, name, format, Qt::AlignLeft);
        setInfoTableCell(table, row, 1, value, format, Qt::AlignLeft);
        ++row;
    }
    auto* page = new QTextEdit;
    page->setWindowTitle(trInfo("OpenGL Context"));
    page->setReadOnly(true);
    // setDocument does not take ownership and the document has no parent, so the destructor has to
    // delete it.
    page->setDocument(m_document);
    return page;
}

} // namespace Zp5d
