#include "inputrangedlg.h"

#include "prodmodedialog.h"
#include "setuprows.h"

#include <ktftechnology.h>
#include <messagesink.h>
#include <plot.h>
#include <qtzpapp.h>
#include <zp2dplugin.h>
#include <zp2dview.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace Zp2d {

namespace {

QString formText(const char* source)
{
    return QCoreApplication::translate("InputRangeDlgBase", source);
}

QString ownText(const char* source)
{
    return QCoreApplication::translate("InputRangeDlg", source);
}

template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QHBoxLayout* row(QVBoxLayout* top, const char* name)
{
    auto* r = new QHBoxLayout;
    r->setObjectName(QLatin1String(name));
    r->setSpacing(6);
    top->addLayout(r);
    return r;
}

void spacer(QHBoxLayout* r)
{
    r->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

QLabel* label(QWidget* parent, const char* name, const char* text)
{
    return named(new QLabel(formText(text), parent), name);
}

} // namespace

InputRangeDlg::InputRangeDlg(ProdModeDialog* owner) : RowSetupDlg(owner, "InputRangeDlg"), m_owner(owner)
{
    buildForm();
    connect(mpOk, &QPushButton::clicked, this, &InputRangeDlg::onOk);
    connect(mpCancel, &QPushButton::clicked, this, &InputRangeDlg::onCancel);
    connect(mpApply, &QPushButton::clicked, this, &InputRangeDlg::apply);
    connect(mpUpdate, &QPushButton::clicked, this, &InputRangeDlg::onUpdate);
    connect(mpList, &QListWidget::currentTextChanged, this, &InputRangeDlg::onCurrentTextChanged);
    if (CZP2DPlugin* plugin = CZP2DPlugin::instance())
        if (QtZpApp* monitor = plugin->monitor())
            m_plots = &monitor->plots;
    m_modified = false;
}

InputRangeDlg::~InputRangeDlg() = default;

void InputRangeDlg::buildForm()
{
    setObjectName(QStringLiteral("InputRangeDlgBase"));
    resize(480, 332);
    setWindowTitle(formText("Input Ranges"));
    auto* top = new QVBoxLayout(this);
    top->setObjectName(QStringLiteral("vboxLayout"));
    top->setSpacing(6);
    top->setContentsMargins(11, 11, 11, 11);

    QHBoxLayout* r = row(top, "hboxLayout");
    r->addWidget(label(this, "mpNameLbl1", "Name"));
    spacer(r);
    r->addWidget(label(this, "mpMinLbl1", "Min"));
    spacer(r);
    r->addWidget(label(this, "mpMaxLbl1", "Max"));
    spacer(r);
    r->addWidget(label(this, "mpNominalLbl1", "Nominal"));

    mpList = named(new QListWidget(this), "mpList");
    top->addWidget(mpList);

    r = row(top, "hboxLayout1");
    r->addWidget(label(this, "mpNameLbl2", "Name:"));
    mpName = named(new QLineEdit(this), "mpName");
    mpName->setReadOnly(true);
    r->addWidget(mpName);
    spacer(r);

    r = row(top, "hboxLayout2");
    r->addWidget(label(this, "mpMinLbl2", "Min:"));
    mpMin = named(new QLineEdit(this), "mpMin");
    r->addWidget(mpMin);
    spacer(r);
    r->addWidget(label(this, "mpMaxLbl2", "Max:"));
    mpMax = named(new QLineEdit(this), "mpMax");
    r->addWidget(mpMax);
    spacer(r);
    r->addWidget(label(this, "mpNominalLbl2", "Nominal:"));
    mpNominal = named(new QLineEdit(this), "mpNominal");
    r->addWidget(mpNominal);

    r = row(top, "hboxLayout3");
    mpUpdate = named(new QPushButton(formText("&Update"), this), "mpUpdate");
    mpUpdate->setShortcut(QKeySequence(QStringLiteral("Alt+U")));
    r->addWidget(mpUpdate);
    spacer(r);
    mpOk = named(new QPushButton(formText("OK"), this), "mpOk");
    mpOk->setDefault(true);
    r->addWidget(mpOk);
    mpCancel = named(new QPushButton(formText("Cancel"), this), "mpCancel");
    r->addWidget(mpCancel);
    mpApply = named(new QPushButton(formText("&Apply"), this), "mpApply");
    mpApply->setShortcut(QKeySequence(QStringLiteral("Alt+A")));
    r->addWidget(mpApply);

    auto* validator = new QDoubleValidator(this);
    mpMin->setValidator(validator);
    mpMax->setValidator(validator);
    mpNominal->setValidator(validator);
    mpList->setFont(setupListFont(font()));
}

QString InputRangeDlg::rowText(const QString& name, double min, double max, double nominal)
{
    const QByteArray quoted = QStringLiteral("\"%1\"").arg(name).toLatin1();
    return QString::asprintf("%-27s%17g%17g%17g", quoted.constData(), min, max, nominal);
}

void InputRangeDlg::fillList(const QString& preferred)
{
    m_modified = false;
    mpList->clear();
    const KTFTechnology* technology = ktf_technology();
    const int n = technology ? technology->inputCount : 0;
    for (int i = 0; i < n; ++i) {
        const QString& name = technology->inputs[i].name;
        double low = 0.0;
        double high = 0.0;
        technology->getInputRange(name, &low, &high);
        mpList->addItem(rowText(name, low, high, technology->getInputNominal(name)));
    }
    if (!preferred.isEmpty())
        showInput(preferred);
    else if (n > 0)
        showInput(technology->inputs[0].name);
}

void InputRangeDlg::showInput(const QString& name)
{
    const KTFTechnology* technology = ktf_technology();
    if (!technology)
        return;
    double low = 0.0;
    double high = 0.0;
    if (!technology->getInputRange(name, &low, &high))
        return;
    const double nominal = technology->getInputNominal(name);
    for (int i = 0; i < mpList->count(); ++i) {
        QListWidgetItem* item = mpList->item(i);
        if (item->text().contains(name)) {
            mpList->clearSelection();
            item->setSelected(true);
            break;
        }
    }
    mpName->setText(name);
    mpMin->setText(setupNumberText(low));
    mpMax->setText(setupNumberText(high));
    mpNominal->setText(setupNumberText(nominal));
}

void InputRangeDlg::onCurrentTextChanged(const QString& text)
{
    if (text.isEmpty())
        return;
    const SetupRow parsed = parseSetupRow(text);
    mpName->setText(parsed.name);
    QLineEdit* fields[] = {mpMin, mpMax, mpNominal};
    for (int i = 0; i < 3; ++i)
        fields[i]->setText(setupNumberText(setupNumber(parsed.fields.value(i))));
}

void InputRangeDlg::onUpdate()
{
    const QString name = mpName->text();
    QListWidgetItem* item = mpList->currentItem();
    if (!item)
        return;
    item->setText(rowText(name, setupNumber(mpMin->text()), setupNumber(mpMax->text()),
                          setupNumber(mpNominal->text())));
    m_modified = true;
}

void InputRangeDlg::apply()
{
    KTFTechnology* technology = ktf_technology();
    QString selected;
    bool anySelected = false;
    for (int i = 0; i < mpList->count(); ++i) {
        QListWidgetItem* item = mpList->item(i);
        const SetupRow parsed = parseSetupRow(item->text());
        if (item->isSelected()) {
            selected = parsed.name;
            anySelected = true;
        }
        const double min = setupNumber(parsed.fields.value(0));
        const double max = setupNumber(parsed.fields.value(1));
        const double nominal = setupNumber(parsed.fields.value(2));
        if (nominal >= min && nominal <= max && min < max) {
            if (technology && technology->findInput(parsed.name) >= 0) {
                technology->setInputRange(parsed.name, min, max);
                technology->setInputNominal(parsed.name, nominal);
            } else if (technology) {
                // Reports the unknown name; the row is skipped.
                technology->setInputRange(parsed.name, min, max);
            }
        } else {
            messageBox(BoxInformation, ownText("Zephrane Information"),
                       ownText("Invalid values were given for\n%1\nCheck that min<=nom, nom<=max and min<max")
                           .arg(parsed.name));
        }
    }
    if (m_plots) {
        for (Plot* plot : *m_plots)
            if (plot && plot->type == PlotTypeRsm && plot->view)
                plot->view->requestRedraw();
    }
    if (anySelected)
        showInput(selected);
    if (m_owner)
        m_owner->setupControllers();
    m_modified = false;
}

} // namespace Zp2d
