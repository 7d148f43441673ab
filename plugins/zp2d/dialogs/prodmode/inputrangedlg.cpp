/*
 * Edits the minimum, maximum and nominal value of each technology input as text rows. fillList()
 * writes the stored values into rows, onUpdate() rewrites the current row from the fields, and
 * apply() checks the rows, stores those that are valid and differ from the technology, then has
 * the plots of type PlotTypeRsm redrawn and the owner's controllers set up again. Until apply()
 * runs, edits exist only in the list text; m_modified records that there are some.
 */
#include <zp2d/dialogs/prodmode/inputrangedlg.h>

#include <zp2d/dialogs/prodmode/prodmodedialog.h>
#include <zp2d/dialogs/prodmode/setupform.h>
#include <zp2d/dialogs/prodmode/setuprows.h>

#include <zp2d/qtzpktf/ktftechnology.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/main/qtzpapp.h>
#include <zp2d/main/zp2dplugin.h>
#include <zp2d/graphics/zp2dview.h>

#include <QCloseEvent>
#include <QCoreApplication>
#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

namespace Zp2d {

namespace {

// Characters of a row: the quoted name, then min, max and nominal
// right-aligned in fields of this width.
constexpr int kNameWidth = 27;
// The fields follow each other without a separator. %g prints at most 13 characters, as in
// -1.23457e+300, so at least four blanks remain in front of each number.
constexpr int kValueWidth = 17;

QString ownText(const char* source)
{
    return QCoreApplication::translate("InputRangeDlg", source);
}

// Whether the row still reads as the stored values of its input would.
bool rowUnchanged(const KTFTechnology& technology, const QString& name, const QString& row)
{
    double low = 0.0;
    double high = 0.0;
    technology.getInputRange(name, &low, &high);
    // Compared as text, so a stored 0.123456789 matches a row reading 0.123457 and counts as
    // unchanged.
    return row == InputRangeDlg::rowText(name, low, high, technology.getInputNominal(name));
}

} // namespace

InputRangeDlg::InputRangeDlg(ProdModeDialog* owner) : RowSetupDlg(owner, "InputRangeDlg"), m_owner(owner)
{
    // The connections below need the widgets this creates.
    buildForm();
    connect(mpUpdate, &QPushButton::clicked, this, &InputRangeDlg::onUpdate);
    connect(mpList, &QListWidget::currentTextChanged, this, &InputRangeDlg::onCurrentTextChanged);
    // m_plots points at the monitor's own list, so apply() also sees plots opened later; it is set
    // only when both plugin and monitor exist.
    if (CZP2DPlugin* plugin = CZP2DPlugin::instance())
        if (QtZpApp* monitor = plugin->monitor())
            m_plots = &monitor->plots;
    m_modified = false;
}

InputRangeDlg::~InputRangeDlg() = default;

void InputRangeDlg::buildForm()
{
    setObjectName(QStringLiteral("InputRangeDlgBase"));
    SetupForm form(this, "InputRangeDlgBase", "Input Ranges", 480, 332);

    mpList = form.list();
    // The columns end at 27, 27 + 17 = 44, 61 and 78, the same sums rowText() produces.
    form.headings("hboxLayout", mpList,
                  {{"mpNameLbl1", "Name", 0, kNameWidth, false},
                   {"mpMinLbl1", "Min", kNameWidth, kNameWidth + kValueWidth, true},
                   {"mpMaxLbl1", "Max", kNameWidth + kValueWidth, kNameWidth + 2 * kValueWidth, true},
                   {"mpNominalLbl1", "Nominal", kNameWidth + 2 * kValueWidth, kNameWidth + 3 * kValueWidth, true}});

    QHBoxLayout* r = form.row("hboxLayout1");
    mpName = form.field(r, "mpNameLbl2", "Name:", "mpName");
    mpName->setReadOnly(true);
    SetupForm::spacer(r);

    r = form.row("hboxLayout2");
    mpMin = form.field(r, "mpMinLbl2", "Min:", "mpMin");
    mpMax = form.field(r, "mpMaxLbl2", "Max:", "mpMax", true);
    mpNominal = form.field(r, "mpNominalLbl2", "Nominal:", "mpNominal", true);

    takeButtons(form.buttons("hboxLayout3"));

    // Checks each field on its own as a number; the relation between the three is tested in
    // apply().
    auto* validator = new QDoubleValidator(this);
    mpMin->setValidator(validator);
    mpMax->setValidator(validator);
    mpNominal->setValidator(validator);
}

// fillList(), onUpdate() and rowUnchanged() share this format; a row built any other way would
// count as changed.
QString InputRangeDlg::rowText(const QString& name, double min, double max, double nominal)
{
    const QByteArray quoted = QStringLiteral("\"%1\"").arg(name).toLatin1();
    return QString::asprintf("%-*s%*g%*g%*g", kNameWidth, quoted.constData(), kValueWidth, min, kValueWidth, max,
                             kValueWidth, nominal);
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
    // An input the technology does not know leaves the list and the fields as they are.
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
    // Empty text means there is no row to show; the fields keep their content.
    if (text.isEmpty())
        return;
    const SetupRow parsed = parseSetupRow(text);
    mpName->setText(parsed.name);
    // The order of the numbers in rowText().
    QLineEdit* fields[] = {mpMin, mpMax, mpNominal};
    for (int i = 0; i < 3; ++i)
        fields[i]->setText(setupNumberText(setupNumber(parsed.fields.value(i))));
}

// Changes the row only; nothing reaches the technology before apply(), and inconsistent values are
// accepted here.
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
        // Kept for the end, where the fields are loaded again from the stored values.
        if (item->isSelected()) {
            selected = parsed.name;
            anySelected = true;
        }
        const double min = setupNumber(parsed.fields.value(0));
        const double max = setupNumber(parsed.fields.value(1));
        const double nominal = setupNumber(parsed.fields.value(2));
        // A nominal value on either limit is allowed: min 1, max 5, nominal 5 passes, while 5, 5,
        // 5 fails because the range is empty. A failing row is reported and not stored, and the
        // rows after it are still handled.
        if (nominal >= min && nominal <= max && min < max) {
            if (technology && technology->findInput(parsed.name) >= 0) {
                // Storing a nominal value resets the input's current value,
                // mean and spread: an input whose row nobody changed keeps
                // them (and its values beyond the row's six digits).
                if (!rowUnchanged(*technology, parsed.name, item->text())) {
                    technology->setInputRange(parsed.name, min, max);
                    technology->setInputNominal(parsed.name, nominal);
                }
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
    // Null entries, other plot types and plots without a view are passed over.
    if (m_plots) {
        for (Plot* plot : *m_plots)
            if (plot && plot->type == PlotTypeRsm && plot->view)
                plot->view->requestRedraw();
    }
    if (anySelected)
        showInput(selected);
    // Comes after all rows are stored, so that the controllers are set up from the new values.
    if (m_owner)
        m_owner->setupControllers();
    m_modified = false;
}

} // namespace Zp2d
