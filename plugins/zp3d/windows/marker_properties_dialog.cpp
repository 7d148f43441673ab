// The marker properties dialog: its form, the colour swatches and the one
// undo step of OK and Apply.
#include <zp3d/windows/marker_properties_dialog.h>

#include <zp3d/scene/object_markers.h>

#include <framework/journal/journal.h>

#include <QCheckBox>
#include <QColorDialog>
#include <QCoreApplication>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <framework/views/toolkitdialogs.h>

namespace Zp3d {

namespace {

// The swatches are at least this big (pixels), as the "..." buttons beside them.
constexpr int kSwatchSize = 20;

// The context is given by hand, so it has to match the one the dialog's texts are translated
// under.
QString formText(const char* text) { return QCoreApplication::translate("MarkerPropertiesDlg", text); }

// Makes a framed colour field without a parent; the layout it is added to hands it to the dialog,
// which then owns it.
QLabel* swatch(const char* name)
{
    auto* label = new QLabel;
    label->setObjectName(QLatin1String(name));
    label->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    label->setMinimumSize(kSwatchSize, kSwatchSize);
    label->setFrameShape(QFrame::Box);
    // A label does not paint its background by default. This makes it fill itself with the Window
    // brush, the one setSwatchColor changes.
    label->setAutoFillBackground(true);
    return label;
}

QPushButton* browseButton(const char* name)
{
    auto* button = new QPushButton(QStringLiteral("..."));
    button->setObjectName(QLatin1String(name));
    button->setFixedSize(kSwatchSize, kSwatchSize);
    return button;
}

// Stores a colour in the label's palette, which is both what the user sees and where chosenColor
// and chosenTextColor read it back.
void setSwatchColor(QLabel* label, const QColor& colour)
{
    QPalette palette = label->palette();
    // All colour groups are set, so the swatch looks and reads the same whether the window is
    // active, inactive or disabled.
    palette.setBrush(QPalette::All, QPalette::Window, colour);
    label->setPalette(palette);
}

} // namespace

// The form has to exist before the connections, which use its widgets. OK reaches the dialog
// twice, through accepted, which closes it, and through clicked, which writes the marker. Apply
// sends only clicked, so the dialog stays open.
MarkerPropertiesDlg::MarkerPropertiesDlg(QWidget* parent) : QDialog(parent)
{
    buildForm();
    connect(m_pButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_pButtonBox, &QDialogButtonBox::clicked, this, [this](QAbstractButton* b) { OnButtonClicked(b); });
    connect(m_pMarkerColorPushButton, &QPushButton::clicked, this, [this] { OnChooseColor(); });
    connect(m_pTextColorPushButton, &QPushButton::clicked, this, [this] { OnChooseTextColor(); });
}

MarkerPropertiesDlg::~MarkerPropertiesDlg() = default;

// Builds the form on a grid installed on the dialog. Widgets made without a parent pass to the
// dialog when they, or the row layout holding them, are added to that grid.
void MarkerPropertiesDlg::buildForm()
{
    setObjectName(QStringLiteral("MarkerPropertiesDlg"));
    setWindowTitle(formText("Marker Properties"));
    resize(326, 162);
    auto* grid = new QGridLayout(this);
    grid->setObjectName(QStringLiteral("gridLayout"));

    m_pVisibilityLabel = new QLabel(formText("Vi&sibility:"));
    m_pVisibilityLabel->setObjectName(QStringLiteral("m_pVisibilityLabel"));
    m_pVisibleCheckBox = new QCheckBox(formText("Shown"));
    m_pVisibleCheckBox->setObjectName(QStringLiteral("m_pVisibleCheckBox"));
    m_pVisibilityLabel->setBuddy(m_pVisibleCheckBox);
    grid->addWidget(m_pVisibilityLabel, 0, 0);
    grid->addWidget(m_pVisibleCheckBox, 0, 1);

    m_pMarkerColorLabel = new QLabel(formText("&Color:"));
    m_pMarkerColorLabel->setObjectName(QStringLiteral("m_pMarkerColorLabel"));
    m_pMarkerColorSwatchLabel = swatch("m_pMarkerColorSwatchLabel");
    m_pMarkerColorPushButton = browseButton("m_pMarkerColorPushButton");
    // The label's shortcut key goes to the browse button, since the swatch itself takes no
    // keyboard focus.
    m_pMarkerColorLabel->setBuddy(m_pMarkerColorPushButton);
    auto* colourRow = new QHBoxLayout;
    colourRow->setObjectName(QStringLiteral("horizontalLayout"));
    colourRow->setSpacing(0);
    colourRow->addWidget(m_pMarkerColorSwatchLabel);
    colourRow->addWidget(m_pMarkerColorPushButton);
    colourRow->addItem(new QSpacerItem(18, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addWidget(m_pMarkerColorLabel, 1, 0);
    grid->addLayout(colourRow, 1, 1);

    auto* nameLabel = new QLabel(formText("&Name:"));
    nameLabel->setObjectName(QStringLiteral("label_5"));
    m_pNameLineEdit = new QLineEdit;
    m_pNameLineEdit->setObjectName(QStringLiteral("m_pNameLineEdit"));
    nameLabel->setBuddy(m_pNameLineEdit);
    grid->addWidget(nameLabel, 2, 0);
    grid->addWidget(m_pNameLineEdit, 2, 1);

    m_pTextColorLabel = new QLabel(formText("&Text Color:"));
    m_pTextColorLabel->setObjectName(QStringLiteral("m_pTextColorLabel"));
    m_pTextColorSwatchLabel = swatch("m_pTextColorSwatchLabel");
    m_pTextColorPushButton = browseButton("m_pTextColorPushButton");
    m_pTextColorLabel->setBuddy(m_pTextColorPushButton);
    auto* textRow = new QHBoxLayout;
    textRow->setObjectName(QStringLiteral("horizontalLayout_2"));
    textRow->setSpacing(0);
    textRow->addWidget(m_pTextColorSwatchLabel);
    textRow->addWidget(m_pTextColorPushButton);
    textRow->addItem(new QSpacerItem(18, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    grid->addWidget(m_pTextColorLabel, 3, 0);
    grid->addLayout(textRow, 3, 1);

    // This stretching row takes up spare height, which keeps the fields together at the top and
    // the buttons at the bottom.
    grid->addItem(new QSpacerItem(20, 4, QSizePolicy::Minimum, QSizePolicy::Expanding), 4, 1);
    m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel | QDialogButtonBox::Apply);
    m_pButtonBox->setObjectName(QStringLiteral("m_pButtonBox"));
    m_pButtonBox->setOrientation(Qt::Horizontal);
    grid->addWidget(m_pButtonBox, 5, 0, 1, 2);

    setTabOrder(m_pVisibleCheckBox, m_pMarkerColorPushButton);
    setTabOrder(m_pMarkerColorPushButton, m_pNameLineEdit);
    setTabOrder(m_pNameLineEdit, m_pTextColorPushButton);
}

// Loads the fields from the marker and remembers it for OnButtonClicked; the dialog does not own
// it. Changes in the fields touch only the dialog until OK or Apply. A null marker leaves the
// fields as they are and makes the buttons write nothing.
void MarkerPropertiesDlg::SetMarker(CMarkerObject* marker)
{
    mMarker = marker;
    if (!marker)
        return;
    // The box says "Shown" while the marker stores hidden, so the state is inverted here and once
    // more in OnButtonClicked: an unticked box ends as setMarkerHidden(true).
    m_pVisibleCheckBox->setChecked(!marker->isHidden());
    setSwatchColor(m_pMarkerColorSwatchLabel, marker->color());
    m_pNameLineEdit->setText(marker->name());
    setSwatchColor(m_pTextColorSwatchLabel, marker->textColor());
}

// The swatch's palette is the only place the picked colour is kept, so there is no separate member
// to hold in step with it.
QColor MarkerPropertiesDlg::chosenColor() const
{
    return m_pMarkerColorSwatchLabel->palette().color(QPalette::Window);
}

QColor MarkerPropertiesDlg::chosenTextColor() const
{
    return m_pTextColorSwatchLabel->palette().color(QPalette::Window);
}

// Opens the colour choice with the swatch's present colour and puts the result back into that
// swatch. The marker is not touched.
void MarkerPropertiesDlg::choose(QLabel* swatchLabel)
{
    // The colour is the dialog's field; the dialog's own run holds the view.
    const QColor initial = swatchLabel->palette().color(QPalette::Window);
    const QColor colour = Zp5d::chooseColor(Zp5d::kNoView, initial, this);
    // An invalid colour means that nothing was chosen, and the swatch keeps the one it had.
    if (colour.isValid())
        setSwatchColor(swatchLabel, colour);
}

void MarkerPropertiesDlg::OnChooseColor() { choose(m_pMarkerColorSwatchLabel); }

void MarkerPropertiesDlg::OnChooseTextColor() { choose(m_pTextColorSwatchLabel); }

// Writes the fields into the marker for OK and Apply. Cancel also arrives here, because clicked is
// sent for each button in the box, and it is turned away by its standard button value.
void MarkerPropertiesDlg::OnButtonClicked(QAbstractButton* button)
{
    if (!mMarker)
        return;
    const QDialogButtonBox::StandardButton which = m_pButtonBox->standardButton(button);
    if (which != QDialogButtonBox::Ok && which != QDialogButtonBox::Apply)
        return;
    Zp5d::Journal::CJournal* journal = mMarker->journal();
    // The scope covers all four setters, so one undo takes back visibility, name and both colours
    // together.
    Zp5d::Journal::CTransactionScope scope(journal);
    mMarker->setMarkerHidden(!m_pVisibleCheckBox->isChecked());
    mMarker->setName(m_pNameLineEdit->text());
    mMarker->setColor(chosenColor());
    mMarker->setTextColor(chosenTextColor());
    // The journal may be null or not recording; the marker is changed all the same, just without a
    // commit.
    if (journal && journal->isRecording())
        journal->commitTransaction(QCoreApplication::translate("Undo", "Marker Properties"));
    // Subscribers are told last, when all four properties have their new values, and whether or
    // not a step was committed.
    notifySubscribers();
}

} // namespace Zp3d
