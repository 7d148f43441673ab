/*
 * Shows what lies under a clicked point of a mesh or response-surface plot, and finds triangles,
 * corners, extreme values and obtuse triangles on request. A press records the view, and the
 * release converts the position to plot coordinates and passes it to probeAt(), which fills the
 * fields by plot type. Find takes its input from the triangle number field or the selected table
 * row and ends in the same mesh read-out or in a repaint. Both paths leave marker, highlight and
 * find mode in m_taken, and paintOverlay() draws from these on the next refresh of the view.
 */
#include <zp2d/view/tools/probedlg.h>

#include <zp2d/view/tools/probecore.h>

#include <zp2d/graphics/render/draw.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/graphics/rsmmodel.h>
#include <zp2d/view/toolmgr.h>
#include <zp2d/graphics/transform.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/settings/general.h>
#include <framework/settings/settings.h>
#include <framework/settings/tools.h>
#include <framework/settings/viewprefs.h>

#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QTableWidget>

#include <algorithm>

namespace Zp2d {

namespace {

constexpr int kDialogWidth = 481;
constexpr int kDialogHeight = 350;
// Read-out precisions: the probed point, corner coordinates, values.
constexpr int kPointPrecision = 4;
// Significant digits, not decimals, since the numbers are written in 'g' format: 0.1234567 shows
// as 0.12346 here.
constexpr int kCornerPrecision = 5;
constexpr int kValuePrecision = 6;

QString tr(const char* text)
{
    return QCoreApplication::translate("ProbeDlg", text);
}

void information(const QString& text)
{
    messageBox(BoxInformation, tr("Zephrane Information"), text);
}

QLineEdit* lineEdit(QWidget* parent, const QString& name)
{
    auto* e = new QLineEdit(parent);
    e->setObjectName(name);
    return e;
}

// The point and corner fields show what a click or a Find found; nothing
// reads them back, so a value typed there would be ignored without a word.
QLineEdit* readOut(QLineEdit* e)
{
    e->setReadOnly(true);
    return e;
}

// Falls back to black on white when the settings object does not exist, so painting does not
// depend on it.
QColor preferenceColour(bool foreground)
{
    Zp5d::Settings::CProperties* p = Zp5d::Settings::CProperties::instance();
    if (!p)
        return foreground ? QColor(Qt::black) : QColor(Qt::white);
    return foreground ? p->foregroundColor().value() : p->backgroundColor().value();
}

} // namespace

ProbeDlg::ProbeDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("ProbeDlgBase"));
    setWindowTitle(QCoreApplication::translate("ProbeDlgBase", "Probe"));
    setProperty("caption", QStringLiteral("Zephrane: Probe"));
    resize(kDialogWidth, kDialogHeight);
    auto* grid = new QGridLayout(this);
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);

    auto* top = new QHBoxLayout();
    auto* probeIcon = new QLabel(this);
    probeIcon->setObjectName(QStringLiteral("mpProbeLbl"));
    probeIcon->setPixmap(QPixmap(QStringLiteral(":/icons/images/probe.png")));
    top->addWidget(probeIcon);
    top->addWidget(new QLabel(QCoreApplication::translate("ProbeDlgBase", "X:"), this));
    mpX = readOut(lineEdit(this, QStringLiteral("mpX")));
    top->addWidget(mpX);
    top->addWidget(new QLabel(QCoreApplication::translate("ProbeDlgBase", "Y:"), this));
    mpY = readOut(lineEdit(this, QStringLiteral("mpY")));
    top->addWidget(mpY);
    grid->addLayout(top, 0, 0);

    auto* middle = new QHBoxLayout();
    auto* left = new QVBoxLayout();
    auto* triangleIcon = new QLabel(this);
    triangleIcon->setObjectName(QStringLiteral("mpTriangleLbl"));
    triangleIcon->setPixmap(QPixmap(QStringLiteral(":/icons/images/triangle.png")));
    left->addWidget(triangleIcon);
    // Unlike its neighbours this field stays editable: find() reads the wanted triangle number
    // from it.
    mpTriNum = lineEdit(this, QStringLiteral("mpTriNum"));
    left->addWidget(mpTriNum);
    left->addStretch();
    middle->addLayout(left);
    auto* corners = new QGridLayout();
    for (int k = 0; k < 3; ++k) {
        mpV[k] = readOut(lineEdit(this, QStringLiteral("mpV%1").arg(k + 1)));
        mpXc[k] = readOut(lineEdit(this, QStringLiteral("mpX%1").arg(k + 1)));
        mpYc[k] = readOut(lineEdit(this, QStringLiteral("mpY%1").arg(k + 1)));
        corners->addWidget(mpV[k], k, 0);
        corners->addWidget(new QLabel(QCoreApplication::translate("ProbeDlgBase", "X:"), this), k, 1);
        corners->addWidget(mpXc[k], k, 2);
        corners->addWidget(new QLabel(QCoreApplication::translate("ProbeDlgBase", "Y:"), this), k, 3);
        corners->addWidget(mpYc[k], k, 4);
    }
    middle->addLayout(corners);
    grid->addLayout(middle, 1, 0);

    auto* regionRow = new QHBoxLayout();
    regionRow->addWidget(new QLabel(QCoreApplication::translate("ProbeDlgBase", "Region Number:"), this));
    mpRegion = new QLabel(QStringLiteral("-"), this);
    mpRegion->setObjectName(QStringLiteral("mpRegion"));
    regionRow->addWidget(mpRegion);
    regionRow->addWidget(new QLabel(QCoreApplication::translate("ProbeDlgBase", "Material Name:"), this));
    mpMaterial = new QLabel(QStringLiteral("-"), this);
    mpMaterial->setObjectName(QStringLiteral("mpMaterial"));
    regionRow->addWidget(mpMaterial);
    regionRow->addStretch();
    grid->addLayout(regionRow, 2, 0);

    mpTableWidget = new QTableWidget(this);
    mpTableWidget->setObjectName(QStringLiteral("mpTableWidget"));
    mpTableWidget->setSelectionBehavior(QAbstractItemView::SelectRows);
    // With whole rows and single selection, the top row of the first selected range is enough to
    // identify the chosen quantity.
    mpTableWidget->setSelectionMode(QAbstractItemView::SingleSelection);
    // find() looks a quantity up by the text in column 0, so an edited cell would change what is
    // searched for.
    mpTableWidget->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->addWidget(mpTableWidget, 3, 0);
    grid->setRowStretch(3, 1);

    auto* bottom = new QHBoxLayout();
    mpFindBtn = new QPushButton(QCoreApplication::translate("ProbeDlgBase", "&Find"), this);
    mpFindBtn->setObjectName(QStringLiteral("mpFindBtn"));
    bottom->addWidget(mpFindBtn);
    mpFind = new QComboBox(this);
    mpFind->setObjectName(QStringLiteral("mpFind"));
    // The order matters: find() compares the current index directly with the Find constants, and
    // the index of a Point entry doubles as its corner number.
    for (const char* item : {"Triangle", "Point 1", "Point 2", "Point 3", "Minimum", "Maximum", "Obtuse Triangles"})
        mpFind->addItem(QCoreApplication::translate("ProbeDlgBase", item));
    bottom->addWidget(mpFind);
    bottom->addStretch();
    mpOk = new QPushButton(QCoreApplication::translate("ProbeDlgBase", "OK"), this);
    mpOk->setObjectName(QStringLiteral("mpOk"));
    mpOk->setDefault(true);
    bottom->addWidget(mpOk);
    grid->addLayout(bottom, 4, 0);

    connect(mpFindBtn, &QPushButton::clicked, this, [this] { find(); });
    connect(mpOk, &QPushButton::clicked, this, &QDialog::accept);
    // Must come after all widgets exist, because it writes to the fields, the table and both
    // labels.
    clearFields();
}

Plot* ProbeDlg::plot() const
{
    // Always the view's current plot: a replaced plot is never read stale.
    return m_view ? m_view->plot() : nullptr;
}

// Only the first level of an overlay is probed on a mesh. The result is -1 when there is no plot
// or it has no levels.
int ProbeDlg::slot() const
{
    const Plot* p = plot();
    return p && !p->levels.empty() ? p->levels.front().slot : -1;
}

// An index means something only in the mesh it was found in. The slot remembered with it keeps a
// changed plot from showing an unrelated triangle, and the size test covers a mesh that has become
// smaller.
int ProbeDlg::highlightedTriangle() const
{
    const KTFStructure* s = ktf_slot(slot());
    if (m_taken.highlight < 0 || m_taken.highlightSlot != slot() || !s
        || size_t(m_taken.highlight) >= s->triangles.size())
        return -1;
    return m_taken.highlight;
}

void ProbeDlg::refresh()
{
    if (m_view)
        m_view->refresh();
}

// Nothing is probed yet. The view is stored because mouseRelease() receives none and reaches the
// plot through m_view.
void ProbeDlg::mousePress(QMouseEvent* event, CView* view)
{
    m_view = view;
    event->accept();
}

void ProbeDlg::mouseMove(QMouseEvent* event)
{
    event->ignore();
}

void ProbeDlg::mouseRelease(QMouseEvent* event)
{
    const Plot* p = plot();
    if (!p)
        return;
    QPointF world;
    // Converts the rounded widget position to plot coordinates, which the marker, the triangle
    // search and the response models all work in.
    grf_deviceToWorld(QPoint(qRound(event->localPos().x()), qRound(event->localPos().y())), &world, *p, 0, 0, false);
    probeAt(world);
}

// A click ends whatever Find was showing: the highlight and the find mode are dropped first, and
// the final refresh removes their drawing. Plots of other types change only the stored point, and
// the fields keep their texts.
void ProbeDlg::probeAt(QPointF world)
{
    m_taken.point = world;
    m_taken.highlight = -1;
    m_taken.findMode = -1;
    const Plot* p = plot();
    if (p && p->type == PlotTypeMesh) {
        if (p->levelCount > 1)
            information(tr("This window contains overlayed plots.\nProbe will function only on the first plot."));
        const int index = ktf_findtriangle(slot(), KTFPoint{world.x(), world.y()});
        // The marker is set even if the point hits no triangle. The negative index then makes
        // showMeshValues() clear the fields.
        m_taken.marker = world;
        showMeshValues(index, &world);
    } else if (p && p->type == PlotTypeRsm) {
        m_taken.marker = world;
        showResponseValues(world);
    }
    refresh();
}

// Fills one row per overlaid level, unlike the mesh read-out, which covers only the first. The
// table is emptied before the mode test, so in other modes only the coordinates are shown.
void ProbeDlg::showResponseValues(QPointF world)
{
    const Plot* p = plot();
    if (!p) {
        clearFields();
        return;
    }
    mpTableWidget->clear();
    mpTableWidget->setRowCount(0);
    mpTableWidget->setColumnCount(0);
    mpX->setText(QString::number(world.x(), 'g', kPointPrecision));
    mpY->setText(QString::number(world.y(), 'g', kPointPrecision));
    if (p->display.rsm.mode != 1)
        return;
    mpTableWidget->setColumnCount(2);
    mpTableWidget->setHorizontalHeaderLabels({tr("Quantity"), tr("Value")});
    mpTableWidget->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    const QString xName = p->display.rsm.twoD.xName;
    const QString yName = p->display.rsm.twoD.yName;
    // Takes the smaller of the stated level count and the real list size, so the loop cannot run
    // past the list.
    const int levels = std::min(p->levelCount, int(p->levels.size()));
    mpTableWidget->setRowCount(levels);
    for (int i = 0; i < levels; ++i) {
        const KTFRsm* model = rsmLevelModel(*p, i);
        // The two input names tell the model which of its variables the clicked x and y stand for.
        // A level without a model gets a blank name and the value -1.
        const double value = model ? ktfrsm_evalpair(*model, xName, world.x(), yName, world.y()) : -1.0;
        mpTableWidget->setItem(i, 0, new QTableWidgetItem(model ? model->outputName : QString()));
        mpTableWidget->setItem(i, 1, new QTableWidgetItem(QString::number(value, 'g', kValuePrecision)));
    }
    mpTableWidget->resizeRowsToContents();
}

void ProbeDlg::showMeshValues(int triangle, const QPointF* point)
{
    // Logarithms are shown only when the probe setting equals 1; the configured log-zero value
    // then stands in for exact zeros.
    const ProbeTriangle info = probeTriangle(slot(), triangle, Zp5d::Settings::CTools::instance().probeImpurities().value() == 1,
                                             Zp5d::Settings::CGeneral::instance().logZero().value());
    if (!plot() || !info.valid) {
        clearFields();
        return;
    }
    // Must be read before clear(), which removes the items together with the selection.
    const QList<QTableWidgetSelectionRange> ranges = mpTableWidget->selectedRanges();
    const int remembered = ranges.isEmpty() ? -1 : ranges.first().topRow();
    mpTableWidget->clear();
    mpTableWidget->setColumnCount(4);
    mpTableWidget->setHorizontalHeaderLabels({tr("Quantity"), QStringLiteral("V1"), QStringLiteral("V2"),
                                              QStringLiteral("V3")});
    mpTableWidget->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    // A caller without a point, such as locateTriangle(), writes the X and Y fields itself.
    if (point) {
        mpX->setText(QString::number(point->x(), 'g', kPointPrecision));
        mpY->setText(QString::number(point->y(), 'g', kPointPrecision));
        QString region = mpRegion->text();
        QString material = mpMaterial->text();
        if (probeRegion(slot(), *point, &region, &material)) {
            mpRegion->setText(region);
            mpMaterial->setText(material);
        }
    }
    mpTriNum->setText(QString::number(info.number, 10));
    for (int k = 0; k < 3; ++k) {
        mpV[k]->setText(QString::number(info.nodes[k] + 1, 10));
        mpXc[k]->setText(QString::number(info.corners[k].x(), 'g', kCornerPrecision));
        mpYc[k]->setText(QString::number(info.corners[k].y(), 'g', kCornerPrecision));
    }
    mpTableWidget->setRowCount(int(info.rows.size()));
    for (size_t r = 0; r < info.rows.size(); ++r) {
        mpTableWidget->setItem(int(r), 0, new QTableWidgetItem(info.rows[r].name));
        for (int k = 0; k < 3; ++k)
            mpTableWidget->setItem(int(r), k + 1,
                                   new QTableWidgetItem(QString::number(info.rows[r].values[k], 'g', kValuePrecision)));
    }
    // Sorting waits until all cells are set. Rows are filled by index, so sorting during the fill
    // would put values beside the wrong quantity.
    if (Zp5d::Settings::CGeneral::instance().sortQuantity().value())
        mpTableWidget->sortItems(0, Qt::AscendingOrder);
    // Restores the selection by row position, after sorting, so the number refers to the order on
    // screen. With the same quantities listed, this lets the user run Minimum and then Maximum
    // without selecting the row again.
    if (remembered >= 0 && remembered < mpTableWidget->rowCount())
        mpTableWidget->selectRow(remembered);
    mpTableWidget->resizeRowsToContents();
}

// Handles three groups of modes: a triangle or one of its corners by number, the extreme node of
// the selected quantity, and the obtuse triangles. The first two return from their own branch, so
// the code at the end serves only the last.
void ProbeDlg::find()
{
    if (!m_view)
        return;
    const int mode = mpFind->currentIndex();
    // Stored before any check because paintOverlay() reads it. Choosing another mode thus removes
    // the obtuse triangles at the next repaint.
    m_taken.findMode = mode;
    if (!plot()) {
        information(tr("Cannot locate with the Probe Tool :\nThere is no valid plot selected."));
        return;
    }
    if (mode >= FindTriangle && mode <= FindPoint3) {
        // A text that is no number is named: read as 0 it sent the user
        // looking for a triangle 0 nobody asked for.
        bool isNumber = false;
        const int number = mpTriNum->text().trimmed().toInt(&isNumber);
        if (!isNumber) {
            information(tr("\"%1\" is not a triangle number.\nType the number of a triangle of the mesh.")
                            .arg(mpTriNum->text()));
            return;
        }
        if (mode != FindTriangle)
            m_taken.highlight = -1;
        // A Point mode is passed on as the corner number, so "Point 2" with index 2 moves to
        // corner 2. Triangle mode places the marker on corner 1 and also highlights.
        locateTriangle(number, mode == FindTriangle ? 1 : mode, mode == FindTriangle);
        return;
    }
    if (mode == FindMinimum || mode == FindMaximum) {
        m_taken.highlight = -1;
        const QList<QTableWidgetSelectionRange> ranges = mpTableWidget->selectedRanges();
        // The cell text is the only link back to the quantity, so its name is resolved to an id
        // before the search.
        const QTableWidgetItem* item = ranges.isEmpty() ? nullptr : mpTableWidget->item(ranges.first().topRow(), 0);
        ImpurityInfo info;
        if (item) {
            info.name = item->text();
            info.resolve(ByName);
        }
        // Having no selected row and finding no node both end as -1, so one message covers both.
        const int node = item ? extremeNode(slot(), info.id, mode == FindMaximum) : -1;
        // A row that names no quantity of this slot is no selection either.
        if (node < 0) {
            information(tr("No impurity selected in list\nPlease try again."));
            return;
        }
        moveToNode(node);
        double x = m_taken.point.x();
        double y = m_taken.point.y();
        // Takes the mesh point nearest the marker, along with its coordinates. Its index k is kept
        // for the case below where the triangle search misses, which can happen for a node on the
        // edge of the mesh.
        const int k = ktf_nearestpoint(slot(), &x, &y, false);
        m_taken.point = QPointF(x, y);
        int index = ktf_findtriangle(slot(), KTFPoint{x, y});
        if (index < 0)
            index = ktf_trianglewithcorner(slot(), k);
        showMeshValues(index, &m_taken.point);
        return;
    }
    // Obtuse triangles.
    m_taken.point = m_taken.marker = QPointF(-1, -1);
    m_taken.highlight = -1;
    refresh();
}

// Moves the marker to a corner of the triangle with the given number and shows its values. An
// unknown number is reported and leaves the marker and the fields as they were.
void ProbeDlg::locateTriangle(int number, int corner, bool highlight)
{
    const int index = triangleByNumber(slot(), number);
    if (index < 0) {
        information(tr("Triangle number %1 could not be found").arg(number, 0, 10));
        return;
    }
    // Only the corners are used from this result, so the logarithm arguments do not matter;
    // showMeshValues() fetches the values again with the user's settings.
    const ProbeTriangle info = probeTriangle(slot(), index, false, 0.0);
    // Corners are counted from 1 by the caller and from 0 in the array: corner 2 reads corners[1].
    // The clamp keeps any other number inside the array.
    m_taken.point = m_taken.marker = info.corners[std::clamp(corner, 1, 3) - 1];
    refresh();
    if (highlight) {
        // Index and slot must be set together, since highlightedTriangle() rejects an index whose
        // slot is not the current one.
        m_taken.highlight = index;
        m_taken.highlightSlot = slot();
        refresh();
    }
    mpX->setText(QString::number(m_taken.point.x(), 'g', kPointPrecision));
    mpY->setText(QString::number(m_taken.point.y(), 'g', kPointPrecision));
    showMeshValues(index, nullptr);
}

// Leaves point and marker where they are if the node is not in the slot's point list.
void ProbeDlg::moveToNode(int node)
{
    const KTFStructure* s = ktf_slot(slot());
    if (!s || node < 0 || size_t(node) >= s->points.size())
        return;
    m_taken.point = m_taken.marker = QPointF(s->points[size_t(node)].x, s->points[size_t(node)].y);
    refresh();
}

void ProbeDlg::clearFields()
{
    mpX->clear();
    mpY->clear();
    mpTableWidget->clear();
    mpTableWidget->setRowCount(0);
    // The dash also acts as "nothing chosen": find() cannot read it as a number and asks for one.
    mpTriNum->setText(QStringLiteral("-"));
    for (int k = 0; k < 3; ++k) {
        mpV[k]->setText(QStringLiteral("-"));
        mpXc[k]->setText(QStringLiteral("-"));
        mpYc[k]->setText(QStringLiteral("-"));
    }
    mpRegion->setText(QStringLiteral("-"));
    mpMaterial->setText(QStringLiteral("-"));
}

void ProbeDlg::setView(CView* view)
{
    // Detached, the fields keep their texts: copies of what was probed.
    m_view = view;
}

void ProbeDlg::showEvent(QShowEvent* event)
{
    (void)event; // not re-centred over the parent
}

void ProbeDlg::hideEvent(QHideEvent* event)
{
    (void)event;
    if (ToolMgr* manager = ToolMgr::instance())
        manager->toolHidden(ToolProbe);
    // The marker, the highlight and the find mode go before the repaint.
    CView* view = m_view;
    // Detaching before the refresh matters: paintOverlay() draws only for the attached view, so
    // this repaint comes out without the tool's drawing. The local copy is needed because m_view
    // is already empty by then.
    m_view = nullptr;
    if (view)
        view->refresh();
    clearFields();
}

// Draws over the finished plot, for the attached view only: first the target at the marker, then
// the highlighted triangle, then the obtuse ones if that mode is active. Save and restore keep
// pen, brush and clipping from leaking into later painting.
void ProbeDlg::paintOverlay(QPainter* painter, CView* view)
{
    const Plot* p = view ? view->plot() : nullptr;
    if (!painter || !p || view != m_view)
        return;
    painter->save();
    const QColor foreground = preferenceColour(true);
    const QColor background = preferenceColour(false);
    if (m_taken.marker.x() != -1) {
        QPoint device;
        grf_worldToDevicePoint(m_taken.marker, &device, *p, 0);
        painter->setPen(foreground);
        grf_drawTarget(painter, *p, device, QString());
    }
    painter->setPen(QPen(foreground));
    painter->setBrush(QBrush(background, Qt::SolidPattern));
    const KTFStructure* s = ktf_slot(slot());
    // Uses s without testing it, so callers check it first. A triangle with a corner outside the
    // point list gives an empty polygon, which draws nothing.
    auto corners = [&](int index) {
        const KTFTriangle& t = s->triangles[size_t(index)];
        for (int c : {t.point0, t.point1, t.point2})
            if (c < 0 || size_t(c) >= s->points.size())
                return QPolygon();
        const QPointF world[3] = {QPointF(s->points[size_t(t.point0)].x, s->points[size_t(t.point0)].y),
                                  QPointF(s->points[size_t(t.point1)].x, s->points[size_t(t.point1)].y),
                                  QPointF(s->points[size_t(t.point2)].x, s->points[size_t(t.point2)].y)};
        QPolygon polygon;
        grf_worldToDeviceArray(world, polygon, 3, *p, 0, 0);
        return polygon;
    };
    const int highlight = highlightedTriangle();
    if (s && highlight >= 0)
        painter->drawPolygon(corners(highlight), Qt::OddEvenFill);
    if (s && m_taken.findMode == FindObtuse) {
        const Plot::Area a = p->plotArea();
        // Set after the highlight has been drawn, so the clip to the plot area affects only the
        // obtuse triangles, which may lie anywhere in the mesh when the plot is zoomed in.
        painter->setClipRect(QRect(QPoint(a.left, a.top), QPoint(a.right, a.bottom)));
        // Collected anew at each repaint, so the drawing follows the current mesh, at the cost of
        // a scan over all its triangles every time.
        for (int index : obtuseTriangles(slot()))
            painter->drawPolygon(corners(index), Qt::OddEvenFill);
    }
    painter->restore();
}

void installProbeTool()
{
    // Only a maker is registered. No dialog exists until the maker is called, and the new dialog
    // then belongs to the parent passed in.
    setToolDialogMaker(ToolProbe, [](QWidget* parent) -> QDialog* { return new ProbeDlg(parent); });
}

} // namespace Zp2d
