// The widgets of the production-mode window, built with the object names
// and texts the rest of the program and the tests look for.

#include <zp2d/dialogs/prodmode/prodmodedialog.h>

#include <QComboBox>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScrollArea>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace Zp2d {

namespace {

// Translation context that text() passes with each source string. Catalog entries are found by
// context and source text together, so changing either one loses the translation and the English
// source text is shown.
const char* const kContext = "ProdModeDlgBase";
// Form sizes of the window.
constexpr int kFormWidth = 519;
constexpr int kFormHeight = 594;
// The page stack is capped while the scroll area has only a minimum height, so height gained by
// enlarging the window beyond the cap goes to the input controllers.
constexpr int kStackMaxHeight = 250;
constexpr int kScrollMinHeight = 180;
// Start and stop buttons: 41 pixels square, at x 10 and 60 in their box.
constexpr int kRunButtonSize = 41;

QString text(const char* source)
{
    return QCoreApplication::translate(kContext, source);
}

// Returns the same pointer with its own type, so a widget can be created, named and stored in a
// member in one expression. Ownership is untouched: it stays with the parent given to the
// constructor.
template <typename W>
W* named(W* widget, const char* name)
{
    widget->setObjectName(QLatin1String(name));
    return widget;
}

// The parent owns the label, so a caller that never changes its text can pass the result straight
// to addWidget and keep no pointer.
QLabel* label(QWidget* parent, const char* name, const char* source)
{
    return named(new QLabel(text(source), parent), name);
}

// The ampersand in the text already gives a mnemonic; the explicit shortcut replaces it, so the
// key stays the same when a translation moves or drops the ampersand. Four pages give their Update
// button Alt+U, which works because the stack shows one page at a time and a hidden button does
// not take its shortcut.
QPushButton* button(QWidget* parent, const char* name, const char* source, const char* shortcut)
{
    auto* b = named(new QPushButton(text(source), parent), name);
    if (shortcut)
        b->setShortcut(QKeySequence(QLatin1String(shortcut)));
    return b;
}

// Attaches the new row at the end of the given layout before anything is put in it, so the order
// of row() calls is the order on screen from top to bottom. The outer layout owns the row.
QHBoxLayout* row(QBoxLayout* into)
{
    auto* r = new QHBoxLayout;
    into->addLayout(r);
    return r;
}

// Takes up the free width of a row: widgets added before it are pushed to the left, widgets added
// after it to the right, as with the OK button.
void spacer(QBoxLayout* layout)
{
    layout->addItem(new QSpacerItem(20, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
}

// The list with the form's placeholder line, which the constructor removes.
QListWidget* list(QWidget* parent, const char* name)
{
    auto* l = named(new QListWidget(parent), name);
    l->addItem(QStringLiteral("New Item"));
    return l;
}

// The group of an analysis's Start and Stop buttons.
QGroupBox* startStopGroup(QWidget* parent, const char* name, int minWidth, int y, QPushButton** start,
                          QPushButton** stop, const char* startName, const char* stopName)
{
    auto* box = named(new QGroupBox(parent), name);
    box->setTitle(QString());
    // The buttons are placed by fixed geometry, not by a layout, so they do not count in the box's
    // size hint and this minimum has to reserve their room. In height, a button at y 10 ends at 10
    // + 41 = 51, inside the 55.
    box->setMinimumSize(minWidth, 55);
    *start = named(new QPushButton(box), startName);
    (*start)->setGeometry(10, y, kRunButtonSize, kRunButtonSize);
    *stop = named(new QPushButton(box), stopName);
    (*stop)->setGeometry(60, y, kRunButtonSize, kRunButtonSize);
    return box;
}

// Pages are appended, so the order of page() calls fixes the stack index: 0 interactive, 1
// failure, 2 calibration, 3 synthesis, 4 yield. Swapping two calls renumbers the pages for code
// that selects them by index.
QWidget* page(QStackedWidget* stack, const char* name, QVBoxLayout** layout)
{
    auto* p = named(new QWidget(stack), name);
    *layout = new QVBoxLayout(p);
    stack->addWidget(p);
    return p;
}

} // namespace

// Fills the public widget pointers, which are null until this has run. It must run once, on a
// dialog that has no layout yet, since Qt does not replace an existing layout. No signals are
// connected here and the combo boxes stay empty.
void ProdModeDialog::buildForm()
{
    setObjectName(QStringLiteral("ProdModeDlgBase"));
    resize(kFormWidth, kFormHeight);
    setWindowTitle(text("HRX Production Mode"));
    auto* top = new QVBoxLayout(this);

    QHBoxLayout* modeRow = row(top);
    modeRow->addWidget(label(this, "mpModeLbl", "Mode:"));
    mpMode = named(new QComboBox(this), "mpMode");
    modeRow->addWidget(mpMode);
    spacer(modeRow);

    auto* line1 = named(new QFrame(this), "line1");
    line1->setFrameShape(QFrame::HLine);
    line1->setFrameShadow(QFrame::Sunken);
    top->addWidget(line1);

    mpWidgetStack = named(new QStackedWidget(this), "mpWidgetStack");
    mpWidgetStack->setMaximumHeight(kStackMaxHeight);
    top->addWidget(mpWidgetStack);

    // Interactive.
    QVBoxLayout* l = nullptr;
    // The variables p, l and r are reused for each page; page() points l at the new page's layout,
    // so whatever belongs to a page has to be added before the next page() call.
    QWidget* p = page(mpWidgetStack, "mpStackPage1", &l);
    QHBoxLayout* r = row(l);
    r->addWidget(label(p, "mpProcessNameLbl", "Process Name:"));
    mpProcessName = named(new QLineEdit(p), "mpProcessName");
    r->addWidget(mpProcessName);
    mpInterUpdate = button(p, "mpInterUpdate", "&Update", "Alt+U");
    r->addWidget(mpInterUpdate);
    r = row(l);
    mpResetNom = button(p, "mpResetNom", "&Reset to nominals", "Alt+R");
    mpStoreNom = button(p, "mpStoreNom", "&Store as nominals", "Alt+S");
    r->addWidget(mpResetNom);
    r->addWidget(mpStoreNom);
    r = row(l);
    mpFixYAxis = button(p, "mpFixYAxis", "&Fix Y Axis", "Alt+F");
    // A toggle whose state is read by redrawDependentPlots at each slider event; while it is down,
    // the Y range is held during a drag.
    mpFixYAxis->setCheckable(true);
    r->addWidget(mpFixYAxis);
    spacer(r);
    // This page has no list to fill the remaining height, so the stretch keeps its rows together
    // at the top.
    l->addStretch();

    // Failure analysis.
    p = page(mpWidgetStack, "mpStackPage2", &l);
    r = row(l);
    r->addWidget(label(p, "mpFAModelLbl", "Model"));
    r->addWidget(label(p, "mpFAValLbl1", "Failed Value:"));
    mpFAList = list(p, "mpFAList");
    l->addWidget(mpFAList);
    r = row(l);
    // The lower part of the page is two columns inside one row; lr walks through the rows of the
    // left column while r stays the row that holds both columns.
    auto* left = new QVBoxLayout;
    r->addLayout(left);
    QHBoxLayout* lr = row(left);
    lr->addWidget(label(p, "mpFAValLbl2", "Failed Value:"));
    mpFAValue = named(new QLineEdit(p), "mpFAValue");
    lr->addWidget(mpFAValue);
    mpFaUpdate = button(p, "mpFaUpdate", "&Update", "Alt+U");
    lr->addWidget(mpFaUpdate);
    lr = row(left);
    lr->addWidget(label(p, "mpFAMethodLbl", "Method:"));
    mpFAMethod = named(new QComboBox(p), "mpFAMethod");
    lr->addWidget(mpFAMethod);
    auto* right = new QVBoxLayout;
    r->addLayout(right);
    // The call also sets mpFAStart and mpFAStop through the passed addresses, so both are valid
    // once it returns.
    right->addWidget(startStopGroup(p, "buttonGroup1", 48, 10, &mpFAStart, &mpFAStop, "mpFAStart", "mpFAStop"));
    mpFAStatLbl = label(p, "mpFAStatLbl", "Failure Analysis Ready");
    right->addWidget(mpFAStatLbl);

    // Calibration.
    p = page(mpWidgetStack, "mpStackPage3", &l);
    r = row(l);
    r->addWidget(label(p, "mpCalInputLbl", "Input"));
    r->addWidget(label(p, "mpCalNumValsLbl", "Num Values:"));
    mpCalList = list(p, "mpCalList");
    l->addWidget(mpCalList);
    r = row(l);
    auto* grid = new QGridLayout;
    r->addLayout(grid);
    mpCalDivs = named(new QLineEdit(p), "mpCalDivs");
    grid->addWidget(mpCalDivs, 0, 0);
    mpCalUpdate = button(p, "mpCalUpdate", "&Update", "Alt+U");
    grid->addWidget(mpCalUpdate, 0, 1);
    grid->addWidget(
        startStopGroup(p, "buttonGroup1_2", 110, 10, &mpCalStart, &mpCalStop, "mpCalStart", "mpCalStop"), 1, 0);
    // Reusing the variable is harmless: the failure page's column already belongs to the row it
    // was added to.
    right = new QVBoxLayout;
    r->addLayout(right);
    lr = row(right);
    lr->addWidget(label(p, "mpCalMethodLbl", "Method:"));
    mpCalMethod = named(new QComboBox(p), "mpCalMethod");
    lr->addWidget(mpCalMethod);
    mpCalStatLbl = label(p, "mpCalStatLbl", "Calibration Ready");
    right->addWidget(mpCalStatLbl);

    // Synthesis.
    p = page(mpWidgetStack, "mpStackPage4", &l);
    r = row(l);
    r->addWidget(label(p, "mpSynthModelLbl", "Model"));
    r->addWidget(label(p, "mpSynthTargetValLbl1", "Target Value:"));
    mpSynthList = list(p, "mpSynthList");
    l->addWidget(mpSynthList);
    r = row(l);
    left = new QVBoxLayout;
    r->addLayout(left);
    lr = row(left);
    lr->addWidget(label(p, "mpSynthTargetValLbl2", "Target Value:"));
    mpSynthTargetVal = named(new QLineEdit(p), "mpSynthTargetVal");
    lr->addWidget(mpSynthTargetVal);
    mpSynthUpdate = button(p, "mpSynthUpdate", "&Update", "Alt+U");
    lr->addWidget(mpSynthUpdate);
    lr = row(left);
    lr->addWidget(label(p, "mpSynthCurValLbl", "Current Value:"));
    mpSynthCurVal = named(new QLineEdit(p), "mpSynthCurVal");
    lr->addWidget(mpSynthCurVal);
    lr = row(left);
    lr->addWidget(label(p, "mpSynthMethodLbl", "Method:"));
    mpSynthMethod = named(new QComboBox(p), "mpSynthMethod");
    lr->addWidget(mpSynthMethod);
    right = new QVBoxLayout;
    r->addLayout(right);
    // The buttons start at y 0 here instead of 10, so they end at 41 within the box's 55.
    right->addWidget(
        startStopGroup(p, "buttonGroup1_3", 105, 0, &mpSynthStart, &mpSynthStop, "mpSynthStart", "mpSynthStop"));
    mpSynthDisposition = button(p, "mpSynthDisposition", "&Disposition", "Alt+D");
    right->addWidget(mpSynthDisposition);
    mpSynthStatLbl = label(p, "mpSynthStatLbl", "Synthesis Ready");
    right->addWidget(mpSynthStatLbl);

    // Yield analysis.
    p = page(mpWidgetStack, "WStackPage", &l);
    // This page's object name does not follow the mpStackPage pattern of the other four, so a
    // search by that pattern misses it.
    r = row(l);
    r->addWidget(label(p, "mpYAInputParamLbl", "Input Parameter"));
    r->addWidget(label(p, "mpYADistribLbl", "Distribution:"));
    mpYAList = list(p, "mpYAList");
    l->addWidget(mpYAList);
    r = row(l);
    left = new QVBoxLayout;
    r->addLayout(left);
    lr = row(left);
    lr->addWidget(label(p, "mpYANoSamplesLbl", "No. of samples:"));
    mpYANumSamples = named(new QLineEdit(p), "mpYANumSamples");
    lr->addWidget(mpYANumSamples);
    lr = row(left);
    lr->addWidget(label(p, "mpYAMethodLbl", "Method:"));
    mpYAMethod = named(new QComboBox(p), "mpYAMethod");
    lr->addWidget(mpYAMethod);
    right = new QVBoxLayout;
    r->addLayout(right);
    right->addWidget(startStopGroup(p, "buttonGroup1_4", 105, 10, &mpYAStart, &mpYAStop, "mpYAStart", "mpYAStop"));
    mpYAStatLbl = label(p, "mpYAStatLbl", "Yield Analysis Ready");
    right->addWidget(mpYAStatLbl);
    auto* line2 = named(new QFrame(p), "line2");
    line2->setFrameShape(QFrame::HLine);
    line2->setFrameShadow(QFrame::Sunken);
    l->addWidget(line2);

    mpWidgetStack->setCurrentIndex(0);

    mpScrollView = named(new QScrollArea(this), "mpScrollView");
    mpScrollView->setMinimumHeight(kScrollMinHeight);
    // Lets the content widget follow the width of the viewport instead of keeping its own size.
    // The content itself is not set here.
    mpScrollView->setWidgetResizable(true);
    top->addWidget(mpScrollView);

    QHBoxLayout* okRow = row(top);
    spacer(okRow);
    mpOk = button(this, "mpOk", "OK", nullptr);
    // Return activates OK while no other push button has the focus, for instance from a line edit.
    mpOk->setDefault(true);
    okRow->addWidget(mpOk);

    // The tab order differs from the creation order in places, for example the failure page's
    // Start and Stop come before its method box. Each entry must already exist, which is why this
    // comes last. Widgets on hidden pages are skipped when tabbing, so one chain serves all five
    // pages.
    QWidget* order[] = {mpMode,         mpProcessName,    mpInterUpdate, mpResetNom,         mpStoreNom,
                        mpFixYAxis,     mpFAList,         mpFAValue,     mpFaUpdate,         mpFAStart,
                        mpFAStop,       mpFAMethod,       mpCalList,     mpCalDivs,          mpCalUpdate,
                        mpCalMethod,    mpCalStart,       mpCalStop,     mpSynthList,        mpSynthTargetVal,
                        mpSynthUpdate,  mpSynthStart,     mpSynthStop,   mpSynthDisposition, mpSynthCurVal,
                        mpSynthMethod,  mpYAList,         mpYANumSamples, mpYAStart,         mpYAStop,
                        mpYAMethod,     mpOk};
    // Each call links a widget to the one before it, so the loop starts at 1 and the 32 entries
    // take 31 calls. The pairs must be linked in sequence, since a later call can otherwise break
    // an earlier link.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        setTabOrder(order[i - 1], order[i]);
}

} // namespace Zp2d
