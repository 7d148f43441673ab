/*
 * Builds the preferences dialog and routes its tree, buttons and check box. The constructor fills
 * m_panels in the order of the Panel enum, puts each panel on the stacked widget and stores its
 * pointer in a tree item, so that a selected item leads through onTreeSelectionChanged to
 * showPanel. OK and Apply run apply over the whole list, and a rejection runs revert over it. The
 * host must be settled before the panels are made, because the shortcut and toolbar pages take a
 * reference to it.
 */
#include <framework/preferences/preferencesdlg.h>

#include <framework/preferences/colorpanels.h>
#include <framework/preferences/managepreferencespnl.h>
#include <framework/preferences/materialpanels.h>
#include <framework/preferences/preferenceshost.h>
#include <framework/preferences/saveonexit.h>
#include <framework/preferences/settingspanels.h>
#include <framework/preferences/shortcutspnl.h>
#include <framework/preferences/toolbareditorpnl.h>
#include <framework/preferences/twodpanels.h>
#include <framework/preferences/viewingpanels.h>

#include <QCoreApplication>
#include <QPushButton>

namespace Zp5d {

namespace {

QString trDialog(const char* text) { return QCoreApplication::translate("PreferencesDlg", text); }

// The payload role of a tree item: the panel it stands for, as a QWidget*.
constexpr int kPanelRole = Qt::UserRole + 1;

// A group heading carries no data under kPanelRole, so its invalid QVariant converts to a null
// pointer; that is how callers tell headings from pages.
QWidget* panelOf(const QTreeWidgetItem* item) { return item->data(0, kPanelRole).value<QWidget*>(); }

} // namespace

PreferencesDlg::PreferencesDlg(QWidget* parent, PreferencesHost* host)
    : QDialog(parent)
    , m_host(host)
{
    // The fallback host belongs to m_ownHost, while a host passed in stays the caller's and must
    // outlive the dialog.
    if (!m_host) {
        m_ownHost = std::make_unique<CObjectTreeHost>(parent);
        m_host = m_ownHost.get();
    }
    qRegisterMetaType<QWidget*>("QWidget*");

    m_form.setupUi(this);
    setWindowTitle(trDialog("Application Preferences"));
    // Set before toggled is connected below, so showing the current flag does not write it back.
    m_form.m_pSaveOnExitCheckBox->setChecked(saveSettingsOnExit());

    connect(m_form.m_pButtonBox, &QDialogButtonBox::accepted, this, [this]() { QDialog::accept(); });
    connect(m_form.m_pButtonBox, &QDialogButtonBox::rejected, this, [this]() { reject(); });
    // The button box emits clicked before accepted, so for OK the panels have been applied by the
    // time the dialog closes.
    connect(m_form.m_pButtonBox, &QDialogButtonBox::clicked, this,
            [this](QAbstractButton* button) { onButtonClicked(button); });
    connect(m_form.m_pTreeWidget, &QTreeWidget::itemSelectionChanged, this, [this]() { onTreeSelectionChanged(); });
    connect(m_form.m_pSaveOnExitCheckBox, &QCheckBox::toggled, this, [this](bool on) { onSaveOnExitToggled(on); });

    // The push order must match the Panel enum, since the list is indexed by it: ToolbarEditorPnl
    // is the sixteenth push and ToolbarsPanel is 15.
    m_panels.reserve(PanelCount);
    m_panels.push_back(new AxisPropPnl(this));
    m_panels.push_back(new CameraPropPnl(this));
    m_panels.push_back(new ColorsPropPnl(this));
    m_panels.push_back(new FontsPropPnl(this));
    m_panels.push_back(new GeneralPropPnl(this));
    m_panels.push_back(new LegendPnl(this));
    m_panels.push_back(new LightsPropPnl(this));
    m_panels.push_back(new ManagePreferencesPnl(this));
    m_panels.push_back(new MaterialsPropPnl(this));
    m_panels.push_back(new SeqColPnl(this));
    m_panels.push_back(new SeqLinesPnl(this));
    m_panels.push_back(new SeqMarksPnl(this));
    m_panels.push_back(new ShortcutsPnl(this, *m_host));
    m_panels.push_back(new StructPropPnl(this));
    m_panels.push_back(new ToolsPropPnl(this));
    m_panels.push_back(new ToolbarEditorPnl(this, *m_host));
    m_panels.push_back(new TwodDrawingPnl(this));
    m_panels.push_back(new TwodPlotPnl(this));
    // The stack becomes the panel's parent and deletes it, so m_panels holds plain pointers.
    for (PropPnlBase* panel : m_panels)
        m_form.m_pStackedWidget->addWidget(panel);

    m_form.m_pTreeWidget->header()->hide();
    buildTree();
    showDefaultPanel();
}

// Defined where PreferencesHost is complete, as the unique_ptr needs. Members die before the
// QDialog base deletes the child widgets, so a panel's destructor must not use the dialog's own
// host.
PreferencesDlg::~PreferencesDlg() = default;

void PreferencesDlg::buildTree()
{
    QTreeWidget* tree = m_form.m_pTreeWidget;
    auto panelItem = [&](QTreeWidgetItem* item, int index) {
        item->setText(0, m_panels[size_t(index)]->windowTitle());
        item->setData(0, kPanelRole, QVariant::fromValue<QWidget*>(m_panels[size_t(index)]));
    };
    auto group = [&](const char* title, std::initializer_list<int> children) {
        auto* item = new QTreeWidgetItem(tree);
        item->setText(0, trDialog(title));
        item->setExpanded(true);
        for (int index : children)
            panelItem(new QTreeWidgetItem(item), index);
    };
    panelItem(new QTreeWidgetItem(tree), ManagePanel);
    group(QT_TRANSLATE_NOOP("PreferencesDlg", "Application"), {ToolbarsPanel, ShortcutsPanel});
    group(QT_TRANSLATE_NOOP("PreferencesDlg", "Rendering"), {ColorsPanel, FontsPanel});
    group(QT_TRANSLATE_NOOP("PreferencesDlg", "Settings"),
          {TwodDrawingPanel, TwodPlotPanel, GeneralPanel, LegendPanel, ToolsPanel});
    group(QT_TRANSLATE_NOOP("PreferencesDlg", "Sequence"), {SeqColPanel, SeqLinesPanel, SeqMarksPanel});
    group(QT_TRANSLATE_NOOP("PreferencesDlg", "Viewing"),
          {AxisPanel, CameraPanel, LightsPanel, MaterialsPanel, StructPanel});
}

// Selecting an item emits itemSelectionChanged, which leads back here through
// onTreeSelectionChanged; m_showingPanel makes that nested call return at once. A panel that is
// null or not in the tree leaves selection, page and heading as they were. The search covers two
// levels, the depth that buildTree makes.
void PreferencesDlg::showPanel(QWidget* panel)
{
    if (m_showingPanel)
        return;
    m_showingPanel = true;
    QTreeWidget* tree = m_form.m_pTreeWidget;
    QTreeWidgetItem* target = nullptr;
    for (int i = 0; i < tree->topLevelItemCount() && !target; ++i) {
        QTreeWidgetItem* top = tree->topLevelItem(i);
        if (panelOf(top) == panel && panel) {
            target = top;
            break;
        }
        for (int j = 0; j < top->childCount(); ++j) {
            if (panel && panelOf(top->child(j)) == panel) {
                target = top->child(j);
                break;
            }
        }
    }
    if (target) {
        tree->clearSelection();
        target->setSelected(true);
        m_form.m_pStackedWidget->setCurrentWidget(panel);
        m_form.m_pPanelLabel->setText(panel->windowTitle());
    }
    m_showingPanel = false;
}

void PreferencesDlg::showDefaultPanel() { showPanel(m_panels[ToolbarsPanel]); }

void PreferencesDlg::reloadAll()
{
    for (PropPnlBase* panel : m_panels)
        panel->reload();
}

PropPnlBase* PreferencesDlg::panel(int index) const
{
    return index >= 0 && index < int(m_panels.size()) ? m_panels[size_t(index)] : nullptr;
}

void PreferencesDlg::reject()
{
    for (PropPnlBase* panel : m_panels)
        panel->revert();
    QDialog::reject();
}

void PreferencesDlg::onButtonClicked(QAbstractButton* button)
{
    if (button == m_form.m_pButtonBox->button(QDialogButtonBox::Ok) ||
        button == m_form.m_pButtonBox->button(QDialogButtonBox::Apply))
        for (PropPnlBase* panel : m_panels)
            panel->apply();
    // These calls stand outside the if, so a click on Cancel refreshes the main window too.
    m_host->updateViews();
    m_host->updateActions();
}

void PreferencesDlg::onTreeSelectionChanged()
{
    const QList<QTreeWidgetItem*> selected = m_form.m_pTreeWidget->selectedItems();
    // An empty selection keeps the current page, as does a group heading below.
    if (selected.size() != 1)
        return;
    if (QWidget* panel = panelOf(selected.first()))
        showPanel(panel);
}

// Takes effect at once, without waiting for OK or Apply, and reject leaves it as set.
void PreferencesDlg::onSaveOnExitToggled(bool checked) { setSaveSettingsOnExit(checked); }

} // namespace Zp5d
