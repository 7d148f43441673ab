// The lists of the four analysis pages: one technology output or input per
// fixed-width line, the value of the current line in the page's field, and
// Update writing the field back into the technology or the controller.

#include <zp2d/dialogs/prodmode/prodmodedialog.h>

#include <zp2d/qtzpktf/ktftechnology.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>

#include <iostream>

namespace Zp2d {

namespace {

QString tr2(const char* source)
{
    return QCoreApplication::translate("ProdModeDlg", source);
}

QString quoted(const QString& name)
{
    return QStringLiteral("\"%1\"").arg(name);
}

QString valueLine(const QString& name, double value)
{
    return QString::asprintf("%-34s%10g", quoted(name).toLatin1().constData(), value);
}

QString countLine(const QString& name, int count)
{
    return QString::asprintf("%-38s%3d", quoted(name).toLatin1().constData(), count);
}

QString number6(double value)
{
    return QString::number(value, 'g', 6);
}

double numberOf(const QString& text)
{
    bool ok = false;
    const double x = text.toDouble(&ok);
    return ok ? x : 0.0;
}

// Line 1 selected and current; its current-line handler runs.
void selectFirst(QListWidget* list)
{
    if (list->count() == 0)
        return;
    list->setCurrentRow(0);
    list->item(0)->setSelected(true);
}

// Replaces the current line's text with the guard lowered.
void rewriteCurrent(QListWidget* list, bool& guard, const QString& line)
{
    QListWidgetItem* item = list->currentItem();
    if (!item)
        return;
    guard = false;
    item->setText(line);
    guard = true;
}

// The failure analysis and synthesis pages keep one number an output: the
// failed value and the target.
struct OutputValue {
    double KTFOutput::*value;
    double (KTFTechnology::*get)(const QString&, bool*) const;
    void (KTFTechnology::*set)(const QString&, double);
    const char* setterName; // in the message for an unknown output
};
constexpr OutputValue kFailedValue = {&KTFOutput::failed, &KTFTechnology::getOutputFailed,
                                      &KTFTechnology::setOutputFailed, "KTFTechnology::setOutputFailed"};
constexpr OutputValue kTargetValue = {&KTFOutput::target, &KTFTechnology::getOutputTarget,
                                      &KTFTechnology::setOutputTarget, "KTFTechnology::setOutputTarget"};

// One value line an output, without the current-line handler running;
// the first output's value in the field. The output count.
int fillOutputValues(QListWidget* list, QLineEdit* field, const OutputValue& kind)
{
    const bool blocked = list->blockSignals(true);
    list->clear();
    const KTFTechnology* technology = ktf_technology();
    const int n = technology ? technology->outputCount : 0;
    for (int i = 0; i < n; ++i)
        list->addItem(valueLine(technology->outputs[i].name, technology->outputs[i].*kind.value));
    list->blockSignals(blocked);
    if (n > 0)
        field->setText(number6(technology->outputs[0].*kind.value));
    return n;
}

// The value of the output in the field, when the output has one.
void showOutputValue(const QString& name, QLineEdit* field, const OutputValue& kind)
{
    const KTFTechnology* technology = ktf_technology();
    bool ok = false;
    const double value = technology && !name.isEmpty() ? (technology->*kind.get)(name, &ok) : 0.0;
    if (ok)
        field->setText(number6(value));
}

// The field's number into the current line's output and the line.
void applyOutputValue(QListWidget* list, QLineEdit* field, bool& guard, const QString& name, const OutputValue& kind)
{
    KTFTechnology* technology = ktf_technology();
    if (!technology || name.isEmpty())
        return;
    if (technology->findOutput(name) < 0) {
        std::cerr << kind.setterName << ": no such output: " << name.toStdString() << std::endl;
        return;
    }
    const double value = numberOf(field->text());
    (technology->*kind.set)(name, value);
    rewriteCurrent(list, guard, valueLine(name, value));
}

} // namespace

// ---- failure analysis

void ProdModeDialog::fillFailureList()
{
    fillOutputValues(mpFAList, mpFAValue, kFailedValue);
    mpFAMethod->setCurrentIndex(1);
    selectFirst(mpFAList);
    mpFAStatLbl->setText(tr2("Failure Analysis Ready"));
}

void ProdModeDialog::onFailureRowChanged(const QString& line)
{
    if (m_failureListGuard)
        showOutputValue(nameFromLine(line), mpFAValue, kFailedValue);
}

void ProdModeDialog::applyFailedValue()
{
    if (QListWidgetItem* item = mpFAList->currentItem())
        applyOutputValue(mpFAList, mpFAValue, m_failureListGuard, nameFromLine(item->text()), kFailedValue);
}

// ---- calibration

void ProdModeDialog::fillCalibrationList()
{
    QListWidget* list = mpCalList;
    const bool blocked = list->blockSignals(true);
    list->clear();
    const KTFTechnology* technology = ktf_technology();
    const int n = technology ? technology->inputCount : 0;
    int firstCount = -1;
    for (int i = 0; i < n; ++i) {
        const QString& name = technology->inputs[i].name;
        const ProdControllerWidget* c = findController(name);
        // An input past the last controller has no count of its own.
        const int count = c ? c->calibrationCount() : 0;
        if (i == 0)
            firstCount = count;
        list->addItem(countLine(name, count));
    }
    list->blockSignals(blocked);
    mpCalDivs->setText(QString::number(firstCount));
    selectFirst(list);
    mpCalStatLbl->setText(tr2("Calibration Ready"));
}

void ProdModeDialog::onCalibrationRowChanged(const QString& line)
{
    if (!m_calibrationListGuard)
        return;
    if (const ProdControllerWidget* c = findController(nameFromLine(line)))
        mpCalDivs->setText(QString::number(c->calibrationCount()));
}

void ProdModeDialog::onCalibrationUpdate()
{
    QListWidgetItem* item = mpCalList->currentItem();
    if (!item)
        return;
    const QString name = nameFromLine(item->text());
    ProdControllerWidget* c = name.isEmpty() ? nullptr : findController(name);
    if (!c)
        return;
    bool ok = false;
    int count = mpCalDivs->text().toInt(&ok);
    if (!ok || count < 0)
        count = 0;
    c->setCalibrationCount(count);
    rewriteCurrent(mpCalList, m_calibrationListGuard, countLine(name, count));
}

// ---- synthesis

void ProdModeDialog::fillSynthesisList()
{
    const int n = fillOutputValues(mpSynthList, mpSynthTargetVal, kTargetValue);
    if (n > 0) {
        // The synthesised value of the current line (line 1), so the two
        // fields speak of the same output.
        const KTFTechnology* technology = ktf_technology();
        const double value = synthesisValue ? synthesisValue(technology->outputs[0].name) : 0.0;
        mpSynthCurVal->setText(number6(value));
    }
    selectFirst(mpSynthList);
    mpSynthStatLbl->setText(tr2("Synthesis Ready"));
}

void ProdModeDialog::onSynthesisRowChanged(const QString& line)
{
    if (m_synthesisListGuard)
        showOutputValue(nameFromLine(line), mpSynthTargetVal, kTargetValue);
}

void ProdModeDialog::applyTargetValue()
{
    if (QListWidgetItem* item = mpSynthList->currentItem())
        applyOutputValue(mpSynthList, mpSynthTargetVal, m_synthesisListGuard, nameFromLine(item->text()),
                         kTargetValue);
}

void ProdModeDialog::onDisposition()
{
    const KTFTechnology* technology = ktf_technology();
    if (!technology)
        return;
    constexpr int kCs = 2;
    for (int i = 0; i < mpSynthList->count(); ++i) {
        QListWidgetItem* item = mpSynthList->item(i);
        const QString name = nameFromLine(item->text());
        double limits[kSpcLimitCount] = {};
        int set[kSpcLimitCount] = {};
        if (!technology->getSpcLimits(name, limits, set))
            continue;
        item->setText(valueLine(name, set[kCs] ? limits[kCs] : 0.0));
    }
}

// ---- yield analysis

void ProdModeDialog::fillYieldList()
{
    static const char* const kKinds[] = {"None", "Gaussian", "Exponential", "LogNormal", "Gamma"};
    constexpr int kKindCount = int(sizeof(kKinds) / sizeof(kKinds[0]));
    QListWidget* list = mpYAList;
    const bool blocked = list->blockSignals(true);
    list->clear();
    KTFTechnology* technology = ktf_technology();
    const int n = technology ? technology->inputCount : 0;
    for (int i = 0; i < n; ++i) {
        const QString name = technology->inputs[i].name;
        // Corrects an exponential distribution whose mean is not its sdev.
        const KTFDistribution d = technology->getInputDistribution(name);
        const QString kind = d.kind >= 0 && d.kind < kKindCount ? tr2(kKinds[d.kind]) : QString();
        list->addItem(QString::asprintf("%-32s  %11s", quoted(name).toLatin1().constData(),
                                        kind.toLatin1().constData()));
    }
    list->blockSignals(blocked);
    mpYANumSamples->setText(QStringLiteral("5000"));
    selectFirst(list);
    mpYAStatLbl->setText(tr2("Yield Analysis Ready"));
}

} // namespace Zp2d
