/*
 * Builds the widgets of the annotation dialog in code, as rows stacked from top to bottom in one
 * vertical layout. setupUi creates the widgets and stores them in the public member pointers, then
 * links the tab order and calls retranslateUi, which sets the texts through those pointers. The
 * pointers are null until setupUi has run, and the widgets belong to their Qt parents, not to this
 * class. No signals are connected and no plot data is read here; that is left to the dialog class
 * that inherits the form.
 */
#include <zp2d/dialogs/plotedit/annotationdlgbase.h>

#include <zp2d/dialogs/plotedit/formbuilders.h>

#include <QCoreApplication>
#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QVBoxLayout>

using namespace Zp2d;

namespace {

// The show buttons: square, in one row, this far apart.
constexpr int kShowButtonSize = 50;
// Button i starts at 10 + i * 60, which leaves 10 pixels between neighbours. The eighth button (i
// = 7) starts at 430 and ends at 480.
constexpr int kShowButtonPitch = 60;
constexpr int kShowButtonOrigin = 10;

// The form class is not a QObject and so has no tr of its own; calls inside its methods resolve to
// this function. The context has to stay the one the translations are filed under, or the texts
// fall back to the source strings.
QString tr(const char* text)
{
    return QCoreApplication::translate("AnnotationDlgBase", text);
}

// Line edits get an object name so that they can be found by it; the names used in this form equal
// the member names.
QLineEdit* edit(QWidget* parent, const char* name)
{
    return namedChild<QLineEdit>(parent, name);
}

// An "Auto"/"Specify" group box with its two radio buttons side by side.
QGroupBox* choiceGroup(QWidget* parent, const char* name, QRadioButton** autoButton, const char* autoName,
                       QRadioButton** specifyButton, const char* specifyName)
{
    auto* group = namedChild<QGroupBox>(parent, name);
    // The layout makes the box the parent of both radio buttons. Qt keeps radio buttons with the
    // same parent exclusive, so Auto and Specify of one group switch each other off without
    // touching the other groups.
    auto* layout = new QHBoxLayout(group);
    layout->setSpacing(kFormSpacing);
    *autoButton = namedChild<QRadioButton>(group, autoName);
    *specifyButton = namedChild<QRadioButton>(group, specifyName);
    layout->addWidget(*autoButton);
    layout->addWidget(*specifyButton);
    return group;
}

} // namespace

// Call it once, before anything uses the member pointers. The order of the addWidget and addLayout
// calls on vboxLayout is the order of the rows on screen.
void Ui_AnnotationDlgBase::setupUi(QDialog* dialog)
{
    vboxLayout = setupFormDialog(dialog, "AnnotationDlgBase", 560, 624);

    // Rows 1 and 2: the titles.
    auto titleRow = [&](QGroupBox** group, const char* groupName, QRadioButton** autoButton, const char* autoName,
                        QRadioButton** specifyButton, const char* specifyName, QLineEdit** line,
                        const char* lineName) {
        // The lambda takes the addresses of the members, so one body can create the widgets of
        // both title rows and store them: the choice group on the left, the text on the right.
        auto* row = new QHBoxLayout();
        row->setSpacing(kFormSpacing);
        *group = choiceGroup(dialog, groupName, autoButton, autoName, specifyButton, specifyName);
        *line = edit(dialog, lineName);
        row->addWidget(*group);
        row->addWidget(*line);
        vboxLayout->addLayout(row);
    };
    titleRow(&mpMainTitleGrp, "mpMainTitleGrp", &mpAutoMain, "mpAutoMain", &mpSpecifyMain, "mpSpecifyMain",
             &mpMainTitle, "mpMainTitle");
    titleRow(&mpSubTitleGrp, "mpSubTitleGrp", &mpAutoSub, "mpAutoSub", &mpSpecifySub, "mpSpecifySub", &mpSubTitle,
             "mpSubTitle");

    // Row 3: the show buttons at fixed places in their box.
    auto* showRow = new QHBoxLayout();
    showRow->setSpacing(kFormSpacing);
    mpShowLbl = namedChild<QLabel>(dialog, "mpShowLbl");
    buttonGroup38 = namedChild<QGroupBox>(dialog, "buttonGroup38");
    // The buttons are placed with setGeometry, without a layout, so the box cannot work out a size
    // from them. The minimum holds the last button, which ends at 480 across and 60 down; more or
    // larger buttons need a larger minimum.
    buttonGroup38->setMinimumSize(490, 70);
    // This table and buttonNames run in parallel: entry i gives the member, its object name and
    // its place in the row. Insert or move entries in both.
    QPushButton** buttons[] = {&mpXTicksBtn, &mpYTicksBtn, &mpGridBtn,    &mpXLabelBtn,
                               &mpYLabelBtn, &mpZeroLinesBtn, &mpXInvertBtn, &mpYInvertBtn};
    const char* buttonNames[] = {"mpXTicksBtn", "mpYTicksBtn", "mpGridBtn",    "mpXLabelBtn",
                                 "mpYLabelBtn", "mpZeroLinesBtn", "mpXInvertBtn", "mpYInvertBtn"};
    for (int i = 0; i < 8; ++i) {
        QPushButton* button = namedChild<QPushButton>(buttonGroup38, buttonNames[i]);
        button->setGeometry(kShowButtonOrigin + i * kShowButtonPitch, kShowButtonOrigin, kShowButtonSize,
                            kShowButtonSize);
        // The first six buttons are switches that hold a state. Entries 6 and 7, the invert
        // buttons, stay plain push buttons without one, so a new switch must go before them and
        // this limit must grow.
        button->setCheckable(i < 6);
        *buttons[i] = button;
    }
    showRow->addWidget(mpShowLbl);
    showRow->addWidget(buttonGroup38);
    vboxLayout->addLayout(showRow);

    // Row 4: the axes page and the bins page.
    mpWidgetStack = namedChild<QStackedWidget>(dialog, "mpWidgetStack");
    mpPage1 = namedChild<QWidget>(mpWidgetStack, "mpPage1");
    auto* axesGrid = new QGridLayout(mpPage1);
    axesGrid->setSpacing(kFormSpacing);
    // One row of the axes page. names holds the group, the Auto button and the Specify button at 0
    // to 2, then the four edits at 3 to 6 in the order of edits.
    struct AxisNames {
        QGroupBox** group;
        QRadioButton** autoButton;
        QRadioButton** specifyButton;
        QLineEdit** edits[4];
        const char* names[7];
    };
    // The index in this table is the grid row, the first index of axisLabels and the axis number
    // the dialog class uses (0 X, 1 Y1, 2 Y2), so the order must not change on its own.
    const AxisNames axes[3] = {
        {&mpXAxisGrp, &mpAutoXAxis, &mpSpecifyXAxis, {&mpXMin, &mpXMax, &mpXDiv, &mpXTicks},
         {"mpXAxisGrp", "mpAutoXAxis", "mpSpecifyXAxis", "mpXMin", "mpXMax", "mpXDiv", "mpXTicks"}},
        {&mpY1AxisGrp, &mpAutoY1Axis, &mpSpecifyY1Axis, {&mpY1Min, &mpY1Max, &mpY1Div, &mpY1Ticks},
         {"mpY1AxisGrp", "mpAutoY1Axis", "mpSpecifyY1Axis", "mpY1Min", "mpY1Max", "mpY1Div", "mpY1Ticks"}},
        {&mpY2AxisGrp, &mpAutoY2Axis, &mpSpecifyY2Axis, {&mpY2Min, &mpY2Max, &mpY2Div, &mpY2Ticks},
         {"mpY2AxisGrp", "mpAutoY2Axis", "mpSpecifyY2Axis", "mpY2Min", "mpY2Max", "mpY2Div", "mpY2Ticks"}},
    };
    for (int a = 0; a < 3; ++a) {
        const AxisNames& n = axes[a];
        *n.group = choiceGroup(mpPage1, n.names[0], n.autoButton, n.names[1], n.specifyButton, n.names[2]);
        axesGrid->addWidget(*n.group, a, 0);
        auto* values = new QGridLayout();
        values->setSpacing(kFormSpacing);
        for (int e = 0; e < 4; ++e) {
            // These labels have no object name; axisLabels keeps them so that retranslateUi can
            // set their texts.
            axisLabels[a][e] = new QLabel(mpPage1);
            *n.edits[e] = edit(mpPage1, n.names[3 + e]);
            // The four pairs form two rows of label and edit. For e = 1 (Max) the label goes to
            // row 0, column 2 and the edit to column 3; for e = 2 (Div) they go to row 1, columns
            // 0 and 1.
            values->addWidget(axisLabels[a][e], e / 2, (e % 2) * 2);
            values->addWidget(*n.edits[e], e / 2, (e % 2) * 2 + 1);
        }
        axesGrid->addLayout(values, a, 1);
    }
    // Being a child of the stack does not make a widget a page; addWidget does. The axes page gets
    // index 0 and the bins page, added later, index 1.
    mpWidgetStack->addWidget(mpPage1);

    mpPage2 = namedChild<QWidget>(mpWidgetStack, "mpPage2");
    auto* binsRow = new QHBoxLayout(mpPage2);
    binsRow->setSpacing(kFormSpacing);
    auto* binsColumn = new QVBoxLayout();
    mpBinsGrp = choiceGroup(mpPage2, "mpBinsGrp", &mpAutoBins, "mpAutoBins", &mpSpecifyBins, "mpSpecifyBins");
    binsColumn->addWidget(mpBinsGrp);
    QLineEdit** binEdits[3] = {&mpBinsMin, &mpBinsMax, &mpBinsNum};
    const char* binNames[3] = {"mpBinsMin", "mpBinsMax", "mpBinsNum"};
    for (int i = 0; i < 3; ++i) {
        auto* line = new QHBoxLayout();
        binsLabels[i] = new QLabel(mpPage2);
        *binEdits[i] = edit(mpPage2, binNames[i]);
        line->addWidget(binsLabels[i]);
        line->addWidget(*binEdits[i]);
        binsColumn->addLayout(line);
    }
    // The stretch takes the spare height, so the group and the three edits stay together at the
    // top beside the taller list.
    binsColumn->addStretch();
    binsRow->addLayout(binsColumn);
    mpBinsList = namedChild<QListWidget>(mpPage2, "mpBinsList");
    QFont courier(QStringLiteral("Courier"), dialog->font().pointSize());
    // Where Courier is not installed, the hint makes Qt look for another typewriter face, which
    // keeps text lined up by spaces in columns.
    courier.setStyleHint(QFont::TypeWriter);
    mpBinsList->setFont(courier);
    // Creating the item with the list as its parent appends it and hands it to the list, so no
    // pointer is kept. The list therefore starts with one row, not empty.
    new QListWidgetItem(tr("New Item"), mpBinsList);
    binsRow->addWidget(mpBinsList);
    mpWidgetStack->addWidget(mpPage2);
    mpWidgetStack->setCurrentWidget(mpPage1);
    vboxLayout->addWidget(mpWidgetStack);

    // Row 5: axis labels and footers.
    auto* labelGrid = new QGridLayout();
    labelGrid->setSpacing(kFormSpacing);
    // The four tables below share one index, which is also the grid row. The buddy link lets a
    // mnemonic in a label's text move the focus to the edit beside it.
    QLabel** labels[5] = {&mpXAxisLbl, &mpY1AxisLbl, &mpY2AxisLbl, &mpLeftFooterLbl, &mpRightFooterLbl};
    QLineEdit** lines[5] = {&mpXAxis, &mpY1Axis, &mpY2Axis, &mpLeftFooter, &mpRightFooter};
    const char* labelNames[5] = {"mpXAxisLbl", "mpY1AxisLbl", "mpY2AxisLbl", "mpLeftFooterLbl", "mpRightFooterLbl"};
    const char* lineNames[5] = {"mpXAxis", "mpY1Axis", "mpY2Axis", "mpLeftFooter", "mpRightFooter"};
    for (int i = 0; i < 5; ++i) {
        *labels[i] = namedChild<QLabel>(dialog, labelNames[i]);
        *lines[i] = edit(dialog, lineNames[i]);
        (*labels[i])->setBuddy(*lines[i]);
        labelGrid->addWidget(*labels[i], i, 0);
        labelGrid->addWidget(*lines[i], i, 1);
    }
    vboxLayout->addLayout(labelGrid);

    // Row 6: the buttons.
    auto* buttonRow = new QHBoxLayout();
    buttonRow->setSpacing(kFormSpacing);
    buttonRow->addStretch();
    mpOk = namedChild<QPushButton>(dialog, "mpOk");
    // Enter in the dialog presses OK as long as no other auto-default button has the focus.
    mpOk->setDefault(true);
    mpOk->setAutoDefault(true);
    mpCancel = namedChild<QPushButton>(dialog, "mpCancel");
    mpApply = namedChild<QPushButton>(dialog, "mpApply");
    buttonRow->addWidget(mpOk);
    buttonRow->addWidget(mpCancel);
    buttonRow->addWidget(mpApply);
    vboxLayout->addLayout(buttonRow);

    // Tab order: labels and footers, buttons, axis choices, limit edits,
    // titles, then the show buttons.
    QWidget* order[] = {mpXAxis,       mpY1Axis,     mpY2Axis,      mpLeftFooter,    mpRightFooter,
                        mpOk,          mpCancel,     mpApply,       mpAutoXAxis,     mpSpecifyXAxis,
                        mpAutoY1Axis,  mpSpecifyY1Axis, mpAutoY2Axis, mpSpecifyY2Axis, mpXMin,
                        mpXMax,        mpXDiv,       mpXTicks,      mpY1Min,         mpY1Max,
                        mpY1Div,       mpY1Ticks,    mpY2Min,       mpY2Max,         mpY2Div,
                        mpY2Ticks,     mpAutoMain,   mpSpecifyMain, mpMainTitle,     mpAutoSub,
                        mpSpecifySub,  mpSubTitle,   mpXTicksBtn,   mpYTicksBtn,     mpGridBtn,
                        mpXLabelBtn,   mpYLabelBtn,  mpZeroLinesBtn, mpXInvertBtn,   mpYInvertBtn};
    // Each call places one widget directly after the one before it, so the pairs must be linked
    // from front to back, and all the widgets must exist by now. The widgets of the bins page are
    // not part of this chain.
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    retranslateUi(dialog);
}

// Sets texts only, so it can run again after a change of language without touching entries or
// switches. It needs the widgets from setupUi. The first row of the bins list gets its text in
// setupUi and is not renewed here.
void Ui_AnnotationDlgBase::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(tr("Annotation"));
    mpMainTitleGrp->setTitle(tr("Main Title"));
    mpSubTitleGrp->setTitle(tr("Sub Title"));
    for (QRadioButton* b : {mpAutoMain, mpAutoSub, mpAutoXAxis, mpAutoY1Axis, mpAutoY2Axis, mpAutoBins})
        b->setText(tr("Auto"));
    for (QRadioButton* b : {mpSpecifyMain, mpSpecifySub, mpSpecifyXAxis, mpSpecifyY1Axis, mpSpecifyY2Axis,
                            mpSpecifyBins})
        b->setText(tr("Specify"));
    mpShowLbl->setText(tr("Show:"));
    buttonGroup38->setTitle(QString());
    mpXAxisGrp->setTitle(tr("X Axis"));
    mpY1AxisGrp->setTitle(tr("Y1 Axis"));
    mpY2AxisGrp->setTitle(tr("Y2 Axis"));
    // The order matches the second index of axisLabels, that is, the order of the edits in
    // setupUi.
    const char* limitTexts[4] = {"Min:", "Max:", "Div:", "Ticks:"};
    for (auto& row : axisLabels)
        for (int e = 0; e < 4; ++e)
            row[e]->setText(tr(limitTexts[e]));
    mpBinsGrp->setTitle(tr("Bins"));
    const char* binTexts[3] = {"Min:", "Max:", "Number:"};
    for (int i = 0; i < 3; ++i)
        binsLabels[i]->setText(tr(binTexts[i]));
    mpXAxisLbl->setText(tr("X-Axis Label:"));
    mpY1AxisLbl->setText(tr("Y1-Axis Label:"));
    mpY2AxisLbl->setText(tr("Y2-Axis Label:"));
    mpLeftFooterLbl->setText(tr("Left Footer:"));
    mpRightFooterLbl->setText(tr("Right Footer:"));
    // The context is passed by name because the helper is shared between forms and cannot know
    // which one the button texts belong to.
    translateFormButtons("AnnotationDlgBase", mpOk, mpCancel, mpApply);
}
