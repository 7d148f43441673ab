// The markers window: its form, the refill that mirrors the marker container,
// and Add, Remove and cell edits as undo steps.
#include <zp3d/windows/markers_window.h>

#include <zp3d/windows/marker_properties_dialog.h>

#include <zp3d/view/plugin3d.h>
#include <zp3d/view/tool_windows.h>
#include <zp3d/view/view3d.h>

#include <zp3d/scene/object_markers.h>
#include <zp3d/scene/overlay_preferences.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_services.h>

#include <framework/journal/journal.h>
#include <framework/xmlsetfile/setfilelimits.h>
#include <framework/views/viewrun.h>

#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>

#include <functional>
#include <set>

namespace Zp3d {

namespace {

// The columns are Name 0, X, Y, Z 1 to 3 and the button 4. Loops below use 1 to 3 and 0 to 3
// directly, so moving a column means changing these, the header labels and OnCellChanged together.
constexpr int kNameColumn = 0;
constexpr int kButtonColumn = 4;
constexpr int kColumnCount = 5;
// The "..." button of a row and the Add and Remove buttons (pixels).
constexpr int kBrowseButtonSize = 20;
constexpr int kToolButtonSize = 26;

// The two contexts are lookup keys of the translation files: a text moved from one helper to the
// other would no longer find its translation.
QString codeText(const char* text) { return QCoreApplication::translate("CMarkersUtilWin", text); }
QString formText(const char* text) { return QCoreApplication::translate("MarkersDlg", text); }
// Eight significant digits in the shorter of fixed and exponent form: 1234567.891 shows as
// 1234567.9 and 0.5 as 0.5. The cell is therefore a rounded view of the stored coordinate.
QString number(double v) { return QString::number(v, 'g', kMarkerDigits); }

// Looked up afresh on every call, so the window holds no view pointer that could outlive its view.
// The result is null without a plugin, without a current view, or when that view is of another
// class.
View* currentView3D()
{
    CZP3DPlugin* plugin = CZP3DPlugin::instance();
    return plugin ? dynamic_cast<View*>(plugin->currentView()) : nullptr;
}

// Null for a null view, a view without a scene, or a markers object of another class. A non-null
// result thus proves the view non-null too, which the callers rely on when they use the view after
// testing only the container.
CMarkerContainerObject* containerOf(View* view)
{
    return view && view->scene() ? dynamic_cast<CMarkerContainerObject*>(view->scene()->markers()) : nullptr;
}

// The view whose scene holds the marker.
View* viewOf(const CMarkerObject* marker)
{
    // Each step up from marker to container, scene and view may be missing, and a gap anywhere
    // gives null. The properties dialog needs this path because the marker's view need not be the
    // current one.
    CMarkerContainerObject* container = marker ? marker->container() : nullptr;
    Scene* scene = container ? container->scene() : nullptr;
    return scene ? dynamic_cast<View*>(scene->view()) : nullptr;
}

// Callers run this as the last step inside their CTransactionScope, so that the label names
// everything changed since the scope opened. Without a recording journal the change still stands,
// but no step is committed.
void commit(Zp5d::Journal::CJournal* journal, const char* label)
{
    if (journal && journal->isRecording())
        journal->commitTransaction(QCoreApplication::translate("Undo", label));
}

// After a marker came or went: the object browser lists markers by pointer.
void rebuildBrowser(View* view)
{
    if (view->objectBrowser())
        view->objectBrowser()->Rebuild();
}

CToolWindow* makeWindow(QWidget* parent) { return new CMarkersUtilWin(parent); }

} // namespace

// Only the coordinate columns get this delegate; names are edited with the table's default editor.
// The validator is a child of the editor and is destroyed with it.
QWidget* CEngDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&, const QModelIndex&) const
{
    auto* editor = new QLineEdit(parent);
    auto* validator = new QDoubleValidator(editor);
    // Plain decimal numbers whatever the system's locale, as they are read back.
    validator->setLocale(QLocale::c());
    editor->setValidator(validator);
    return editor;
}

// Editing starts from the rounded text of the cell, not from the marker's full-precision
// coordinate.
void CEngDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        line->setText(index.data(Qt::EditRole).toString());
}

// This write makes the model emit dataChanged, which brings the text to OnCellChanged and from
// there to the marker. A text equal to the cell's is no change to a table item, so leaving the
// editor untouched adds no undo step.
void CEngDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    if (auto* line = qobject_cast<QLineEdit*>(editor))
        model->setData(index, line->text(), Qt::EditRole);
}

// The row and marker are kept as given, and Fill compares them with the container to decide
// whether the widget still fits its row.
CBrowseTableItemWidget::CBrowseTableItemWidget(QTableWidget* table, int row, CMarkerObject* marker)
    : mTable(table), mRow(row), mMarker(marker)
{
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    mButton = new QPushButton(QStringLiteral("..."));
    mButton->setFixedSize(kBrowseButtonSize, kBrowseButtonSize);
    mButton->setAutoFillBackground(true);
    layout->addWidget(mButton, 0, Qt::AlignCenter);
    connect(mButton, &QPushButton::clicked, this, [this] {
        // Copies: the dialog's Apply may replace this widget.
        openProperties(mTable, mRow, mMarker);
    });
}

void CBrowseTableItemWidget::openProperties(QTableWidget* table, int row, CMarkerObject* marker)
{
    if (table) {
        table->clearSelection();
        table->selectRow(row);
    }
    // The dialog lives on the stack, so it must stay in scope until runDialogOverView returns.
    MarkerPropertiesDlg dialog(mainWindowWidget());
    View* view = viewOf(marker);
    // A marker that is in no view still gets its dialog, just without a subscriber to tell about
    // changes.
    if (view)
        dialog.subscribe(view);
    dialog.SetMarker(marker);
    // The marker belongs to the view's scene: a close of the view served in
    // the dialog's event loop rejects it, and the view waits for it.
    Zp5d::runDialogOverView(view, &dialog);
}

CMarkersUtilWin::CMarkersUtilWin(QWidget* parent) : CToolWindow(parent)
{
    // A window of its own over the main window, not a child inside it.
    setWindowFlags(Qt::Dialog);
    // The form comes first because the connections below use the widgets it creates.
    buildForm();
    connect(m_pTableWidget, &QTableWidget::itemSelectionChanged, this, [this] { OnSelectionChanged(); });
    // The model's signal carries the changed range, which OnCellChanged needs to tell a
    // single-cell edit from a wider change.
    connect(m_pTableWidget->model(), &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& a, const QModelIndex& b) { OnCellChanged(a, b); });
    connect(m_pAddPushButton, &QPushButton::clicked, this, [this] { OnAddMarker(); });
    connect(m_pRemovePushButton, &QPushButton::clicked, this, [this] { OnRemoveMarkers(); });
    // The Close button has the reject role, so it arrives through rejected. Both signals hide the
    // window instead of destroying it, and showEvent refills it on the next show.
    connect(m_pButtonBox, &QDialogButtonBox::accepted, this, [this] { hide(); });
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, [this] { hide(); });
}

CMarkersUtilWin::~CMarkersUtilWin() = default;

void CMarkersUtilWin::buildForm()
{
    setObjectName(QStringLiteral("MarkersDlg"));
    setWindowTitle(formText("Markers"));
    resize(584, 341);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    m_pTableWidget = new QTableWidget(0, kColumnCount);
    m_pTableWidget->setObjectName(QStringLiteral("m_pTableWidget"));
    m_pTableWidget->setHorizontalHeaderLabels(
        {codeText("Name"), codeText("X"), codeText("Y"), codeText("Z"), QString()});
    QHeaderView* header = m_pTableWidget->horizontalHeader();
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column <= 3; ++column)
        header->setSectionResizeMode(column, QHeaderView::Interactive);
    header->setSectionResizeMode(kButtonColumn, QHeaderView::ResizeToContents);
    // One delegate serves all three coordinate columns. The table does not take ownership of a
    // column delegate, so the parent passed here is what frees it.
    auto* delegate = new CEngDelegate(m_pTableWidget);
    for (int column = 1; column <= 3; ++column)
        m_pTableWidget->setItemDelegateForColumn(column, delegate);
    m_pTableWidget->setWordWrap(false);
    m_pTableWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_pTableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_pTableWidget->verticalHeader()->hide();
    m_pTableWidget->setSizeAdjustPolicy(QAbstractScrollArea::AdjustToContentsOnFirstShow);
    // The table spans three grid rows, beside Add, Remove and the spacer that keeps those two at
    // the top.
    grid->addWidget(m_pTableWidget, 0, 0, 3, 1);

    m_pAddPushButton = new QPushButton;
    m_pAddPushButton->setObjectName(QStringLiteral("m_pAddPushButton"));
    m_pAddPushButton->setToolTip(formText("Add"));
    m_pAddPushButton->setIcon(QIcon(QStringLiteral(":/icons/images/std_add_16.png")));
    m_pAddPushButton->setIconSize(QSize(16, 16));
    m_pAddPushButton->setFixedSize(kToolButtonSize, kToolButtonSize);
    grid->addWidget(m_pAddPushButton, 0, 1);
    m_pRemovePushButton = new QPushButton;
    m_pRemovePushButton->setObjectName(QStringLiteral("m_pRemovePushButton"));
    m_pRemovePushButton->setToolTip(formText("Remove"));
    m_pRemovePushButton->setIcon(QIcon(QStringLiteral(":/icons/images/std_alt_delete_16.png")));
    m_pRemovePushButton->setFixedSize(kToolButtonSize, kToolButtonSize);
    // Nothing is selected in an empty table; OnSelectionChanged enables the button later.
    m_pRemovePushButton->setEnabled(false);
    grid->addWidget(m_pRemovePushButton, 1, 1);
    grid->addItem(new QSpacerItem(23, 225, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 1);

    m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Close);
    m_pButtonBox->setObjectName(QStringLiteral("m_pButtonBox"));
    m_pButtonBox->setOrientation(Qt::Horizontal);
    grid->addWidget(m_pButtonBox, 3, 0);
}

void CMarkersUtilWin::SetView(View* view, int)
{
    if (!view)
        view = currentView3D();
    CMarkerContainerObject* container = containerOf(view);
    if (!container) {
        const QSignalBlocker block(m_pTableWidget->model());
        m_pTableWidget->setRowCount(0);
        m_pAddPushButton->setEnabled(false);
        OnSelectionChanged();
        return;
    }
    Fill(container);
}

void CMarkersUtilWin::Fill(CMarkerContainerObject* container)
{
    // The refill writes cells; OnCellChanged must not take them for edits.
    const bool wasFilling = mFilling;
    // The former value is restored at the end instead of false, so a refill nested in another one
    // does not lift the outer one's guard.
    mFilling = true;
    const std::vector<CObject*>& markers = container->markers();
    const int count = int(markers.size());
    if (m_pTableWidget->rowCount() != count)
        m_pTableWidget->setRowCount(count);
    for (int row = 0; row < count; ++row) {
        // An entry of another class leaves its row untouched but still occupies it, since
        // OnCellChanged and OnRemoveMarkers use the row as the container index.
        auto* marker = dynamic_cast<CMarkerObject*>(markers[size_t(row)]);
        if (!marker)
            continue;
        const Point3d& p = marker->position();
        const QString texts[4] = {marker->name(), number(p.x), number(p.y), number(p.z)};
        for (int column = 0; column < 4; ++column) {
            if (QTableWidgetItem* item = m_pTableWidget->item(row, column))
                item->setText(texts[column]);
            else
                m_pTableWidget->setItem(row, column, new QTableWidgetItem(texts[column]));
        }
        // A row that still shows the same marker keeps its button: its click
        // may be the one whose dialog asked for this refill.
        auto* widget = dynamic_cast<CBrowseTableItemWidget*>(m_pTableWidget->cellWidget(row, kButtonColumn));
        // Removing the first of three markers leaves two rows whose markers have moved up by one,
        // so both get new buttons. After an edit or an added marker the existing rows still match
        // and keep theirs.
        if (!widget || widget->marker() != marker || widget->row() != row) {
            widget = new CBrowseTableItemWidget(m_pTableWidget, row, marker);
            m_pTableWidget->setCellWidget(row, kButtonColumn, widget);
        }
        m_pTableWidget->setRowHeight(row, widget->height());
    }
    m_pTableWidget->resizeRowsToContents();
    // This is the same limit that OnAddMarker tests, so the button goes grey exactly when a click
    // would do nothing.
    m_pAddPushButton->setEnabled(container->markers().size() < size_t(Zp5d::kSceneMarkers));
    mFilling = wasFilling;
}

void CMarkersUtilWin::OnSelectionChanged()
{
    m_pRemovePushButton->setEnabled(!m_pTableWidget->selectedRanges().isEmpty());
}

void CMarkersUtilWin::OnAddMarker()
{
    View* view = currentView3D();
    CMarkerContainerObject* container = containerOf(view);
    // A view keeps as many markers as a set file may give it, so that its
    // saved set file loads again.
    if (!container || container->markers().size() >= size_t(Zp5d::kSceneMarkers))
        return;
    Zp5d::Journal::CJournal* journal = container->journal();
    {
        // The scope opens before the marker is created, so that its creation belongs to the undo
        // step.
        Zp5d::Journal::CTransactionScope scope(view->journal());
        // The number is the count plus one: with two markers present the new one is Point3.
        const QString name = QStringLiteral("Point%1").arg(container->markers().size() + 1);
        // The pointer is not kept: from here on the marker is reached through the container it was
        // given, and Fill below reads it from there.
        new CMarkerObject(name, container, Point3d{0.0, 0.0, 0.0}, defaultMarkerColor, preferenceForegroundColor(),
                          false, journal);
        container->setModified(true);
        commit(view->journal(), "Add Marker");
    }
    Fill(container);
    rebuildBrowser(view);
    view->repaint();
}

void CMarkersUtilWin::OnRemoveMarkers()
{
    View* view = currentView3D();
    CMarkerContainerObject* container = containerOf(view);
    const QList<QTableWidgetSelectionRange> ranges = m_pTableWidget->selectedRanges();
    if (!container || ranges.isEmpty())
        return;
    // Highest first, so that the lower indexes stay valid; a row in two ranges once.
    std::set<int, std::greater<int>> rows;
    // Selected ranges 1 to 2 and 2 to 4 give the rows 4, 3, 2, 1, each deleted once.
    for (const QTableWidgetSelectionRange& range : ranges)
        for (int row = range.topRow(); row <= range.bottomRow(); ++row)
            rows.insert(row);
    {
        Zp5d::Journal::CTransactionScope scope(view->journal());
        for (int row : rows) {
            // The count is read again for each row because it shrinks with the deletions; a row
            // beyond the container's end is skipped.
            if (size_t(row) >= container->markers().size())
                continue;
            delete container->markers()[size_t(row)];
            container->setModified(true);
        }
        commit(view->journal(), "Remove Markers");
    }
    // The selected rows now stand for other markers, so the selection is dropped before the
    // refill. Selecting the first row afterwards leaves Remove enabled while markers remain.
    m_pTableWidget->clearSelection();
    Fill(container);
    if (m_pTableWidget->rowCount() > 0)
        m_pTableWidget->selectRow(0);
    rebuildBrowser(view);
    view->repaint();
}

void CMarkersUtilWin::OnCellChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight)
{
    // An edit made in the table changes one cell, so a wider range is not taken for one.
    if (mFilling || topLeft != bottomRight)
        return;
    View* view = currentView3D();
    CMarkerContainerObject* container = containerOf(view);
    if (!container)
        return;
    const int row = topLeft.row();
    const int column = topLeft.column();
    const QString text = topLeft.data(Qt::EditRole).toString();
    {
        Zp5d::Journal::CTransactionScope scope(view->journal());
        auto* marker = size_t(row) < container->markers().size()
                           ? dynamic_cast<CMarkerObject*>(container->markers()[size_t(row)])
                           : nullptr;
        if (marker && column == kNameColumn) {
            marker->setName(text);
        } else if (marker && column >= 1 && column <= 3) {
            bool ok = false;
            // The text is read in the C form, matching the editor's validator. Surrounding blanks
            // are ignored, and a text that is no number, such as an empty one, counts as 0.
            double value = text.trimmed().toDouble(&ok);
            if (!ok)
                value = 0.0;
            // Only the edited component is replaced in a copy of the position. The other two keep
            // their full stored precision, although the table shows them rounded.
            Point3d p = marker->position();
            (column == 1 ? p.x : column == 2 ? p.y : p.z) = value;
            marker->setPosition(p);
        }
        commit(view->journal(), "Edit Marker");
    }
    // A rename rebuilds the browser, while a moved marker needs only the repaint.
    if (column == kNameColumn)
        rebuildBrowser(view);
    view->repaint();
}

void CMarkersUtilWin::showEvent(QShowEvent* event)
{
    CToolWindow::showEvent(event);
    // Markers may have changed while the window was hidden, so each show refills the table from
    // the view that is current at that moment.
    SetView(nullptr);
}

void CMarkersUtilWin::hideEvent(QHideEvent* event)
{
    CToolWindow::hideEvent(event);
    // Runs for every way of hiding, be it Close, Escape or a call from elsewhere, so the main
    // window's actions are refreshed from this one place.
    updateMainWindowActions();
}

void CMarkersUtilWin::keyPressEvent(QKeyEvent* event)
{
    // Escape closes, as it does a dialog's.
    if (event->key() == Qt::Key_Escape) {
        hide();
        return;
    }
    CToolWindow::keyPressEvent(event);
}

void installMarkersWindow()
{
    // Only the maker's address is registered under the MarkersWindow key; no window is built here.
    Zp5d::registry().provide<ToolWindowMakerKind>(&makeWindow, MarkersWindow);
}

} // namespace Zp3d
