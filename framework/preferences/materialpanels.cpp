/*
 * Implements preference pages whose widgets hold the pending values. readSettings copies the
 * stored settings into the widgets, the user changes only those, and apply writes them back,
 * notifying subscribers once at the end if a setValue returned true. Both revert and reload run
 * readSettings again, which drops whatever was not applied. In the materials table the colour and
 * legend flag live in cell widgets, and the name in the first column links a row to its material.
 */
#include <framework/preferences/materialpanels.h>

#include <framework/views/toolkitdialogs.h>

#include <framework/settings/materials.h>
#include <framework/settings/viewprefs.h>

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include <algorithm>

namespace Zp5d {

using namespace Settings;

namespace {

// Swatch and button of the colour cell, in pixels.
constexpr int kSwatchSize = 20;

// The pending colour of one material: a swatch and a "..." button.
class CMaterialsColorWidget : public QWidget {
public:
    CMaterialsColorWidget(QWidget* parent, const QColor& color)
        : QWidget(parent)
    {
        m_pColorLabel = new QLabel(this);
        m_pColorLabel->setAutoFillBackground(true);
        m_pColorLabel->setBackgroundRole(QPalette::Window);
        m_pColorLabel->setMinimumSize(kSwatchSize, kSwatchSize);
        m_pColorLabel->setMaximumSize(kSwatchSize, kSwatchSize);
        m_pColorLabel->setFrameShape(QFrame::Box);
        m_pColorLabel->setText(QString());
        // The palette member is the only store of the pending colour: color() reads it back, and
        // the label fills its background from it.
        m_palette.setColor(QPalette::Window, color);
        m_pColorLabel->setPalette(m_palette);

        m_pColorButton = new QPushButton(this);
        m_pColorButton->setAutoFillBackground(true);
        m_pColorButton->setMinimumSize(kSwatchSize, kSwatchSize);
        m_pColorButton->setMaximumSize(kSwatchSize, kSwatchSize);
        m_pColorButton->setText(QStringLiteral("..."));

        auto* layout = new QHBoxLayout(this);
        layout->setAlignment(Qt::AlignCenter);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_pColorLabel);
        layout->addWidget(m_pColorButton);

        connect(m_pColorButton, &QPushButton::clicked, this, [this]() { chooseColor(); });
    }

    QColor color() const { return m_palette.color(QPalette::Window); }

private:
    void chooseColor()
    {
        // The qualifier is needed because the plain name would find this member function instead
        // of the one in the namespace.
        const QColor chosen = Zp5d::chooseColor(kNoView, color(), this);
        // An invalid colour means that none was chosen; swatch and pending value stay as they
        // were.
        if (!chosen.isValid())
            return;
        m_palette.setColor(QPalette::Window, chosen);
        m_pColorLabel->setPalette(m_palette);
    }

    QPalette m_palette;
    QLabel* m_pColorLabel = nullptr;
    QPushButton* m_pColorButton = nullptr;
};

// The pending legend flag of one material.
class CMaterialsOnKeyWidget : public QWidget {
public:
    // The box is wrapped in a widget with a layout so that it can be centred, since the table
    // stretches a cell widget over its cell.
    CMaterialsOnKeyWidget(QWidget* parent, bool checked)
        : QWidget(parent)
    {
        m_pCheckBox = new QCheckBox(this);
        m_pCheckBox->setTristate(false);
        m_pCheckBox->setCheckable(true);
        m_pCheckBox->setChecked(checked);
        auto* layout = new QHBoxLayout(this);
        layout->setAlignment(Qt::AlignCenter);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addWidget(m_pCheckBox);
    }

    bool isChecked() const { return m_pCheckBox->isChecked(); }

private:
    QCheckBox* m_pCheckBox = nullptr;
};

} // namespace

MaterialsPropPnl::MaterialsPropPnl(QWidget* parent)
    : PropPnlBase(parent)
{
    m_form.setupUi(this);
    setWindowTitle(QCoreApplication::translate("MaterialsPropPnl", "Materials"));
    m_form.m_pTableWidget->setSelectionMode(QAbstractItemView::NoSelection);
    QHeaderView* header = m_form.m_pTableWidget->horizontalHeader();
    // The name column takes the width that is left over; the colour and legend columns are only as
    // wide as their contents.
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    header->setSectionResizeMode(2, QHeaderView::ResizeToContents);
    readSettings();
}

MaterialsPropPnl::~MaterialsPropPnl() = default;

void MaterialsPropPnl::readSettings()
{
    QTableWidget* table = m_form.m_pTableWidget;
    CMaterials& materials = CMaterials::instance();
    table->clearContents();
    // The row count is taken anew on each read, so materials added since the last one, for example
    // by an import, get their rows.
    table->setRowCount(int(materials.count()));
    for (size_t i = 0; i < materials.count(); ++i) {
        CMaterialEntry& entry = materials.entry(i);
        const int row = int(i);
        table->setItem(row, 0, new QTableWidgetItem(entry.name().value()));
        auto* color = new CMaterialsColorWidget(table, entry.color().value());
        auto* onKey = new CMaterialsOnKeyWidget(table, entry.onkey().value());
        table->setCellWidget(row, 1, color);
        table->setCellWidget(row, 2, onKey);
        // The row is made high enough for the taller of its two widgets: hints of 20 and 17 pixels
        // give 20.
        table->setRowHeight(row, std::max(color->sizeHint().height(), onKey->sizeHint().height()));
    }
}

void MaterialsPropPnl::apply()
{
    QTableWidget* table = m_form.m_pTableWidget;
    CMaterials& materials = CMaterials::instance();
    bool changed = false;
    for (int row = 0; row < table->rowCount(); ++row) {
        const QTableWidgetItem* nameItem = table->item(row, 0);
        // The entry is looked up by name and not by row number, because the list may have changed
        // since the table was filled. A row whose material is no longer found is skipped.
        CMaterialEntry* entry = nameItem ? materials.findMaterial(nameItem->text()) : nullptr;
        // The cell widget classes have no Q_OBJECT macro, so qobject_cast could not tell them
        // apart and dynamic_cast is used.
        auto* color = dynamic_cast<CMaterialsColorWidget*>(table->cellWidget(row, 1));
        auto* onKey = dynamic_cast<CMaterialsOnKeyWidget*>(table->cellWidget(row, 2));
        if (!entry || !color || !onKey)
            continue;
        // The |= operator runs setValue every time. With a short-circuiting || the legend flag
        // would not be stored once the colour had changed.
        changed |= entry->color().setValue(color->color());
        changed |= entry->onkey().setValue(onKey->isChecked());
    }
    // One notification covers all rows, so subscribers react once and find every material already
    // updated.
    if (changed)
        materials.notifySubscribers();
}

void MaterialsPropPnl::revert() { readSettings(); }

void MaterialsPropPnl::reload() { readSettings(); }

StructPropPnl::StructPropPnl(QWidget* parent)
    : PropPnlBase(parent)
{
    m_form.setupUi(this);
    setWindowTitle(QCoreApplication::translate("StructPropPnl", "Structure"));
    // This has to follow setupUi, which creates the widgets that readSettings fills.
    readSettings();
}

StructPropPnl::~StructPropPnl() = default;

void StructPropPnl::readSettings()
{
    CProperties& p = *CProperties::instance();
    m_form.m_pShowAirCheckBox->setChecked(p.showAir().value());
    m_form.m_pShowGasCheckBox->setChecked(p.showGas().value());
    m_form.m_pSwitchCheckBox->setChecked(p.contourEnabled().value());
    m_form.m_pMeshWidthSpinBox->setValue(p.meshWidth().value());
    m_form.m_pWidthSpinBox->setValue(p.contourWidth().value());
}

void StructPropPnl::apply()
{
    CProperties& p = *CProperties::instance();
    // All five values are stored before the single notification, so no subscriber sees a
    // half-applied page.
    bool changed = false;
    changed |= p.showAir().setValue(m_form.m_pShowAirCheckBox->isChecked());
    changed |= p.showGas().setValue(m_form.m_pShowGasCheckBox->isChecked());
    changed |= p.contourEnabled().setValue(m_form.m_pSwitchCheckBox->isChecked());
    changed |= p.meshWidth().setValue(m_form.m_pMeshWidthSpinBox->value());
    changed |= p.contourWidth().setValue(m_form.m_pWidthSpinBox->value());
    if (changed)
        p.notifySubscribers();
}

void StructPropPnl::revert() { readSettings(); }

void StructPropPnl::reload() { readSettings(); }

FontsPropPnl::FontsPropPnl(QWidget* parent)
    : PropPnlBase(parent)
{
    m_form.setupUi(this);
    setWindowTitle(QCoreApplication::translate("FontsPropPnl", "Fonts"));
    connect(m_form.m_pFontPushButton, &QPushButton::clicked, this, [this]() { chooseFont(); });
    readSettings();
}

FontsPropPnl::~FontsPropPnl() = default;

void FontsPropPnl::readSettings()
{
    // The preview label's font is the pending value itself; its text shows just the family, so
    // size and style are visible only in how it is drawn.
    const QFont font = CProperties::instance()->font().value();
    m_form.m_pFontPreviewLabel->setFont(font);
    m_form.m_pFontPreviewLabel->setText(font.family());
}

void FontsPropPnl::chooseFont()
{
    bool ok = false;
    // The choice starts from the pending font, not the stored one, so a second visit continues
    // from the first. A cancelled choice leaves ok false and the label untouched.
    const QFont font = Zp5d::chooseFont(kNoView, &ok, m_form.m_pFontPreviewLabel->font(), window());
    if (!ok)
        return;
    m_form.m_pFontPreviewLabel->setFont(font);
    m_form.m_pFontPreviewLabel->setText(font.family());
}

void FontsPropPnl::apply()
{
    CProperties& p = *CProperties::instance();
    // The font is the page's single setting, so the result of setValue decides directly whether
    // subscribers are told.
    if (p.font().setValue(m_form.m_pFontPreviewLabel->font()))
        p.notifySubscribers();
}

void FontsPropPnl::revert() { readSettings(); }

void FontsPropPnl::reload() { readSettings(); }

} // namespace Zp5d
