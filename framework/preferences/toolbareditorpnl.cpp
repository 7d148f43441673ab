/*
 * Fills the page's toolbar list and options from the live toolbars and the settings, and writes
 * them back on apply. Some edits act before apply: a click on an entry shows or hides the real
 * toolbar, the icon and label boxes restyle the preview toolbar, and the hints box tells the host
 * whether to suppress tool tips. kToolBarRows links toolbars to their settings: the object name
 * finds the toolbar through the host, and rowOf leads from a toolbar back to its row. revert and
 * reload both run readSettings.
 */
#include <framework/preferences/toolbareditorpnl.h>

#include <framework/preferences/preferenceshost.h>
#include <framework/preferences/toolbarcustomizedlg.h>

#include <framework/settings/mainwindow.h>
#include <framework/views/viewrun.h>

#include <QAction>
#include <QCoreApplication>
#include <QIcon>
#include <QToolBar>
#include <QVBoxLayout>

namespace Zp5d {

namespace {

// Icon sizes of the two toolbar looks, in pixels.
constexpr int kLargeIconSize = 24;
constexpr int kSmallIconSize = 16;

// One main-window toolbar as the page lists it, with its two items.
struct SToolBarRow {
    // rowOf compares this with the toolbar's objectName(), case included; readSettings leaves out
    // a row for which the host returns no toolbar.
    const char* objectName;
    // Accessors, not items: they are called on the section as (s.*(row->shown))(), which for the
    // FileToolBar row is s.fileShown().
    Settings::TItem<bool>& (Settings::CToolbars::*shown)();
    Settings::TItem<QStringList>& (Settings::CToolbars::*buttons)();
};

// The page's order, which is the main window's construction order.
const SToolBarRow kToolBarRows[] = {
    {"FileToolBar", &Settings::CToolbars::fileShown, &Settings::CToolbars::file},
    {"ViewToolBar", &Settings::CToolbars::viewShown, &Settings::CToolbars::view},
    {"DrawingModeToolBar", &Settings::CToolbars::drawingModeShown, &Settings::CToolbars::drawingMode},
    {"ShowToolBar", &Settings::CToolbars::showShown, &Settings::CToolbars::show},
    {"ToolsToolBar", &Settings::CToolbars::toolsShown, &Settings::CToolbars::tools},
};

// Returns null for a toolbar whose name is not in the table, so callers check the row before using
// it. The pointer stays valid because the table is static.
const SToolBarRow* rowOf(const QToolBar* toolBar)
{
    for (const SToolBarRow& row : kToolBarRows)
        if (toolBar->objectName() == QLatin1String(row.objectName))
            return &row;
    return nullptr;
}

QListWidgetItem* makeToolbarItem(QToolBar* toolBar)
{
    auto* entry = new QListWidgetItem(toolBar->windowTitle());
    // The tick shows the toolbar's present state, not the stored shown value.
    entry->setCheckState(toolBar->toggleViewAction()->isChecked() ? Qt::Checked : Qt::Unchecked);
    // Only the pointer is stored, without ownership; toolBarOf reads it back under the same role.
    entry->setData(ToolbarEditorPnl::kToolBarRole, QVariant::fromValue(toolBar));
    return entry;
}

QToolBar* toolBarOf(const QListWidgetItem* entry)
{
    // value() gives null when the entry holds no toolbar under the role, so callers have a single
    // null test for both cases.
    return entry ? entry->data(ToolbarEditorPnl::kToolBarRole).value<QToolBar*>() : nullptr;
}

QAction* sampleAction(QObject* parent, const char* icon, const char* text, const char* tip)
{
    // The icon carries a 24 and a 16 pixel picture, so the preview has a match for either size set
    // in largeIconsToggled; "std_print" gives std_print_24.png and std_print_16.png.
    QIcon pictures;
    pictures.addFile(QStringLiteral(":/icons/images/%1_24.png").arg(QLatin1String(icon)), QSize(), QIcon::Normal,
                     QIcon::Off);
    pictures.addFile(QStringLiteral(":/icons/images/%1_16.png").arg(QLatin1String(icon)), QSize(), QIcon::Normal,
                     QIcon::Off);
    auto* action = new QAction(pictures, QCoreApplication::translate("MainWin", text), parent);
    action->setToolTip(QCoreApplication::translate("MainWin", tip));
    return action;
}

Settings::CToolbars& toolbarsSection() { return Settings::CMainWindow::instance().toolbars(); }

} // namespace

ToolbarEditorPnl::ToolbarEditorPnl(QWidget* parent, PreferencesHost& host)
    : PropPnlBase(parent)
    , m_host(host)
{
    qRegisterMetaType<QToolBar*>("QToolBar*");
    // Collected before the preview gets its sample actions, so those cannot be among the actions
    // offered for customising. The list is made once: actions created later are not in it, and
    // destroyed ones become null.
    if (QWidget* root = m_host.mainWindow())
        for (QAction* action : root->findChildren<QAction*>(QString(), Qt::FindChildrenRecursively))
            m_actions.append(action);

    m_form.setupUi(this);
    setWindowTitle(QCoreApplication::translate("ToolbarEditorPnl", "Toolbars"));
    connect(m_form.m_pLargeIconsCheckBox, &QCheckBox::toggled, this, [this](bool on) { largeIconsToggled(on); });
    connect(m_form.m_pHintsCheckBox, &QCheckBox::toggled, this, [this](bool on) { hintsToggled(on); });
    connect(m_form.m_pCustomizePushButton, &QPushButton::clicked, this, [this]() { customizeClicked(); });
    connect(m_form.m_pListWidget, &QListWidget::itemSelectionChanged, this, [this]() { toolbarSelectionChanged(); });
    connect(m_form.m_pTextLabelsCheckBox, &QCheckBox::toggled, this, [this](bool on) { textLabelsToggled(on); });
    connect(m_form.m_pListWidget, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* entry) { toolbarItemClicked(entry); });

    auto* layout = new QVBoxLayout(m_form.m_pPreviewFrame);
    m_pPreviewToolBar = new QToolBar(QCoreApplication::translate("ToolbarEditorPnl", "Preview"), m_form.m_pPreviewFrame);
    // Equal stretches above and below keep the preview in the vertical middle of the frame.
    layout->addStretch(1);
    layout->addWidget(m_pPreviewToolBar);
    layout->addStretch(1);
    // QT_TRANSLATE_NOOP only marks the texts for the translation tools; sampleAction translates
    // them at run time and must use the same MainWin context.
    m_pPreviewToolBar->addAction(
        sampleAction(m_pPreviewToolBar, "std_new_file", QT_TRANSLATE_NOOP("MainWin", "&New"), QT_TRANSLATE_NOOP("MainWin", "New")));
    m_pPreviewToolBar->addAction(sampleAction(m_pPreviewToolBar, "std_open_file", QT_TRANSLATE_NOOP("MainWin", "&Open"),
                                              QT_TRANSLATE_NOOP("MainWin", "Open")));
    m_pPreviewToolBar->addAction(sampleAction(m_pPreviewToolBar, "std_save_file", QT_TRANSLATE_NOOP("MainWin", "&Save"),
                                              QT_TRANSLATE_NOOP("MainWin", "Save")));
    m_pPreviewToolBar->addSeparator();
    m_pPreviewToolBar->addAction(sampleAction(m_pPreviewToolBar, "std_print", QT_TRANSLATE_NOOP("MainWin", "&Print"),
                                              QT_TRANSLATE_NOOP("MainWin", "Print")));
    m_host.installToolTipEater(m_pPreviewToolBar);
    // Comes last because it calls the toggle handlers, which use m_pPreviewToolBar.
    readSettings();
}

ToolbarEditorPnl::~ToolbarEditorPnl() = default;

void ToolbarEditorPnl::readSettings()
{
    m_form.m_pListWidget->clear();
    for (const SToolBarRow& row : kToolBarRows)
        if (QToolBar* toolBar = m_host.toolBar(QLatin1String(row.objectName)))
            m_form.m_pListWidget->addItem(makeToolbarItem(toolBar));
    Settings::CToolbars& s = toolbarsSection();
    const bool large = s.largeIcons().value();
    const bool labels = s.textLabels().value();
    const bool hints = s.displayHints().value();
    m_form.m_pLargeIconsCheckBox->setChecked(large);
    m_form.m_pTextLabelsCheckBox->setChecked(labels);
    m_form.m_pHintsCheckBox->setChecked(hints);
    // setChecked emits toggled only when the state changes, so the handlers are also called
    // directly. Otherwise an unticked box with a stored false would never set the preview to 16
    // pixel icons.
    largeIconsToggled(large);
    textLabelsToggled(labels);
    hintsToggled(hints);
}

void ToolbarEditorPnl::apply()
{
    Settings::CToolbars& s = toolbarsSection();
    for (int i = 0; i < m_form.m_pListWidget->count(); ++i) {
        QListWidgetItem* entry = m_form.m_pListWidget->item(i);
        QToolBar* toolBar = toolBarOf(entry);
        // An entry without a toolbar or a table row is passed over, and no shown value is written
        // for it.
        const SToolBarRow* row = toolBar ? rowOf(toolBar) : nullptr;
        if (row)
            (s.*(row->shown))().setValue(entry->checkState() == Qt::Checked);
    }
    s.largeIcons().setValue(m_form.m_pLargeIconsCheckBox->isChecked());
    s.textLabels().setValue(m_form.m_pTextLabelsCheckBox->isChecked());
    s.displayHints().setValue(m_form.m_pHintsCheckBox->isChecked());
    // One notice follows all the values, and it is sent even if none of them changed: the
    // customise dialog stores its button lists without notifying, and this notice covers them too.
    s.notifySubscribers();
}

void ToolbarEditorPnl::revert() { readSettings(); }

void ToolbarEditorPnl::reload() { readSettings(); }

void ToolbarEditorPnl::toolbarItemClicked(QListWidgetItem* entry)
{
    // A click beside the check box leaves the tick alone, and setVisible then just repeats what
    // the tick says. The shown setting itself is written in apply.
    if (QToolBar* toolBar = toolBarOf(entry))
        toolBar->setVisible(entry->checkState() == Qt::Checked);
}

void ToolbarEditorPnl::toolbarSelectionChanged()
{
    m_form.m_pCustomizePushButton->setEnabled(!m_form.m_pListWidget->selectedItems().isEmpty());
}

void ToolbarEditorPnl::largeIconsToggled(bool checked)
{
    const int size = checked ? kLargeIconSize : kSmallIconSize;
    m_pPreviewToolBar->setIconSize(QSize(size, size));
}

void ToolbarEditorPnl::textLabelsToggled(bool checked)
{
    m_pPreviewToolBar->setToolButtonStyle(checked ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonIconOnly);
}

// The sense is inverted: a ticked box means tips are wanted, so suppression is off.
void ToolbarEditorPnl::hintsToggled(bool checked) { m_host.setToolTipsSuppressed(!checked); }

void ToolbarEditorPnl::customizeClicked()
{
    const QList<QListWidgetItem*> selected = m_form.m_pListWidget->selectedItems();
    if (selected.isEmpty())
        return;
    QToolBar* toolBar = toolBarOf(selected.first());
    const SToolBarRow* row = toolBar ? rowOf(toolBar) : nullptr;
    if (!row)
        return;
    // Read before show() can alter it. A hidden toolbar is shown while the dialog edits it live,
    // and is hidden again afterwards.
    const bool wasShown = toolBar->toggleViewAction()->isChecked();
    if (!wasShown)
        toolBar->show();
    QList<QAction*> actions;
    // Destroyed actions are dropped here, as the dialog takes plain pointers.
    for (const QPointer<QAction>& action : m_actions)
        if (action)
            actions.append(action);
    {
        // The & applies to the result of the call, so the dialog gets the address of the toolbar's
        // own button-list item, for FileToolBar that of file(). The enclosing block destroys the
        // dialog before the toolbar is hidden again.
        ToolBarCustomizeDlg dialog(this, toolBar, actions, &(toolbarsSection().*(row->buttons))());
        runDialogOverNoView(&dialog);
    }
    if (!wasShown)
        toolBar->hide();
}

} // namespace Zp5d
