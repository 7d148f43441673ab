/*
 * Edits the five SPC limits of each technology output, with the list's text as the working copy.
 * fillList writes one row an output, and selecting a row loads that output's limits from the
 * technology into the fields. Update formats the fields back into the current row and marks the
 * window modified; the technology itself changes in apply, which parses the rows again. rowText
 * and parseSetupRow therefore have to agree on the row format, and the limits keep the order USL,
 * UCL, CS, LCL, LSL throughout.
 */
#include <zp2d/dialogs/prodmode/spclimitsdlg.h>

#include <zp2d/dialogs/prodmode/setupform.h>
#include <zp2d/dialogs/prodmode/setuprows.h>

#include <zp2d/utils/messagesink.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace Zp2d {

namespace {

// A limit's field in a row.
constexpr int kLimitWidth = 9;
// Characters of the quoted name before the limits.
constexpr int kNameWidth = 17;
// Marks a limit that is not set. Rows carry this untranslated word, and apply compares against it,
// so it must not be translated there.
const char* const kNone = "None";

QString ownText(const char* source)
{
    return QCoreApplication::translate("SpcLimitsDlg", source);
}

} // namespace

SpcLimitsDlg::SpcLimitsDlg(QWidget* parent) : RowSetupDlg(parent, "SpcLimitsDlg")
{
    // Has to come first: it creates the list and the buttons that the connections below use.
    buildForm();
    connect(mpUpdate, &QPushButton::clicked, this, &SpcLimitsDlg::onUpdate);
    connect(mpList, &QListWidget::currentRowChanged, this, &SpcLimitsDlg::onCurrentRowChanged);
    m_modified = false;
    m_updating = false;
}

SpcLimitsDlg::~SpcLimitsDlg() = default;

void SpcLimitsDlg::buildForm()
{
    setObjectName(QStringLiteral("SpcLimitsDlgBase"));
    SetupForm form(this, "SpcLimitsDlgBase", "SPC Limits", 450, 297);

    mpList = form.list();
    // Start of limit i's column, matching what rowText writes: 17 for USL, 26 for UCL, 35 for CS,
    // and 62 as the end of LSL.
    auto limit = [](int i) { return kNameWidth + i * kLimitWidth; };
    form.headings("hboxLayout", mpList,
                  {{"mpModelNameLbl1", "Model Name", 0, kNameWidth, false},
                   {"mpUSLLbl1", "USL", limit(0), limit(1), true},
                   {"mpUCLLbl1", "UCL", limit(1), limit(2), true},
                   {"mpCSLbl1", "CS", limit(2), limit(3), true},
                   {"mpLCLLbl1", "LCL", limit(3), limit(4), true},
                   {"mpLSLLbl1", "LSL", limit(4), limit(5), true}});

    QHBoxLayout* r = form.row("hboxLayout1");
    mpModelName = form.field(r, "mpModelNameLbl2", "Model Name:", "mpModelName");
    mpModelName->setReadOnly(true);

    // The position in this table is the index into limitFields and into the limits and set arrays,
    // so reordering it would store values under the wrong limit.
    const char* const fields[][3] = {{"mpUSLLbl2", "USL:", "mpUSL"},
                                     {"mpUCLLbl2", "UCL:", "mpUCL"},
                                     {"mpCSLbl2", "CS:", "mpCS"},
                                     {"mpLCLLbl2", "LCL:", "mpLCL"},
                                     {"mpLSLLbl2", "LSL:", "mpLSL"}};
    r = form.row("hboxLayout2");
    for (int i = 0; i < kSpcLimitCount; ++i) {
        // USL, UCL and CS in one row, LCL and LSL in the next.
        if (i == 3)
            r = form.row("hboxLayout3");
        // The first field of either row, USL or LCL, gets no spacer before it.
        limitFields[i] = form.field(r, fields[i][0], fields[i][1], fields[i][2], i != 0 && i != 3);
    }
    SetupForm::spacer(r);

    takeButtons(form.buttons("hboxLayout4"));
}

QString SpcLimitsDlg::rowText(const QString& name, const double limits[kSpcLimitCount],
                              const int set[kSpcLimitCount])
{
    const QByteArray quoted = QStringLiteral("\"%1\"").arg(name).toLatin1();
    QString text = QString::asprintf("%-*s", kNameWidth, quoted.constData());
    for (int i = 0; i < kSpcLimitCount; ++i) {
        // Without a blank, two neighbouring values would be read back as one field. "12.5" is
        // padded with five blanks to nine characters, while "0.0123457" already has nine and takes
        // ten with its blank, moving the rest of the row one place right.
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
    // Clearing the list reports row -1, which has no item to read.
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
        // An empty field, the word for none and text that is not a number all leave the limit
        // unset. A typed 0 is different: it is stored as a set limit with the value 0.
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
        // The name is the key for storing, so it is read from the row itself and not from the name
        // field, which shows a single output.
        const SetupRow parsed = parseSetupRow(mpList->item(i)->text());
        double limits[kSpcLimitCount] = {};
        int set[kSpcLimitCount] = {};
        for (int k = 0; k < kSpcLimitCount; ++k) {
            const QString field = parsed.fields.value(k);
            if (field == QLatin1String(kNone))
                continue;
            // The value has passed through the row's six significant digits, so 1234.567 typed in
            // the field is stored as 1234.57.
            limits[k] = setupNumber(field);
            set[k] = 1;
        }
        technology->setSpcLimits(parsed.name, limits, set);
    }
    m_modified = false;
}

} // namespace Zp2d
