/*
 * Lets the user pick a quantity and an iso value, previews the surface, and creates or deletes
 * isosurfaces in a view's scene. Fill binds the scene and loads the controls, and
 * OnQuantityChanged then derives mQuantity, the limits and mValue that the slider, edit, preview
 * and creation share. For a logarithmic quantity the limits and mValue are logarithms, not raw
 * data. Slider and edit both write mValue, from which sayValue and UpdatePreview work. Until Fill
 * or bindScene sets mScene, previewing, creating and deleting return at once.
 */
#include <zp3d/windows/isosurface_display_panel.h>

#include <zp3d/windows/display_panel_support.h>
#include <zp3d/windows/display_properties_dialog.h>

#include <zp3d/view/tool_windows.h>
#include <zp3d/view/view3d.h>

#include <zp3d/objects/object_isosurface.h>

#include <zp3d/scene/display_mode.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/scene/scene.h>
#include <zp3d/scene/scene_neighbours.h>
#include <zp3d/scene/scene_services.h>

#include <zp3d/geometry/gdb_services.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/geometry/isosurface_mesh.h>

#include <framework/journal/journal.h>
#include <framework/errors/reporter.h>

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QStackedWidget>
#include <QTreeWidget>

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>

namespace Zp3d {

namespace {

constexpr int kPanelWidth = 501;
constexpr int kPanelHeight = 497;
// Positions of one half of the split scale, less one.
constexpr int kHalfSpan = IsosurfaceDisplayPnl::kSplitPosition - 1;
// Concentrations are shown from this value on.
constexpr double kMinConcentration = 1e12;
// "Abs Net Doping" starts its range here.
constexpr double kAbsNetDopingMinimum = 1e12;
// GDBImpurity::netDopingKind values.
constexpr int kNetDoping = 1;
constexpr int kAbsNetDoping = 2;

// The context string is spelled out here, so it has to stay equal to the context under which the
// panel's texts are stored for translation.
QString translated(const char* text) { return QCoreApplication::translate("IsosurfaceDisplayPnl", text); }

// The integer part of a position computed in double; a result that no int
// holds (or none at all) is never cast.
int truncatePosition(double position)
{
    // NaN and both infinities give 0; an infinite position is not pushed to the nearest int limit.
    if (!std::isfinite(position))
        return 0;
    // Large finite results saturate instead of being cast, since casting a double that int cannot
    // hold is undefined. A position of 1e12 becomes INT_MAX, which QSlider::setValue then cuts to
    // the slider's own maximum.
    if (position >= double(INT_MAX))
        return INT_MAX;
    if (position <= double(INT_MIN))
        return INT_MIN;
    // The cast drops the fraction, so callers add 0.5 beforehand to reach the nearest position:
    // 249.7 arrives as 250.2 and becomes 250.
    return int(position);
}

// Whether lower .. upper is a range the slider can cover.
bool usableRange(double lower, double upper)
{
    // The span is tested as well as the ends: -1e308 and 1e308 are both finite, yet their
    // difference overflows. The strict comparison keeps a zero span out of the divisions in
    // ValueToSlider.
    return std::isfinite(lower) && std::isfinite(upper) && std::isfinite(upper - lower) && upper > lower;
}

} // namespace

// Builds the widgets first, then sets them up, and connects the slots last. The order matters:
// filling the draw mode box already changes its current index, and with the slots connected that
// would call into a panel that has no scene yet.
IsosurfaceDisplayPnl::IsosurfaceDisplayPnl(DisplayPropDlg* dialog) : QWidget(dialog), mDialog(dialog)
{
    buildForm();
    m_pValueSlider->setRange(0, kSliderMax);
    mValidator = new QDoubleValidator(this);
    // The C locale makes the validator expect a point as decimal mark whatever the user's system
    // locale is.
    mValidator->setLocale(QLocale::c());
    m_pValueLineEdit->setValidator(mValidator);
    // Rows keep the order in which FillTable adds them, which is the container's order.
    m_pTreeWidget->setSortingEnabled(false);
    m_pTreeWidget->setSelectionMode(QAbstractItemView::ExtendedSelection);

    connect(m_pQuantityComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &IsosurfaceDisplayPnl::OnQuantityChanged);
    connect(m_pValueLineEdit, &QLineEdit::editingFinished, this, &IsosurfaceDisplayPnl::OnValueEdited);
    connect(m_pPreviewCheckBox, &QCheckBox::toggled, this, &IsosurfaceDisplayPnl::OnPreviewToggled);
    connect(m_pDrawModeComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            &IsosurfaceDisplayPnl::OnDrawModeChanged);
    connect(m_pJunctionPushButton, &QPushButton::clicked, this, &IsosurfaceDisplayPnl::OnJunction);
    connect(m_pCreatePushButton, &QPushButton::clicked, this, &IsosurfaceDisplayPnl::OnCreate);
    connect(m_pDeletePushButton, &QPushButton::clicked, this, &IsosurfaceDisplayPnl::OnDelete);
    connect(m_pTreeWidget, &QTreeWidget::itemSelectionChanged, this, &IsosurfaceDisplayPnl::OnTableSelectionChanged);
    // Release and movement are handled apart: valueChanged keeps mValue and the edit in step
    // during a drag, while the costlier preview waits for the release.
    connect(m_pValueSlider, &QSlider::sliderReleased, this, &IsosurfaceDisplayPnl::OnSliderReleased);
    connect(m_pValueSlider, &QSlider::valueChanged, this, &IsosurfaceDisplayPnl::OnSliderMoved);
}

// Creates each control with its object name and lays the page out in five grid rows: quantity,
// limits, draw mode, table and buttons. No data is read here; Fill and OnQuantityChanged supply it
// later.
void IsosurfaceDisplayPnl::buildForm()
{
    setObjectName("IsosurfaceDisplayPnl");
    setWindowTitle(translated("Isosurface"));
    resize(kPanelWidth, kPanelHeight);
    auto* outer = new QGridLayout(this);
    auto* quantityRow = new QHBoxLayout;
    m_pQuantityComboBox = new QComboBox(this);
    m_pQuantityComboBox->setObjectName("m_pQuantityComboBox");
    quantityRow->addWidget(buddyLabel(translated("&Quantity:"), m_pQuantityComboBox, this));
    quantityRow->addWidget(m_pQuantityComboBox);
    quantityRow->addStretch();
    outer->addLayout(quantityRow, 0, 0);

    auto* limits = new QGroupBox(translated("Limits"), this);
    limits->setFlat(true);
    auto* grid = new QGridLayout(limits);
    // This text only holds the place of a number until OnQuantityChanged writes the real limits.
    m_pMinLabel = new QLabel("Xe+XX", limits);
    m_pMinLabel->setObjectName("m_pMinLabel");
    m_pMaxLabel = new QLabel("Xe+XX", limits);
    m_pMaxLabel->setObjectName("m_pMaxLabel");
    m_pJunctionPushButton = new QPushButton(translated("&Junction"), limits);
    m_pJunctionPushButton->setObjectName("m_pJunctionPushButton");
    m_pValueLineEdit = new QLineEdit(limits);
    m_pValueLineEdit->setObjectName("m_pValueLineEdit");
    m_pValueSlider = new QSlider(Qt::Horizontal, limits);
    m_pValueSlider->setObjectName("m_pValueSlider");
    m_pPreviewCheckBox = new QCheckBox(translated("&Preview isosurface"), limits);
    m_pPreviewCheckBox->setObjectName("m_pPreviewCheckBox");
    grid->addWidget(new QLabel(translated("Min:"), limits), 0, 0);
    grid->addWidget(m_pMinLabel, 0, 1);
    grid->addWidget(m_pJunctionPushButton, 0, 2, Qt::AlignRight);
    grid->addWidget(new QLabel(translated("Max:"), limits), 1, 0);
    grid->addWidget(m_pMaxLabel, 1, 1);
    grid->addWidget(buddyLabel(translated("&Value:"), m_pValueLineEdit, limits), 2, 0);
    grid->addWidget(m_pValueLineEdit, 2, 1);
    grid->addWidget(m_pValueSlider, 2, 2, 1, 2);
    grid->addWidget(m_pPreviewCheckBox, 3, 1, 1, 2);
    m_pDataLabel = new QLabel(limits);
    m_pDataLabel->setObjectName("m_pDataLabel");
    m_pDataLabel->setWordWrap(true);
    // The label starts hidden and is shown by sayValue alone, when the current value meets no
    // material's data.
    m_pDataLabel->hide();
    grid->addWidget(m_pDataLabel, 4, 0, 1, 4);
    outer->addWidget(limits, 1, 0);

    auto* drawing = new QGroupBox(QString(), this);
    drawing->setFlat(true);
    auto* drawingRow = new QHBoxLayout(drawing);
    m_pDrawModeComboBox = new QComboBox(drawing);
    m_pDrawModeComboBox->setObjectName("m_pDrawModeComboBox");
    // The order of these entries is a contract: the bare index is stored as the draw mode in
    // CDisplayMode and handed to addIsosurface, so moving an entry changes what stored indices
    // mean.
    m_pDrawModeComboBox->addItems({translated("Solid"), translated("Meshed"), translated("Solid and meshed")});
    drawingRow->addWidget(buddyLabel(translated("Draw &mode:"), m_pDrawModeComboBox, drawing));
    drawingRow->addWidget(m_pDrawModeComboBox);
    drawingRow->addStretch();
    outer->addWidget(drawing, 2, 0);

    m_pTreeWidget = new QTreeWidget(this);
    m_pTreeWidget->setObjectName("m_pTreeWidget");
    m_pTreeWidget->setColumnCount(4);
    m_pTreeWidget->setHeaderLabels({translated("Impurity"), translated("Value"), translated("Material"), translated("#Triangles")});
    m_pTreeWidget->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_pTreeWidget->setRootIsDecorated(false);
    m_pTreeWidget->header()->setStretchLastSection(true);
    outer->addWidget(m_pTreeWidget, 3, 0);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_pCreatePushButton = new QPushButton(translated("&Create"), this);
    m_pCreatePushButton->setObjectName("m_pCreatePushButton");
    m_pDeletePushButton = new QPushButton(translated("&Delete"), this);
    m_pDeletePushButton->setObjectName("m_pDeletePushButton");
    buttons->addWidget(m_pCreatePushButton);
    buttons->addWidget(m_pDeletePushButton);
    outer->addLayout(buttons, 4, 0);

    // Each call places its second widget right after its first, so the calls have to follow the
    // chain from start to end.
    setTabOrder(m_pQuantityComboBox, m_pJunctionPushButton);
    setTabOrder(m_pJunctionPushButton, m_pValueLineEdit);
    setTabOrder(m_pValueLineEdit, m_pValueSlider);
    setTabOrder(m_pValueSlider, m_pPreviewCheckBox);
    setTabOrder(m_pPreviewCheckBox, m_pDrawModeComboBox);
    setTabOrder(m_pDrawModeComboBox, m_pTreeWidget);
    setTabOrder(m_pTreeWidget, m_pCreatePushButton);
    setTabOrder(m_pCreatePushButton, m_pDeletePushButton);
}

View* IsosurfaceDisplayPnl::boundView() const { return mDialog ? mDialog->boundView() : nullptr; }

int IsosurfaceDisplayPnl::quantityMenuIndex() const { return m_pQuantityComboBox->currentIndex(); }
int IsosurfaceDisplayPnl::drawModeIndex() const { return m_pDrawModeComboBox->currentIndex(); }
bool IsosurfaceDisplayPnl::previewOn() const { return m_pPreviewCheckBox->isChecked(); }

// The preference is read on each call rather than cached. With no quantity chosen the answer is
// false, which lets splitScale use mQuantity once this has returned true.
bool IsosurfaceDisplayPnl::junctionMode() const
{
    return mQuantity && mQuantity->netDopingKind == kNetDoping && preferenceNetDopingOption() == 1;
}

bool IsosurfaceDisplayPnl::splitScale() const { return junctionMode() && mQuantity->logarithmic; }

// Maps a slider position to a value by linear interpolation, the reverse of ValueToSlider. A range
// that cannot be covered gives one end of it instead of a division result. On the plain scale with
// limits 12 and 20, position 0 gives 12 and position 999 gives 20.
double IsosurfaceDisplayPnl::SliderToValue(int position) const
{
    if (!splitScale())
        return usableRange(mLower, mUpper) ? mLower + (mUpper - mLower) * position / kSliderMax : mLower;
    // On the split scale both halves have 500 positions and so 499 steps. With limits -20 and 20,
    // position 0 gives -20, 499 gives -12, 500 gives 12 and 999 gives 20. No position yields a
    // value between -12 and 12.
    if (position < kSplitPosition)
        return usableRange(mLower, -kJunctionLog) ? mLower + (-kJunctionLog - mLower) * position / kHalfSpan
                                                  : -kJunctionLog;
    return usableRange(kJunctionLog, mUpper)
               ? kJunctionLog + (mUpper - kJunctionLog) * (position - kSplitPosition) / kHalfSpan
               : kJunctionLog;
}

// Maps a value to the nearest slider position. The plain scale does not clamp the value, so a
// result beyond the slider is left for setValue to bound; the split scale clamps within the half
// that the sign selects.
int IsosurfaceDisplayPnl::ValueToSlider(double value) const
{
    if (!splitScale()) {
        if (!usableRange(mLower, mUpper))
            return 0;
        return truncatePosition((value - mLower) * kSliderMax / (mUpper - mLower) + 0.5);
    }
    // The sign picks the half, and zero counts as positive. On the split scale a value of -3 is
    // raised to the lower half's end at -12, position 499, while 0 or 3 lands on 500.
    if (value < 0.0) {
        if (!usableRange(mLower, -kJunctionLog))
            return 0;
        const double v = std::min(std::max(value, mLower), -kJunctionLog);
        return truncatePosition((v - mLower) * kHalfSpan / (-kJunctionLog - mLower) + 0.5);
    }
    if (!usableRange(kJunctionLog, mUpper))
        return kSplitPosition;
    // With an upper limit of 20, the value 16 gives 4 * 499 / 8 + 0.5 = 250 and so position 750.
    const double v = std::min(std::max(value, kJunctionLog), mUpper);
    return kSplitPosition + truncatePosition((v - kJunctionLog) * kHalfSpan / (mUpper - kJunctionLog) + 0.5);
}

void IsosurfaceDisplayPnl::showValue()
{
    {
        // Without the blocker the slider would report its new position, and OnSliderMoved would
        // replace mValue by the rounded one. With split limits up to 20, a typed 16 moves the
        // slider to 750, which reads back as about 16.008.
        const QSignalBlocker blocker(m_pValueSlider);
        m_pValueSlider->setValue(ValueToSlider(mValue));
    }
    showExactNumber(m_pValueLineEdit, mValue);
}

// Loads the page from the scene's display mode. A missing scene, mode or geometry, or a stored
// quantity index outside the menu, leaves the controls as they were, though mScene has been
// replaced by then.
void IsosurfaceDisplayPnl::Fill(View* view)
{
    mScene = view ? view->scene() : nullptr;
    CDisplayMode* mode = mScene ? mScene->displayMode() : nullptr;
    CObjectStruct* structure = mScene ? mScene->structureObject() : nullptr;
    if (!mode || !structure || !structure->geometry())
        return;
    const std::vector<GDBImpurity*>& menu = impurityMenu(*structure->geometry());
    const int stored = mode->isosurfaceImpMenuIndex();
    if (stored < 0 || size_t(stored) >= menu.size() || mScene->impurityIndex(stored) < 0)
        return;
    {
        // Clearing and refilling the box changes its index several times; blocked,
        // OnQuantityChanged runs just once, through the call at the end.
        const QSignalBlocker blocker(m_pQuantityComboBox);
        m_pQuantityComboBox->clear();
        for (const GDBImpurity* quantity : menu)
            m_pQuantityComboBox->addItem(quantity->name);
        m_pQuantityComboBox->setCurrentIndex(stored);
    }
    {
        // The preview box and the draw mode are restored before OnQuantityChanged, because that
        // may call UpdatePreview, which writes both controls back into the display mode.
        const QSignalBlocker blocker(m_pPreviewCheckBox);
        m_pPreviewCheckBox->setChecked(mode->isosurfacePreview());
    }
    {
        const QSignalBlocker blocker(m_pDrawModeComboBox);
        m_pDrawModeComboBox->setCurrentIndex(mode->isosurfaceDrawMode());
    }
    FillTable();
    // This resets the value to the default for the quantity, so the iso value held in the display
    // mode is overwritten rather than shown.
    OnQuantityChanged(stored);
}

// Makes the menu entry the current quantity and derives limits, value and material ranges from it.
// mQuantity is cleared first, so an entry that cannot be resolved leaves no pointer to the
// previous quantity.
void IsosurfaceDisplayPnl::OnQuantityChanged(int menuIndex)
{
    mQuantity = nullptr;
    if (mScene) {
        // The settings stored below are not recorded for undo. The pause ends with this block;
        // UpdatePreview makes its own.
        Zp5d::Journal::CRecordingPause pause(mScene->journal());
        CObjectStruct* structure = mScene->structureObject();
        const GDBStructure* geometry = structure ? structure->geometry() : nullptr;
        CDisplayMode* mode = mScene->displayMode();
        // The menu position is not an index into the geometry's impurities; the scene translates
        // it, and the result is checked against the list before use.
        const int index = mScene->impurityIndex(menuIndex);
        if (!geometry || !mode || index < 0 || size_t(index) >= geometry->impurities.size())
            return;
        mode->setIsosurfaceImpMenuIndex(menuIndex);
        mQuantity = geometry->impurities[size_t(index)];
        m_pJunctionPushButton->setEnabled(junctionMode());

        // The limits are raised while still raw data and converted afterwards. Swapping these
        // steps would compare a logarithm such as 17 with 1e12 and lift every concentration limit.
        mLower = mQuantity->minimum;
        if (GDBImpurity::isConcentration(*mQuantity) && mLower < kMinConcentration)
            mLower = kMinConcentration;
        mUpper = mQuantity->maximum;
        if (mQuantity->netDopingKind == kAbsNetDoping)
            mLower = kAbsNetDopingMinimum;
        if (mQuantity->logarithmic) {
            mLower = signedLog10(mLower);
            mUpper = signedLog10(mUpper);
        }
        m_pMinLabel->setText(panelNumber(mLower));
        // From here the limits are in the scale that the slider, the edit and mValue use, and the
        // labels show that same scale.
        m_pMaxLabel->setText(panelNumber(mUpper));
        // Limits that are equal or not finite leave the slider nothing to cover.
        m_pValueSlider->setEnabled(splitScale() ? std::isfinite(mLower) && std::isfinite(mUpper)
                                                : usableRange(mLower, mUpper));

        // Junction mode starts at 12, the lower end of the positive half. Otherwise the middle is
        // taken, 16 for limits 12 and 20. If that is not finite, the lower limit serves, or 0 when
        // it is not finite either.
        mValue = junctionMode() ? kJunctionLog : (mLower + mUpper) / 2.0;
        if (!std::isfinite(mValue))
            mValue = std::isfinite(mLower) ? mLower : 0.0;
        mode->setIsosurfaceValue(mValue);
        showValue();
    }
    // The ranges have to be rebuilt before sayValue, which would otherwise compare the new value
    // with the previous quantity's data.
    findRanges();
    sayValue(mValue);
    if (m_pPreviewCheckBox->isChecked())
        UpdatePreview();
}

// Takes the new position as the value and rewrites only the edit. The data label and the preview
// are left to OnSliderReleased.
void IsosurfaceDisplayPnl::OnSliderMoved(int position)
{
    mValue = SliderToValue(position);
    showExactNumber(m_pValueLineEdit, mValue);
}

void IsosurfaceDisplayPnl::OnSliderReleased()
{
    sayValue(mValue);
    if (m_pPreviewCheckBox->isChecked())
        UpdatePreview();
}

void IsosurfaceDisplayPnl::OnValueEdited()
{
    // editingFinished also comes when the edit loses focus, which can happen as the dialog goes
    // away; a hidden dialog ignores it.
    if (!mDialog || !mDialog->isVisible())
        return;
    // The input is clamped to the limits, so 25 with an upper limit of 20 becomes 20. On the split
    // scale a value between -12 and 12 is kept as typed, although the slider can only show the
    // nearest half's end.
    double value = readExactNumber(m_pValueLineEdit);
    if (value < mLower)
        value = mLower;
    else if (value > mUpper)
        value = mUpper;
    mValue = value;
    showValue();
    sayValue(mValue);
    if (m_pPreviewCheckBox->isChecked())
        UpdatePreview();
}

void IsosurfaceDisplayPnl::OnPreviewToggled(bool) { UpdatePreview(); }

// Brings the object browser and tool windows up to date with the scene. A null view is accepted,
// so callers may pass boundView() unchecked.
void IsosurfaceDisplayPnl::refreshSurroundings(View* view, bool rulers)
{
    if (!view)
        return;
    if (CObjectBrowser* browser = view->objectBrowser())
        browser->Rebuild();
    if (ToolWindows* windows = ToolWindows::instance()) {
        windows->refresh(CutplaneWindow, view);
        windows->refresh(ProbeWindow, view);
        if (rulers)
            windows->refresh(RulerWindow, view);
    }
}

// Copies the controls into the display mode and updates the preview surface. It also runs when the
// preview box is switched off, as that state has to reach the mode too.
void IsosurfaceDisplayPnl::UpdatePreview()
{
    // The preview belongs to the page on display; while another page of the dialog is current,
    // nothing is stored.
    if (!mScene || !mDialog || mDialog->m_pStackedWidget->currentWidget() != this)
        return;
    CDisplayMode* mode = mScene->displayMode();
    if (!mode)
        return;
    BusyCursor busy;
    Zp5d::Journal::CRecordingPause pause(mScene->journal());
    bool changed = false;
    // The |= form evaluates every call, whereas || would stop at the first change and leave the
    // later settings unstored. Redrawing happens only if one of the calls reports a change.
    changed |= mode->setIsosurfaceImpMenuIndex(m_pQuantityComboBox->currentIndex());
    changed |= mode->setIsosurfaceValue(mValue);
    changed |= mode->setIsosurfaceMin(mLower);
    changed |= mode->setIsosurfaceMax(mUpper);
    changed |= mode->setIsosurfaceDrawMode(m_pDrawModeComboBox->currentIndex());
    changed |= mode->setIsosurfacePreview(m_pPreviewCheckBox->isChecked());
    changed |= mScene->updatePreviewIsosurface();
    View* view = boundView();
    if (changed && view) {
        refreshSurroundings(view);
        view->repaint();
    }
}

void IsosurfaceDisplayPnl::OnDrawModeChanged(int index)
{
    // With the preview off the choice stays in the box, from which UpdatePreview,
    // CreateIsosurfaces and drawModeIndex read it when needed.
    if (!mScene || !m_pPreviewCheckBox->isChecked())
        return;
    CDisplayMode* mode = mScene->displayMode();
    if (!mode)
        return;
    Zp5d::Journal::CRecordingPause pause(mScene->journal());
    if (mode->setIsosurfaceDrawMode(index)) {
        // A new draw mode needs no new preview surface, so the scene is only flagged and
        // repainted, without updatePreviewIsosurface.
        mScene->setRegionsChanged(true);
        if (View* view = boundView())
            view->repaint();
    }
}

void IsosurfaceDisplayPnl::OnCreate() { CreateIsosurfaces(false); }

void IsosurfaceDisplayPnl::OnJunction()
{
    CreateIsosurfaces(true);
    UpdatePreview();
}

// Collects each material's lowest and highest value of the current quantity, in the same scale as
// mValue. The entries of mRanges run parallel to the geometry's materials.
void IsosurfaceDisplayPnl::findRanges()
{
    mRanges.clear();
    CObjectStruct* structure = mScene ? mScene->structureObject() : nullptr;
    const GDBStructure* geometry = structure ? structure->geometry() : nullptr;
    if (!geometry || !mQuantity)
        return;
    // Maps a region to its material's position; -1 marks a region that no material lists, whose
    // values are skipped.
    std::vector<int> groupOf(geometry->regions.size(), -1);
    for (size_t g = 0; g < geometry->materials.size(); ++g) {
        // The range starts inverted, so a material without values contains no number and sayValue
        // can leave it out by testing lower <= upper.
        mRanges.push_back({geometry->materials[g]->name, HUGE_VAL, -HUGE_VAL});
        for (int32_t r : geometry->materials[g]->regionIds)
            if (r >= 0 && size_t(r) < groupOf.size())
                groupOf[size_t(r)] = int(g);
    }
    const double logZero = mQuantity->logarithmic ? preferenceLogZero() : 0.0;
    for (const GDBNode* node : geometry->nodes) {
        if (!node)
            continue;
        for (const GDBValueSet* set : node->valueSets) {
            if (!set || set->region < 0 || size_t(set->region) >= groupOf.size() || groupOf[size_t(set->region)] < 0)
                continue;
            MaterialRange& range = mRanges[size_t(groupOf[size_t(set->region)])];
            const double v = isoNodeValue(set->value(mQuantity->index), mQuantity->logarithmic, logZero);
            // The running limit has to be the first argument: std::min and std::max return it when
            // v is NaN, so such a value does not spoil the range.
            range.lower = std::min(range.lower, v);
            range.upper = std::max(range.upper, v);
        }
    }
}

bool IsosurfaceDisplayPnl::valueMeetsData(double value) const
{
    // A structure that gives no ranges is left to the extraction.
    if (mRanges.empty())
        return true;
    // Both ends count as inside, and gaps between materials count as outside: with ranges 12 to 14
    // and 16 to 18, the value 14 is met and 15 is not.
    for (const MaterialRange& range : mRanges)
        if (range.lower <= value && value <= range.upper)
            return true;
    return false;
}

void IsosurfaceDisplayPnl::sayValue(double value)
{
    if (!mQuantity || valueMeetsData(value)) {
        m_pDataLabel->hide();
        return;
    }
    QStringList ranges;
    for (const MaterialRange& range : mRanges)
        if (range.lower <= range.upper)
            ranges << translated("%1 from %2 to %3").arg(range.name, panelNumber(range.lower), panelNumber(range.upper));
    // This form of arg fills all places in one pass, so a percent sign in a quantity's name is not
    // taken for a place to fill.
    m_pDataLabel->setText(translated("No isosurface: %1 = %2 lies outside the data of every material (%3).")
                              .arg(mQuantity->name, panelNumber(value), ranges.join(QStringLiteral(", "))));
    m_pDataLabel->show();
}

// Creates isosurfaces of the current quantity, at mValue or, for a junction, at 0, where net
// doping changes sign. A value that no material reaches ends in the data label without opening a
// transaction.
void IsosurfaceDisplayPnl::CreateIsosurfaces(bool junction)
{
    if (!mScene)
        return;
    // Isosurfaces of no triangle would be a step that draws nothing: the
    // dialog says why instead.
    if (!valueMeetsData(junction ? 0.0 : mValue)) {
        sayValue(junction ? 0.0 : mValue);
        return;
    }
    BusyCursor busy;
    QKor::Error::Status status;
    {
        Zp5d::Journal::CJournal* journal = mScene->journal();
        // The scope opens before the scene changes, so that everything addIsosurface records
        // belongs to the one step committed below.
        Zp5d::Journal::CTransactionScope scope(journal);
        mScene->addIsosurface(status, m_pQuantityComboBox->currentIndex(), junction ? 0.0 : mValue,
                              m_pDrawModeComboBox->currentIndex(), junction);
        FillTable();
        View* view = boundView();
        if (view) {
            view->updateSelectionIndicator();
            refreshSurroundings(view);
        }
        if (status.kind() == kSuccessKind && journal && journal->isRecording())
            journal->commitTransaction(QCoreApplication::translate("Undo", "Create Isosurface"));
        if (view)
            view->repaint();
    }
    // The error is reported after the inner block, once the transaction scope has closed.
    if (status.kind() != kSuccessKind)
        Zp5d::reportError(status);
}

void IsosurfaceDisplayPnl::OnDelete()
{
    if (!mScene)
        return;
    BusyCursor busy;
    Zp5d::Journal::CJournal* journal = mScene->journal();
    Zp5d::Journal::CTransactionScope scope(journal);
    CObjectStruct* structure = mScene->structureObject();
    int deleted = 0;
    if (structure && structure->isosurfaceContainer()) {
        // The list is copied, so deleting an isosurface cannot disturb the loop if the container's
        // own list shrinks meanwhile.
        const std::vector<CObjectIsosurface*> isosurfaces = structure->isosurfaceContainer()->isosurfaces();
        for (CObjectIsosurface* isosurface : isosurfaces)
            if (isosurface->isSelected() && mScene->deleteIsosurface(isosurface))
                ++deleted;
    }
    View* view = boundView();
    if (deleted > 0) {
        // The rows hold plain pointers to the isosurfaces; refilling drops those of deleted ones
        // before a selection change could use them.
        FillTable();
        if (view) {
            view->updateSelectionIndicator();
            refreshSurroundings(view);
        }
        // Only a step that deleted something is committed: an empty commit
        // would relabel an unlabelled step before it.
        if (journal && journal->isRecording())
            journal->commitTransaction(QCoreApplication::translate("Undo", "Delete Isosurface"));
    }
    if (view)
        view->repaint();
}

// Makes the table's selection the scene's. The whole scene selection is cleared first, other kinds
// of object included, and OnDelete later goes by the flags set here.
void IsosurfaceDisplayPnl::OnTableSelectionChanged()
{
    if (!mScene)
        return;
    BusyCursor busy;
    mScene->clearSelection();
    for (int row = 0; row < m_pTreeWidget->topLevelItemCount(); ++row) {
        QTreeWidgetItem* item = m_pTreeWidget->topLevelItem(row);
        if (auto* isosurface = item->data(0, kObjectRole).value<CObjectIsosurface*>())
            isosurface->setSelected(item->isSelected());
    }
    refreshSurroundings(boundView());
}

void IsosurfaceDisplayPnl::FillTable()
{
    // Unblocked, the first selected row would trigger OnTableSelectionChanged, which clears the
    // scene's selection; the isosurfaces after it would then read as unselected and lose their
    // highlight.
    const QSignalBlocker blocker(m_pTreeWidget);
    m_pTreeWidget->clear();
    CObjectStruct* structure = mScene ? mScene->structureObject() : nullptr;
    CObjectIsosurfaceContainer* container = structure ? structure->isosurfaceContainer() : nullptr;
    if (!container)
        return;
    for (CObjectIsosurface* isosurface : container->isosurfaces()) {
        auto* item = new QTreeWidgetItem(m_pTreeWidget);
        // Only a CIsosurfaceObject knows its quantity, value and material; another kind shows its
        // name and triangle count, with the columns between left empty.
        const auto* made = dynamic_cast<const CIsosurfaceObject*>(isosurface);
        if (made) {
            item->setText(0, made->quantity() ? made->quantity()->name : made->quantityLabel());
            item->setText(1, panelNumber(made->isoValue()));
            item->setText(2, made->materialGroup() ? made->materialGroup()->name : QString());
        } else {
            item->setText(0, isosurface->name());
        }
        item->setText(3, QString::number(isosurface->triangleCount()));
        // The row keeps the pointer without owning the object. It is how OnTableSelectionChanged
        // gets from a row back to its isosurface.
        item->setData(0, kObjectRole, QVariant::fromValue(isosurface));
        // The item joined the tree in its constructor; setSelected has no effect on an item
        // outside a tree.
        item->setSelected(isosurface->isSelected());
    }
}

} // namespace Zp3d
