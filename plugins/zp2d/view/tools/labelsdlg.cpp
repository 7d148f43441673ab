/*
 * Edits the text labels of a plot through a list, a form and mouse drags that place the selected
 * label. Create, Delete and Apply change the plot's labels first and then call commitChanges,
 * which records the difference from the saved snapshot as one undo step and moves the snapshot
 * forward. A drag changes the plot without recording, so it stays provisional until the next
 * commit. Hiding the dialog puts back whatever still differs from the snapshot, which is how
 * Cancel works. The view has to be attached before the dialog is shown, because showEvent takes
 * the first snapshot.
 */
#include <zp2d/view/tools/labelsdlg.h>

#include <zp2d/view/tools/rulerdlg.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/plotpaint.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/journal/journal.h>
#include <framework/settings/settings.h>
#include <framework/settings/viewprefs.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QComboBox>
#include <QCoreApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

#include <cstdio>
#include <framework/views/toolkitdialogs.h>

namespace Zp2d {

namespace {

constexpr int kDialogWidth = 480;
constexpr int kDialogHeight = 378;
constexpr int kSwatchSize = 20;
// setLabel masks: the dialog's attributes, and a placement.
constexpr int kApplyMask = 0x41F;
// Shares no bit with kApplyMask, so applying the form leaves a label's placement alone and a drag
// leaves its text and style alone.
constexpr int kPlaceMask = 0x3C0;
// The anchor of a label that is not placed yet: centred.
constexpr int kCentred = 7;

// Both the undo step and the revert depend on this comparison: a ZPLabel field left out here could
// change without being recorded or put back. Coordinates are compared exactly, so the smallest
// move counts as a change.
bool sameLabel(const ZPLabel& a, const ZPLabel& b)
{
    return a.link == b.link && a.text == b.text && a.colour == b.colour && a.flag == b.flag && a.arrow == b.arrow &&
           a.scale == b.scale && a.rotation == b.rotation && a.visible == b.visible && a.fromX == b.fromX &&
           a.fromY == b.fromY && a.toX == b.toX && a.toY == b.toY && a.index == b.index && a.align == b.align;
}

// Replaces the list and keeps labelCount equal to its size. The list may be the plot's own, as
// when commitChanges hands it over; assigning a vector to itself leaves it unchanged.
void putLabels(Plot& plot, const std::vector<ZPLabel>& list)
{
    plot.labels = list;
    plot.labelCount = int(list.size());
    if (plot.view)
        plot.view->requestRedraw();
}

// One undo step holding the whole label list before and after.
class LabelListMemento : public Zp5d::Journal::CMemento {
public:
    // Keeps the plot's registry id instead of a pointer, because the step can outlive the plot.
    // The id is looked up at each undo or redo, and nothing happens when it no longer names a
    // plot.
    LabelListMemento(unsigned id, std::vector<ZPLabel> before, std::vector<ZPLabel> after)
        : m_id(id), m_before(std::move(before)), m_after(std::move(after))
    {
    }
    void undo() override { apply(m_before); }
    void redo() override { apply(m_after); }

private:
    void apply(const std::vector<ZPLabel>& list)
    {
        if (Plot* plot = PlotRegistry::plotOf(m_id))
            putLabels(*plot, list);
    }

    unsigned m_id;
    std::vector<ZPLabel> m_before;
    std::vector<ZPLabel> m_after;
};

} // namespace

// Order matters: the same labels in another sequence count as different.
bool sameLabels(const std::vector<ZPLabel>& a, const std::vector<ZPLabel>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (!sameLabel(a[i], b[i]))
            return false;
    return true;
}

// Before and after are both passed in because the plot may already hold the new list by the time
// of this call. Without a recording journal the labels are still set, just with no undo step.
void setAllLabels(Plot& plot, const std::vector<ZPLabel>& before, const std::vector<ZPLabel>& after)
{
    Zp5d::Journal::CJournal* journal = plot.view ? plot.view->journal() : nullptr;
    if (journal && journal->isRecording())
        journal->addMemento(new LabelListMemento(PlotRegistry::idOf(&plot), before, after));
    putLabels(plot, after);
}


LabelsDlg::LabelsDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("LabelsDlgBase"));
    setWindowTitle(QCoreApplication::translate("LabelsDlgBase", "Labels"));
    setProperty("caption", QStringLiteral("Zephrane: Labels"));
    resize(kDialogWidth, kDialogHeight);
    auto* outer = new QVBoxLayout(this);
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);
    mpLabelsList = new QListWidget(this);
    mpLabelsList->setObjectName(QStringLiteral("mpLabelsList"));
    outer->addWidget(mpLabelsList);
    auto* textRow = new QHBoxLayout();
    textRow->addWidget(new QLabel(QCoreApplication::translate("LabelsDlgBase", "Label:"), this));
    mpLabel = new QLineEdit(this);
    mpLabel->setObjectName(QStringLiteral("mpLabel"));
    textRow->addWidget(mpLabel);
    mpArrow = new QCheckBox(QCoreApplication::translate("LabelsDlgBase", "Arrow"), this);
    mpArrow->setObjectName(QStringLiteral("mpArrow"));
    textRow->addWidget(mpArrow);
    outer->addLayout(textRow);
    auto* grid = new QGridLayout();
    auto combo = [&](const char* name, std::initializer_list<const char*> items) {
        auto* c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        for (const char* item : items)
            c->addItem(tr(item));
        return c;
    };
    // The item order is part of the data: the chosen index is stored directly as the label's scale
    // or rotation, so "Medium" is scale 1 and "Down" is rotation 2. For the line, any index but 0
    // sets the label's flag, which makes the drag use the 45-degree mode.
    mpSize = combo("mpSize", {"Small", "Medium", "Large"});
    mpDirection = combo("mpDirection", {"Right", "Up", "Down"});
    mpLine = combo("mpLine", {"Free", "Constrained"});
    grid->addWidget(new QLabel(QCoreApplication::translate("LabelsDlgBase", "Text Size:"), this), 0, 0);
    grid->addWidget(mpSize, 0, 1);
    grid->addWidget(new QLabel(QCoreApplication::translate("LabelsDlgBase", "Text Direction:"), this), 0, 2);
    grid->addWidget(mpDirection, 0, 3);
    grid->addWidget(new QLabel(QCoreApplication::translate("LabelsDlgBase", "Line:"), this), 1, 0);
    grid->addWidget(mpLine, 1, 1);
    grid->addWidget(new QLabel(QCoreApplication::translate("LabelsDlgBase", "Color:"), this), 1, 2);
    auto* colourRow = new QHBoxLayout();
    mpColor = new QLabel(this);
    mpColor->setObjectName(QStringLiteral("mpColor"));
    mpColor->setAutoFillBackground(true);
    mpColor->setFixedSize(kSwatchSize, kSwatchSize);
    mpColor->setFrameShape(QFrame::Box);
    mpButton = new QPushButton(QStringLiteral("..."), this);
    mpButton->setObjectName(QStringLiteral("mpButton"));
    mpButton->setAutoFillBackground(true);
    mpButton->setFixedSize(kSwatchSize, kSwatchSize);
    colourRow->addWidget(mpColor);
    colourRow->addWidget(mpButton);
    grid->addLayout(colourRow, 1, 3);
    outer->addLayout(grid);
    auto* buttons = new QHBoxLayout();
    auto button = [&](const char* name, const char* text) {
        auto* b = new QPushButton(QCoreApplication::translate("LabelsDlgBase", text), this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    mpCreate = button("mpCreate", "&Create");
    mpDelete = button("mpDelete", "&Delete");
    mpOk = button("mpOk", "OK");
    mpOk->setDefault(true);
    mpCancel = button("mpCancel", "Cancel");
    mpApply = button("mpApply", "&Apply");
    buttons->addWidget(mpCreate);
    buttons->addWidget(mpDelete);
    buttons->addStretch();
    buttons->addWidget(mpOk);
    buttons->addWidget(mpCancel);
    buttons->addWidget(mpApply);
    outer->addLayout(buttons);

    connect(mpApply, &QPushButton::clicked, this, [this] { apply(); });
    connect(mpCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(mpOk, &QPushButton::clicked, this, [this] { applyAndClose(); });
    connect(mpCreate, &QPushButton::clicked, this, [this] { createLabel(); });
    connect(mpDelete, &QPushButton::clicked, this, [this] { deleteLabel(); });
    connect(mpLabelsList, &QListWidget::currentRowChanged, this, [this](int row) { onRowChanged(row); });
    connect(mpButton, &QPushButton::clicked, this, [this] { chooseColour(); });

    setSwatch(plotForegroundColour());
    // The style hint lets Qt pick another typewriter font where Courier is not installed.
    QFont courier(QStringLiteral("Courier"), font().pointSize());
    courier.setStyleHint(QFont::TypeWriter);
    mpLabelsList->setFont(courier);
    mpLabelsList->clear();
}

// The swatch's palette is the only place where the chosen colour is kept; Create and Apply read it
// from here.
QColor LabelsDlg::swatchColour() const
{
    return mpColor->palette().color(QPalette::Window);
}

void LabelsDlg::setSwatch(const QColor& colour)
{
    QPalette swatch = mpColor->palette();
    swatch.setColor(QPalette::Window, colour);
    mpColor->setPalette(swatch);
}

void LabelsDlg::setView(CView* view)
{
    // Clearing the list would otherwise emit currentRowChanged with -1 and wipe m_taken.current,
    // which apply and deleteLabel still need after this call. The previous blocking state is
    // restored at the end.
    const bool blocked = mpLabelsList->blockSignals(true);
    mpLabelsList->clear();
    m_view = view;
    m_taken.plot = view ? view->plot() : nullptr;
    // Detached, the fields keep what they show (texts and choices of the
    // form's own); the list names the labels of an attached plot only.
    if (m_taken.plot && m_taken.plot->labels.empty()) {
        mpLabel->clear();
        mpSize->setCurrentIndex(0);
        mpDirection->setCurrentIndex(0);
        mpLine->setCurrentIndex(0);
        setSwatch(plotForegroundColour());
    } else if (m_taken.plot) {
        for (const ZPLabel& l : m_taken.plot->labels)
            mpLabelsList->addItem(l.text);
    }
    mpLabelsList->blockSignals(blocked);
}

// Makes label n the current one and loads it into the form. An index without a label returns false
// before anything is changed, so form and current label stay as they were.
bool LabelsDlg::selectLabel(CView* view, int n)
{
    const Plot* plot = view ? view->plot() : nullptr;
    const ZPLabel* l = plot ? plot->labelAt(n) : nullptr;
    if (!l) {
        std::fprintf(stderr, "Zephrane Error: label out of range\n");
        return false;
    }
    m_taken.current = n;
    mpLabel->setText(l->text);
    mpSize->setCurrentIndex(l->scale);
    mpDirection->setCurrentIndex(l->rotation);
    mpLine->setCurrentIndex(l->flag ? 1 : 0);
    mpArrow->setChecked(l->arrow);
    setSwatch(l->colour);
    // This marks the row without making it the list's current row, so currentRowChanged is not
    // emitted and onRowChanged does not call back into this method.
    if (QListWidgetItem* item = mpLabelsList->item(n))
        item->setSelected(true);
    return true;
}

// A row of -1, no selection, is stored too; apply then does nothing.
void LabelsDlg::onRowChanged(int row)
{
    m_taken.current = row;
    if (row >= 0 && m_view)
        selectLabel(m_view, row);
}

void LabelsDlg::chooseColour()
{
    // The colour is the tool's setting: the tool reads its view through its
    // watch once the chooser returns.
    const QColor chosen = Zp5d::chooseColor(Zp5d::kNoView, swatchColour(), this);
    if (chosen.isValid())
        setSwatch(chosen);
}

// Builds a label from the form. Position, visibility and anchor keep the ZPLabel defaults, so the
// caller has to fill them in, as createLabel does, or mask them out, as apply does.
ZPLabel LabelsDlg::dialogValues(const QColor& colour)
{
    ZPLabel l;
    // The replacement text goes into the field itself, so the form shows what the label really
    // receives.
    if (mpLabel->text().isEmpty())
        mpLabel->setText(tr("New label"));
    l.text = mpLabel->text();
    l.colour = colour;
    l.flag = mpLine->currentIndex() != 0;
    l.arrow = mpArrow->isChecked();
    l.scale = mpSize->currentIndex();
    l.rotation = mpDirection->currentIndex();
    return l;
}

// Expects the plot to be edited already, with the snapshot still holding the state before.
// Placements dragged since the last commit are part of the difference: dragging a label and then
// pressing Apply gives one undo step for both. Equal lists record nothing.
void LabelsDlg::commitChanges()
{
    if (!m_taken.plot || sameLabels(m_taken.saved, m_taken.plot->labels))
        return;
    Zp5d::Journal::CJournal* journal = m_view ? m_view->journal() : nullptr;
    Zp5d::Journal::CTransactionScope scope(journal);
    setAllLabels(*m_taken.plot, m_taken.saved, m_taken.plot->labels);
    // From here on hiding the dialog no longer takes these changes back; a later revert returns to
    // this state.
    m_taken.saved = m_taken.plot->labels;
    if (journal && journal->isRecording())
        journal->commitTransaction(QCoreApplication::translate("Undo", "Label Changes"));
}

void LabelsDlg::createLabel()
{
    if (!m_view || !m_taken.plot)
        return;
    ZPLabel l = dialogValues(swatchColour());
    // A new label has no place yet, so it stays invisible until a drag sets both ends. Selecting
    // it below makes it the label that the next drag places.
    l.fromX = l.fromY = l.toX = l.toY = 0.0;
    l.visible = false;
    l.align = kCentred;
    const int index = m_taken.plot->addLabel(l);
    commitChanges();
    setView(m_view);
    if (index >= 0)
        selectLabel(m_view, index);
}

void LabelsDlg::deleteLabel()
{
    if (!m_view || !m_taken.plot || !m_taken.plot->labelAt(m_taken.current))
        return;
    m_taken.plot->deleteLabel(m_taken.current);
    commitChanges();
    m_view->refresh();
    setView(m_view);
    // The index now refers to the label after the deleted one, unless the last was removed.
    // Deleting label 2 of three leaves two, so current becomes 1; deleting the only label gives -1
    // and selects nothing.
    if (m_taken.current >= m_taken.plot->labelCount)
        --m_taken.current;
    if (m_taken.plot->labelCount > 0)
        selectLabel(m_view, m_taken.current);
}

void LabelsDlg::apply()
{
    if (!m_view || !m_taken.plot || m_taken.current < 0 || !m_taken.plot->labelAt(m_taken.current))
        return;
    // The mask keeps the default coordinates from dialogValues from overwriting the label's
    // position.
    m_taken.plot->setLabel(m_taken.current, dialogValues(swatchColour()), kApplyMask);
    commitChanges();
    m_view->refresh();
    // Rebuilding the list shows a changed text but drops the selection, so the label is selected
    // again afterwards.
    setView(m_view);
    if (m_taken.plot->labelCount > 0)
        selectLabel(m_view, m_taken.current);
}

void LabelsDlg::applyAndClose()
{
    // This has to come before accept, which hides the dialog: hideEvent puts back whatever differs
    // from the snapshot, and the commit in apply is what moves the snapshot forward.
    apply();
    accept();
}

// Writes the snapshot back directly, without a journal entry, since the discarded changes were
// never recorded either.
void LabelsDlg::revertToSnapshot()
{
    if (m_taken.plot && !sameLabels(m_taken.saved, m_taken.plot->labels))
        putLabels(*m_taken.plot, m_taken.saved);
}

void LabelsDlg::mousePress(QMouseEvent* event, CView* view)
{
    // A press in another view (or after a detach): this dialog's list,
    // snapshot and current label belong to the attached plot. Put that plot
    // back as hiding would, then follow the press with a fresh snapshot, so
    // that labels never travel from one plot to another.
    if (view != m_view) {
        // The order counts: the revert needs the old plot, which setView replaces, and the new
        // snapshot needs the plot that setView attaches. The current index is reset by hand
        // because setView blocks the list's signals.
        revertToSnapshot();
        m_taken.current = -1;
        setView(view);
        m_taken.saved = m_taken.plot ? m_taken.plot->labels : std::vector<ZPLabel>();
    }
    m_view = view;
    // The plot is read again at each press, as the view may show another one by now.
    m_taken.plot = view ? view->plot() : nullptr;
    m_taken.drag.reset(new DragBox());
    const ZPLabel* l = m_taken.plot ? m_taken.plot->labelAt(m_taken.current) : nullptr;
    if (l)
        m_taken.drag->start(m_taken.plot, qRound(event->localPos().x()), qRound(event->localPos().y()),
                            DragBox::Line, l->flag ? DragBox::Diagonal45 : DragBox::Free);
    else
        m_taken.drag->active = false;
}

void LabelsDlg::mouseMove(QMouseEvent* event)
{
    if (!m_taken.drag || !m_taken.drag->active || !m_taken.plot)
        return;
    followDrag(*m_taken.drag, *m_taken.plot, m_view,
               QPoint(qRound(event->localPos().x()), qRound(event->localPos().y())), false);
}

// The press point becomes the label's "from" end and the drag's last point its "to" end, both
// converted from device to world coordinates. The last point comes from the drag box, not from the
// release event.
void LabelsDlg::mouseRelease(QMouseEvent* event)
{
    // Set before the early return, so the event stays unaccepted whether or not a label is placed.
    event->setAccepted(false);
    if (!m_taken.drag || !m_taken.drag->active || !m_taken.plot || !m_taken.plot->labelAt(m_taken.current))
        return;
    m_taken.drag->active = false;
    QPointF text, end;
    grf_deviceToWorld(m_taken.drag->startPoint, &text, *m_taken.plot, 2, -1, false);
    grf_deviceToWorld(m_taken.drag->current, &end, *m_taken.plot, 2, -1, false);
    ZPLabel l;
    l.visible = true;
    l.fromX = text.x();
    l.fromY = text.y();
    l.toX = end.x();
    l.toY = end.y();
    // The anchor follows the drag direction in device pixels, where y grows downwards: from
    // (100,100) to (140,70) the direction is (40,-30), right and up.
    l.align = anchorFromDirection(m_taken.drag->current.x() - m_taken.drag->startPoint.x(),
                                  m_taken.drag->current.y() - m_taken.drag->startPoint.y());
    {
        // The dialog's OK records every change as one step and Cancel puts
        // the snapshot back, so a placement is not a step of its own.
        Zp5d::Journal::CRecordingPause pause(m_view ? m_view->journal() : nullptr);
        m_taken.plot->setLabel(m_taken.current, l, kPlaceMask);
    }
    if (m_view)
        m_view->refresh();
}

void LabelsDlg::showEvent(QShowEvent* event)
{
    (void)event;
    if (m_view && m_view->plot())
        m_taken.saved = m_view->plot()->labels;
}

// OK, Cancel and closing the window all end up here. After OK has applied, the snapshot equals the
// plot and nothing is reverted; after Cancel, uncommitted placements are undone. The view is
// released last because the revert and the refresh need it, and it is tested again in case the
// manager's call has detached it.
void LabelsDlg::hideEvent(QHideEvent* event)
{
    (void)event;
    if (m_view)
        revertToSnapshot();
    if (ToolMgr* manager = ToolMgr::instance())
        manager->toolHidden(ToolLabels);
    if (m_view)
        m_view->refresh();
    m_view = nullptr;
}

// Registers just the maker; a dialog is built when the maker is called, and its Qt parent, if
// given, deletes it.
void installLabelsTool()
{
    setToolDialogMaker(ToolLabels, [](QWidget* parent) -> QDialog* { return new LabelsDlg(parent); });
}

} // namespace Zp2d
