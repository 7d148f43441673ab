/*
 * Lays out one row per optimiser setting, with a field for the requested number and one for the
 * figure of the last run, and turns the accepted numbers into an optimiser problem. The
 * constructor fills the settings and the requested column from one table, OK copies that column
 * back into the settings, and buildProblem hands the settings on. Results take a separate path:
 * they go into the second column and leave the settings alone.
 */
#include <zp2d/dialogs/prodmode/optimsetupdlg.h>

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
    const char* name;
    double initial;
};

// Row k here is also index k of requested, current and m_values, and entry k + 1 of a result
// array. Moving a row therefore moves its number for lmopt_buildproblem too.
const Row kRows[kOptimUserSettingCount] = {
    {"Max num of iterations:", "mpMaxIter", 100},
    {"Norm of gradient bound:", "mpNormGrad", 0.0001},
    {"Sum of squares difference:", "mpSumSq", 1e-11},
    {"Marquardt initial value:", "mpMarqInit", 0.1},
    {"Marquardt scale factor:", "mpMarqScale", 2},
    {"Marquardt upper bound:", "mpMarqUpper", 1000},
    {"Switch:", "mpSwitch", 0.1},
    {"Maximum Jacobian:", "mpJacoMax", 100},
    {"Maximum RMS error:", "mpRmsMax", 0.01},
    {"Maximum average error:", "mpAverrMax", 0.01},
    {"Maximum maximum error:", "mpMaxerrMax", 0.01},
    {"Maximum Iteration:", "mpMaxJacoIter", 50},
    {"Noise level:", "mpNoiseLvl", 1e-18},
    {"Normalization coefficient:", "mpNormCoeff", 0.01},
    {"Error ceiling:", "mpErrorCeil", 100},
};

QString formText(const char* source)
{
    return QCoreApplication::translate("OptimSetupDlgBase", source);
}

} // namespace

OptimSetupDlg::OptimSetupDlg(QWidget* parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("OptimSetupDlgBase"));
    setWindowTitle(formText("Optimizer Setup"));
    resize(492, 514);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));
    grid->setSpacing(6);
    grid->setContentsMargins(11, 11, 11, 11);
    auto* validator = new QDoubleValidator(this);
    for (int k = 0; k < kOptimUserSettingCount; ++k) {
        auto* label = new QLabel(formText(kRows[k].label), this);
        label->setObjectName(QLatin1String(kRows[k].name));
        label->setWordWrap(false);
        grid->addWidget(label, k, 0);
        requested[k] = new QLineEdit(this);
        requested[k]->setObjectName(QLatin1String(kRows[k].name) + QLatin1String("Def"));
        grid->addWidget(requested[k], k, 1);
        current[k] = new QLineEdit(this);
        current[k]->setObjectName(QLatin1String(kRows[k].name) + QLatin1String("Cur"));
        grid->addWidget(current[k], k, 2);
        requested[k]->setValidator(validator);
        current[k]->setValidator(validator);
        // The defaults go into m_values as well as into the fields, so buildProblem has a full set
        // before OK is ever pressed.
        m_values[k] = kRows[k].initial;
        requested[k]->setText(QString::number(m_values[k], 'g', 6));
    }
    grid->addItem(new QSpacerItem(171, 21, QSizePolicy::Expanding, QSizePolicy::Minimum), kOptimUserSettingCount, 0);
    grid->addItem(new QSpacerItem(121, 31, QSizePolicy::Expanding, QSizePolicy::Minimum), kOptimUserSettingCount, 1);
    mpOk = new QPushButton(formText("OK"), this);
    mpOk->setObjectName(QStringLiteral("mpOk"));
    mpOk->setDefault(true);
    grid->addWidget(mpOk, kOptimUserSettingCount, 2);
    // Tab runs across a row and then down: requested, current, next requested. After the loop
    // previous is the last current field, which leads on to OK.
    QWidget* previous = nullptr;
    for (int k = 0; k < kOptimUserSettingCount; ++k) {
        for (QWidget* w : {static_cast<QWidget*>(requested[k]), static_cast<QWidget*>(current[k])}) {
            if (previous)
                setTabOrder(previous, w);
            previous = w;
        }
    }
    setTabOrder(previous, mpOk);
    connect(mpOk, &QPushButton::clicked, this, &OptimSetupDlg::onOk);
}

OptimSetupDlg::~OptimSetupDlg() = default;

// Text that is not a complete number, such as an empty field or 1e, is stored as 0 and does not
// keep the earlier setting.
void OptimSetupDlg::onOk()
{
    for (int k = 0; k < kOptimUserSettingCount; ++k) {
        bool ok = false;
        const double x = requested[k]->text().toDouble(&ok);
        m_values[k] = ok ? x : 0.0;
    }
    accept();
}

void OptimSetupDlg::showResults(const double* result)
{
    if (!result)
        return;
    // Entry 0 is skipped, so the array needs kOptimUserSettingCount + 1 entries.
    for (int k = 0; k < kOptimUserSettingCount; ++k)
        current[k]->setText(QString::number(result[k + 1], 'g', 6));
}

void OptimSetupDlg::buildProblem(LmoptProblem& problem, const OptimInput* inputs, int n, const OptimOutput* outputs,
                                 int m) const
{
    lmopt_buildproblem(problem, m_values, inputs, n, outputs, m);
}

} // namespace Zp2d
