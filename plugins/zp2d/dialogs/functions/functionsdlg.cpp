// The Functions dialog over the class-wide store. Adding a macro, deleting a
// macro or a function and loading the definitions change the store at once;
// added or edited function rows reach it only through Apply or OK.

#include <zp2d/dialogs/functions/functionsdlg.h>

#include <zp2d/dialogs/functions/functionadddlgs.h>
#include "ui_functionsdlgbase.h"

#include <framework/errors/errors.h>
#include <framework/views/viewrun.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/view/view2d.h>
#include <zp2d/main/zp2dplugin.h>
#include <zp2d/graphics/zp2dview.h>

#include <QCoreApplication>
#include <QFont>
#include <QHeaderView>
#include <QIcon>
#include <QResizeEvent>

#include <algorithm>

namespace Zp2d {

namespace {

// Gives the free functions here a lookup under the dialog's translation context, as they have no
// QObject of their own to ask.
QString tr(const char* text)
{
    return QCoreApplication::translate("FunctionsDlg", text);
}

void reportNoSelection(const QString& title)
{
    reportError(Zp5d::Errors::customError(title, tr("No item selected!")));
}

// A removed impurity function's contour set 1 falls back to the first of
// these that the plot's data holds.
constexpr int kContourFallbacks[] = {-2, 115, 5, 3, 2, 4, 100, 14, 140, 141};

void setItems(QTableWidget* table, int row, const QStringList& texts)
{
    for (int c = 0; c < texts.size(); ++c)
        table->setItem(row, c, new QTableWidgetItem(texts[c]));
}

// A cell that never received an item has a null item pointer in Qt, so it reads as an empty text
// here.
QString cellText(const QTableWidget* table, int row, int column)
{
    const QTableWidgetItem* item = table->item(row, column);
    return item ? item->text() : QString();
}

// Collects the 2D views of the manager that the given view belongs to. A null view or one without
// a manager gives an empty list, so callers can loop over the result without a check of their own.
std::vector<CView*> views2D(CView* view, bool selectedOnly)
{
    std::vector<CView*> out;
    Zp5d::CAbstractViewManager* manager = view ? view->viewManager() : nullptr;
    if (!manager)
        return out;
    std::vector<Zp5d::CView*> all;
    if (selectedOnly)
        manager->selectedViews(all, Zp5d::ViewType2D);
    else
        manager->views(all, Zp5d::ViewType2D);
    for (Zp5d::CView* v : all) {
        // The manager hands out framework views; those that are not this plug-in's view class are
        // dropped by the cast.
        if (auto* v2 = dynamic_cast<CView*>(v))
            out.push_back(v2);
    }
    return out;
}

void repaintAndRefresh(CView* view)
{
    view->requestRedraw();
    // The shell's callback is optional and is tested before the call, since calling an empty
    // std::function throws.
    if (viewShell().updateActions)
        viewShell().updateActions();
}

// Takes one quantity out of a mesh plot in two stages: first the contour sets stop referring to
// it, then its values and its id leave the data of each level. Contour set 1, at index 0, gets a
// replacement quantity, while the other sets are simply switched to -1.
void removeFromMeshPlot(Plot& plot, int id)
{
    auto& contours = plot.display.mesh.contours;
    if (contours[0].quantity == id) {
        // The first level alone decides the replacement. With no level, or with none of the
        // candidates in its data, the set ends at -1.
        const int slot = plot.levels.empty() ? -1 : plot.levels[0].slot;
        int fallback = -1;
        for (int candidate : kContourFallbacks) {
            if (ktf_slot(slot) && ktf_impurityindex(slot, candidate) >= 0) {
                fallback = candidate;
                break;
            }
        }
        contours[0].quantity = fallback;
    }
    for (size_t k = 1; k < contours.size(); ++k) {
        if (contours[k].quantity == id)
            contours[k].quantity = -1;
    }
    for (const PlotLevel& level : plot.levels) {
        KTFStructure* s = ktf_slot(level.slot);
        if (!s)
            continue;
        // The position in quantityIds is also the index into the values of each node record. The
        // search runs from the back and so finds the last entry with this id.
        const auto last = std::find(s->quantityIds.rbegin(), s->quantityIds.rend(), id);
        if (last != s->quantityIds.rend()) {
            // Turns the reverse iterator into a forward index: with ids {7701, 7702, id} the
            // distance to rend is 3, so p is 2. It must be worked out before the id is removed
            // below, because afterwards the column could no longer be located.
            const size_t p = size_t(s->quantityIds.rend() - last) - 1;
            for (std::vector<KTFNodeValues>& records : s->nodeValues) {
                for (KTFNodeValues& r : records) {
                    // A record too short to hold this column is left as it is; erasing at p would
                    // run past its end.
                    if (r.values.size() > p)
                        r.values.erase(r.values.begin() + long(p));
                }
            }
        }
        ktf_removequantity(level.slot, id);
    }
}

// Drops the function's column from the bias table of each level, then repairs the Cartesian axes
// that still name it. The columns go first, so they are already gone from the tables when default
// quantities are asked for. Plots in other coordinates lose the column but keep their axis
// settings.
void removeFromXYPlot(Plot& plot, int id)
{
    for (const PlotLevel& level : plot.levels) {
        KTFStructure* s = ktf_slot(level.slot);
        // A level may have no bias set, an index beyond the tables or an empty table pointer; each
        // of these is skipped.
        if (s && level.biasSet >= 0 && size_t(level.biasSet) < s->tables.size() && s->tables[size_t(level.biasSet)])
            s->tables[size_t(level.biasSet)]->removeColumn(id);
    }
    const int firstSlot = plot.levels.empty() ? -1 : plot.levels[0].slot;
    Cart& cart = plot.display.xy.cart;
    const bool cartesian = plot.display.xy.coordinates == 0;
    if (cartesian && cart.xQuantity == id)
        cart.xQuantity = defaultXElectrical(firstSlot);
    // The x axis has been replaced by now, so this asks whether the plot still lists the id among
    // its quantities. If it does not, the curve list needs no change.
    bool plotted = false;
    for (int i = 0; i < plot.quantityCount(); ++i)
        plotted = plotted || plot.quantityId(i) == id;
    if (!plotted || !cartesian)
        return;
    // Bounded so that the iterators below cannot go further than the curve limit, whatever yCount
    // says.
    const int count = std::min(cart.yCount, kMaxXYCurves);
    if (count > 1) {
        // Closes the gap and keeps the order of the other curves. With three curves {9902, id,
        // 9901}, kept becomes 2, the third entry is set to 0 and yCount drops to 2.
        const auto end = std::remove(cart.yQuantity.begin(), cart.yQuantity.begin() + count, id);
        const int kept = int(end - cart.yQuantity.begin());
        std::fill(cart.yQuantity.begin() + kept, cart.yQuantity.begin() + count, 0);
        // The count follows what is left, so no stale entry stays listed.
        cart.yCount = kept;
    } else {
        // A lone curve is replaced and not removed, so yCount stays as it was and the graph still
        // has something to draw.
        cart.yQuantity[0] = defaultYElectrical(firstSlot);
    }
}

// The plug-in's function store for re-evaluations outside the dialog: the
// class-wide store reached through an object that is never shown.
class PluginFunctionsStore : public FunctionsStore {
public:
    int functionCount(int kind) const override
    {
        // A kind other than Impurity is counted as Graph, the same rule that setCurrentKind
        // follows.
        return kind == Impurity ? FunctionStore::impurityFunctionCount : FunctionStore::graphFunctionCount;
    }
    QString expandMacros(int kind, int number) override { return m_store.expandMacros(kind, number); }
    int evalGraphFunction(int slot, int biasSet, int number, const QString& definition) override
    {
        return m_store.evalGraphFunction(slot, biasSet, number, definition);
    }
    int evalImpurityFunction(int slot, int number, const QString& definition) override
    {
        return m_store.evalImpurityFunction(slot, number, definition);
    }
    void reportEvalError(int kind, int number, int code) override { m_store.reportEvalError(kind, number, code); }
    void setCurrentKind(int kind) override
    {
        FunctionStore::currentFunctionType = kind == Impurity ? Impurity : Graph;
    }

private:
    // The lists and counts are static members of FunctionStore, so this object sees the same
    // functions as an open dialog does.
    FunctionStore m_store;
};

} // namespace

FunctionsDlg::FunctionsDlg(QWidget* parent, CView* view)
    : QDialog(parent), FunctionStore(nullptr), m_ui(std::make_unique<Ui::FunctionsDlgBase>()), m_view(view)
{
    m_ui->setupUi(this);
    connect(m_ui->mpMacroAdd, &QPushButton::clicked, this, [this] { onAddMacro(); });
    connect(m_ui->mpMacroDelete, &QPushButton::clicked, this, [this] { onDeleteMacro(); });
    connect(m_ui->mpFunctionAdd, &QPushButton::clicked, this, [this] { onAddFunction(); });
    connect(m_ui->mpFunctionDelete, &QPushButton::clicked, this, [this] { onDeleteFunction(); });
    connect(m_ui->mpLoadDefs, &QPushButton::clicked, this, [this] { onLoadDefinitions(); });
    connect(m_ui->mpSaveDefs, &QPushButton::clicked, this, [this] { onSaveDefinitions(); });
    connect(m_ui->mpOk, &QPushButton::clicked, this, [this] { onOk(); });
    connect(m_ui->mpCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->mpApply, &QPushButton::clicked, this, [this] { apply(); });
    // The activated signal fires on a user's choice and not on setCurrentIndex, so fillTables can
    // set the combo without calling this handler again.
    connect(m_ui->mpFunctionType, QOverload<int>::of(&QComboBox::activated), this,
            [this](int index) { onFunctionTypeActivated(index); });

    QFont tableFont(QStringLiteral("Courier"), font().pointSize());
    tableFont.setStyleHint(QFont::TypeWriter);
    m_ui->mpMacroTable->setFont(tableFont);
    m_ui->mpFunctionTable->setFont(tableFont);
    m_ui->mpMacroTable->setColumnCount(2);
    m_ui->mpFunctionTable->setColumnCount(3);

    // The order matters: the combo index is used directly as the function type, with Impurity at 0
    // and Graph at 1.
    m_ui->mpFunctionType->addItem(tr("Impurity"));
    m_ui->mpFunctionType->addItem(tr("Graph"));
    const Plot* plot = view ? view->plot() : nullptr;
    // This writes class-wide state, so merely building a dialog changes the type that the function
    // form and later store calls see.
    currentFunctionType = plot && plot->type == PlotTypeXY ? Graph : Impurity;
    m_ui->mpFunctionType->setCurrentIndex(currentFunctionType);

    m_ui->mpLoadDefs->setIcon(QIcon(QStringLiteral(":/icons/images/defsload.png")));
    m_ui->mpSaveDefs->setIcon(QIcon(QStringLiteral(":/icons/images/defssave.png")));
}

FunctionsDlg::~FunctionsDlg() = default;

// Rebuilds both tables from nothing, so function rows and cell edits that were not applied are
// lost. Callers set the current cell after this call, once the new rows exist.
void FunctionsDlg::fillTables()
{
    QTableWidget* macros = m_ui->mpMacroTable;
    QTableWidget* functions = m_ui->mpFunctionTable;
    // In Qt, clear also removes the header items, which is why the labels are set again below.
    macros->clear();
    functions->clear();
    m_ui->mpFunctionType->setCurrentIndex(currentFunctionType);
    macros->setHorizontalHeaderLabels({tr("Macro Name"), tr("Macro Definition")});
    functions->setHorizontalHeaderLabels({tr("Function Name"), tr("Function Definition"), tr("Function Units")});

    // The loop indexes userMacros by the separate macroCount, so the two must agree whenever the
    // macro list is changed.
    macros->setRowCount(macroCount);
    for (int i = 0; i < macroCount; ++i)
        setItems(macros, i, {userMacros[size_t(i)].name, userMacros[size_t(i)].definition});

    const std::vector<UserFunction>& list = m_ui->mpFunctionType->currentIndex() != 0 ? graphFunctions
                                                                                      : impurityFunctions;
    functions->setRowCount(int(list.size()));
    for (size_t i = 0; i < list.size(); ++i)
        setItems(functions, int(i), {list[i].name, list[i].definition, list[i].units});
}

void FunctionsDlg::resizeEvent(QResizeEvent* event)
{
    const int w = m_ui->mpMacroTable->width();
    // Integer shares of the table width: 600 pixels give the macro columns 199 and 400, and the
    // function columns 150, 300 and 150.
    m_ui->mpMacroTable->setColumnWidth(0, w / 3 - 1);
    m_ui->mpMacroTable->setColumnWidth(1, 2 * w / 3);
    const int f = m_ui->mpFunctionTable->width();
    m_ui->mpFunctionTable->setColumnWidth(0, f / 4);
    m_ui->mpFunctionTable->setColumnWidth(1, 2 * f / 4);
    m_ui->mpFunctionTable->setColumnWidth(2, f / 4);
    QDialog::resizeEvent(event);
}

void FunctionsDlg::onFunctionTypeActivated(int index)
{
    // The type must be stored before the refill, because fillTables sets the combo from it and
    // then picks the list by the combo.
    currentFunctionType = index == Impurity ? Impurity : Graph;
    fillTables();
}

void FunctionsDlg::onAddMacro()
{
    MacroAddDlg form(this);
    if (Zp5d::runDialogOverView(m_view, &form) != QDialog::Accepted)
        return;
    const QString name = form.name();
    const QString definition = form.definition();
    const QString title = tr("Macro Error");
    if (name.isEmpty()) {
        inform(this, title, tr("Please enter a macro name!"));
        return;
    }
    if (definition.isEmpty()) {
        inform(this, title, tr("Please enter a macro definition!"));
        return;
    }
    // This is a plain, case-sensitive substring test and not a search for whole identifiers: the
    // name "a" is refused with the definition "max" too.
    if (definition.contains(name)) {
        inform(this, title, tr("Macro definition cannot contain macro name"));
        return;
    }
    UserMacro macro{name, definition};
    // setMacro replaces a macro of the same name in its row or adds a new one, and returns the row
    // to select after the refill.
    const int row = setMacro(name, macro);
    fillTables();
    m_ui->mpMacroTable->setCurrentCell(row, 0);
}

void FunctionsDlg::onDeleteMacro()
{
    const int row = m_ui->mpMacroTable->currentRow();
    if (row < 0) {
        reportNoSelection(tr("Macro Error"));
        return;
    }
    removeMacro(row);
    fillTables();
    // The row number is kept, so the macro that followed the deleted one becomes current: with a
    // and b, deleting row 0 leaves b selected.
    if (macroCount > 0)
        m_ui->mpMacroTable->setCurrentCell(row, 0);
}

// Appends a row to the table and leaves the store alone, so the input checks are made here and the
// limit on the number of functions is checked in apply.
void FunctionsDlg::onAddFunction()
{
    FunctionAddDlg form(this, m_view);
    if (Zp5d::runDialogOverView(m_view, &form) != QDialog::Accepted)
        return;
    const QString name = form.name();
    const QString definition = form.definition();
    const QString units = form.units();
    const QString title = tr("Function Error");
    if (name.isEmpty()) {
        inform(this, title, tr("Please enter a function name!"));
        return;
    }
    if (definition.isEmpty()) {
        inform(this, title, tr("Please enter a function definition!"));
        return;
    }
    if (definition.contains(name)) {
        inform(this, title, tr("Function definition cannot contain function name"));
        return;
    }
    QTableWidget* table = m_ui->mpFunctionTable;
    const int row = table->rowCount();
    table->setRowCount(row + 1);
    setItems(table, row, {name, definition, units});
}

void FunctionsDlg::onDeleteFunction()
{
    const int row = m_ui->mpFunctionTable->currentRow();
    if (row < 0) {
        reportNoSelection(tr("Function Error"));
        return;
    }
    // Copied here because the list, the lookup by name and the later clean-up of the plots must
    // all use the same type.
    const FunctionType type = currentFunctionType;
    const std::vector<UserFunction>& list = type == Impurity ? impurityFunctions : graphFunctions;
    // A pending row (added, not yet applied) has no entry in the store.
    int id = -1;
    if (size_t(row) < list.size()) {
        if (type == Impurity) {
            ImpurityInfo info;
            info.name = list[size_t(row)].name;
            // The lists hold names but no ids, so the id comes from the quantity registry. This
            // has to happen before removeFunction, after which the name no longer resolves.
            info.resolve(ByName);
            id = info.id;
        } else {
            ElectricalInfo info;
            info.name = list[size_t(row)].name;
            info.resolve(ByName);
            id = info.id;
        }
    }
    removeFunction(row);
    // An id of -1 must not get through: it is also the value of a contour set without a quantity,
    // so such a set would match and contour set 1 would be given a fallback.
    if (m_view && id != -1)
        removeQuantityFromViews(type, id);
    fillTables();
    const int remaining = type == Impurity ? impurityFunctionCount : graphFunctionCount;
    if (remaining > 0)
        m_ui->mpFunctionTable->setCurrentCell(row, 0);
}

// Goes over all 2D views of the manager, selected or not, because each may show data that still
// holds the deleted function's column. It matches the plot type to the function type, so an
// impurity function leaves xy graphs unchanged and a graph function leaves meshes unchanged.
void FunctionsDlg::removeQuantityFromViews(int type, int id)
{
    for (CView* v : views2D(m_view, false)) {
        Plot* plot = v->plot();
        if (type == Impurity) {
            if (plot && plot->type == PlotTypeMesh)
                removeFromMeshPlot(*plot, id);
        } else {
            if (!plot || plot->type != PlotTypeXY)
                continue;
            removeFromXYPlot(*plot, id);
        }
        repaintAndRefresh(v);
    }
}

// Works in three steps: read all rows and check that they fit, store them, then evaluate the
// stored functions over the selected views. The evaluation reads the store and not the table, so
// it has to follow the storing.
void FunctionsDlg::apply()
{
    QTableWidget* table = m_ui->mpFunctionTable;
    const int type = m_ui->mpFunctionType->currentIndex() != 0 ? Graph : Impurity;
    std::vector<UserFunction> rows;
    for (int r = 0; r < table->rowCount(); ++r)
        rows.push_back({cellText(table, r, 0), cellText(table, r, 1), cellText(table, r, 2)});
    // A table the list cannot keep whole is not stored at all: the rows stay
    // for the user to delete some.
    if (lengthAfter(type, rows) > kMaxUserFunctions) {
        reportError(Zp5d::Errors::customError(
            tr("Function Error"), fullListText(type) + QLatin1Char('\n') + tr("The function table was not applied.")));
        return;
    }
    // Row r becomes function r, so existing functions are overwritten in place and pending rows
    // extend the list in ascending order.
    for (int r = 0; r < int(rows.size()); ++r)
        setFunction(type, r, rows[size_t(r)]);
    // Without a view the functions are still stored; there are just no plots to evaluate them on.
    if (!m_view)
        return;

    struct Result {
        int code;
        int index;
        int type;
    };
    std::vector<Result> results;
    for (CView* v : views2D(m_view, true)) {
        Plot* plot = v->plot();
        if (plot && plot->type == PlotTypeXY) {
            // One result is kept for each pair of level and function, so two levels and three
            // functions give six. Macros are expanded before each evaluation, which takes the
            // finished text.
            for (const PlotLevel& level : plot->levels) {
                for (int j = 0; j < int(graphFunctions.size()); ++j) {
                    const QString d = expandMacros(Graph, j);
                    results.push_back({evalGraphFunction(level.slot, level.biasSet, j, d), j, Graph});
                }
            }
        } else if (plot && plot->type == PlotTypeMesh) {
            for (const PlotLevel& level : plot->levels) {
                for (int j = 0; j < int(impurityFunctions.size()); ++j) {
                    const QString d = expandMacros(Impurity, j);
                    results.push_back({evalImpurityFunction(level.slot, j, d), j, Impurity});
                }
            }
        }
        repaintAndRefresh(v);
    }
    const bool anySucceeded = std::any_of(results.begin(), results.end(), [](const Result& r) { return r.code == 0; });
    // Code 0 means success. Codes {0, 3} stay silent, while {3, 4} report the 3. The test for an
    // empty list is needed because any_of is false for no results at all, and results[0] would
    // then not exist.
    if (!anySucceeded && !results.empty())
        reportEvalError(results[0].type, results[0].index, results[0].code);
}

void FunctionsDlg::onOk()
{
    apply();
    accept();
}

void installFunctionsDialog()
{
    // The maker returns a dialog whose tables are still empty; filling them is left to the code
    // that runs the command.
    setViewDialogMaker(FunctionsDialog, [](QWidget* parent, CView* view) -> QDialog* {
        return new FunctionsDlg(parent, view);
    });
    // Each request gets a new store object, which is cheap to replace because the functions
    // themselves live in static members.
    Zp5d::registry().provide<PluginMakeFunctionsStoreKind>([](QWidget*) -> std::unique_ptr<FunctionsStore> {
        return std::make_unique<PluginFunctionsStore>();
    });
}

} // namespace Zp2d
