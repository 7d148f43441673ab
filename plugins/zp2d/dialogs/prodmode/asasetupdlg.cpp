/*
 * Builds a window with one labelled number field per row of a constant table and an OK button, and
 * keeps the accepted numbers for whoever runs the optimiser. The constructor fills the defaults,
 * the current values and the field texts from the same table. Typed text reaches the current
 * values through onOk, so closing the window another way leaves them as they were.
 */
#include <zp2d/dialogs/prodmode/asasetupdlg.h>

#include <QCoreApplication>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

namespace Zp2d {

namespace {

struct Row {
    const char* label;
    const char* field;
    const char* labelName;
    double initial;
};

// A row's position is the index given to value() and defaultValue(), so reordering rows changes
// which setting a caller reads.
const Row kRows[kAsaSettingCount] = {
    {"Limit Acceptances:", "mpLimitAccept", "mpLimitAcceptLbl", 10000},
    {"Limit Generated:", "mpLimitGen", "mpLimitGenLbl", 99999},
    {"Cost Precision (%):", "mpCostPrec", "mpCostPrecLbl", 5},
    {"Maximum Cost Repeat:", "mpMaxCost", "mpMaxCostLbl", 1},
    {"Number Cost Samples:", "mpNumCost", "mpNumCostLbl", 5},
    {"Cost Parameter Scale:", "mpCostParam", "mpCostParamLbl", 1},
    {"Temperature Anneal Scale:", "mpTempAnneal", "mpTempAnnealLbl", 100},
    {"Testing Frequency Modulus:", "mpTestFreq", "mpTestFreqLbl", 5},
};

QString formText(const char* source)
{
    return QCoreApplication::translate("AsaSetupDlgBase", source);
}

} // namespace

AsaSetupDlg::AsaSetupDlg(QWidget* parent) : QDialog(parent)
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("AsaSetupDlgBase"));
    setWindowTitle(formText("ASA Setup"));
    resize(399, 336);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    auto* validator = new QDoubleValidator(this);
    for (int i = 0; i < kAsaSettingCount; ++i) {
        auto* label = new QLabel(formText(kRows[i].label), this);
        label->setObjectName(QLatin1String(kRows[i].labelName));
        label->setWordWrap(false);
        grid->addWidget(label, i, 0);
        fields[i] = new QLineEdit(this);
        fields[i]->setObjectName(QLatin1String(kRows[i].field));
        fields[i]->setValidator(validator);
        grid->addWidget(fields[i], i, 1, 1, 2);
        m_defaults[i] = m_current[i] = kRows[i].initial;
        // Six significant digits: 99999 is shown in full, while a value of 1000000 would appear as
        // 1e+06.
        fields[i]->setText(QString::number(m_current[i], 'g', 6));
    }
    grid->addItem(new QSpacerItem(291, 31, QSizePolicy::Expanding, QSizePolicy::Minimum), kAsaSettingCount, 0, 1, 2);
    mpOk = new QPushButton(formText("OK"), this);
    mpOk->setObjectName(QStringLiteral("mpOk"));
    mpOk->setDefault(true);
    grid->addWidget(mpOk, kAsaSettingCount, 2);
    for (int i = 1; i < kAsaSettingCount; ++i)
        setTabOrder(fields[i - 1], fields[i]);
    setTabOrder(fields[kAsaSettingCount - 1], mpOk);
    connect(mpOk, &QPushButton::clicked, this, &AsaSetupDlg::onOk);
}

AsaSetupDlg::~AsaSetupDlg() = default;

// Text that is no number, such as an empty field or "1e", is stored as 0, not as the default or
// the previous value. The validator lets such unfinished text stand while typing, so it can still
// be there when OK is clicked.
void AsaSetupDlg::onOk()
{
    for (int i = 0; i < kAsaSettingCount; ++i) {
        bool ok = false;
        const double x = fields[i]->text().toDouble(&ok);
        m_current[i] = ok ? x : 0.0;
    }
    accept();
}

} // namespace Zp2d
