/*
 * Builds the options form out of plain Qt widgets, laid out as rows from top to bottom: the
 * quantity list, temperature, work function, the two on/off choices and the Apply button. Small
 * helpers create the labels, radio buttons and boxed pairs, and the constructor does everything
 * else. The only behaviour wired here is that the Auto and Specify buttons switch their number
 * field off and on. Apply has no handler in this code, so whoever owns the panel must connect it
 * and read the public widgets.
 */
#include <zp2d/view/tools/poissonext.h>

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QDoubleValidator>
#include <QFont>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace Zp2d {

// Electron QFL, Hole QFL, Electrons, Holes, nie, Potential, both mobilities,
// Electric Field, Electrical Conductivity: the solver's own output order.
const int kPoissonSolvedQuantities[kPoissonSolvedQuantityCount] = {111, 112, 6, 7, 129, 100, 101, 102, 103, 543};

namespace {

constexpr int kPanelWidth = 411;
constexpr int kPanelHeight = 423;

QString tr(const char* text)
{
    return QCoreApplication::translate("PoissonExtBase", text);
}

QLabel* label(QWidget* parent, const char* name, const char* text)
{
    auto* l = new QLabel(tr(text), parent);
    l->setObjectName(QLatin1String(name));
    return l;
}

QRadioButton* radio(QWidget* parent, const char* name, const char* text)
{
    auto* b = new QRadioButton(tr(text), parent);
    b->setObjectName(QLatin1String(name));
    return b;
}

// A group box holding two radio buttons side by side; the two exclude each
// other as the only buttons of the box.
QGroupBox* pair(QWidget* parent, const char* name, const char* title, const char* layoutName, QRadioButton* first,
                QRadioButton* second)
{
    // Radio buttons exclude each other among siblings of one parent. Moving each pair into a box
    // of its own lets Temperature, Work Function, FE Mobility and SOI Device each keep a separate
    // choice; left directly on the panel, all eight would form one group.
    auto* box = new QGroupBox(tr(title), parent);
    box->setObjectName(QLatin1String(name));
    auto* row = new QHBoxLayout(box);
    row->setObjectName(QLatin1String(layoutName));
    first->setParent(box);
    second->setParent(box);
    row->addWidget(first);
    row->addWidget(second);
    return box;
}

} // namespace

PoissonExt::PoissonExt(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PoissonExtBase"));
    setWindowTitle(tr("Extension"));
    resize(kPanelWidth, kPanelHeight);
    // Every widget gets the panel, or a box inside it, as parent, so Qt deletes them with the
    // panel and the destructor has nothing to release.
    auto* outer = new QVBoxLayout(this);
    outer->setObjectName(QStringLiteral("vboxLayout"));
    outer->setSpacing(6);
    outer->setContentsMargins(11, 11, 11, 11);

    auto* row1 = new QHBoxLayout();
    row1->setObjectName(QStringLiteral("hboxLayout"));
    mpDisplayLbl = label(this, "mpDisplayLbl", "Display Solved Quantities:");
    row1->addWidget(mpDisplayLbl);
    row1->addStretch();
    outer->addLayout(row1);

    mpQuantities = new QListWidget(this);
    mpQuantities->setObjectName(QStringLiteral("mpQuantities"));
    // A single placeholder row. Until the list is refilled, its row numbers do not correspond to
    // the entries of kPoissonSolvedQuantities.
    mpQuantities->addItem(tr("New Item"));
    // Each click toggles one row and leaves the others alone, so any subset of the quantities can
    // be chosen, including none.
    mpQuantities->setSelectionMode(QAbstractItemView::MultiSelection);
    outer->addWidget(mpQuantities);

    auto* row3 = new QHBoxLayout();
    row3->setObjectName(QStringLiteral("hboxLayout1"));
    mpTempLbl = label(this, "mpTempLbl", "Temperature:");
    mpTempAuto = radio(this, "mpTempAuto", "Auto");
    mpTempSpecify = radio(this, "mpTempSpecify", "Specify:");
    mpTempGrp = pair(this, "mpTempGrp", "", "hboxLayout2", mpTempAuto, mpTempSpecify);
    mpTemp = new QLineEdit(this);
    mpTemp->setObjectName(QStringLiteral("mpTemp"));
    mpTempKLbl = label(this, "mpTempKLbl", "K");
    row3->addWidget(mpTempLbl);
    row3->addWidget(mpTempGrp);
    row3->addWidget(mpTemp);
    row3->addWidget(mpTempKLbl);
    outer->addLayout(row3);

    auto* row4 = new QHBoxLayout();
    row4->setObjectName(QStringLiteral("hboxLayout3"));
    mpWorkLbl = label(this, "mpWorkLbl", "Work Function:");
    mpWorkAuto = radio(this, "mpWorkAuto", "Auto");
    mpWorkSpecify = radio(this, "mpWorkSpecify", "Specify:");
    mpWorkGrp = pair(this, "mpWorkGrp", "", "hboxLayout4", mpWorkAuto, mpWorkSpecify);
    mpWork = new QLineEdit(this);
    mpWork->setObjectName(QStringLiteral("mpWork"));
    mpWorkVLbl = label(this, "mpWorkVLbl", "V");
    row4->addWidget(mpWorkLbl);
    row4->addWidget(mpWorkGrp);
    row4->addWidget(mpWork);
    row4->addWidget(mpWorkVLbl);
    outer->addLayout(row4);

    auto* row5 = new QHBoxLayout();
    row5->setObjectName(QStringLiteral("hboxLayout5"));
    mpMobilityOff = radio(this, "mpMobilityOff", "Off");
    mpMobilityOn = radio(this, "mpMobilityOn", "On");
    mpMobilityGrp = pair(this, "mpMobilityGrp", "FE Mobility", "hboxLayout6", mpMobilityOff, mpMobilityOn);
    mpSoiFalse = radio(this, "mpSoiFalse", "False");
    mpSoiTrue = radio(this, "mpSoiTrue", "True");
    mpSoiGrp = pair(this, "mpSoiGrp", "SOI Device", "hboxLayout7", mpSoiFalse, mpSoiTrue);
    row5->addWidget(mpMobilityGrp);
    row5->addWidget(mpSoiGrp);
    outer->addLayout(row5);

    auto* row6 = new QHBoxLayout();
    row6->setObjectName(QStringLiteral("hboxLayout8"));
    row6->addStretch();
    mpApply = new QPushButton(tr("&Apply"), this);
    mpApply->setObjectName(QStringLiteral("mpApply"));
    // Set after the text, because setting a button's text replaces its shortcut with the one
    // derived from the ampersand.
    mpApply->setShortcut(QKeySequence(tr("Alt+A")));
    // A push button inside a QDialog is auto-default unless told otherwise, and Enter typed in a
    // number field could then trigger Apply.
    mpApply->setAutoDefault(false);
    mpApply->setDefault(false);
    row6->addWidget(mpApply);
    outer->addLayout(row6);

    // The clicked signal comes from the user, not from setChecked(). Code that checks one of these
    // buttons itself must also enable or disable the matching field, or the two will disagree.
    connect(mpTempAuto, &QRadioButton::clicked, mpTemp, [this] { mpTemp->setEnabled(false); });
    connect(mpTempSpecify, &QRadioButton::clicked, mpTemp, [this] { mpTemp->setEnabled(true); });
    connect(mpWorkAuto, &QRadioButton::clicked, mpWork, [this] { mpWork->setEnabled(false); });
    connect(mpWorkSpecify, &QRadioButton::clicked, mpWork, [this] { mpWork->setEnabled(true); });
    // The only choice preset here; the temperature, work function and mobility pairs start with
    // neither button checked.
    mpSoiFalse->setChecked(true);
    // One validator serves both fields and belongs to the panel. It has no bounds, so it checks
    // the form of a typed number and not its range.
    m_validator = new QDoubleValidator(this);
    mpTemp->setValidator(m_validator);
    mpWork->setValidator(m_validator);
    QFont courier(QStringLiteral("Courier"), font().pointSize());
    // If Courier is not installed, the hint makes Qt choose another typewriter-style font.
    courier.setStyleHint(QFont::TypeWriter);
    mpQuantities->setFont(courier);
}

PoissonExt::~PoissonExt() = default;

} // namespace Zp2d
