#include "displayxsecdlgbase.h"

#include <qtzplistbox.h>

#include <QCoreApplication>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Layout spacing and outer margins of the form.
constexpr int kSpacing = 6;
constexpr int kMargin = 11;
// The element buttons: square, on a grid of this pitch in their box.
constexpr int kElementSize = 50;
constexpr int kElementPitch = 60;
constexpr int kElementOrigin = 10;

QString tr(const char* text)
{
    return QCoreApplication::translate("DisplayXSecDlgBase", text);
}

template <class T>
T* named(QWidget* parent, const char* name)
{
    T* widget = new T(parent);
    widget->setObjectName(QString::fromLatin1(name));
    return widget;
}

} // namespace

void Ui_DisplayXSecDlgBase::setupUi(QDialog* dialog)
{
    if (dialog->objectName().isEmpty())
        dialog->setObjectName(QStringLiteral("DisplayXSecDlgBase"));
    dialog->resize(405, 214);

    vboxLayout = new QVBoxLayout(dialog);
    vboxLayout->setObjectName(QStringLiteral("vboxLayout"));
    vboxLayout->setSpacing(kSpacing);
    vboxLayout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);

    auto* top = new QHBoxLayout();
    top->setSpacing(kSpacing);
    mpList = named<Zp2d::QtZpListBox>(dialog, "mpList");
    top->addWidget(mpList);
    buttonGroup92 = named<QGroupBox>(dialog, "buttonGroup92");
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
        *p.button = named<QPushButton>(buttonGroup92, p.name);
        (*p.button)->setGeometry(kElementOrigin + p.column * kElementPitch, kElementOrigin + p.row * kElementPitch,
                                 kElementSize, kElementSize);
        (*p.button)->setCheckable(true);
    }
    top->addWidget(buttonGroup92);
    vboxLayout->addLayout(top);

    auto* buttons = new QHBoxLayout();
    buttons->setSpacing(kSpacing);
    mpFunctions = named<QPushButton>(dialog, "mpFunctions");
    buttons->addWidget(mpFunctions);
    buttons->addStretch();
    mpOk = named<QPushButton>(dialog, "mpOk");
    mpOk->setDefault(true);
    mpCancel = named<QPushButton>(dialog, "mpCancel");
    mpApply = named<QPushButton>(dialog, "mpApply");
    buttons->addWidget(mpOk);
    buttons->addWidget(mpCancel);
    buttons->addWidget(mpApply);
    vboxLayout->addLayout(buttons);

    QWidget* order[] = {mpMesh, mpEdges, mpMaterials, mpPoints, mpLines, mpFunctions, mpOk, mpCancel, mpApply};
    for (size_t i = 1; i < sizeof(order) / sizeof(order[0]); ++i)
        QWidget::setTabOrder(order[i - 1], order[i]);

    retranslateUi(dialog);
}

void Ui_DisplayXSecDlgBase::retranslateUi(QDialog* dialog)
{
    dialog->setWindowTitle(tr("Display (Cross Section)"));
    buttonGroup92->setTitle(QString());
    mpFunctions->setText(tr("&Functions..."));
    mpFunctions->setShortcut(QKeySequence(tr("Alt+F")));
    mpOk->setText(tr("OK"));
    mpCancel->setText(tr("Cancel"));
    mpApply->setText(tr("&Apply"));
    mpApply->setShortcut(QKeySequence(tr("Alt+A")));
}
