/*
 * Lists the technology's outputs with their measured and modelled results and lets the measured
 * ones be edited. The rows' text is the working copy: fillList writes it from the technology,
 * updateLine changes one row, and applyResults reads every row back and stores it. formatLine and
 * parseLine are therefore a pair, and the order of the columns is an agreement between them and
 * the code that picks fields by index. Nothing reaches the technology before Apply or OK.
 */
#include <zp2d/dialogs/prodmode/experresultsdlg.h>

#include <zp2d/dialogs/prodmode/setupform.h>
#include <zp2d/dialogs/prodmode/setuprows.h>

#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/qtzpktf/ktfrsm.h>
#include <zp2d/qtzpktf/ktftechnology.h>

#include <QCoreApplication>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace Zp2d {

namespace {

// Characters of a result line: the quoted name, then four numbers
// right-aligned in fields of this width.
constexpr int kNameWidth = 30;
// Wide enough for any number in %g's default form, which takes at most 13 characters, so
// neighbouring columns keep a blank between them and can be split again.
constexpr int kValueWidth = 16;

} // namespace

ExperResultsDlg::ExperResultsDlg(QWidget* parent) : QDialog(parent)
{
    buildForm();
    connect(mpOk, &QPushButton::clicked, this, &ExperResultsDlg::onOk);
    connect(mpCancel, &QPushButton::clicked, this, &ExperResultsDlg::reject);
    connect(mpApply, &QPushButton::clicked, this, &ExperResultsDlg::applyResults);
    connect(mpUpdate, &QPushButton::clicked, this, &ExperResultsDlg::updateLine);
    connect(mpList, &QListWidget::currentTextChanged, this, &ExperResultsDlg::showSelected);
    // True lets showSelected react; updateLine lowers it for a moment while it rewrites a row.
    m_selectionGuard = true;
    mpExperResult->setValidator(new QDoubleValidator(this));
}

ExperResultsDlg::~ExperResultsDlg() = default;

void ExperResultsDlg::buildForm()
{
    if (objectName().isEmpty())
        setObjectName(QStringLiteral("ExperResultsDlgBase"));
    SetupForm form(this, "ExperResultsDlgBase", "Experimental Results", 577, 272);

    mpList = form.list();
    // The columns of formatLine's lines.
    constexpr int kValue1 = kNameWidth;
    // The columns start at characters 30, 46, 62 and 78, and the last ends at 94. They follow from
    // the widths formatLine uses, so headings and rows move together.
    constexpr int kValue2 = kValue1 + kValueWidth;
    constexpr int kValue3 = kValue2 + kValueWidth;
    constexpr int kValue4 = kValue3 + kValueWidth;
    form.headings("hboxLayout", mpList,
                  {{"mpModelNameLbl", "Model Name:", 0, kNameWidth, false},
                   {"mpExperResultLbl", "Experimental\nResult:", kValue1, kValue2, true},
                   {"mpModeledResultLbl", "Modeled\nResult:", kValue2, kValue3, true},
                   {"mpErrorDeltaLbl", "Error\nDelta:", kValue3, kValue4, true},
                   {"mpPredictValLbl", "Predicted\nValue:", kValue4, kValue4 + kValueWidth, true}});
    // A placeholder row; the first fillList, run when the dialog is shown, clears it.
    mpList->addItem(QStringLiteral("New Item"));

    QHBoxLayout* r = form.row("hboxLayout1");
    mpExperResult = form.field(r, "mpExperResult2Lbl", "Experimental Result:", "mpExperResult");
    SetupForm::spacer(r, 111, 21);

    const SetupForm::Buttons buttons = form.buttons("hboxLayout2", 160, 31);
    mpUpdate = buttons.update;
    mpOk = buttons.ok;
    mpCancel = buttons.cancel;
    mpApply = buttons.apply;
}

// Fields after the name are measured, modelled, difference and predicted value, at index 0 to 3
// once parsed. A measured 5 against a modelled 4 gives 5, 4, 1, 5. Without a measurement the first
// reads None and the difference is 0.
QString ExperResultsDlg::formatLine(const QString& name, bool hasResult, double experimental, double modelled,
                                    double corrected)
{
    const QByteArray quoted = QStringLiteral("\"%1\"").arg(name).toLatin1();
    if (hasResult)
        return QString::asprintf("%-*s%*g%*g%*g%*g", kNameWidth, quoted.constData(), kValueWidth, experimental,
                                 kValueWidth, modelled, kValueWidth, experimental - modelled, kValueWidth, corrected);
    return QString::asprintf("%-*s%*s%*g%*g%*g", kNameWidth, quoted.constData(), kValueWidth, "None", kValueWidth,
                             modelled, kValueWidth, 0.0, kValueWidth, corrected);
}

QString ExperResultsDlg::parseLine(const QString& line, QStringList* fields)
{
    SetupRow parsed = parseSetupRow(line);
    if (fields)
        *fields = parsed.fields;
    return parsed.name;
}

// The response surface's value at its nominal point, or 0 when the output has no slot or the slot
// holds no surface.
double ExperResultsDlg::modelledValue(const QString& name)
{
    const int slot = ktf_findrsm(name);
    const KTFStructure* data = slot >= 0 ? ktf_slot(slot) : nullptr;
    return data && data->rsm ? ktfrsm_evalnominal(*data->rsm) : 0.0;
}

// Rebuilds all rows from the technology, so edits not yet applied are lost. An empty name selects
// the first output; without outputs the list stays empty.
void ExperResultsDlg::fillList(const QString& name)
{
    mpList->clear();
    const KTFTechnology* technology = ktf_technology();
    const int n = technology ? technology->outputCount : 0;
    for (int i = 0; i < n; ++i) {
        const QString& output = technology->outputs[i].name;
        double result = 0.0;
        const bool has = technology->hasExperimentalResult(output, &result);
        const double modelled = modelledValue(output);
        // The predicted value is the measured result where there is one, else the model's.
        mpList->addItem(formatLine(output, has, result, modelled, has ? result : modelled));
    }
    if (!name.isEmpty())
        selectOutput(name);
    else if (n > 0)
        selectOutput(technology->outputs[0].name);
}

// An unknown name leaves the field as it was. An output without a result shows "?", which is not a
// number, so pressing Update on it changes nothing.
void ExperResultsDlg::showResultOf(const QString& name)
{
    const KTFTechnology* technology = ktf_technology();
    if (!technology || technology->findOutput(name) < 0) {
        if (technology)
            technology->hasExperimentalResult(name, nullptr); // reports the unknown name
        return;
    }
    double result = 0.0;
    if (technology->hasExperimentalResult(name, &result))
        mpExperResult->setText(QString::number(result, 'g', 6));
    else
        mpExperResult->setText(QStringLiteral("?"));
}

void ExperResultsDlg::selectOutput(const QString& name)
{
    mpList->clearSelection();
    for (int i = 0; i < mpList->count(); ++i) {
        if (mpList->item(i)->text().contains(name)) {
            mpList->item(i)->setSelected(true);
            break;
        }
    }
    // Selecting an item does not make it the current one, so currentTextChanged cannot be relied
    // on to fill the field.
    showResultOf(name);
}

void ExperResultsDlg::showSelected(const QString& line)
{
    // The line is empty when the list has no current item.
    if (!m_selectionGuard || line.isEmpty())
        return;
    // The value comes from the technology, not from the row, so a row edited but not applied shows
    // its stored result here.
    showResultOf(parseLine(line, nullptr));
}

void ExperResultsDlg::updateLine()
{
    QListWidgetItem* last = nullptr;
    // Searches from the end, so the lowest selected row is the one changed.
    for (int i = mpList->count() - 1; i >= 0 && !last; --i)
        if (mpList->item(i)->isSelected())
            last = mpList->item(i);
    if (!last)
        return;
    QStringList fields;
    const QString name = parseLine(last->text(), &fields);
    // The modelled value is taken from the row and not computed again; formatLine needs it for the
    // new difference.
    const double modelled = setupNumber(fields.value(1));
    bool ok = false;
    const double typed = mpExperResult->text().toDouble(&ok);
    if (!ok)
        return;
    // With the guard down, showSelected cannot replace the typed number by the stored one while
    // the row's text changes.
    m_selectionGuard = false;
    last->setText(formatLine(name, true, typed, modelled, typed));
    m_selectionGuard = true;
}

// Stores the rows one by one, then rebuilds the list. Since the numbers are read from the text,
// they carry the six significant digits that %g prints.
void ExperResultsDlg::applyResults()
{
    KTFTechnology* technology = ktf_technology();
    if (!technology)
        return;
    const QString none = QCoreApplication::translate("ExperResultsDlg", "None");
    QString selected;
    for (int i = 0; i < mpList->count(); ++i) {
        QStringList fields;
        const QString name = parseLine(mpList->item(i)->text(), &fields);
        // Remembered by name, because fillList deletes the items. If none is selected the name
        // stays empty and the first output is chosen.
        if (mpList->item(i)->isSelected())
            selected = name;
        // A row without a measurement stores nothing, so neither a result nor a shift is written
        // for it.
        if (fields.value(0) == none)
            continue;
        if (technology->findOutput(name) < 0) {
            technology->setExperimentalResult(name, 0.0); // reports the unknown name
            continue;
        }
        technology->setExperimentalResult(name, setupNumber(fields.value(0)));
        const int slot = ktf_findrsm(name);
        KTFStructure* data = slot >= 0 ? ktf_slot(slot) : nullptr;
        // Field 2 is measured minus modelled: with 5 measured and 4 modelled, the surface gets a
        // shift of 1. An output without a surface keeps just its result.
        if (data && data->rsm)
            data->rsm->measuredShift = setupNumber(fields.value(2));
    }
    fillList(selected);
}

void ExperResultsDlg::onOk()
{
    // Stored before the dialog closes, so whoever waits for accept finds the new results in place.
    applyResults();
    accept();
}

void ExperResultsDlg::showEvent(QShowEvent* event)
{
    // Refilled before the base class handles the event, so the dialog opens with the technology's
    // present values and not those of its last use.
    fillList(QString());
    QDialog::showEvent(event);
}

} // namespace Zp2d
