#include "spclimitsdlg.h"

#include "setuprows.h"

#include <messagesink.h>

#include <QCloseEvent>
#include <QCoreApplication>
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

// A limit's field in a row.
constexpr int kLimitWidth = 9;
const char* const kNone = "None";

QString formText(const char* source)
{
    return QCoreApplication::translate("SpcLimitsDlgBase", source);
}

QString ownText(const char* source)
{
    return QCoreApplication::translate("SpcLimitsDlg", source);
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

SpcLimitsDlg::SpcLimitsDlg(QWidget* parent) : RowSetupDlg(parent, "SpcLimitsDlg")
{
    buildForm();
    connect(mpOk, &QPushButton::clicked, this, &SpcLimitsDlg::onOk);
    connect(mpCancel, &QPushButton::clicked, this, &SpcLimitsDlg::onCancel);
    connect(mpApply, &QPushButton::clicked, this, &SpcLimitsDlg::apply);
    connect(mpUpdate, &QPushButton::clicked, this, &SpcLimitsDlg::onUpdate);
    connect(mpList, &QListWidget::currentRowChanged, this, &SpcLimitsDlg::onCurrentRowChanged);
    m_modified = false;
    m_updating = false;
}

SpcLimitsDlg::~SpcLimitsDlg() = default;

void SpcLimitsDlg::buildForm()
{
    setObjectName(QStringLiteral("SpcLimitsDlgBase"));
    resize(450, 297);
    setWindowTitle(formText("SPC Limits"));
    auto* top = new QVBoxLayout(this);
    top->setObjectName(QStringLiteral("vboxLayout"));
    top->setSpacing(6);
    top->setContentsMargins(11, 11, 11, 11);

    QHBoxLayout* r = row(top, "hboxLayout");
    r->addWidget(label(this, "mpModelNameLbl1", "Model Name"));
    const char* const heads[][2] = {
        {"mpUSLLbl1", "USL"}, {"mpUCLLbl1", "UCL"}, {"mpCSLbl1", "CS"}, {"mpLCLLbl1", "LCL"}, {"mpLSLLbl1", "LSL"}};
    for (const auto& head : heads) {
        spacer(r);
        r->addWidget(label(this, head[0], head[1]));
    }

    mpList = named(new QListWidget(this), "mpList");
    top->addWidget(mpList);

    r = row(top, "hboxLayout1");
    r->addWidget(label(this, "mpModelNameLbl2", "Model Name:"));
    mpModelName = named(new QLineEdit(this), "mpModelName");
    mpModelName->setReadOnly(true);
    r->addWidget(mpModelName);

    const char* const fields[][3] = {{"mpUSLLbl2", "USL:", "mpUSL"},
                                     {"mpUCLLbl2", "UCL:", "mpUCL"},
                                     {"mpCSLbl2", "CS:", "mpCS"},
                                     {"mpLCLLbl2", "LCL:", "mpLCL"},
                                     {"mpLSLLbl2", "LSL:", "mpLSL"}};
    r = row(top, "hboxLayout2");
    for (int i = 0; i < kSpcLimitCount; ++i) {
        if (i == 3)
            r = row(top, "hboxLayout3");
        else if (i > 0)
            spacer(r);
        r->addWidget(label(this, fields[i][0], fields[i][1]));
        limitFields[i] = named(new QLineEdit(this), fields[i][2]);
        r->addWidget(limitFields[i]);
    }
    spacer(r);

    r = row(top, "hboxLayout4");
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

    mpList->setFont(setupListFont(font()));
}

QString SpcLimitsDlg::rowText(const QString& name, const double limits[kSpcLimitCount],
                              const int set[kSpcLimitCount])
{
    const QByteArray quoted = QStringLiteral("\"%1\"").arg(name).toLatin1();
    QString text = QString::asprintf("%-17s", quoted.constData());
    for (int i = 0; i < kSpcLimitCount; ++i) {
        QString field = set[i] ? setupNumberText(limits[i]) : QLatin1String(kNone);
        // A value that needs the whole field still gets a blank before it.
        if (field.size() >= kLimitWidth)
            text += QLatin1Char(' ') + field;
        else
            text += field.rightJustified(kLimitWidth);
    }
    return text;
}

void SpcLimitsDlg::fillList(const QString& preferred)
{
    m_modified = false;
    mpList->clear();
    const KTFTechnology* technology = ktf_technology();
    const int n = technology ? technology->outputCount : 0;
    for (int i = 0; i < n; ++i) {
        const KTFOutput& out = technology->outputs[i];
        mpList->addItem(rowText(out.name, out.spc, out.spcEnabled));
    }
    if (!preferred.isEmpty())
        showOutput(preferred);
    else if (n > 0)
        showOutput(technology->outputs[0].name);
}

void SpcLimitsDlg::showOutput(const QString& name)
{
    mpModelName->setText(name);
    const KTFTechnology* technology = ktf_technology();
    double limits[kSpcLimitCount] = {};
    int set[kSpcLimitCount] = {};
    if (!technology || !technology->getSpcLimits(name, limits, set))
        return;
    for (int i = 0; i < kSpcLimitCount; ++i)
        limitFields[i]->setText(set[i] ? setupNumberText(limits[i]) : QLatin1String(kNone));
}

void SpcLimitsDlg::onCurrentRowChanged(int row)
{
    if (m_updating || row < 0 || row >= mpList->count())
        return;
    showOutput(parseSetupRow(mpList->item(row)->text()).name);
}

void SpcLimitsDlg::onUpdate()
{
    const QString name = mpModelName->text();
    QListWidgetItem* item = mpList->currentItem();
    if (!item)
        return;
    double limits[kSpcLimitCount] = {};
    int set[kSpcLimitCount] = {};
    const QString none = ownText(kNone);
    for (int i = 0; i < kSpcLimitCount; ++i) {
        const QString text = limitFields[i]->text();
        if (text.isEmpty() || text == none)
            continue;
        bool ok = false;
        const double x = text.toDouble(&ok);
        if (ok) {
            limits[i] = x;
            set[i] = 1;
        }
    }
    m_updating = true;
    item->setText(rowText(name, limits, set));
    m_modified = true;
    m_updating = false;
}

void SpcLimitsDlg::apply()
{
    KTFTechnology* technology = ktf_technology();
    if (!technology)
        return;
    for (int i = 0; i < mpList->count(); ++i) {
        const SetupRow parsed = parseSetupRow(mpList->item(i)->text());
        double limits[kSpcLimitCount] = {};
        int set[kSpcLimitCount] = {};
        for (int k = 0; k < kSpcLimitCount; ++k) {
            const QString field = parsed.fields.value(k);
            if (field == QLatin1String(kNone))
                continue;
            limits[k] = setupNumber(field);
            set[k] = 1;
        }
        technology->setSpcLimits(parsed.name, limits, set);
    }
    m_modified = false;
}

} // namespace Zp2d
