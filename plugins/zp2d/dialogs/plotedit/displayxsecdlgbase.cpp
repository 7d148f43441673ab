/*
 * Builds the widgets of the cross-section display dialog: the quantity list beside a box of toggle
 * buttons, with the button row below. setupUi creates them and fills the member pointers, then
 * ends with retranslateUi, which needs those pointers to set the texts.
 */
#include <zp2d/dialogs/plotedit/displayxsecdlgbase.h>

#include <zp2d/dialogs/plotedit/formbuilders.h>

#include <zp2d/utils/qtzplistbox.h>

#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using namespace Zp2d;

namespace {

// The element buttons: square, on a grid of this pitch in their box.
constexpr int kElementSize = 50;
// Column 2 starts at 10 + 2 * 60 = 130 and ends at 180; row 1 ends at 120. Both fit the box's
// minimum of 190 by 150.
constexpr int kElementPitch = 60;
constexpr int kElementOrigin = 10;

QString tr(const char* text)
{
    return QCoreApplication::translate("DisplayXSecDlgBase", text);
}

} // namespace

void Ui_DisplayXSecDlgBase::setupUi(QDialog* dialog)
{
    vboxLayout = setupFormDialog(dialog, "DisplayXSecDlgBase", 405, 214);

    auto* top = new QHBoxLayout();
    top->setSpacing(kFormSpacing);
    mpList = namedChild<Zp2d::QtZpListBox>(dialog, "mpList");
    top->addWidget(mpList);
    buttonGroup92 = namedChild<QGroupBox>(dialog, "buttonGroup92");
    // The buttons are placed by setGeometry without a layout, so the box needs an explicit minimum
    // to keep them visible.
    buttonGroup92->setMinimumSize(190, 150);
    struct Place {
        QPushButton** button;
        const char* name;
        int column;
        int row;
    };
    const Place places[] = {{&mpMesh, "mpMesh", 0, 0},   {&mpEdges, "mpEdges", 1, 0}, {&mpMaterials, "mpMaterials", 2, 0},
                            {&mpPoints, "mpPoints", 0, 1}, {&mpLines, "mpLines", 1, 1}};
    for (const Place& p : places) {
        *p.button = namedChild<QPushButton>(buttonGroup92, p.name);
        (*p.button)->setGeometry(kElementOrigin + p.column * kElementPitch, kElementOrigin + p.row * kElementPitch,
                                 kElementSize, kElementSize);
        (*p.button)->setCheckable(true);
    }
    top->addWidget(buttonGroup92);
    vboxLayout->addLayout(top);

    // This call fills the four button pointers, so it must come before the tab order and the
    // texts.
    vboxLayout->addLayout(formButtonRow(dialog, "mpFunctions", mpFunctions, mpOk, mpCancel, mpApply));

    chainTabOrder({mpMesh, mpEdges, mpMaterials, mpPoints, mpLines, mpFunctions, mpOk, mpCancel, mpApply});

    retranslateUi(dialog);
}

void Ui_DisplayXSecDlgBase::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(tr("Display (Cross Section)"));
    buttonGroup92->setTitle(QString());
    mpFunctions->setText(tr("&Functions..."));
    // Must follow setText, because setting a text with an ampersand replaces the button's
    // shortcut.
    mpFunctions->setShortcut(QKeySequence(tr("Alt+F")));
    translateFormButtons("DisplayXSecDlgBase", mpOk, mpCancel, mpApply);
}
