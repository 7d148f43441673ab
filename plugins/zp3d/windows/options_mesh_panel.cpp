/*
 * Builds the mesh options page and moves its values between the form and a view's display mode.
 * Fill copies the mode, the two cylinder points and the radius into the widgets, and Apply reads
 * them back out and hands them to the setters. Both look up the display mode through the view on
 * each call and do nothing when the view, its scene or the mode is missing. The combo box index is
 * itself the mesh mode number, and a change of it switches the cylinder fields on or off.
 */
#include <zp3d/windows/options_mesh_panel.h>

#include <zp3d/windows/display_panel_support.h>

#include <zp3d/view/view3d.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/scene.h>

#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QSpacerItem>

#include <cmath>

namespace Zp3d {

namespace {

// The initial size of the page in pixels; the layouts may stretch it.
constexpr int kPanelWidth = 424;
constexpr int kPanelHeight = 187;
// The mesh mode whose cylinder the fields describe.
constexpr int kVolumeMode = 2;

// The context is the lookup key of the translations and has to stay as it is for the texts to be
// found.
QString translated(const char* text) { return QCoreApplication::translate("OptionsMeshPnl", text); }

} // namespace

OptionsMeshPnl::OptionsMeshPnl(QWidget* parent) : QWidget(parent)
{
    // The form must exist before the validator and the connection are attached to its widgets.
    // Filling the combo box in there already selects index 0, before anything listens, so the
    // fields stay enabled until the first Fill or index change.
    buildForm();
    mValidator = new QDoubleValidator(this);
    // The C locale makes the decimal point a dot whatever the user's system uses.
    mValidator->setLocale(QLocale::c());
    for (QLineEdit* edit : {m_pStartXLineEdit, m_pStartYLineEdit, m_pStartZLineEdit, m_pEndXLineEdit, m_pEndYLineEdit,
                            m_pEndZLineEdit, m_pRadiusLineEdit})
        edit->setValidator(mValidator);
    connect(m_pMeshComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &OptionsMeshPnl::UpdateCylinderEnabled);
}

void OptionsMeshPnl::buildForm()
{
    setObjectName("OptionsMeshPnl");
    setWindowTitle(translated("Mesh: Options"));
    resize(kPanelWidth, kPanelHeight);
    auto* outer = new QGridLayout(this);
    outer->setObjectName("gridLayout_2");
    auto* meshLabel = new QLabel(translated("&Mesh:"), this);
    meshLabel->setObjectName("label");
    m_pMeshComboBox = new QComboBox(this);
    m_pMeshComboBox->setObjectName("m_pMeshComboBox");
    // The order is the numbering: Face is 0, Element 1 and Volume 2. Inserting or moving an entry
    // changes what Apply stores, and kVolumeMode must follow.
    m_pMeshComboBox->addItems({translated("Face"), translated("Element"), translated("Volume")});
    meshLabel->setBuddy(m_pMeshComboBox);
    outer->addWidget(meshLabel, 0, 0);
    outer->addWidget(m_pMeshComboBox, 0, 1);
    outer->addItem(new QSpacerItem(293, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, 2);

    m_pCylVolumeGroupBox = new QGroupBox(translated("Cylindrical Volume"), this);
    m_pCylVolumeGroupBox->setObjectName("m_pCylVolumeGroupBox");
    m_pCylVolumeGroupBox->setFlat(true);
    outer->addWidget(m_pCylVolumeGroupBox, 1, 0, 1, 3);
    // The stretching spacer takes the spare height, which keeps the group box at the top.
    outer->addItem(new QSpacerItem(20, 2, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 2);

    auto* grid = new QGridLayout(m_pCylVolumeGroupBox);
    grid->setObjectName("gridLayout");
    // Each pair holds an object name and a caption; the caption stands over grid column 1, 2 or 3,
    // as column 0 belongs to the row labels.
    const char* const axes[3][2] = {{"label_2", "X"}, {"label_6", "Y"}, {"label_7", "Z"}};
    for (int column = 0; column < 3; ++column) {
        auto* label = new QLabel(translated(axes[column][1]), m_pCylVolumeGroupBox);
        label->setObjectName(axes[column][0]);
        label->setAlignment(Qt::AlignCenter);
        grid->addWidget(label, 0, column + 1);
    }
    auto edit = [this](const char* name) {
        auto* e = new QLineEdit(m_pCylVolumeGroupBox);
        e->setObjectName(name);
        return e;
    };
    // All edits are created before the labels and the grid placement, because the labels need them
    // as buddies. The tab order follows creation: start, end, then radius.
    m_pStartXLineEdit = edit("m_pStartXLineEdit");
    m_pStartYLineEdit = edit("m_pStartYLineEdit");
    m_pStartZLineEdit = edit("m_pStartZLineEdit");
    m_pEndXLineEdit = edit("m_pEndXLineEdit");
    m_pEndYLineEdit = edit("m_pEndYLineEdit");
    m_pEndZLineEdit = edit("m_pEndZLineEdit");
    m_pRadiusLineEdit = edit("m_pRadiusLineEdit");
    // The buddy is the first edit of the row, so Alt with the underlined letter jumps to the X
    // field of a point or to the radius.
    auto row = [&](int r, const char* name, const char* text, QLineEdit* first) {
        auto* label = new QLabel(translated(text), m_pCylVolumeGroupBox);
        label->setObjectName(name);
        label->setBuddy(first);
        grid->addWidget(label, r, 0);
    };
    row(1, "label_3", "&Start:", m_pStartXLineEdit);
    row(2, "label_4", "&End:", m_pEndXLineEdit);
    row(3, "label_5", "&Radius:", m_pRadiusLineEdit);
    grid->addWidget(m_pStartXLineEdit, 1, 1);
    grid->addWidget(m_pStartYLineEdit, 1, 2);
    grid->addWidget(m_pStartZLineEdit, 1, 3);
    grid->addWidget(m_pEndXLineEdit, 2, 1);
    grid->addWidget(m_pEndYLineEdit, 2, 2);
    grid->addWidget(m_pEndZLineEdit, 2, 3);
    grid->addWidget(m_pRadiusLineEdit, 3, 1);
    m_pUnitsLabel = new QLabel(translated("unit(s)"), m_pCylVolumeGroupBox);
    m_pUnitsLabel->setObjectName("m_pUnitsLabel");
    grid->addWidget(m_pUnitsLabel, 3, 2);
    grid->addItem(new QSpacerItem(107, 20, QSizePolicy::Expanding, QSizePolicy::Minimum), 3, 3);
}

void OptionsMeshPnl::UpdateCylinderEnabled(int index)
{
    // The other modes only disable the fields; their texts stay and Apply still reads them.
    const bool volume = index == kVolumeMode;
    for (QLineEdit* edit : {m_pStartXLineEdit, m_pStartYLineEdit, m_pStartZLineEdit, m_pEndXLineEdit, m_pEndYLineEdit,
                            m_pEndZLineEdit, m_pRadiusLineEdit})
        edit->setEnabled(volume);
}

void OptionsMeshPnl::Fill(View* view)
{
    CDisplayMode* mode = view && view->scene() ? view->scene()->displayMode() : nullptr;
    if (!mode)
        return;
    const int mesh = mode->meshMode();
    // A mode outside 0 to 2 has no entry, so the combo box keeps its current choice.
    if (mesh >= 0 && mesh <= kVolumeMode)
        m_pMeshComboBox->setCurrentIndex(mesh);
    // The combo box signals only a real change. If it stands at 0 and the mode is 0 too, no signal
    // comes, and without this call the fields would remain enabled.
    UpdateCylinderEnabled(m_pMeshComboBox->currentIndex());
    const Point3d& start = mode->meshCylStart();
    const Point3d& end = mode->meshCylEnd();
    showExactNumber(m_pStartXLineEdit, start.x);
    showExactNumber(m_pStartYLineEdit, start.y);
    showExactNumber(m_pStartZLineEdit, start.z);
    showExactNumber(m_pEndXLineEdit, end.x);
    showExactNumber(m_pEndYLineEdit, end.y);
    showExactNumber(m_pEndZLineEdit, end.z);
    showExactNumber(m_pRadiusLineEdit, mode->meshCylRadius());
}

void OptionsMeshPnl::Apply(View* view)
{
    CDisplayMode* mode = view && view->scene() ? view->scene()->displayMode() : nullptr;
    if (!mode)
        return;
    // The mode and both points are stored before the radius is checked, so a refused radius does
    // not hold back the rest.
    const int mesh = m_pMeshComboBox->currentIndex();
    mode->setMeshMode(mesh);
    mode->setMeshCylStart({readExactNumber(m_pStartXLineEdit), readExactNumber(m_pStartYLineEdit),
                           readExactNumber(m_pStartZLineEdit)});
    mode->setMeshCylEnd(
        {readExactNumber(m_pEndXLineEdit), readExactNumber(m_pEndYLineEdit), readExactNumber(m_pEndZLineEdit)});
    // With Volume chosen, 0, a negative number, infinity and NaN are refused; NaN fails the
    // comparison with 0 and infinity the finiteness test. With Face or Element the radius is
    // stored as read.
    const double radius = readExactNumber(m_pRadiusLineEdit);
    // A volume needs a radius above 0; the stored one stays and is shown again.
    if (mesh == kVolumeMode && !(radius > 0.0 && std::isfinite(radius)))
        showExactNumber(m_pRadiusLineEdit, mode->meshCylRadius());
    else
        mode->setMeshCylRadius(radius);
}

} // namespace Zp3d
