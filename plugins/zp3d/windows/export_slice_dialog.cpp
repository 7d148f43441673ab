// The slice export dialog: its form, the enabling rules, the step rule and
// the series walked on the tool copy.
#include <zp3d/windows/export_slice_dialog.h>

#include <zp3d/objects/object_cutplane_tool.h>
#include <zp3d/scene/object_material.h>
#include <zp3d/scene/object_region.h>
#include <zp3d/scene/object_struct.h>
#include <zp3d/slice/slice_vector_field.h>
#include <zp3d/scene/display_mode.h>
#include <zp3d/geometry/gdb_structure.h>
#include <zp3d/scene/scene.h>
#include <zp3d/slice/slice.h>

#include <structuredb/kdb_structure.h>

#include <framework/journal/journal.h>
#include <framework/errors/reporter.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QDoubleValidator>
#include <QFileDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpacerItem>
#include <QSpinBox>

#include <cmath>
#include <optional>
#include <framework/views/toolkitdialogs.h>

namespace Zp3d {

namespace {

// Slice::create's success and the error kinds the export reports.
constexpr int kStatusSuccess = 8;
// Kinds up to and including 3 bring up an error report. Kinds from 4 to 7 are neither success nor
// reported, so the export passes over them silently.
constexpr int kLastErrorKind = 3;
// These three values are row numbers of the export combo box, so they must keep the order in which
// buildForm adds its entries.
constexpr int kExportToNewPlot = 0;
constexpr int kExportToFile = 1;
constexpr int kExportToBoth = 2;

// Six significant digits without trailing zeros: 2.0 / 99 becomes "0.020202" and 1.0 becomes "1".
// Steps are read back from such text, so they carry this rounding.
QString number(double v) { return QString::number(v, 'g', 6); }

// The range has to be set before the value. A new slider spans 0 to 99, so setting -10000 first
// would clamp it to 0.
QSlider* elevationSlider(int value)
{
    auto* s = new QSlider(Qt::Horizontal);
    s->setRange(-kElevationSliderScale, kElevationSliderScale);
    s->setValue(value);
    return s;
}

// Keeps a field and its slider in step; the other one's signals stay quiet.
void pair(QLineEdit* field, QSlider* slider, const std::function<void()>& after)
{
    // sliderMoved reports dragging by the user and not setValue, so the handler below cannot loop
    // back into this one. A slider at 2500 puts "0.25" in the field. Both lambdas hold their own
    // copy of the callback, because the reference passed in ends with this call.
    QObject::connect(slider, &QSlider::sliderMoved, field, [field, after](int value) {
        const QSignalBlocker block(field);
        field->setText(number(double(value) / kElevationSliderScale));
        after();
    });
    QObject::connect(field, &QLineEdit::editingFinished, slider, [field, slider, after] {
        const QSignalBlocker block(slider);
        // The slider clamps to its range; the field keeps what was typed.
        const double v = field->text().toDouble() * kElevationSliderScale;
        // Clamping comes before the cast because a huge typed number would not fit an int. Typing
        // 0.25 gives 2500. Typing 3 gives 10000, so the slider stands at 1 while the field still
        // reads 3. Digits beyond the fourth decimal are cut off.
        slider->setValue(int(std::trunc(std::clamp(v, double(-kElevationSliderScale), double(kElevationSliderScale)))));
        after();
    });
}

} // namespace

// The validator exists before buildForm runs, since the form hands it to its number fields.
// Signals are connected after the form is built, so the starting values set there trigger no
// handler.
ExportSliceDlg::ExportSliceDlg(QWidget* parent, const CCutplaneToolObject& tool, PlotOpener openPlot)
    : QDialog(parent), mTool(std::make_unique<CCutplaneToolObject>(tool)), mOpenPlot(std::move(openPlot)),
      mValidator(new QDoubleValidator(this))
{
    buildForm();
    connect(m_pButtonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_pButtonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The button box emits clicked before accepted, so the export runs to its end before the
    // dialog closes. Closing does not depend on the outcome: errors are reported along the way and
    // the dialog is accepted anyway.
    connect(m_pButtonBox, &QDialogButtonBox::clicked, this, [this](QAbstractButton* button) {
        if (m_pButtonBox->standardButton(button) == QDialogButtonBox::Ok)
            exportSlices();
    });
    const auto step = [this] { updateStep(); };
    pair(m_pOriginLineEdit, m_pOriginSlider, step);
    pair(m_pMinLineEdit, m_pMinSlider, step);
    pair(m_pMaxLineEdit, m_pMaxSlider, step);
    connect(m_pExportToComboBox, QOverload<int>::of(&QComboBox::currentIndexChanged), this,
            [this](int) { applyEnablingRules(); });
    connect(m_pAutoCheckBox, &QCheckBox::toggled, this, [this](bool) {
        applyEnablingRules();
        updateStep();
    });
    // The enabling rules run first for the new count; updateStep then either fits the step to that
    // count (Auto on) or derives the count from the step again (Auto off).
    connect(m_pSlicesSpinBox, QOverload<int>::of(&QSpinBox::valueChanged), this, [this](int) {
        applyEnablingRules();
        updateStep();
    });
    connect(m_pStepLineEdit, &QLineEdit::editingFinished, this, step);
    connect(m_pBrowsePushButton, &QPushButton::clicked, this, [this] { chooseFile(); });
    // Brings the fresh form in line with its defaults: with "New Plot" and one slice, the file
    // row, the min and max rows and the step field start disabled.
    applyEnablingRules();
}

// Defined here because the unique_ptr must see the complete tool class to delete it; the header
// only declares that class.
ExportSliceDlg::~ExportSliceDlg() = default;

// Creates the widgets and stores them in the members that the other methods read. It must run
// once, before any connection is made or any rule applied.
void ExportSliceDlg::buildForm()
{
    setObjectName(QStringLiteral("ExportSlice"));
    resize(562, 313);
    setWindowTitle(tr("Export Slice"));
    auto* grid = new QGridLayout(this);

    auto* exportBox = new QGroupBox(tr("Export Settings"));
    exportBox->setObjectName(QStringLiteral("m_pExportSettingsGroupBox"));
    exportBox->setFlat(true);
    auto* exportGrid = new QGridLayout(exportBox);
    m_pExportToComboBox = new QComboBox;
    m_pExportToComboBox->setObjectName(QStringLiteral("m_pExportToComboBox"));
    // The order of the entries is the numbering of the kExportTo constants; moving one here
    // without the other changes what OK exports.
    m_pExportToComboBox->addItems({tr("New Plot"), tr("File"), tr("New Plot & File")});
    m_pFileNameLineEdit = new QLineEdit(QCoreApplication::translate("ExportSliceDlg", "Slice"));
    m_pFileNameLineEdit->setObjectName(QStringLiteral("m_pFileNameLineEdit"));
    m_pBrowsePushButton = new QPushButton(tr("&Browse..."));
    m_pBrowsePushButton->setObjectName(QStringLiteral("m_pBrowsePushButton"));
    auto* nameLabel = new QLabel(tr("File &name:"));
    nameLabel->setBuddy(m_pFileNameLineEdit);
    exportGrid->addWidget(new QLabel(tr("Export to:")), 0, 0);
    exportGrid->addWidget(m_pExportToComboBox, 0, 1);
    exportGrid->addWidget(nameLabel, 1, 0);
    exportGrid->addWidget(m_pFileNameLineEdit, 1, 1);
    exportGrid->addWidget(m_pBrowsePushButton, 1, 2);
    grid->addWidget(exportBox, 0, 0);

    auto* sliceBox = new QGroupBox(tr("Slice Settings"));
    sliceBox->setObjectName(QStringLiteral("m_pSliceGroupBox"));
    sliceBox->setFlat(true);
    auto* sliceGrid = new QGridLayout(sliceBox);
    m_pSlicesSpinBox = new QSpinBox;
    m_pSlicesSpinBox->setObjectName(QStringLiteral("m_pSlicesSpinBox"));
    m_pSlicesSpinBox->setRange(1, kMaxExportSlices);
    m_pSlicesSpinBox->setValue(1);
    m_pStepLineEdit = new QLineEdit(QStringLiteral("0.5"));
    m_pStepLineEdit->setObjectName(QStringLiteral("m_pStepLineEdit"));
    m_pAutoCheckBox = new QCheckBox(tr("&Auto"));
    m_pAutoCheckBox->setObjectName(QStringLiteral("m_pAutoCheckBox"));
    m_pAutoCheckBox->setChecked(true);
    // The origin starts at the tool's present plane, so OK without further input exports the slice
    // at that elevation, to the slider's resolution and within its range of -1 to 1.
    const double elevation = mTool->settings().position;
    m_pOriginLineEdit = new QLineEdit(number(elevation));
    m_pOriginSlider = elevationSlider(int(std::trunc(elevation * kElevationSliderScale)));
    m_pMinLineEdit = new QLineEdit(QStringLiteral("-1"));
    m_pMinSlider = elevationSlider(-kElevationSliderScale);
    m_pMaxLineEdit = new QLineEdit(QStringLiteral("1"));
    m_pMaxSlider = elevationSlider(kElevationSliderScale);
    m_pOriginLineEdit->setObjectName(QStringLiteral("m_pOriginLineEdit"));
    m_pOriginSlider->setObjectName(QStringLiteral("m_pOriginSlider"));
    m_pMinLineEdit->setObjectName(QStringLiteral("m_pMinLineEdit"));
    m_pMinSlider->setObjectName(QStringLiteral("m_pMinSlider"));
    m_pMaxLineEdit->setObjectName(QStringLiteral("m_pMaxLineEdit"));
    m_pMaxSlider->setObjectName(QStringLiteral("m_pMaxSlider"));
    for (QLineEdit* field : {m_pStepLineEdit, m_pOriginLineEdit, m_pMinLineEdit, m_pMaxLineEdit})
        field->setValidator(mValidator);

    auto* slicesLabel = new QLabel(tr("S&lices:"));
    slicesLabel->setBuddy(m_pSlicesSpinBox);
    mStepLabel = new QLabel(tr("St&ep:"));
    mStepLabel->setBuddy(m_pStepLineEdit);
    mOriginLabel = new QLabel(tr("O&rigin:"));
    mOriginLabel->setBuddy(m_pOriginLineEdit);
    mMinLabel = new QLabel(tr("M&in:"));
    mMinLabel->setBuddy(m_pMinLineEdit);
    mMaxLabel = new QLabel(tr("M&ax:"));
    mMaxLabel->setBuddy(m_pMaxLineEdit);
    sliceGrid->addWidget(slicesLabel, 0, 0);
    sliceGrid->addWidget(m_pSlicesSpinBox, 0, 1);
    sliceGrid->addWidget(mStepLabel, 1, 0);
    sliceGrid->addWidget(m_pStepLineEdit, 1, 1, 1, 2);
    sliceGrid->addWidget(m_pAutoCheckBox, 1, 5);
    struct Row {
        int row;
        QLabel* label;
        QLineEdit* field;
        QSlider* slider;
        QLabel** range;
    };
    // Each row gets its two range labels here, written through the pointer into the member arrays.
    // applyEnablingRules uses those labels, so it may only run after this loop.
    for (const Row& r : {Row{2, mOriginLabel, m_pOriginLineEdit, m_pOriginSlider, mOriginRange},
                         Row{3, mMinLabel, m_pMinLineEdit, m_pMinSlider, mMinRange},
                         Row{4, mMaxLabel, m_pMaxLineEdit, m_pMaxSlider, mMaxRange}}) {
        r.range[0] = new QLabel(QStringLiteral("-1"));
        r.range[1] = new QLabel(QStringLiteral("1"));
        sliceGrid->addWidget(r.label, r.row, 0);
        sliceGrid->addWidget(r.field, r.row, 1, 1, 2);
        sliceGrid->addWidget(r.range[0], r.row, 4);
        sliceGrid->addWidget(r.slider, r.row, 5);
        sliceGrid->addWidget(r.range[1], r.row, 6);
    }
    grid->addWidget(sliceBox, 1, 0);
    grid->addItem(new QSpacerItem(20, 10, QSizePolicy::Minimum, QSizePolicy::Expanding), 2, 0);
    m_pButtonBox = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    m_pButtonBox->setObjectName(QStringLiteral("m_pButtonBox"));
    grid->addWidget(m_pButtonBox, 3, 0);

    // Tab order only works between widgets of one window, so this comes after the layouts have
    // taken the widgets into the dialog.
    QWidget* order[] = {m_pFileNameLineEdit, m_pBrowsePushButton, m_pOriginLineEdit, m_pOriginSlider, m_pMinLineEdit,
                        m_pMinSlider,        m_pMaxLineEdit,       m_pMaxSlider,      m_pSlicesSpinBox, m_pStepLineEdit};
    for (size_t i = 0; i + 1 < std::size(order); ++i)
        setTabOrder(order[i], order[i + 1]);
}

// Derives the enabled state from the combo box, the slice count and Auto, and changes no values,
// so it can be called at any time after buildForm and as often as needed.
void ExportSliceDlg::applyEnablingRules()
{
    const int target = m_pExportToComboBox->currentIndex();
    const bool toFile = target == kExportToFile || target == kExportToBoth;
    m_pFileNameLineEdit->setEnabled(toFile);
    m_pBrowsePushButton->setEnabled(toFile);
    // A single slice uses the origin row and a series uses the min and max rows, matching the
    // inputs that series() reads.
    const bool series = m_pSlicesSpinBox->value() > 1;
    for (QWidget* w : {static_cast<QWidget*>(m_pOriginLineEdit), static_cast<QWidget*>(m_pOriginSlider),
                       static_cast<QWidget*>(mOriginRange[0]), static_cast<QWidget*>(mOriginRange[1])})
        w->setEnabled(!series);
    for (QWidget* w : {static_cast<QWidget*>(m_pMinLineEdit), static_cast<QWidget*>(m_pMinSlider),
                       static_cast<QWidget*>(mMinRange[0]), static_cast<QWidget*>(mMinRange[1]),
                       static_cast<QWidget*>(m_pMaxLineEdit), static_cast<QWidget*>(m_pMaxSlider),
                       static_cast<QWidget*>(mMaxRange[0]), static_cast<QWidget*>(mMaxRange[1])})
        w->setEnabled(series);
    // With Auto on the step is computed, and with one slice it is not used, so it can be typed
    // only for a series with Auto off.
    m_pStepLineEdit->setEnabled(series && !m_pAutoCheckBox->isChecked());
}

// Keeps step and slice count consistent. With Auto on the count rules and the step follows; with
// Auto off the step rules and overwrites the count, even one just entered in the spin box.
void ExportSliceDlg::updateStep()
{
    // Text that is not a number reads as 0, which leads to one slice below. A negative step is
    // shown and treated as 0.
    double step = m_pStepLineEdit->text().toDouble();
    if (step < 0.0) {
        step = 0.0;
        m_pStepLineEdit->setText(QStringLiteral("0"));
    }
    // The span comes from the sliders and not the fields, so a typed limit outside -1 to 1 counts
    // as clamped. Min -1 and max 1 give a span of 20000 and a range of 2.
    const int span = m_pMaxSlider->value() - m_pMinSlider->value();
    const double range = double(span) / kElevationSliderScale;
    // n slices have n - 1 gaps: a range of 2 with 5 slices gives 0.5. One slice has no gap, so the
    // whole range is shown and the division by zero avoided.
    auto showAutoStep = [&](int n) { m_pStepLineEdit->setText(number(n >= 2 ? range / (n - 1) : range)); };
    if (m_pAutoCheckBox->isChecked()) {
        showAutoStep(m_pSlicesSpinBox->value());
        return;
    }
    // A step of 0 stays at one slice. Otherwise it is the number of whole steps in the span plus
    // one: 20000 / (0.5 * 10000) = 4, so 5 slices. A step of 0.3 fits 6 times, giving 7 slices
    // that end at 0.8.
    int k = 1;
    if (step > 0.0)
        k = int(std::trunc(double(span) / (step * kElevationSliderScale))) + 1;
    // The count is out of range when max lies at least one step below min, or when the step is too
    // fine. Step 0.01 over a range of 2 asks for 201 slices; the count becomes 100 and the step is
    // rewritten as 0.020202.
    const bool forced = k <= 0 || k > kMaxExportSlices;
    k = std::clamp(k, 1, kMaxExportSlices);
    {
        // Without the blocker the new count would call updateStep again from inside itself. The
        // blocked signal would also have refreshed the enabled states, hence the direct call after
        // this block.
        const QSignalBlocker block(m_pSlicesSpinBox);
        m_pSlicesSpinBox->setValue(k);
    }
    applyEnablingRules();
    if (forced)
        showAutoStep(k);
}

void ExportSliceDlg::chooseFile()
{
    // Only the descriptions are translated; the patterns and the ";;" that separates the two
    // filters must stay as they are for the file dialog to parse them.
    const QString filter = QCoreApplication::translate("File Dialog", "Structure Files") + QStringLiteral(" (*.str);;") +
                           QCoreApplication::translate("File Dialog", "All Files") + QStringLiteral(" (*)");
    // A name for the window's own field; the window reads no view for it.
    const QString chosen = Zp5d::chooseFileToSave(Zp5d::kNoView, this, tr("Choose a file"),
                                                  QDir::homePath() + QStringLiteral("/"), filter);
    m_pFileNameLineEdit->setText(QDir::toNativeSeparators(chosen));
}

void ExportSliceDlg::series(double& start, double& step, int& count) const
{
    // One slice takes the origin with step 0. More take min as the start and the step field as the
    // distance: -1, 0.5 and 5 give -1, -0.5, 0, 0.5 and 1. Max is not read here; it acts only
    // through updateStep, which ties step and count to it.
    count = m_pSlicesSpinBox->value();
    if (count == 1) {
        start = double(m_pOriginSlider->value()) / kElevationSliderScale;
        step = 0.0;
    } else {
        start = double(m_pMinSlider->value()) / kElevationSliderScale;
        step = m_pStepLineEdit->text().toDouble();
    }
}

// Cuts the slices one after another and hands each to the callback with its index and the count. A
// slice that fails does not end the walk. The tool copy is left at the last elevation, which does
// no harm because the next walk sets its own positions.
void ExportSliceDlg::walkSeries(const std::function<void(Slice&, int, int)>& stepFn)
{
    double start = 0.0, step = 0.0;
    int count = 1;
    series(start, step, count);
    Scene* scene = mTool->scene();
    const CutplaneSettings saved = mTool->settings();
    for (int i = 0; i < count; ++i) {
        Zp5d::Journal::CJournal* journal = scene ? scene->journal() : nullptr;
        // The pause lives until the end of this turn of the loop, so moving the tool, cutting, the
        // callback and deleting the slice all happen under it. It is taken only when the journal
        // is recording.
        std::optional<Zp5d::Journal::CRecordingPause> pause;
        if (journal && journal->isRecording())
            pause.emplace(journal);
        // Each turn starts from the saved settings and changes the position alone. Computing start
        // + i * step afresh also avoids the rounding error that repeated adding would build up.
        CutplaneSettings settings = saved;
        settings.position = start + i * step;
        mTool->setSettings(settings);
        Slice* slice = nullptr;
        const QKor::Error::Status status = Slice::create(scene, scene ? scene->structureObject() : nullptr,
                                                         mTool.get(), &slice, settings.projectVectors);
        // The callback needs both a success status and a slice. Success without a slice is skipped
        // quietly, because 8 is above the last reported kind.
        if (status.kind() == kStatusSuccess && slice)
            stepFn(*slice, i, count);
        else if (status.kind() <= kLastErrorKind) {
            // The arrow is stacked over the wait cursor of exportSlices while the report is shown,
            // and the restore takes off only that arrow.
            QApplication::setOverrideCursor(Qt::ArrowCursor);
            Zp5d::reportError(status);
            QApplication::restoreOverrideCursor();
        }
        // The slice belongs to this loop and is gone once the callback returns, so a callback must
        // not keep a reference to it. Deleting null after a failed cut is harmless.
        delete slice;
    }
}

// Collects display settings from the scene's display mode, the slice and the tool. Without a scene
// or display mode the options keep their defaults.
Zp5d::StructureOpenOptions ExportSliceDlg::openOptions(const Slice& slice, const CCutplaneToolObject& tool)
{
    Zp5d::StructureOpenOptions options;
    Scene* scene = tool.scene();
    const CDisplayMode* mode = scene ? scene->displayMode() : nullptr;
    if (!mode)
        return options;
    // The materials the view contours; the others keep their own colours in
    // the new plot too. None named when every one is contoured.
    std::vector<int> contoured;
    // Starts true and falls on the first material that is not contoured, so a slice without
    // material parts counts as fully contoured. With two of three materials contoured, two codes
    // are listed.
    bool all = true;
    for (const SliceMaterialPart* part : slice.materialParts) {
        if (!part || !part->group)
            continue;
        if (part->contoured)
            contoured.push_back(part->group->materialCode);
        else
            all = false;
    }
    // With no material contoured the view shows no contour colour at all.
    if (mode->isContourDisplayOn() && (all || !contoured.empty())) {
        const ContourSettings& c = mode->contourSettings();
        options.hasContour = true;
        options.contour.quantity = c.dopingName;
        options.contour.upperLimit = c.maxImpurityValue;
        options.contour.lowerLimit = c.minImpurityValue;
        options.contour.limitSelection = c.contourLimitSelectType;
        options.contour.mapping = c.contourMappingType;
        options.contour.contourType = c.contourType;
        options.contour.palette = c.contourPaletteType;
        options.contour.colourCount = c.contourNbrOfColors;
        options.contour.autoUpper = c.autoMaxLimit;
        options.contour.autoLower = c.autoMinLimit;
        if (!all)
            options.contour.materialCodes = contoured;
    }
    const SliceVectorField* field = slice.vectorField;
    // Vectors need both the display switched on and a field on this slice; otherwise hasVectors
    // keeps its default.
    if (mode->isVectorDisplayOn() && field) {
        options.hasVectors = true;
        options.vectors.quantity = field->name;
        options.vectors.colour = field->colour;
        // The values are passed by position, so their order must match what the reader of the
        // options expects. The fifth comes from the tool's settings, not from the field.
        const int values[5] = {field->firstComponent, field->secondComponent, field->drawMode, field->lineWidth,
                               tool.settings().vectorComponents};
        std::copy(values, values + 5, options.vectors.values);
        // Non-electrode groups first, then electrode groups, each in the
        // structure object's order.
        if (const CObjectStruct* structure = field->structure)
            for (bool electrode : {false, true})
                for (const CObjectMaterial* material : structure->materials())
                    if (material && material->isElectrode() == electrode)
                        for (const CObjectRegion* region : material->regions())
                            if (region && region->geometryRegion() &&
                                field->regionSet.count(region->geometryRegion()->id))
                                options.vectors.regions << region->geometryRegion()->name;
    }
    const int drawMode = mode->drawMode();
    // Draw modes 1 to 4 are passed on unchanged; anything else becomes 0.
    options.drawMode = drawMode >= 1 && drawMode <= 4 ? drawMode : 0;
    options.regionColouring = mode->regionColorType() == 1;
    return options;
}

// Writes files first and then opens plots. For "New Plot & File" the series is walked twice, so
// each slice is cut anew for the plots and a failed file does not keep its plot from opening.
void ExportSliceDlg::exportSlices()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const int target = m_pExportToComboBox->currentIndex();
    if (target == kExportToFile || target == kExportToBoth) {
        QString base = m_pFileNameLineEdit->text();
        // The ending is removed so that the index goes in front of it: "a.str" with three slices
        // gives a_0.str, a_1.str and a_2.str, while a single slice gives a.str.
        if (base.endsWith(QLatin1String(".str")))
            base.chop(4);
        walkSeries([&](Slice& slice, int i, int count) {
            const QString path = count == 1 ? QStringLiteral("%1.str").arg(base)
                                            : QStringLiteral("%1_%2.str").arg(base).arg(i);
            const QKor::Error::Status status = slice.exportStructure(path);
            // A file that cannot be written is reported and the walk goes on with the next slice.
            if (status.kind() <= kLastErrorKind) {
                QApplication::setOverrideCursor(Qt::ArrowCursor);
                Zp5d::reportError(status);
                QApplication::restoreOverrideCursor();
            }
        });
    }
    if (target == kExportToNewPlot || target == kExportToBoth) {
        walkSeries([&](Slice& slice, int, int) {
            // Each plot gets a structure of its own, filled from the planar slice, because the
            // slice itself is deleted as soon as this callback returns.
            auto* structure = new KDBStructure;
            slice.planar->exportToStructure(*structure);
            // The opener takes the structure over, opened or not.
            if (mOpenPlot)
                mOpenPlot(structure, openOptions(slice, *mTool));
            else
                delete structure;
        });
    }
    // Balances the wait cursor set at the start. Override cursors form a stack, so a return added
    // above would leave the application showing the wait cursor.
    QApplication::restoreOverrideCursor();
}

} // namespace Zp3d
