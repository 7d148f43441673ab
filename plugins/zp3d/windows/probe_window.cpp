/*
 * Shows the current probe of a 3D view as labels, as a table of values for each node, and as a
 * small drawing of the cell. Attaching a view hides the cursor of the one attached before, fills
 * the form from the new view's probe, and only then turns its cursor on and passes its display
 * settings to the drawing. Showing the window attaches the current view; hiding it switches the
 * cursor off and detaches, but leaves the contents in place. At most one view is attached at a
 * time.
 */
#include <zp3d/windows/probe_window.h>

#include <zp3d/windows/probe_position_dialog.h>
#include <zp3d/windows/probe_view.h>

#include <zp3d/view/plugin3d.h>
#include <zp3d/view/probe_picking.h>
#include <zp3d/view/tool_windows.h>
#include <zp3d/view/view3d.h>

#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_services.h>

#include <zp3d/geometry/gdb_structure.h>

#include <framework/views/viewmanager.h>
#include <framework/views/viewrun.h>

#include <QCheckBox>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QSplitter>
#include <QTableWidget>

namespace Zp3d {

namespace {

// The form's initial size.
constexpr int kInitialWidth = 748;
constexpr int kInitialHeight = 567;
// The "..." button's fixed size.
constexpr int kPositionButtonSize = 20;
// The splitter gives the probe view and the table equal parts.
constexpr int kSplitterShare = 50;

QString formTr(const char* text) { return QCoreApplication::translate("ProbeViewDlg", text); }
QString tableTr(const char* text) { return QCoreApplication::translate("ProbeViewUtilWin", text); }

// One source shared by all windows of this kind, created on first use so that it does not depend
// on the initialisation order of other statics.
std::function<View*()>& viewSource()
{
    static std::function<View*()> source;
    return source;
}

QString number(double value) { return QString::number(value, 'g', ProbeViewUtilWin::kSignificantDigits); }

QLabel* growingLabel(const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    return l;
}

// The view's probe cursor off or on, with everything that shows it refreshed.
// False (and nothing done) when the view's scene has no cursor.
bool switchCursor(View* view, bool hidden)
{
    Scene* scene = view ? view->scene() : nullptr;
    ProbeMarker* cursor = scene ? scene->probeMarker() : nullptr;
    if (!cursor)
        return false;
    // The marker is rebuilt only when the flag really changes, while the repaint below happens
    // either way.
    if (cursor->hidden != hidden) {
        cursor->hidden = hidden;
        cursor->dirty = true;
    }
    view->repaint();
    return true;
}

// What follows hiding a view's cursor: its indicator, browser, display
// dialog, cut-plane and rulers windows.
void refreshAfterHiding(View* view)
{
    // The view must not be null; callers get here only after switchCursor returned true, which
    // also means the view has already been asked to repaint.
    view->updateSelectionIndicator();
    if (CObjectBrowser* browser = view->objectBrowser())
        browser->Rebuild();
    // A hidden display dialog is left alone.
    if (CDisplayDialog* dialog = view->displayDialog(); dialog && dialog->isVisible())
        dialog->SetView(view);
    if (ToolWindows* windows = ToolWindows::instance()) {
        windows->refresh(CutplaneWindow, view);
        windows->refresh(RulerWindow, view);
    }
}

CToolWindow* makeToolWindow(QWidget* parent) { return new ProbeViewUtilWin(parent); }

} // namespace

ProbeViewUtilWin::ProbeViewUtilWin(QWidget* parent) : CToolWindow(parent)
{
    // A window of its own above the main window, as a dialog.
    setWindowFlags(Qt::Dialog);
    buildForm();
}

ProbeViewUtilWin::~ProbeViewUtilWin() = default;

void ProbeViewUtilWin::buildForm()
{
    setObjectName("ProbeViewDlg");
    setWindowTitle(formTr("Probe View"));
    resize(kInitialWidth, kInitialHeight);

    auto* grid = new QGridLayout(this);
    grid->setObjectName("gridLayout_2");
    label = new QLabel(formTr("Position:"), this);
    label->setObjectName("label");
    grid->addWidget(label, 0, 0);

    frame = new QFrame(this);
    frame->setObjectName("frame");
    frame->setFrameShape(QFrame::Panel);
    frame->setFrameShadow(QFrame::Sunken);
    auto* row = new QHBoxLayout(frame);
    row->setObjectName("horizontalLayout");
    row->setSpacing(0);
    row->setContentsMargins(0, 0, 0, 0);
    m_pPositionLabel = growingLabel(QString(), frame);
    m_pPositionLabel->setObjectName("m_pPositionLabel");
    row->addWidget(m_pPositionLabel);
    m_pPositionPushButton = new QPushButton(formTr("..."), frame);
    m_pPositionPushButton->setObjectName("m_pPositionPushButton");
    m_pPositionPushButton->setFixedSize(kPositionButtonSize, kPositionButtonSize);
    row->addWidget(m_pPositionPushButton);
    grid->addWidget(frame, 0, 1);

    m_pSnapProbeCheckBox = new QCheckBox(formTr("&Snap"), this);
    m_pSnapProbeCheckBox->setObjectName("m_pSnapProbeCheckBox");
    m_pSnapProbeCheckBox->setChecked(false);
    grid->addWidget(m_pSnapProbeCheckBox, 0, 2);

    auto* group = new QGroupBox(formTr("Cell Information"), this);
    group->setObjectName("groupBox");
    group->setFlat(true);
    auto* cells = new QGridLayout(group);
    cells->setObjectName("gridLayout");
    // Each pair takes two neighbouring columns, so pairs at columns 0 and 2 fill four. Only the
    // value label is returned, as Fill never changes the caption.
    auto addPair = [&](int r, int c, const char* name, const char* caption, const char* valueName,
                       const char* value) {
        auto* l = new QLabel(formTr(caption), group);
        l->setObjectName(name);
        cells->addWidget(l, r, c);
        QLabel* v = growingLabel(formTr(value), group);
        v->setObjectName(valueName);
        cells->addWidget(v, r, c + 1);
        return v;
    };
    m_pMaterialNameLabel = addPair(0, 0, "label_8", "Material:", "m_pMaterialNameLabel", "noname");
    m_pElementIdLabel = addPair(0, 2, "label_14", "Element ID:", "m_pElementIdLabel", "-1");
    m_pRegionNameLabel = addPair(1, 0, "label_10", "Region name:", "m_pRegionNameLabel", "noname");
    m_pRegionNumberLabel = addPair(1, 2, "label_9", "Region #:", "m_pRegionNumberLabel", "-1");
    grid->addWidget(group, 1, 0, 1, 3);

    m_pSplitter = new QSplitter(Qt::Vertical, this);
    m_pSplitter->setObjectName("m_pSplitter");
    m_pProbeViewFrame = new QFrame(m_pSplitter);
    m_pProbeViewFrame->setObjectName("m_pProbeViewFrame");
    m_pProbeViewFrame->setFrameShape(QFrame::Panel);
    m_pProbeViewFrame->setFrameShadow(QFrame::Sunken);
    m_pTableWidget = new QTableWidget(m_pSplitter);
    m_pTableWidget->setObjectName("m_pTableWidget");
    // Both widgets already have the splitter as parent. Adding them in this order fixes the view
    // at index 0 and the table at index 1, which the stretch factors and sizes below rely on.
    m_pSplitter->addWidget(m_pProbeViewFrame);
    m_pSplitter->addWidget(m_pTableWidget);
    grid->addWidget(m_pSplitter, 2, 0, 1, 3);

    m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Close, Qt::Horizontal, this);
    m_pButtonBox->setObjectName("m_pButtonBox");
    grid->addWidget(m_pButtonBox, 3, 0, 1, 3);
    // Close only hides: the window keeps its probe for the next showing.
    connect(m_pButtonBox, &QDialogButtonBox::accepted, this, &QWidget::hide);
    // The Close button has the reject role, so its click arrives through this signal.
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &QWidget::hide);

    // Completing the form.
    m_pTableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_pTableWidget->verticalHeader()->setVisible(true);
    auto* inner = new QGridLayout(m_pProbeViewFrame);
    inner->setContentsMargins(0, 0, 0, 0);
    mProbeView = new ProbeView(m_pProbeViewFrame);
    inner->addWidget(mProbeView, 0, 0);
    m_pSplitter->setStretchFactor(0, kSplitterShare);
    m_pSplitter->setStretchFactor(1, kSplitterShare);
    m_pSplitter->setSizes({kSplitterShare, kSplitterShare});
    connect(m_pPositionPushButton, &QPushButton::clicked, this, [this] { OnPosition(); });
}

bool ProbeViewUtilWin::snap() const { return m_pSnapProbeCheckBox->isChecked(); }

void ProbeViewUtilWin::setCurrentViewSource(std::function<View*()> source) { viewSource() = std::move(source); }

// An installed source decides alone: if it returns null there is no fallback to the view manager.
// Otherwise a missing plugin, a missing manager or a current view of another type gives null.
View* ProbeViewUtilWin::currentView()
{
    if (viewSource())
        return viewSource()();
    CZP3DPlugin* plugin = CZP3DPlugin::instance();
    auto* manager = plugin ? dynamic_cast<Zp5d::CViewManager*>(plugin->viewManager()) : nullptr;
    return manager ? dynamic_cast<View*>(manager->currentView(Zp5d::ViewType3D)) : nullptr;
}

// The second argument is ignored; this window has nothing to select by it.
void ProbeViewUtilWin::SetView(View* view, int) { SetView(view); }

void ProbeViewUtilWin::SetView(View* view)
{
    // Null asks for the current view. There may be none, in which case Fill empties the form and
    // nothing is attached.
    if (!view)
        view = currentView();
    // The previous view gives up its cursor before the new one is attached. When it has no cursor,
    // switchCursor returns false and its other windows need no refresh.
    if (mAttached && mAttached != view && switchCursor(mAttached, true))
        refreshAfterHiding(mAttached);
    mAttached = view;
    Fill(view);
    if (view) {
        // The cursor goes on first, so that the probe view's copy, which
        // follows the 3D cursor's hidden flag, is drawn too.
        switchCursor(view, false);
        // Fill has already copied the hidden flag, but from before the cursor was switched on, so
        // the settings must be taken a second time.
        mProbeView->scene().UpdateFromView(view);
    }
    mProbeView->update();
}

void ProbeViewUtilWin::clearLabels()
{
    for (QLabel* l : {m_pPositionLabel, m_pMaterialNameLabel, m_pElementIdLabel, m_pRegionNumberLabel,
                      m_pRegionNameLabel})
        l->setText(QString());
    // Removes the rows with their items; the columns and headers stay until the next Fill.
    m_pTableWidget->setRowCount(0);
}

// An existing item is reused and only its text changes. A new one passes to the table, which owns
// and deletes it.
void ProbeViewUtilWin::setCell(int row, int column, const QString& text)
{
    if (QTableWidgetItem* item = m_pTableWidget->item(row, column))
        item->setText(text);
    else
        m_pTableWidget->setItem(row, column, new QTableWidgetItem(text));
}

// Reads the probe straight from the view, without owning it, and rewrites every label and cell. A
// null view, or a probe without a cell or geometry, leaves the form empty.
void ProbeViewUtilWin::Fill(View* view)
{
    const ProbeState* probe = view ? &view->probePick() : nullptr;
    // The probe view copies what it draws before anything here reads the probe.
    mProbeView->scene().SetProbe(probe);
    if (!probe || !probe->cell || !probe->geometry) {
        clearLabels();
        mProbeView->update();
        return;
    }
    const GDBStructure& g = *probe->geometry;

    const ProbeMarker* point = probe->marker.get();
    // A probe without a marker shows an empty position.
    m_pPositionLabel->setText(point ? QStringLiteral("(%1, %2, %3)").arg(number(point->x), number(point->y),
                                                                          number(point->z))
                                    : QString());

    // The region stores only a material code, so the name comes from the first material group with
    // the same code. It stays empty when there is no region or no match.
    QString material;
    if (probe->region)
        for (const GDBMaterial* group : g.materials)
            if (group && group->materialCode == probe->region->materialCode) {
                material = group->name;
                break;
            }
    m_pMaterialNameLabel->setText(material);

    // The element's id whether a face of it or the element itself was probed,
    // so that one element always reads the same number.
    int32_t elementId = -1;
    if (probe->face) {
        // The face gives its element as an index into the element list, not as an id. A negative
        // index, one past the end or an empty slot leaves the id at -1.
        const int32_t owner = probe->face->element();
        if (owner >= 0 && size_t(owner) < g.elements.size() && g.elements[size_t(owner)])
            elementId = g.elements[size_t(owner)]->id();
    } else if (probe->element) {
        elementId = probe->element->id();
    }
    m_pElementIdLabel->setText(QString::number(elementId));
    // Region ids count from 0 but are shown from 1, so id 0 reads 1; -1 stands for no region.
    m_pRegionNumberLabel->setText(probe->region ? QString::number(probe->region->id + 1) : QString::number(-1));
    m_pRegionNameLabel->setText(probe->regionName);

    const int n = ProbeNodeCount(*probe);
    const std::vector<GDBImpurity*>& quantities = impurityMenu(g);
    // The extra row holds the node indices and the extra column the quantity names: 5 quantities
    // on a 4-node cell need 6 rows and 5 columns.
    const int rows = int(quantities.size()) + 1;
    // Resizing only on a change keeps the existing items for setCell to reuse.
    if (m_pTableWidget->rowCount() != rows)
        m_pTableWidget->setRowCount(rows);
    if (m_pTableWidget->columnCount() != n + 1)
        m_pTableWidget->setColumnCount(n + 1);
    m_pTableWidget->setWordWrap(false);
    QStringList headers{tableTr("Quantity")};
    for (int i = 1; i <= n; ++i)
        headers << QStringLiteral("N%1").arg(i);
    m_pTableWidget->setHorizontalHeaderLabels(headers);
    // Set again on each fill, after the column count is known, because column 0 must exist to take
    // the mode.
    m_pTableWidget->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);

    setCell(0, 0, tableTr("Node Index"));
    for (int i = 0; i < n; ++i)
        setCell(0, i + 1, QString::number(ProbeNodeIndex(*probe, i)));
    for (int r = 0; r < int(quantities.size()); ++r) {
        const GDBImpurity* quantity = quantities[size_t(r)];
        setCell(r + 1, 0, quantity->name);
        // Values are fetched by the quantity's own index and not by the row, which only gives its
        // place in the menu.
        for (int i = 0; i < n; ++i)
            setCell(r + 1, i + 1, number(ProbeNodeValue(*probe, quantity->index, i)));
    }
    // Sizes are computed from the contents, so this has to follow the filling of all cells.
    m_pTableWidget->resizeRowsToContents();
    // The node columns as wide as their values (twelve digits and an
    // exponent); the quantity column takes what is left.
    for (int c = 1; c <= n; ++c)
        m_pTableWidget->resizeColumnToContents(c);
    mProbeView->update();
}

void ProbeViewUtilWin::OnPosition()
{
    View* view = currentView();
    // The dialog needs a probe that holds a cell, so without one the button does nothing.
    if (!view || !view->probePick().cell)
        return;
    CProbePositionDlg dialog(this, view, &view->probePick());
    // The dialog probes the view: a close of the view served in its event
    // loop rejects it, and the view waits for it.
    Zp5d::runDialogOverView(view, &dialog);
}

// Accepting the event without showing a menu keeps it from travelling on to the parent widget.
void ProbeViewUtilWin::contextMenuEvent(QContextMenuEvent* event) { event->accept(); }

// Hiding detaches the view, so every showing attaches again, to whichever view is current by then.
void ProbeViewUtilWin::showEvent(QShowEvent* event)
{
    CToolWindow::showEvent(event);
    SetView(nullptr);
}

void ProbeViewUtilWin::hideEvent(QHideEvent* event)
{
    CToolWindow::hideEvent(event);
    // The cursor belongs to the window being visible, so it is switched off here, before the view
    // it sits in is forgotten.
    if (mAttached && switchCursor(mAttached, true))
        refreshAfterHiding(mAttached);
    // The labels, the table and the view's probe stay: showing the window
    // again shows the same probe.
    mAttached = nullptr;
}

// Registers only the function that makes the window, under the ProbeWindow key; no window is built
// by this call.
void installProbeWindow()
{
    Zp5d::registry().provide<ToolWindowMakerKind>(&makeToolWindow, ProbeWindow);
}

} // namespace Zp3d
