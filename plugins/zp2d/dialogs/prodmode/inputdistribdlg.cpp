/*
 * Edits the distribution kind, mean and standard deviation of each technology input as text rows,
 * and the row text itself is the working copy. fillList() writes the technology's values into
 * rows, the edit handlers rewrite the current row through formatRow(), and apply() parses the
 * rows, stores them and fills the list again. Selecting a row shows the row's text, while
 * showInput() shows what the technology holds. m_changed is set when a row is rewritten and
 * cleared by a refill, and it decides whether closing the window asks first.
 */
#include <zp2d/dialogs/prodmode/inputdistribdlg.h>

#include <zp2d/dialogs/prodmode/distribeditor.h>
#include <zp2d/dialogs/prodmode/prodmodedialog.h>
#include <zp2d/dialogs/prodmode/setupform.h>
#include <zp2d/dialogs/prodmode/setuprows.h>

#include <zp2d/dialogs/optimise/ktfstat_distribution.h>
#include <zp2d/utils/messagesink.h>
#include <zp2d/graphics/zp2dview.h>

#include <framework/views/viewrun.h>

#include <QCloseEvent>
#include <QComboBox>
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

#include <iostream>

namespace Zp2d {

namespace {

// The position is the distribution kind. The combo box lists its entries in the same order, since
// its index is used as the kind, and rows are written and read with these same names.
const char* const kTypeNames[] = {"None", "Gaussian", "Exponential", "LogNormal"};
constexpr int kKindCount = 4;
constexpr int kExponential = 2;
// Characters of a row's fields: the quoted name, the distribution's name and
// its two numbers, right-aligned, with a blank before each after the first.
constexpr int kNameWidth = 36;
constexpr int kTypeWidth = 16;
constexpr int kNumberWidth = 10;

QString formText(const char* source)
{
    return QCoreApplication::translate("InputDistribDlgBase", source);
}

QString ownText(const char* source)
{
    return QCoreApplication::translate("InputDistribDlg", source);
}

// Logs the place of a distribution kind that has no handling; the caller carries on.
void writeMe(const char* file, int line)
{
    std::cerr << "Write me! " << file << ":" << line << std::endl;
}

template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

QHBoxLayout* hbox(const char* name)
{
    auto* r = new QHBoxLayout;
    r->setObjectName(QLatin1String(name));
    r->setSpacing(6);
    return r;
}

void spacer(QHBoxLayout* r, int w, int h)
{
    r->addItem(new QSpacerItem(w, h, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

QLabel* label(QWidget* parent, const char* name, const char* text)
{
    return named(new QLabel(formText(text), parent), name);
}

// The shortcut is set after the text because Qt derives one from an ampersand in the text; the
// explicit key replaces it, whatever letter a translation marks.
QPushButton* button(QWidget* parent, const char* name, const char* text, const char* shortcut)
{
    auto* b = named(new QPushButton(formText(text), parent), name);
    if (shortcut)
        b->setShortcut(QKeySequence(QLatin1String(shortcut)));
    return b;
}

// The stored distribution of the input, made consistent; {0, 0, 0} for a
// name the technology does not hold.
KTFDistribution storedDistribution(const QString& name)
{
    KTFDistribution d;
    KTFTechnology* technology = ktf_technology();
    const int i = technology ? technology->findInput(name) : -1;
    if (i < 0)
        return d;
    KTFInput& in = technology->inputs[i];
    d.kind = in.distribution;
    d.mean = in.mean;
    d.sdev = in.sdev;
    ktfstat_checkexponential(d);
    // Reading also writes: the mean as checked goes back into the technology, so the stored input
    // agrees with the row shown.
    in.mean = d.mean;
    return d;
}

} // namespace

InputDistribDlg::InputDistribDlg(ProdModeDialog* owner) : QDialog(owner), m_owner(owner)
{
    buildForm();
    connect(mpOk, &QPushButton::clicked, this, [this] {
        apply();
        accept();
    });
    connect(mpCancel, &QPushButton::clicked, this, &InputDistribDlg::reject);
    connect(mpApply, &QPushButton::clicked, this, &InputDistribDlg::apply);
    connect(mpUpdateMean, &QPushButton::clicked, this, &InputDistribDlg::onUpdateMean);
    connect(mpUpdateStdDev, &QPushButton::clicked, this, &InputDistribDlg::onUpdateStdDev);
    connect(mpList, &QListWidget::currentTextChanged, this, &InputDistribDlg::onCurrentTextChanged);
    // activated is emitted for the user's choice only, so the setCurrentIndex() calls in this
    // class do not rewrite a row.
    connect(mpDistrib, QOverload<int>::of(&QComboBox::activated), this, &InputDistribDlg::onDistribActivated);
    m_changed = false;
    for (const char* entry : {"None", "Gaussian", "Exponential", "Log Normal"})
        mpDistrib->addItem(ownText(entry));
    auto* validator = new QDoubleValidator(this);
    mpMean->setValidator(validator);
    mpStdDev->setValidator(validator);
    mpName->setReadOnly(true);
    connect(mpView, &QPushButton::clicked, this, &InputDistribDlg::onView);
}

InputDistribDlg::~InputDistribDlg() = default;

void InputDistribDlg::buildForm()
{
    setObjectName(QStringLiteral("InputDistribDlgBase"));
    resize(505, 300);
    setWindowTitle(formText("Input Distributions"));
    auto* top = new QVBoxLayout(this);
    top->setObjectName(QStringLiteral("vboxLayout"));
    top->setSpacing(6);
    top->setContentsMargins(11, 11, 11, 11);

    QHBoxLayout* r = hbox("hboxLayout");
    top->addLayout(r);
    mpList = named(new QListWidget(this), "mpList");
    mpList->setSelectionMode(QAbstractItemView::SingleSelection);
    mpList->addItem(QStringLiteral("New Item"));
    top->addWidget(mpList);
    mpList->setFont(setupListFont(font()));
    // The columns of formatRow's rows, one blank between each two.
    constexpr int kType = kNameWidth + 1;
    // The type starts at column 37, the mean at 37 + 16 + 1 = 54 and the deviation at 54 + 10 + 1
    // = 65, ending at 75.
    constexpr int kMean = kType + kTypeWidth + 1;
    constexpr int kStdDev = kMean + kNumberWidth + 1;
    alignColumnHeadings(r, mpList,
                        {{label(this, "mpNameLbl1", "Name"), 0, kNameWidth, false},
                         {label(this, "mpTypeLbl1", "Type"), kType, kType + kTypeWidth, true},
                         {label(this, "mpMeanLbl1", "Mean"), kMean, kMean + kNumberWidth, true},
                         {label(this, "mpStdDevLbl1", "Std. Dev"), kStdDev, kStdDev + kNumberWidth, true}});

    r = hbox("hboxLayout1");
    top->addLayout(r);
    QHBoxLayout* inner = hbox("hboxLayout2");
    r->addLayout(inner);
    inner->addWidget(label(this, "mpNameLbl2", "Name:"));
    mpName = named(new QLineEdit(this), "mpName");
    inner->addWidget(mpName);
    spacer(r, 21, 21);
    inner = hbox("hboxLayout3");
    r->addLayout(inner);
    inner->addWidget(label(this, "mpMeanLbl2", "Mean:"));
    mpMean = named(new QLineEdit(this), "mpMean");
    inner->addWidget(mpMean);
    mpUpdateMean = button(this, "mpUpdateMean", "&Update", "Alt+U");
    inner->addWidget(mpUpdateMean);

    r = hbox("hboxLayout4");
    top->addLayout(r);
    inner = hbox("hboxLayout5");
    r->addLayout(inner);
    inner->addWidget(label(this, "mpDistribLbl", "Distribution:"));
    mpDistrib = named(new QComboBox(this), "mpDistrib");
    inner->addWidget(mpDistrib);
    spacer(r, 31, 21);
    inner = hbox("hboxLayout6");
    r->addLayout(inner);
    inner->addWidget(label(this, "mpStdDevLbl2", "Std. Dev:"));
    mpStdDev = named(new QLineEdit(this), "mpStdDev");
    inner->addWidget(mpStdDev);
    mpUpdateStdDev = button(this, "mpUpdateStdDev", "U&pdate", "Alt+P");
    inner->addWidget(mpUpdateStdDev);

    r = hbox("hboxLayout7");
    top->addLayout(r);
    mpView = button(this, "mpView", "&View...", "Alt+V");
    r->addWidget(mpView);
    spacer(r, 160, 31);
    mpOk = button(this, "mpOk", "OK", nullptr);
    mpOk->setDefault(true);
    r->addWidget(mpOk);
    mpCancel = button(this, "mpCancel", "Cancel", nullptr);
    r->addWidget(mpCancel);
    mpApply = button(this, "mpApply", "&Apply", "Alt+A");
    r->addWidget(mpApply);
}

QString InputDistribDlg::kindName(int kind)
{
    if (kind >= 0 && kind < kKindCount)
        return ownText(kTypeNames[kind]);
    writeMe(__FILE__, __LINE__);
    return QStringLiteral("?");
}

// The inverse of kindName() through the same translated names. An unknown name, "?" included, is
// logged and read as kind 0.
int InputDistribDlg::kindFromName(const QString& name)
{
    for (int k = 0; k < kKindCount; ++k)
        if (name == ownText(kTypeNames[k]))
            return k;
    writeMe(__FILE__, __LINE__);
    return 0;
}

// The widths are minimums, so a long name pushes the numbers right instead of being cut. %g keeps
// six significant digits: 0.123456789 becomes 0.123457, and that is what apply() later reads back.
QString InputDistribDlg::formatRow(const QString& name, const KTFDistribution& d)
{
    const QByteArray quoted = QStringLiteral("\"%1\"").arg(name).toLatin1();
    const QByteArray type = kindName(d.kind).toLatin1();
    return QString::asprintf("%-*s %*s %*g %*g", kNameWidth, quoted.constData(), kTypeWidth, type.constData(),
                             kNumberWidth, d.mean, kNumberWidth, d.sdev);
}

InputDistribDlg::Row InputDistribDlg::parseRow(const QString& text)
{
    const SetupRow parsed = parseSetupRow(text);
    Row row;
    row.name = parsed.name;
    // value() gives an empty string for a field the row does not have, so a short row does not
    // index past the end.
    row.type = parsed.fields.value(0);
    row.mean = setupNumber(parsed.fields.value(1));
    row.sdev = setupNumber(parsed.fields.value(2));
    return row;
}

void InputDistribDlg::fillList(const QString& preferred)
{
    m_changed = false;
    // clear() and addItem() could otherwise call onCurrentTextChanged() while the list is half
    // filled. The earlier blocking state is put back afterwards, so a caller that had blocked the
    // signals keeps them blocked.
    const bool blocked = mpList->blockSignals(true);
    mpList->clear();
    const KTFTechnology* technology = ktf_technology();
    const int n = technology ? technology->inputCount : 0;
    for (int i = 0; i < n; ++i) {
        const QString name = technology->inputs[i].name;
        mpList->addItem(formatRow(name, storedDistribution(name)));
    }
    mpList->blockSignals(blocked);
    if (!preferred.isEmpty())
        showInput(preferred);
    else if (n > 0)
        showInput(technology->inputs[0].name);
}

// Loads the stored values of the input, not the text of its row; an edit not yet applied is
// therefore not what the fields show afterwards.
void InputDistribDlg::showInput(const QString& name)
{
    const KTFDistribution d = storedDistribution(name);
    for (int i = 0; i < mpList->count(); ++i) {
        if (mpList->item(i)->text().contains(name)) {
            mpList->clearSelection();
            mpList->item(i)->setSelected(true);
            break;
        }
    }
    mpName->setText(name);
    mpDistrib->setCurrentIndex(d.kind);
    // Kind 0 has no parameters to edit: the fields are disabled and keep their earlier text.
    if (d.kind == 0) {
        mpMean->setEnabled(false);
        mpStdDev->setEnabled(false);
    } else if (d.kind > 0 && d.kind < kKindCount) {
        mpMean->setEnabled(true);
        mpStdDev->setEnabled(true);
        mpMean->setText(setupNumberText(d.mean));
        mpStdDev->setText(setupNumberText(d.sdev));
    } else {
        writeMe(__FILE__, __LINE__);
    }
}

// Takes the values from the row, so edits made before apply() reappear when the user comes back to
// it.
void InputDistribDlg::onCurrentTextChanged(const QString& text)
{
    const Row row = parseRow(text);
    mpName->setText(row.name);
    int kind = kindFromName(row.type);
    if (kind != 0) {
        mpMean->setEnabled(true);
        mpStdDev->setEnabled(true);
        mpMean->setText(setupNumberText(row.mean));
        mpStdDev->setText(setupNumberText(row.sdev));
    } else {
        mpMean->setEnabled(false);
        mpStdDev->setEnabled(false);
    }
    mpDistrib->setCurrentIndex(kind);
}

// Needs a current item; the three callers return early without one. The numbers come from the
// fields, even disabled ones, so callers must set those first.
void InputDistribDlg::writeCurrentRow(int kind)
{
    QListWidgetItem* item = mpList->currentItem();
    KTFDistribution d;
    d.kind = kind;
    d.mean = setupNumber(mpMean->text());
    d.sdev = setupNumber(mpStdDev->text());
    item->setText(formatRow(mpName->text(), d));
    m_changed = true;
}

void InputDistribDlg::onDistribActivated(int kind)
{
    if (!mpList->currentItem())
        return;
    // The fields are filled before writeCurrentRow() reads them. Kind 0 gets 0 and 1; an
    // exponential takes the deviation as its mean, so mean 5 and deviation 2 become 2 and 2.
    if (kind == 0) {
        mpMean->setText(QStringLiteral("0.0"));
        mpStdDev->setText(QStringLiteral("1.0"));
    } else if (kind == kExponential) {
        mpMean->setText(mpStdDev->text());
    }
    mpMean->setEnabled(kind != 0);
    mpStdDev->setEnabled(kind != 0);
    writeCurrentRow(kind);
}

void InputDistribDlg::onUpdateMean()
{
    if (!mpList->currentItem())
        return;
    const int kind = mpDistrib->currentIndex();
    // An exponential's mean and deviation are equal, so the value just updated is copied to the
    // other field: mean 3 makes the deviation 3.
    if (kind == kExponential)
        mpStdDev->setText(mpMean->text());
    writeCurrentRow(kind);
}

void InputDistribDlg::onUpdateStdDev()
{
    if (!mpList->currentItem())
        return;
    const int kind = mpDistrib->currentIndex();
    // The same coupling the other way round: here the deviation leads.
    if (kind == kExponential)
        mpMean->setText(mpStdDev->text());
    writeCurrentRow(kind);
}

// Each row whose input the technology still holds is parsed and stored; rows of other names are
// skipped.
void InputDistribDlg::apply()
{
    KTFTechnology* technology = ktf_technology();
    for (int i = 0; technology && i < mpList->count(); ++i) {
        const Row row = parseRow(mpList->item(i)->text());
        const int index = technology->findInput(row.name);
        if (index < 0)
            continue;
        KTFDistribution d;
        d.kind = kindFromName(row.type);
        d.mean = row.mean;
        d.sdev = row.sdev;
        // The check runs on the local copy, so the technology receives the three values after it.
        ktfstat_checkexponential(d);
        KTFInput& in = technology->inputs[index];
        in.distribution = d.kind;
        in.mean = d.mean;
        in.sdev = d.sdev;
    }
    // The owner's yield list is rebuilt only while that mode is the active one.
    if (m_owner && m_owner->mode() == ProdModeDlg::YieldAnalysis)
        m_owner->fillYieldList();
    // Refilling shows the rows as they were stored, clears m_changed and keeps the input of the
    // name field on display.
    fillList(mpName->text());
}

void InputDistribDlg::onView()
{
    // A child of this window, run modally and gone when it returns; without
    // an input it opens empty and its curve draws nothing.
    auto* editor = new DistEditDlg(this);
    const QString name = mpName->text();
    if (!name.isEmpty()) {
        // The curve widget keeps a name of its own, so it is set here as well as the editor's,
        // before anything is shown or drawn.
        editor->inputName = name;
        editor->mpDraw->inputName = name;
        editor->showInput(editor->inputName);
        editor->mpDraw->update();
    }
    // The view waits for it: its close rejects it.
    Zp5d::runDialogOverView(m_owner ? m_owner->view() : nullptr, editor);
    // Deleted here, since as a child it would otherwise stay until this window is destroyed, one
    // more for each click on View.
    delete editor;
}

bool InputDistribDlg::confirmClose()
{
    if (!m_changed)
        return true;
    if (askQuestion(ownText("Zephrane Information"),
                    ownText("Some changes have not yet been applied.\nAre you sure you want to close this dialog?")))
        return true;
    m_changed = false;
    return false;
}

void InputDistribDlg::closeEvent(QCloseEvent* event)
{
    if (confirmClose())
        QDialog::closeEvent(event);
    else
        event->ignore();
}

// Each showing starts from the technology's values and the first input, so rows left unapplied
// from an earlier showing are gone.
void InputDistribDlg::showEvent(QShowEvent* event)
{
    fillList(QString());
    QDialog::showEvent(event);
}

} // namespace Zp2d
