/*
 * Edits the x and y shift formulas of a plot's curves, which are stored in a table shared through
 * the plugin's monitor and keyed by plot and curve name. fill() lists the curves and shows the
 * first one's formulas, picking another curve loads its own, and apply() writes the current pair
 * back and asks for a redraw.
 */
#include <zp2d/dialogs/plotedit/shiftcoorddlg.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/main/zp2dplugin.h>
#include <zp2d/graphics/zp2dview.h>

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

namespace Zp2d {

ShiftCoordDlg::ShiftCoordDlg(QWidget* parent, CView* view) : QDialog(parent), m_view(view)
{
    setupUi(this);
    // Without a plugin or monitor the table stays null; the formulas then show empty and apply()
    // does nothing.
    if (CZP2DPlugin* plugin = CZP2DPlugin::instance())
        m_table = plugin->monitor() ? plugin->monitor()->shiftTable : nullptr;
    connect(mpApply, &QPushButton::clicked, this, [this] { apply(); });
    connect(mpCancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(mpOkBtn, &QPushButton::clicked, this, [this] { okClicked(); });
    // activated() fires for a choice by the user and not for changes made in code, which is why
    // fill() calls showFormulas() itself.
    connect(mpCurveName, QOverload<int>::of(&QComboBox::activated), this, [this](int index) { curveActivated(index); });
}

ShiftCoordDlg::~ShiftCoordDlg() = default;

// With two or more levels the curves are the levels; otherwise they are the plot's quantities. A
// plot with one level and three quantities lists three names.
QStringList ShiftCoordDlg::curveNames(const Plot& plot)
{
    QStringList names;
    if (plot.levelCount >= 2) {
        for (int i = 0; i < plot.levelCount; ++i)
            names << plot.levelName(i);
        return names;
    }
    for (int i = 0; i < plot.quantityCount(); ++i) {
        ElectricalInfo info;
        info.id = plot.quantityId(i);
        // The name is looked up from the id set just before, so it can be read only after this
        // call.
        info.resolve(ById);
        names << info.name;
    }
    return names;
}

void ShiftCoordDlg::showFormulas(const QString& name)
{
    const Plot* plot = this->plot();
    const CoordShiftEntry* entry = m_table && plot ? std::as_const(*m_table).find(plot, name) : nullptr;
    mpXFormula->setText(entry ? entry->xFormula : QString());
    mpYFormula->setText(entry ? entry->yFormula : QString());
}

void ShiftCoordDlg::fill(Plot* plot)
{
    // Comes first because showFormulas() gets its plot from plot().
    m_plot.keep(plot);
    mpCurveName->clear();
    mpXFormula->clear();
    mpYFormula->clear();
    if (plot) {
        mpCurveName->addItems(curveNames(*plot));
        if (mpCurveName->count() > 0)
            showFormulas(mpCurveName->itemText(0));
    }
    mpXFormula->setFocus();
}

void ShiftCoordDlg::curveActivated(int index)
{
    showFormulas(mpCurveName->itemText(index));
    mpXFormula->setFocus();
}

void ShiftCoordDlg::apply()
{
    const Plot* plot = this->plot();
    // A plot that is gone must not key an entry: a later plot at the same
    // address would inherit its formulas.
    if (!plot || !m_table || mpCurveName->count() == 0)
        return;
    const QString name = mpCurveName->currentText();
    const QString x = mpXFormula->text();
    const QString y = mpYFormula->text();
    if (CoordShiftEntry* entry = m_table->find(plot, name)) {
        // Clearing both fields removes the entry; if one still has text, the entry stays with the
        // other formula empty.
        if (x.isEmpty() && y.isEmpty()) {
            m_table->remove(plot, name);
        } else {
            entry->xFormula = x;
            entry->yFormula = y;
        }
    } else if (!x.isEmpty() || !y.isEmpty()) {
        // A curve without an entry gets one only when at least one formula was typed, so applying
        // two blank fields adds nothing.
        m_table->add(plot, name, x, y);
    }
    if (m_view)
        m_view->requestRedraw();
}

void ShiftCoordDlg::okClicked()
{
    apply();
    accept();
}

} // namespace Zp2d
