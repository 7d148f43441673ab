/*
 * Carries the path by which a display dialog reads one plot and changes many. A fill keeps the
 * plot's id and hands the plot to fillFrom; an apply walks the selected 2D views and runs its
 * change inside a transaction of the view's own journal. The mesh-layer helpers use the same loop.
 * The kept id is looked up again on each access, so callers must expect a null plot.
 */
#include <zp2d/dialogs/display/displayframe.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/view/view2d.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/views/abstractviewmanager.h>
#include <framework/journal/journal.h>
#include <framework/views/viewrun.h>

#include <QCoreApplication>
#include <QDoubleValidator>
#include <QLineEdit>
#include <QListWidgetItem>
#include <QPixmap>
#include <QPushButton>

namespace Zp2d {

namespace {

// The framework's view type of 2D views.
constexpr int kView2DType = 2;

} // namespace

QString listItemText(const QListWidgetItem* item)
{
    return item ? item->data(Qt::DisplayRole).toString() : QString();
}

QIcon displayIcon(const QString& name)
{
    return QIcon(QPixmap(QStringLiteral(":/icons/images/zp2d_%1.png").arg(name)));
}

void setupIconToggle(QPushButton* button, const QIcon& icon)
{
    if (!button)
        return;
    button->setCheckable(true);
    button->setText(QString());
    button->setIcon(icon);
    button->setIconSize(QSize(kToggleIconSize, kToggleIconSize));
}

QDoubleValidator* numberValidator(QObject* parent)
{
    auto* validator = new QDoubleValidator(parent);
    validator->setLocale(QLocale::c());
    return validator;
}

double editNumber(const QLineEdit* edit)
{
    if (!edit)
        return 0.0;
    bool ok = false;
    // Outer blanks are trimmed first: " 2.5 " reads as 2.5, while "abc" or an empty edit fails the
    // conversion and gives 0.
    const double v = QLocale::c().toDouble(edit->text().trimmed(), &ok);
    return ok ? v : 0.0;
}

std::vector<CView*> selectedViews2D(const CView* view)
{
    std::vector<CView*> out;
    Zp5d::CAbstractViewManager* manager = view ? view->viewManager() : nullptr;
    if (!manager)
        return out;
    std::vector<Zp5d::CView*> selected;
    manager->selectedViews(selected, kView2DType);
    for (Zp5d::CView* v : selected) {
        // Views that are not this plug-in's CView are dropped here, so callers can use the result
        // without a cast.
        if (auto* v2 = dynamic_cast<CView*>(v))
            out.push_back(v2);
    }
    return out;
}

void KeptPlot::keep(const Plot* plot)
{
    m_id = PlotRegistry::idOf(plot);
}

Plot* KeptPlot::in(const CView* view) const
{
    Plot* plot = PlotRegistry::plotOf(m_id);
    // The id may still name a live plot that the view has stopped showing, hence the second
    // comparison.
    if (!plot || !view || view->plot() != plot)
        return nullptr;
    return plot;
}

void applyToView(CView& target, const char* undoLabel, const std::function<void()>& change, unsigned options)
{
    Zp5d::Journal::CJournal* journal = target.journal();
    {
        // The scope closes before the menu refresh and the repaint below, so both see the plot in
        // its settled state.
        Zp5d::Journal::CTransactionScope scope(journal);
        if (change)
            change();
        // The commit has to come before the scope ends. The label is translated here, so callers
        // pass the untranslated text.
        if (journal && journal->isRecording())
            journal->commitTransaction(QCoreApplication::translate("Undo", undoLabel));
    }
    if ((options & ApplyRefreshMenus) && viewShell().updateActions)
        viewShell().updateActions();
    target.requestRedraw();
}

int applyToSelectedViews(CView* view, int plotType, const char* undoLabel, const PlotChange& change,
                         unsigned options)
{
    int matching = 0;
    for (CView* target : selectedViews2D(view)) {
        Plot* plot = target->plot();
        const bool matches = plot && plot->type == plotType;
        if (!matches && !(options & ApplyCommitEveryView))
            continue;
        if (matches)
            ++matching;
        applyToView(*target, undoLabel, [&] {
            // A match implies a non-null plot. With ApplyCommitEveryView a view without a plot
            // also gets here, and the test keeps it from being dereferenced.
            if (matches && change)
                change(*target, *plot);
        }, options);
    }
    return matching;
}

bool setSpecialFlags(Plot& plot, int word)
{
    if (plot.flags[1] == word)
        return false;
    plot.setFlagWord(1, word);
    return true;
}

void applyMeshLayer(Plot& plot, const PlotDisplaySet& scratch, unsigned mask, int layerBit)
{
    if (plot.type != PlotTypeMesh)
        return;
    if (plot.display.mesh != scratch.mesh)
        plot.setDisplay(scratch, mask);
    // Tested apart from the record: a layer with unchanged settings but its bit off is still
    // switched on. Word 4 with bit 2 becomes 6.
    if (!(plot.flags[1] & layerBit))
        setSpecialFlags(plot, plot.flags[1] | layerBit);
}

void applyMeshLayerToSelection(CView* view, const PlotDisplaySet& scratch, unsigned mask, int layerBit,
                               const char* undoLabel)
{
    applyToSelectedViews(view, PlotTypeMesh, undoLabel, [&](CView&, Plot& plot) {
        applyMeshLayer(plot, scratch, mask, layerBit);
    }, ApplyCommitEveryView);
}

DisplayDialog::DisplayDialog(QWidget* parent, CView* view) : QDialog(parent), m_view(view) {}

DisplayDialog::~DisplayDialog() = default;

void DisplayDialog::fill(Plot* plot)
{
    if (!plot)
        return;
    // Kept before fillFrom, because an override may call plot() while it fills.
    m_plot.keep(plot);
    fillFrom(*plot);
}

void DisplayDialog::okClicked()
{
    apply();
    accept();
}

void DisplayDialog::connectButtonRow(QPushButton* ok, QPushButton* cancel, QPushButton* applyButton)
{
    if (ok) {
        ok->setDefault(true);
        connect(ok, &QPushButton::clicked, this, [this] { okClicked(); });
    }
    if (cancel)
        connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    if (applyButton)
        connect(applyButton, &QPushButton::clicked, this, [this] { apply(); });
}

} // namespace Zp2d
