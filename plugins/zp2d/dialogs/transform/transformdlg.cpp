/*
 * Combines the selected 2D plots, either xy curves or meshes, through a chain of + - * / and shows
 * the result as a new plot in its own view. Each dialog's fill lays out one table row per selected
 * view, and its apply reads the selection again and pairs views with rows by position, so the
 * selection must not change between the two. The operands go to CFunction, the result lands in a
 * data slot, QtZpFileLoad makes a plot from that slot, and showInNewView puts it on screen and
 * gives the operands their selection back. Until that last step succeeds the slot belongs to
 * apply, which frees it when the plot or view cannot be made. Refusals with a message go through
 * fail, which also closes the dialog.
 */
#include <zp2d/dialogs/transform/transformdlg.h>

#include <zp2d/utils/cfunction.h>
#include <framework/errors/errors.h>
#include <zp2d/main/fileload.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfstructure.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/view/view2d.h>
#include <zp2d/main/zp2dplugin.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/journal/journal.h>
#include <framework/views/viewmanager.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QSpacerItem>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <limits>

namespace Zp2d {

namespace {

// The table has exactly the three columns below; fill writes them and apply reads them back by
// these indices.
constexpr int kColumns = 3;
constexpr int kPlotColumn = 0;
constexpr int kQuantityColumn = 1;
constexpr int kOperatorColumn = 2;
// The order must match the operator codes, because operators() takes a combo's index as the code
// itself: "+" is index 0 and "/" is index 3.
constexpr const char* kOperatorTexts[] = {"+", "-", "*", "/"};
// Spacer of the button row, as the form editor sizes it.
constexpr int kSpacerWidth = 40;
constexpr int kSpacerHeight = 20;

// Plot-display groups of an xy graph the result's scales go through.
constexpr unsigned kXQuantityGroup = 0x1;
// These bits are combined into the mask that tells setDisplay which parts of the display to take;
// with both scales logarithmic the mask is 0x11.
constexpr unsigned kYScaleGroup = 0x10;
// Special flag word of a mesh plot and its contour layer bit.
constexpr int kMeshFlagWord = 1;
constexpr int kContourLayerBit = 0x8;

QString formText(const char* context, const char* source)
{
    return QCoreApplication::translate(context, source);
}

// Prefers the application of the view itself and falls back on the plugin's monitor. The result
// may be null, so callers test it before they use its plot list.
QtZpApp* applicationOf(CView* view)
{
    if (auto* concrete = dynamic_cast<View*>(view))
        if (QtZpApp* app = concrete->application())
            return app;
    CZP2DPlugin* plugin = CZP2DPlugin::instance();
    return plugin ? plugin->monitor() : nullptr;
}

// Gives null for a missing plot, a plot without levels, an empty slot or an index outside the
// tables; with two tables, an index of 2 or -1 gives null. The set stays owned by its data, so the
// pointer must not outlive the slot.
const BiasSet* firstLevelBiasSet(const Plot* plot)
{
    if (!plot || plot->levels.empty())
        return nullptr;
    const auto& level = plot->levels.front();
    KTFStructure* data = ktf_slot(level.slot);
    if (!data || level.biasSet < 0 || level.biasSet >= int(data->tables.size()))
        return nullptr;
    return data->tables[size_t(level.biasSet)].get();
}

} // namespace

// ---- shared frame

TransformDlgBase::TransformDlgBase(QWidget* parent, CView* view, const char* formName, const char* title,
                                   const char* rowLayoutName, int width, int height, const char* tableContext)
    : QDialog(parent), m_view(view), m_context(tableContext)
{
    // The form name serves both as object name and as translation context for the title and
    // buttons; the table texts use the separate tableContext.
    setObjectName(QLatin1String(formName));
    setWindowTitle(formText(formName, title));
    resize(width, height);
    verticalLayout = new QVBoxLayout(this);
    verticalLayout->setObjectName(QStringLiteral("verticalLayout"));
    mpTable = new QTableWidget(this);
    mpTable->setObjectName(QStringLiteral("mpTable"));
    mpTable->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    verticalLayout->addWidget(mpTable);
    buttonRow = new QHBoxLayout;
    buttonRow->setObjectName(QLatin1String(rowLayoutName));
    buttonRow->addItem(new QSpacerItem(kSpacerWidth, kSpacerHeight, QSizePolicy::Expanding, QSizePolicy::Minimum));
    // Cancel is created before OK and so comes first in the tab order. No button is made the
    // default, so swapping the two would change what Return does.
    mpCancel = new QPushButton(formText(formName, "Cancel"), this);
    mpCancel->setObjectName(QStringLiteral("mpCancel"));
    mpOk = new QPushButton(formText(formName, "OK"), this);
    mpOk->setObjectName(QStringLiteral("mpOk"));
    buttonRow->addWidget(mpCancel);
    buttonRow->addWidget(mpOk);
    verticalLayout->addLayout(buttonRow);
    connect(mpCancel, &QPushButton::clicked, this, &QDialog::reject);
    // OK runs the derived class's apply and not accept, because only apply knows whether the
    // dialog ends accepted or rejected.
    connect(mpOk, &QPushButton::clicked, this, [this] { apply(); });
}

// Looks texts up in the table context given to the constructor, so the titles and messages passed
// to fail have to be listed under that context.
QString TransformDlgBase::text(const char* source) const
{
    return formText(m_context, source);
}

// The order the manager gives is the order of rows and therefore of operands, which matters for -
// and /. Without a view or a manager the list is empty, and apply then refuses it as too few
// plots.
std::vector<Zp5d::CView*> TransformDlgBase::selectedViews() const
{
    std::vector<Zp5d::CView*> views;
    if (Zp5d::CAbstractViewManager* manager = m_view ? m_view->viewManager() : nullptr)
        manager->selectedViews(views, Zp5d::ViewType2D);
    return views;
}

// Clearing also drops the header labels, so they are set on each fill, and after the column count,
// since labels for columns that do not exist are ignored.
void TransformDlgBase::startTable(int rows)
{
    mpTable->clear();
    mpTable->setRowCount(rows);
    mpTable->setColumnCount(kColumns);
    mpTable->setHorizontalHeaderLabels({text("Plot"), text("Quantity"), text("Operator")});
}

// Shows the file name without its directory; a missing plot or one without levels leaves the cell
// blank but still gives it an item.
void TransformDlgBase::setPlotItem(int row, const Plot* plot)
{
    QString name;
    if (plot && !plot->levels.empty())
        name = QFileInfo(ktf_filename(plot->levels.front().slot)).fileName();
    auto* item = new QTableWidgetItem(name);
    // Leaving out the editable flag makes the cell read-only.
    item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
    mpTable->setItem(row, kPlotColumn, item);
}

// An operator stands between its row and the next, so n rows need n - 1 of them and the last row
// gets an empty read-only cell instead of a combo.
void TransformDlgBase::setOperatorCell(int row, int rows)
{
    if (row == rows - 1) {
        auto* item = new QTableWidgetItem;
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        mpTable->setItem(row, kOperatorColumn, item);
        return;
    }
    // Created without a parent because setCellWidget hands the box to the table.
    auto* box = new QComboBox;
    for (const char* op : kOperatorTexts)
        box->addItem(QLatin1String(op));
    mpTable->setCellWidget(row, kOperatorColumn, box);
}

// Collects the codes from top to bottom, leaving out the last row: three rows set to "+" and "*"
// give {OperatorAdd, OperatorMultiply}. A row without a valid choice adds nothing, so the list can
// be shorter than the number of gaps between rows.
std::vector<int> TransformDlgBase::operators() const
{
    std::vector<int> codes;
    for (int row = 0; row + 1 < mpTable->rowCount(); ++row) {
        auto* box = qobject_cast<QComboBox*>(mpTable->cellWidget(row, kOperatorColumn));
        const int index = box ? box->currentIndex() : -1;
        if (index >= OperatorAdd && index <= OperatorDivide)
            codes.push_back(index);
    }
    return codes;
}

// Reports first and closes afterwards. It returns nothing, which lets apply leave with "return
// fail(...)"; any slot already taken must be freed before the call.
void TransformDlgBase::fail(const char* title, const char* message)
{
    reportError(Zp5d::Errors::customError(text(title), text(message)));
    done(QDialog::Rejected);
}

// Takes over the plot in every case: without a new view it deletes the plot and returns null, so
// the caller may then free the slot but must not touch the plot again.
CView* TransformDlgBase::showInNewView(Plot* plot, const std::vector<Zp5d::CView*>& selection)
{
    Zp5d::CAbstractViewManager* manager = m_view ? m_view->viewManager() : nullptr;
    CZP2DPlugin* plugin = CZP2DPlugin::instance();
    auto* view = dynamic_cast<CView*>(plugin && manager ? plugin->createView(manager, 0, 0) : nullptr);
    if (!view) {
        delete plot;
        return nullptr;
    }
    // The plot is attached and entered in the application's list before the manager gets the view,
    // so the view is complete when it is added.
    view->setPlot(plot);
    plot->view = view;
    if (QtZpApp* app = applicationOf(m_view))
        app->plots.push_back(plot);
    manager->addView(view);
    // Recording starts only now, which keeps the set-up above out of the undo steps; later changes
    // to the plot need a recording pause.
    if (view->journal())
        view->journal()->startRecording();
    // Adding the view may have changed the selection, so whatever is selected now is cleared
    // before the operands are selected again.
    std::vector<Zp5d::CView*> nowSelected;
    manager->selectedViews(nowSelected, Zp5d::ViewType2D);
    for (Zp5d::CView* each : nowSelected)
        each->setSelected(false);
    if (!selection.empty()) {
        // Runs before the loop, so that whatever selectView does to the other views, the loop
        // still ends with every operand selected.
        if (auto* concrete = dynamic_cast<Zp5d::CViewManager*>(manager))
            concrete->selectView(selection.front());
        for (Zp5d::CView* each : selection)
            each->setSelected(true);
    }
    return view;
}

// ---- xy curves

TransformXygDlg::TransformXygDlg(QWidget* parent, CView* view)
    : TransformDlgBase(parent, view, "TransformXygDlgBase", "Transform XYG", "horizontalLayout", 528, 423,
                       "Transform XYG")
{
}

// Combo entries follow the plot's own quantity order, so apply can turn an index straight back
// into an id with quantityId. A view without a plot gets an empty combo, whose index of -1 makes
// apply refuse.
void TransformXygDlg::fill()
{
    const std::vector<Zp5d::CView*> views = selectedViews();
    const int rows = int(views.size());
    startTable(rows);
    for (int row = 0; row < rows; ++row) {
        const Plot* plot = dynamic_cast<CView*>(views[size_t(row)]) ? dynamic_cast<CView*>(views[size_t(row)])->plot()
                                                                     : nullptr;
        setPlotItem(row, plot);
        auto* box = new QComboBox;
        for (int j = 0; plot && j < plot->quantityCount(); ++j) {
            ElectricalInfo info;
            info.id = plot->quantityId(j);
            info.resolve(ById);
            box->addItem(info.name);
        }
        mpTable->setCellWidget(row, kQuantityColumn, box);
        setOperatorCell(row, rows);
    }
}

// Checks the selection and the operands before taking a data slot, so the early refusals have
// nothing to clean up. From ktf_newslot on, each failing path with a filled slot has to free it.
void TransformXygDlg::apply()
{
    const char* const kTitle = "Transform XYG Error";
    const std::vector<Zp5d::CView*> views = selectedViews();
    if (views.size() < 2)
        return fail(kTitle, "Please select more than one plot!");
    std::vector<const Plot*> plots;
    for (Zp5d::CView* each : views) {
        auto* view = dynamic_cast<CView*>(each);
        plots.push_back(view ? view->plot() : nullptr);
    }
    // A missing plot or one of another type gives -1, which does not match an ordinary x quantity
    // and so leads to the refusal below.
    auto xQuantityOf = [](const Plot* plot) {
        return plot && plot->type == PlotTypeXY ? plot->display.xy.cart.xQuantity : -1;
    };
    const int xQuantity = xQuantityOf(plots.front());
    for (const Plot* plot : plots) {
        if (xQuantityOf(plot) != xQuantity)
            return fail(kTitle, "X quantities don't match!");
    }
    std::vector<int> ops = operators();

    std::vector<Curve> curves;
    // Both start as true and each operand can only clear them, so one linear operand is enough to
    // make the result linear on that axis.
    bool xLog = true;
    bool yLog = true;
    bool yDiffers = false;
    int firstY = -1;
    for (size_t row = 0; row < plots.size(); ++row) {
        const Plot* plot = plots[row];
        // Only the first level of each plot takes part; further levels are ignored.
        const BiasSet* set = firstLevelBiasSet(plot);
        auto* box = qobject_cast<QComboBox*>(mpTable->cellWidget(int(row), kQuantityColumn));
        const int index = box ? box->currentIndex() : -1;
        // A plot without curve data cannot take part; the command's enabling
        // normally keeps such a selection out.
        if (!set || index < 0 || index >= plot->quantityCount())
            return fail(kTitle, "Problem creating plot.");
        const int yQuantity = plot->quantityId(index);
        Curve curve;
        // The clamp matters because a negative row count converted to size_t would ask for an
        // enormous reservation.
        curve.reserve(size_t(std::max(set->rowCount, 0)));
        // Values are fetched by quantity id and not by column position, so operands may store
        // their columns in different orders.
        for (int i = 0; i < set->rowCount; ++i)
            curve.emplace_back(set->value(xQuantity, i), set->value(yQuantity, i));
        curves.push_back(std::move(curve));
        xLog = xLog && plot->display.xy.cart.xLog == 1;
        // Finds the scale that belongs to the chosen quantity; if the plot lists that quantity
        // more than once, a single entry with a scale other than 1 clears the flag.
        for (int j = 0; j < plot->quantityCount(); ++j) {
            if (plot->quantityId(j) == yQuantity && plot->quantityScale(j) != 1)
                yLog = false;
        }
        if (row == 0)
            firstY = yQuantity;
        else if (yQuantity != firstY)
            yDiffers = true;
    }

    Curve result;
    CFunction function;
    const int status = function.transformCurves(curves, &result, ops);
    if (status == TransformDivideByZero)
        return fail(kTitle, "Divide by zero error.");
    if (status != TransformOk)
        return fail(kTitle, "Problem creating plot.");

    const int slot = ktf_newslot();
    KTFStructure* data = slot >= 0 ? ktf_slot(slot) : nullptr;
    if (!data) {
        done(QDialog::Rejected); // the data layer has said why
        return;
    }
    auto set = std::make_unique<BiasSet>();
    // Operands with different Y quantities, such as Id1 + Id2, have no common id, so the result is
    // marked with -1.
    set->columnIds = {xQuantity, yDiffers ? -1 : firstY};
    set->columnCount = 2;
    set->rowCount = int(result.size());
    set->columns.assign(2, std::vector<double>());
    for (const CurvePoint& point : result) {
        set->columns[0].push_back(point.first);
        set->columns[1].push_back(point.second);
    }
    // The ranges are appended in column order, so index 0 is x and index 1 is y. An empty result
    // gets 0 for both ends, because minmax_element then returns the end iterator, which must not
    // be read.
    for (const std::vector<double>& column : set->columns) {
        const auto range = std::minmax_element(column.begin(), column.end());
        set->columnMin.push_back(column.empty() ? 0.0 : *range.first);
        set->columnMax.push_back(column.empty() ? 0.0 : *range.second);
    }
    set->colour = -1;
    data->tables.push_back(std::move(set));
    data->loadType = 2;
    ktf_getdatatype(data);

    QtZpApp* app = applicationOf(m_view);
    // The loader is given the application's plot list, or null where no application was found.
    QtZpFileLoad loader(app, app ? &app->plots : nullptr);
    Plot* plot = loader.createPlot(slot);
    if (!plot) {
        ktf_freeslot(slot);
        return fail(kTitle, "Problem creating plot.");
    }
    if (xLog || yLog) {
        PlotDisplaySet scales;
        unsigned mask = 0;
        if (xLog) {
            // The quantity is filled in together with the scale because both go through the same
            // mask bit; leaving it out would hand over the default in its place.
            scales.xy.cart.xQuantity = xQuantity;
            scales.xy.cart.xLog = 1;
            mask |= kXQuantityGroup;
        }
        if (yLog) {
            scales.xy.cart.yScale = 1;
            mask |= kYScaleGroup;
        }
        plot->setDisplay(scales, mask);
    }
    // Set while the plot has no view, and so before the new view's journal starts recording.
    plot->setTitle(text("Transformed Plot"));
    plot->setSubTitle(text("Data From Multiple Files"));
    if (!showInNewView(plot, views)) {
        // showInNewView has already deleted the plot, so only the slot is left to release.
        ktf_freeslot(slot);
        return fail(kTitle, "Problem creating plot.");
    }
    done(QDialog::Accepted);
}

// ---- 2D meshes

Transform2DDlg::Transform2DDlg(QWidget* parent, CView* view)
    : TransformDlgBase(parent, view, "Transform2DDlgBase", "Transform 2D Mesh", "layout1", 528, 422, "Transform2D")
{
}

// The quantity is a read-only text here, since a mesh takes part with the quantity of its first
// contour layer; to combine another one, the user changes the plot and not this table.
void Transform2DDlg::fill()
{
    const std::vector<Zp5d::CView*> views = selectedViews();
    const int rows = int(views.size());
    startTable(rows);
    // The header texts of this table are in their own context.
    mpTable->setHorizontalHeaderLabels({formText("Transform 2D", "Plot"), formText("Transform 2D", "Quantity"),
                                        formText("Transform 2D", "Operator")});
    for (int row = 0; row < rows; ++row) {
        auto* view = dynamic_cast<CView*>(views[size_t(row)]);
        const Plot* plot = view ? view->plot() : nullptr;
        setPlotItem(row, plot);
        ImpurityInfo info;
        // Without a plot the id -1 is resolved, so the row still gets an item and the row count
        // keeps matching the selection.
        info.id = plot ? plot->display.mesh.contours[0].quantity : -1;
        info.resolve(ById);
        auto* item = new QTableWidgetItem(info.name);
        item->setFlags(Qt::ItemIsSelectable | Qt::ItemIsEnabled);
        mpTable->setItem(row, kQuantityColumn, item);
        setOperatorCell(row, rows);
    }
}

void Transform2DDlg::apply()
{
    const char* const kTitle = "Transform2D Error";
    const std::vector<Zp5d::CView*> views = selectedViews();
    if (views.size() < 2)
        return fail(kTitle, "Please select more than one plot!");
    std::vector<int> ops = operators();
    std::vector<int> slots;
    std::vector<int> quantities;
    for (Zp5d::CView* each : views) {
        auto* view = dynamic_cast<CView*>(each);
        const Plot* plot = view ? view->plot() : nullptr;
        // A view without a usable data set is reported as a differing mesh, before its slot could
        // reach the arithmetic.
        if (!plot || plot->levels.empty() || !ktf_slot(plot->levels.front().slot))
            return fail(kTitle, "Meshes are different.");
        // The two lists grow together: entry i of both describes operand i, and operator i joins
        // it to operand i + 1. The quantity is read from the plot again and not from the table's
        // text.
        slots.push_back(plot->levels.front().slot);
        quantities.push_back(plot->display.mesh.contours[0].quantity);
    }
    int resultSlot = -1;
    int customId = -1;
    CFunction function;
    // Writes the result's slot and the id of its new custom quantity; both are used only after the
    // status has been found to be TransformOk.
    const int status = function.transformMeshes(slots, quantities, &resultSlot, ops, &customId);
    if (status == TransformDivideByZero)
        return fail(kTitle, "Divide by zero error.");
    if (status == TransformMeshesDiffer)
        return fail(kTitle, "Meshes are different.");
    if (status != TransformOk) {
        done(QDialog::Rejected); // no free slot: the data layer has said so
        return;
    }
    // The result is a complete copy of the first data set, regular mesh
    // included; building that mesh again would duplicate its points.
    KTFStructure* data = ktf_slot(resultSlot);
    data->loadType = 2;
    ktf_getdatatype(data);

    QtZpApp* app = applicationOf(m_view);
    QtZpFileLoad loader(app, app ? &app->plots : nullptr);
    Plot* plot = loader.createPlot(resultSlot);
    if (!plot) {
        ktf_freeslot(resultSlot);
        return fail(kTitle, "Problem creating plot.");
    }
    plot->setTitle(text("Transformed Plot"));
    plot->setSubTitle(text("Data From Multiple Files"));
    CView* view = showInNewView(plot, views);
    if (!view) {
        ktf_freeslot(resultSlot);
        return fail(kTitle, "Problem creating plot.");
    }
    {
        // showInNewView has already started recording, so without this pause the choice of
        // quantity and layer could become undo steps of a brand-new plot. The braces end the pause
        // before the dialog closes.
        Zp5d::Journal::CRecordingPause pause(view->journal());
        // The result still carries the quantities of the first operand, so the contour layer has
        // to be pointed at the custom one and switched on for the computed values to show.
        plot->display.mesh.contours[0].quantity = customId;
        plot->setFlagBits(kMeshFlagWord, kContourLayerBit, true);
        view->requestRedraw();
    }
    done(QDialog::Accepted);
}

// ---- makers

void installTransformDialogs()
{
    // Registers a maker for each dialog kind, so this has to run before either dialog is asked
    // for. The dialogs are created on the heap with the given parent, which deletes them along
    // with itself.
    setViewDialogMaker(Transform2DDialog, [](QWidget* parent, CView* view) -> QDialog* {
        return new Transform2DDlg(parent, view);
    });
    setViewDialogMaker(TransformXygDialog, [](QWidget* parent, CView* view) -> QDialog* {
        return new TransformXygDlg(parent, view);
    });
}

} // namespace Zp2d
