/*
 * Carries the settings of cross-section plots between the dialog and the plots of the selected
 * views. fillFrom shows a plot's flag bits and quantities in the widgets; apply reads the widgets
 * once into a scratch display set and a flag word, then gives both to the plots through a
 * callback. Rows are matched to quantities by turning their text into an id with impurityId, both
 * when filling and when applying. setQuantityScale first changes the registered quantities and
 * then ends in apply, so that the plots follow.
 */
#include <zp2d/dialogs/plotedit/displayxsecdlg.h>

#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/utils/qtzplistbox.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/view/view2d.h>
#include <zp2d/view/viewwindows.h>
#include <zp2d/main/zp2dplugin.h>

#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QMenu>
#include <QPushButton>

#include <memory>

namespace Zp2d {

namespace {

// Texts set by code take the dialog class's context; a member tr() would
// take the QDialog one.
QString trText(const char* text)
{
    return QCoreApplication::translate("DisplayXSecDlg", text);
}

// The user impurity functions are the quantities -100 - n.
constexpr int kFirstImpurityFunction = -100;
// The ids count downwards, so the last function has the smallest id. Function 5 is quantity -105,
// and the range ends with function 200.
constexpr int kLastImpurityFunction = -300;
// Kind of the functions store's impurity functions.
constexpr int kImpurityFunctions = 0;

// The button is a pointer to member, not a widget, so one constant table serves any dialog; it is
// resolved with this->* and is usable only after setupUi.
struct Element {
    QPushButton* Ui_DisplayXSecDlgBase::*button;
    int bit;
    const char* icon;
};
// The drawing elements in the special flag word.
constexpr Element kElements[] = {
    {&Ui_DisplayXSecDlgBase::mpMesh, 0x1, "xsecmesh"},       {&Ui_DisplayXSecDlgBase::mpEdges, 0x2, "xsecedges"},
    {&Ui_DisplayXSecDlgBase::mpMaterials, 0x4, "xsecmats"},  {&Ui_DisplayXSecDlgBase::mpPoints, 0x10, "xygpoints"},
    {&Ui_DisplayXSecDlgBase::mpLines, 0x20, "xyglines"},
};

// Both ends belong to the range: -100 and -300 are functions, -99 and -301 are not.
bool isImpurityFunction(int id)
{
    return id <= kFirstImpurityFunction && id >= kLastImpurityFunction;
}

} // namespace

DisplayXSecDlg::DisplayXSecDlg(QWidget* parent, CView* view) : DisplayDialog(parent, view)
{
    setupUi(this);
    connectButtonRow(mpOk, mpCancel, mpApply);
    connect(mpFunctions, &QPushButton::clicked, this, [this] { openFunctions(); });
    for (const Element& e : kElements)
        setupIconToggle(this->*e.button, displayIcon(QString::fromLatin1(e.icon)));
    // In this mode a click toggles one row and leaves the others, so several quantities can be
    // chosen without a modifier key.
    mpList->setSelectionMode(QAbstractItemView::MultiSelection);
    QFont courier(QStringLiteral("Courier"), font().pointSize());
    courier.setStyleHint(QFont::TypeWriter);
    mpList->setFont(courier);

    m_menu = new QMenu(mpList);
    m_menu->setTitle(trText("Quantity scale"));
    // The two arguments are selectedOnly and logarithmic. These four entries apply the dialog as
    // well, through setQuantityScale, while the entries below the separator only touch the list.
    m_menu->addAction(trText("Change all to LINEAR"), this, [this] { setQuantityScale(false, false); });
    m_menu->addAction(trText("Change all to LOG"), this, [this] { setQuantityScale(false, true); });
    m_menu->addAction(trText("Change selected to LINEAR"), this, [this] { setQuantityScale(true, false); });
    m_menu->addAction(trText("Change selected to LOG"), this, [this] { setQuantityScale(true, true); });
    m_menu->addSeparator();
    m_menu->addAction(trText("Clear choices"), this, [this] { mpList->clearSelection(); });
    m_menu->addAction(trText("Select all"), this, [this] { mpList->selectAll(); });
    // The current row is the one with the keyboard focus; it need not be selected, and it is null
    // when the list has none.
    m_menu->addAction(trText("Locate choice"), this, [this] {
        if (QListWidgetItem* item = mpList->currentItem())
            mpList->scrollToItem(item);
    });
}

DisplayXSecDlg::~DisplayXSecDlg() = default;

// Rebuilds the list from the view's quantities and selects the rows the plot shows, so choices not
// yet applied are lost. A shown quantity without a row here is not selected and is therefore left
// out by the next apply.
void DisplayXSecDlg::fillFrom(Plot& plot)
{
    for (const Element& e : kElements)
        (this->*e.button)->setChecked((plot.flags[1] & e.bit) != 0);
    QStringList names;
    collectImpurities(view(), names, PlotTypeXSection, false);
    mpList->clear();
    mpList->addItems(names);
    mpList->clearSelection();
    const XSectionDisplay& shown = plot.display.xsection;
    // The smaller of the two counts keeps the end of the search below inside the vector.
    const int count = std::min(plot.quantityCount(), int(shown.quantities.size()));
    for (int row = 0; row < mpList->count(); ++row) {
        const int id = impurityId(listItemText(mpList->item(row)));
        if (std::find(shown.quantities.begin(), shown.quantities.begin() + count, id) !=
            shown.quantities.begin() + count)
            mpList->item(row)->setSelected(true);
    }
}

// The widgets are read completely before a view is visited, so the plots all get the same
// settings.
void DisplayXSecDlg::apply()
{
    std::unique_ptr<FunctionsStore> store;
    // The functions store comes from a registered factory. Without one the store stays null and
    // the evaluation is skipped, but the plots are still set.
    const auto* makeStore = Zp5d::registry().find<PluginMakeFunctionsStoreKind>();
    if (makeStore)
        store = (*makeStore)(this);
    PlotDisplaySet scratch;
    XSectionDisplay& chosen = scratch.xsection;
    std::vector<int> functions;
    for (int row = 0; row < mpList->count(); ++row) {
        if (!mpList->item(row)->isSelected())
            continue;
        // Tested before adding: with 25 rows selected, the 21st brings up one message and ends the
        // loop, and the first 20 are applied.
        if (int(chosen.quantities.size()) >= kMaxXSecQuantities) {
            messageBox(BoxInformation, trText("Zephrane Information"),
                       trText("There are too many Y parameters to be plotted.\nAdditional parameters are being ignored."));
            break;
        }
        const int id = impurityId(listItemText(mpList->item(row)));
        chosen.quantities.push_back(id);
        if (isImpurityFunction(id))
            functions.push_back(id);
    }
    chosen.quantityCount = int(chosen.quantities.size());
    int word = 0;
    for (const Element& e : kElements) {
        if ((this->*e.button)->isChecked())
            word |= e.bit;
    }

    applyToSelectedViews(view(), PlotTypeXSection, QT_TRANSLATE_NOOP("Undo", "XSection Display Properties"),
                         [&](CView&, Plot& plot) {
                             // The functions are evaluated for each level's data before the plot
                             // is told to show them, so that their values exist by then.
                             if (store) {
                                 for (const PlotLevel& level : plot.levels) {
                                     for (int id : functions) {
                                         // Turns the id back into the function number: -100 -
                                         // (-105) = 5.
                                         const int n = kFirstImpurityFunction - id;
                                         const QString definition = store->expandMacros(kImpurityFunctions, n);
                                         const int result = store->evalImpurityFunction(level.slot, n, definition);
                                         // A failed evaluation is reported and the loop goes on;
                                         // the plot is still set afterwards.
                                         if (result != 0)
                                             store->reportEvalError(kImpurityFunctions, n, result);
                                     }
                                 }
                             }
                             setSpecialFlags(plot, word);
                             // The flag word is handed over on every call, but the display is set
                             // only when it differs from what the plot has.
                             if (plot.display.xsection != chosen)
                                 plot.setDisplay(scratch, 0x1);
                         },
                         ApplyCommitEveryView);
}

// The scale belongs to the registered quantity, not to one plot. The final apply also takes over
// whatever else is pending in the dialog, even if only the scale was meant to change.
void DisplayXSecDlg::setQuantityScale(bool selectedOnly, bool logarithmic)
{
    for (int row = 0; row < mpList->count(); ++row) {
        QListWidgetItem* item = mpList->item(row);
        if (selectedOnly && !item->isSelected())
            continue;
        const int id = impurityId(listItemText(item));
        // A row whose text maps to no quantity has nothing to register.
        if (id == -1)
            continue;
        // The entry keeps its own name and units.
        ImpurityInfo entry;
        entry.id = id;
        entry.resolve(ById);
        ImpurityInfo::add(id, entry.name, entry.units, logarithmic, -1);
    }
    apply();
}

void DisplayXSecDlg::contextMenuEvent(QContextMenuEvent* event)
{
    // The event position refers to the dialog, so it is mapped to the list first; a click
    // elsewhere in the dialog opens no menu.
    const QPoint local = mpList->mapFromGlobal(event->globalPos());
    if (!mpList->rect().contains(local))
        return;
    m_menu->popup(event->globalPos());
}

void DisplayXSecDlg::openFunctions()
{
    // Only a View has the windows that can run the dialog; for another kind of view the button
    // does nothing.
    if (auto* shown = dynamic_cast<View*>(view()))
        shown->windows()->runModalDialog(FunctionsDialog);
}

} // namespace Zp2d
