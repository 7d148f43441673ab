// The lists of the four analysis pages: one technology output or input per
// fixed-width line, the value of the current line in the page's field, and
// Update writing the field back into the technology or the controller.

#include "prodmodedialog.h"

#include <ktftechnology.h>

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

} // namespace

// ---- failure analysis

void ProdModeDialog::fillFailureList()
{
    QListWidget* list = mpFAList;
    const bool blocked = list->blockSignals(true);
    list->clear();
    const KTFTechnology* technology = ktf_technology();
    const int n = technology ? technology->outputCount : 0;
    for (int i = 0; i < n; ++i)
        list->addItem(valueLine(technology->outputs[i].name, technology->outputs[i].failed));
    list->blockSignals(blocked);
    if (n > 0)
        mpFAValue->setText(number6(technology->outputs[0].failed));
    mpFAMethod->setCurrentIndex(1);
    selectFirst(list);
    mpFAStatLbl->setText(tr2("Failure Analysis Ready"));
}

void ProdModeDialog::onFailureRowChanged(const QString& line)
{
    if (!m_failureListGuard)
        return;
    const KTFTechnology* technology = ktf_technology();
    const QString name = nameFromLine(line);
    bool ok = false;
    const double failed = technology && !name.isEmpty() ? technology->getOutputFailed(name, &ok) : 0.0;
    if (ok)
        mpFAValue->setText(number6(failed));
}

void ProdModeDialog::applyFailedValue()
{
    QListWidgetItem* item = mpFAList->currentItem();
    KTFTechnology* technology = ktf_technology();
    if (!item || !technology)
        return;
    const QString name = nameFromLine(item->text());
    if (name.isEmpty())
        return;
    if (technology->findOutput(name) < 0) {
        std::cerr << "KTFTechnology::setOutputFailed: no such output: " << name.toStdString() << std::endl;
        return;
    }
    const double value = numberOf(mpFAValue->text());
    technology->setOutputFailed(name, value);
    rewriteCurrent(mpFAList, m_failureListGuard, valueLine(name, value));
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
    QListWidget* list = mpSynthList;
    const bool blocked = list->blockSignals(true);
    list->clear();
    const KTFTechnology* technology = ktf_technology();
    const int n = technology ? technology->outputCount : 0;
    for (int i = 0; i < n; ++i)
        list->addItem(valueLine(technology->outputs[i].name, technology->outputs[i].target));
    list->blockSignals(blocked);
    if (n > 0) {
        mpSynthTargetVal->setText(number6(technology->outputs[0].target));
        // The synthesised value of the current line (line 1), so the two
        // fields speak of the same output.
        const double value = synthesisValue ? synthesisValue(technology->outputs[0].name) : 0.0;
        mpSynthCurVal->setText(number6(value));
    }
    selectFirst(list);
    mpSynthStatLbl->setText(tr2("Synthesis Ready"));
}

void ProdModeDialog::onSynthesisRowChanged(const QString& line)
{
    if (!m_synthesisListGuard)
        return;
    const KTFTechnology* technology = ktf_technology();
    const QString name = nameFromLine(line);
    bool ok = false;
    const double target = technology && !name.isEmpty() ? technology->getOutputTarget(name, &ok) : 0.0;
    if (ok)
        mpSynthTargetVal->setText(number6(target));
}

void ProdModeDialog::applyTargetValue()
{
    QListWidgetItem* item = mpSynthList->currentItem();
    KTFTechnology* technology = ktf_technology();
    if (!item || !technology)
        return;
    const QString name = nameFromLine(item->text());
    if (name.isEmpty())
        return;
    if (technology->findOutput(name) < 0) {
        std::cerr << "KTFTechnology::setOutputTarget: no such output: " << name.toStdString() << std::endl;
        return;
    }
    const double value = numberOf(mpSynthTargetVal->text());
    technology->setOutputTarget(name, value);
    rewriteCurrent(mpSynthList, m_synthesisListGuard, valueLine(name, value));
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
