/*
 * Two modal forms hold the typed texts in their widgets, and the caller reads them through the
 * getters after the form has been accepted. OK and Cancel map straight to accept and reject, so an
 * accepted form may still hold empty fields. The function form fills its quantity list once, while
 * it is built, and a name chosen there is inserted into the definition text.
 */
#include <zp2d/dialogs/functions/functionadddlgs.h>

#include "ui_functionadddlgbase.h"
#include "ui_macroadddlgbase.h"

#include <zp2d/cmdlang/functionstore.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/graphics/utils.h>
#include <zp2d/graphics/zp2dview.h>

#include <QStringList>

namespace Zp2d {

MacroAddDlg::MacroAddDlg(QWidget* parent) : QDialog(parent), m_ui(std::make_unique<Ui::MacroAddDlgBase>())
{
    m_ui->setupUi(this);
    connect(m_ui->mpOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->mpCancel, &QPushButton::clicked, this, &QDialog::reject);
}

MacroAddDlg::~MacroAddDlg() = default;

QString MacroAddDlg::name() const
{
    return m_ui->mpName->text();
}

QString MacroAddDlg::definition() const
{
    return m_ui->mpDefinition->text();
}

FunctionAddDlg::FunctionAddDlg(QWidget* parent, CView* view)
    : QDialog(parent), m_ui(std::make_unique<Ui::FunctionAddDlgBase>())
{
    // This is class-wide state that the caller must have set beforehand; a later change of type
    // does not refill the list.
    const FunctionType type = FunctionStore::currentFunctionType;
    m_ui->setupUi(this);
    connect(m_ui->mpOk, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_ui->mpCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(m_ui->mpQuantity, &QComboBox::textActivated, this,
            &FunctionAddDlg::onQuantityActivated);
    if (!view)
        return;
    QStringList names;
    const int count = type == Graph ? collectElectricals(view, names)
                                    : collectImpurities(view, names, PlotTypeMesh, false);
    // The collected count bounds what is offered, so names beyond it would stay out of the list.
    m_ui->mpQuantity->addItems(names.mid(0, count));
}

FunctionAddDlg::~FunctionAddDlg() = default;

QString FunctionAddDlg::name() const
{
    return m_ui->mpName->text();
}

QString FunctionAddDlg::definition() const
{
    return m_ui->mpDefinition->text();
}

QString FunctionAddDlg::units() const
{
    return m_ui->mpUnits->text();
}

void FunctionAddDlg::onQuantityActivated(const QString& text)
{
    m_ui->mpDefinition->insert(text);
}

} // namespace Zp2d
