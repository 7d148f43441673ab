/*
 * Moves colours, line styles and marks between the settings objects and the widgets of four
 * preference panels. A constructor sets up its form, fills the tables or combo boxes and then
 * calls readSettings; from there the widgets hold the pending choices, and settings change only in
 * apply. The two colour panels share the table helpers: fillColorTable puts one
 * CColorTableItemWidget in each row, and readTable and applyTable walk those cells. The line and
 * mark panels pair combo boxes with section items by position. Each apply writes its values first
 * and notifies subscribers once, and only after a change.
 */
#include <framework/preferences/colorpanels.h>

#include <framework/views/toolkitdialogs.h>
#include <framework/preferences/panelsupport.h>

#include <framework/settings/sequences.h>
#include <framework/settings/viewprefs.h>

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

#include <array>
#include <limits>
#include <utility>
#include <vector>

namespace Zp5d {

using namespace Settings;
using PanelSupport::setComboIndex;

namespace {

// Swatch and button of a colour cell, in pixels.
constexpr int kSwatchSize = 20;

// A swatch and a "..." button editing one colour item; the pending colour
// lives in the palette until apply.
class CColorTableItemWidget : public QWidget {
public:
    CColorTableItemWidget(QWidget* parent, TItem<QColor>* item)
        : QWidget(parent)
        , m_item(item)
    {
        m_swatch = new QLabel(this);
        // A label paints no background of its own unless told to; without this the pending colour
        // would stay invisible.
        m_swatch->setAutoFillBackground(true);
        // Ties the fill to the Window entry of the palette, the same entry that readSetting,
        // chooseColor and apply use.
        m_swatch->setBackgroundRole(QPalette::Window);
        m_swatch->setMinimumSize(kSwatchSize, kSwatchSize);
        m_swatch->setMaximumSize(kSwatchSize, kSwatchSize);
        m_swatch->setFrameShape(QFrame::Box);
        m_swatch->setText(QString());
        // Setting the colour for all colour groups keeps the swatch the same whether the window is
        // active, inactive or disabled.
        m_palette.setColor(QPalette::All, QPalette::Window, m_item->value());
        m_swatch->setPalette(m_palette);

        m_button = new QPushButton(this);
        m_button->setAutoFillBackground(true);
        m_button->setMinimumSize(kSwatchSize, kSwatchSize);
        m_button->setMaximumSize(kSwatchSize, kSwatchSize);
        m_button->setText(QStringLiteral("..."));

        m_layout = new QHBoxLayout(this);
        m_layout->setAlignment(Qt::AlignCenter);
        m_layout->setContentsMargins(0, 0, 0, 0);
        m_layout->setSpacing(0);
        m_layout->addWidget(m_swatch);
        m_layout->addWidget(m_button);
        setLayout(m_layout);

        // With this widget as the context object the connection ends together with the cell.
        connect(m_button, &QAbstractButton::clicked, this, [this](bool) { chooseColor(); });
    }

    // Drops a pending colour that was not applied and shows the stored one again.
    void readSetting()
    {
        m_palette.setColor(QPalette::All, QPalette::Window, m_item->value());
        m_swatch->setPalette(m_palette);
    }

    // Stores the pending colour. The result of setValue is passed up as "changed", so that the
    // panel can notify once for the whole page instead of once per cell.
    bool apply() { return m_item->setValue(m_palette.color(QPalette::Window)); }

private:
    void chooseColor()
    {
        // The qualification is needed: inside the class the plain name finds this member function,
        // which hides the one of the namespace.
        const QColor color = Zp5d::chooseColor(kNoView, m_palette.color(QPalette::Window), this);
        // A cancelled dialog gives an invalid colour; the pending one then stays as it was.
        if (!color.isValid())
            return;
        m_palette.setColor(QPalette::All, QPalette::Window, color);
        m_swatch->setPalette(m_palette);
    }

    // The label works on its own copy of this palette, so every change here must be followed by
    // setPalette or the swatch goes stale.
    QPalette m_palette;
    QLabel* m_swatch = nullptr;
    QPushButton* m_button = nullptr;
    QHBoxLayout* m_layout = nullptr;
    // Borrowed from the settings object, never deleted here; it has to outlive the cell.
    TItem<QColor>* m_item;
};

using ColorRows = std::vector<std::pair<QString, TItem<QColor>*>>;

// Expects a table that setupUi has already created with column 0 for the name and column 1 for the
// colour cell. The cells keep the item pointers, but not the rows vector, which may be a
// temporary.
void fillColorTable(QTableWidget* table, const ColorRows& rows)
{
    table->setSelectionMode(QAbstractItemView::NoSelection);
    table->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    table->horizontalHeader()->setSectionResizeMode(1, QHeaderView::ResizeToContents);
    table->setRowCount(int(rows.size()));
    for (int row = 0; row < int(rows.size()); ++row) {
        table->setItem(row, 0, new QTableWidgetItem(rows[size_t(row)].first));
        auto* cell = new CColorTableItemWidget(table, rows[size_t(row)].second);
        // The table takes ownership of the cell widget, as it does of the name item, so neither is
        // deleted by the panels.
        table->setCellWidget(row, 1, cell);
        // Swatch and button are pinned to kSwatchSize and the layout has no margins, so the row
        // shrinks to just their height.
        table->setRowHeight(row, cell->sizeHint().height());
    }
}

// Calls f for each colour cell in column 1, top to bottom. Rows with no widget or another kind of
// widget are skipped. The cast is dynamic_cast because the cell class has no Q_OBJECT macro, which
// qobject_cast would need.
template <class F>
void forEachCell(QTableWidget* table, F&& f)
{
    for (int row = 0; row < table->rowCount(); ++row)
        if (auto* cell = dynamic_cast<CColorTableItemWidget*>(table->cellWidget(row, 1)))
            f(*cell);
}

void readTable(QTableWidget* table)
{
    forEachCell(table, [](CColorTableItemWidget& cell) { cell.readSetting(); });
}

bool applyTable(QTableWidget* table)
{
    bool changed = false;
    // The |= runs apply on every cell; a short-circuiting || would stop storing colours after the
    // first one that changed.
    forEachCell(table, [&](CColorTableItemWidget& cell) { changed |= cell.apply(); });
    return changed;
}

QString trColors(const char* text) { return QCoreApplication::translate("ColorsPropPnl", text); }

// Items of the sequence pages, first to last.
template <class Section>
std::vector<TItem<int>*> sequenceItems(Section& section)
{
    // Holds pointers into the section, not copies, so that setValue through them changes the
    // settings themselves. The vector has exactly Section::kCount entries, entry k being item(k).
    std::vector<TItem<int>*> items;
    for (int k = 0; k < Section::kCount; ++k)
        items.push_back(&section.item(k));
    return items;
}

} // namespace

ColorsPropPnl::ColorsPropPnl(QWidget* parent)
    : PropPnlBase(parent)
{
    // Creates the tables; fillColorTable would otherwise work on pointers that are not set yet.
    m_form.setupUi(this);
    setWindowTitle(trColors("Colors"));
    CProperties& p = *CProperties::instance();
    const ColorRows general = {{trColors("Background"), &p.backgroundColor()},
                               {trColors("Foreground"), &p.foregroundColor()}};
    // The row order matters for display only, since each cell carries its own item. The row
    // "Outlines" edits contourColor; the label and the item are named differently there.
    const ColorRows structure = {{trColors("Cutline"), &p.cutlineColor()},
                                 {trColors("Depletion"), &p.depletionColor()},
                                 {trColors("Edge"), &p.edgeColor()},
                                 {trColors("Electrode"), &p.electrodeColor()},
                                 {trColors("Grid"), &p.gridColor()},
                                 {trColors("Junction"), &p.junctionColor()},
                                 {trColors("Mesh"), &p.meshColor()},
                                 {trColors("Outlines"), &p.contourColor()},
                                 {trColors("Ray traces"), &p.rayColor()},
                                 {trColors("Vector sets"), &p.vectorColor()},
                                 {trColors("Zoom"), &p.zoomColor()}};
    fillColorTable(m_form.m_pGeneralTableWidget, general);
    fillColorTable(m_form.m_pStructureTableWidget, structure);
    // The cells took their colours when they were built; this goes through the same path as revert
    // and reload.
    readSettings();
}

ColorsPropPnl::~ColorsPropPnl() = default;

void ColorsPropPnl::readSettings()
{
    readTable(m_form.m_pGeneralTableWidget);
    readTable(m_form.m_pStructureTableWidget);
}

void ColorsPropPnl::apply()
{
    bool changed = applyTable(m_form.m_pGeneralTableWidget);
    // A separate statement, so that the structure colours are stored even when a general colour
    // has already changed.
    changed |= applyTable(m_form.m_pStructureTableWidget);
    if (changed)
        CProperties::instance()->notifySubscribers();
}

void ColorsPropPnl::revert() { readSettings(); }

void ColorsPropPnl::reload() { readSettings(); }

SeqColPnl::SeqColPnl(QWidget* parent)
    : PropPnlBase(parent)
{
    // Label k names item k. The macro only marks the texts for translation; the lookup happens in
    // the loop below and must use the same context. A larger kCount without new labels would leave
    // null pointers at the end of this array, while a smaller one would fail to compile.
    static const char* const kLabels[CSequenceColors::kCount] = {
        QT_TRANSLATE_NOOP("SeqColPnl", "1st"),  QT_TRANSLATE_NOOP("SeqColPnl", "2nd"),
        QT_TRANSLATE_NOOP("SeqColPnl", "3rd"),  QT_TRANSLATE_NOOP("SeqColPnl", "4th"),
        QT_TRANSLATE_NOOP("SeqColPnl", "5th"),  QT_TRANSLATE_NOOP("SeqColPnl", "6th"),
        QT_TRANSLATE_NOOP("SeqColPnl", "7th"),  QT_TRANSLATE_NOOP("SeqColPnl", "8th"),
        QT_TRANSLATE_NOOP("SeqColPnl", "9th"),  QT_TRANSLATE_NOOP("SeqColPnl", "10th"),
        QT_TRANSLATE_NOOP("SeqColPnl", "11th"), QT_TRANSLATE_NOOP("SeqColPnl", "12th"),
        QT_TRANSLATE_NOOP("SeqColPnl", "13th"), QT_TRANSLATE_NOOP("SeqColPnl", "14th"),
        QT_TRANSLATE_NOOP("SeqColPnl", "15th"), QT_TRANSLATE_NOOP("SeqColPnl", "16th"),
        QT_TRANSLATE_NOOP("SeqColPnl", "17th"), QT_TRANSLATE_NOOP("SeqColPnl", "18th"),
        QT_TRANSLATE_NOOP("SeqColPnl", "19th"), QT_TRANSLATE_NOOP("SeqColPnl", "20th"),
        QT_TRANSLATE_NOOP("SeqColPnl", "21st"), QT_TRANSLATE_NOOP("SeqColPnl", "22nd"),
        QT_TRANSLATE_NOOP("SeqColPnl", "23rd"), QT_TRANSLATE_NOOP("SeqColPnl", "24th"),
        QT_TRANSLATE_NOOP("SeqColPnl", "25th"), QT_TRANSLATE_NOOP("SeqColPnl", "26th"),
        QT_TRANSLATE_NOOP("SeqColPnl", "27th"), QT_TRANSLATE_NOOP("SeqColPnl", "28th"),
        QT_TRANSLATE_NOOP("SeqColPnl", "29th"), QT_TRANSLATE_NOOP("SeqColPnl", "30th")};
    m_form.setupUi(this);
    setWindowTitle(QCoreApplication::translate("SeqColPnl", "Colors"));
    CSequenceColors& colors = CSequenceColors::instance();
    ColorRows rows;
    // Pairs label and item by the same index, so the row "3rd" edits item(2).
    for (int k = 0; k < CSequenceColors::kCount; ++k)
        rows.emplace_back(QCoreApplication::translate("SeqColPnl", kLabels[k]), &colors.item(k));
    fillColorTable(m_form.m_pColorsTableWidget, rows);
    readSettings();
}

SeqColPnl::~SeqColPnl() = default;

void SeqColPnl::readSettings() { readTable(m_form.m_pColorsTableWidget); }

// Subscribers hear of the new colours only after the whole table is stored, so they do not see a
// half-updated sequence.
void SeqColPnl::apply()
{
    if (applyTable(m_form.m_pColorsTableWidget))
        CSequenceColors::instance().notifySubscribers();
}

void SeqColPnl::revert() { readSettings(); }

void SeqColPnl::reload() { readSettings(); }

SeqLinesPnl::SeqLinesPnl(QWidget* parent)
    : PropPnlBase(parent)
{
    m_form.setupUi(this);
    setWindowTitle(QCoreApplication::translate("SeqLinesPnl", "Lines"));
    // The order is part of the stored data: apply saves the combo index itself, so "Solid" is 0,
    // "Dash" is 1 and "Dash Dot Dot" is 4. Reordering the list would change the meaning of saved
    // settings.
    QStringList styles;
    for (const char* style :
         {QT_TRANSLATE_NOOP("SeqLinesPnl", "Solid"), QT_TRANSLATE_NOOP("SeqLinesPnl", "Dash"),
          QT_TRANSLATE_NOOP("SeqLinesPnl", "Dot"), QT_TRANSLATE_NOOP("SeqLinesPnl", "Dash Dot"),
          QT_TRANSLATE_NOOP("SeqLinesPnl", "Dash Dot Dot")})
        styles << QCoreApplication::translate("SeqLinesPnl", style);
    for (QComboBox* box : {m_form.mpFirst, m_form.mpSecond, m_form.mpThird, m_form.mpFourth, m_form.mpFifth})
        box->addItems(styles);
    // Comes after the boxes are filled, since an empty combo box has no entry to select.
    readSettings();
}

SeqLinesPnl::~SeqLinesPnl() = default;

void SeqLinesPnl::readSettings()
{
    // Box k shows item k. The array is sized by kCount, so a larger count without another box here
    // leaves a null pointer that the loop would pass on. The same list stands in apply and must be
    // kept in the same order.
    const std::array<QComboBox*, CSequenceLines::kCount> boxes = {m_form.mpFirst, m_form.mpSecond, m_form.mpThird,
                                                                  m_form.mpFourth, m_form.mpFifth};
    const auto items = sequenceItems(CSequenceLines::instance());
    for (size_t k = 0; k < boxes.size(); ++k)
        setComboIndex(boxes[k], items[k]->value(), items[k]->factoryDefault());
}

void SeqLinesPnl::apply()
{
    const std::array<QComboBox*, CSequenceLines::kCount> boxes = {m_form.mpFirst, m_form.mpSecond, m_form.mpThird,
                                                                  m_form.mpFourth, m_form.mpFifth};
    const auto items = sequenceItems(CSequenceLines::instance());
    bool changed = false;
    // No shift between index and stored value here, unlike the marks.
    for (size_t k = 0; k < boxes.size(); ++k)
        changed |= items[k]->setValue(boxes[k]->currentIndex());
    if (changed)
        CSequenceLines::instance().notifySubscribers();
}

void SeqLinesPnl::revert() { readSettings(); }

void SeqLinesPnl::reload() { readSettings(); }

SeqMarksPnl::SeqMarksPnl(QWidget* parent)
    : PropPnlBase(parent)
{
    m_form.setupUi(this);
    setWindowTitle(QCoreApplication::translate("SeqMarksPnl", "Marks"));
    // The position in this list minus one is the stored code: "None" is -1, "Cross" is 0 and
    // "Star" is 5. New marks belong at the end, or saved codes would point to other marks.
    QStringList marks;
    for (const char* mark : {QT_TRANSLATE_NOOP("SeqMarksPnl", "None"), QT_TRANSLATE_NOOP("SeqMarksPnl", "Cross"),
                             QT_TRANSLATE_NOOP("SeqMarksPnl", "Circle"), QT_TRANSLATE_NOOP("SeqMarksPnl", "Plus"),
                             QT_TRANSLATE_NOOP("SeqMarksPnl", "Triangle"), QT_TRANSLATE_NOOP("SeqMarksPnl", "Square"),
                             QT_TRANSLATE_NOOP("SeqMarksPnl", "Star")})
        marks << QCoreApplication::translate("SeqMarksPnl", mark);
    for (QComboBox* box :
         {m_form.mpFirst, m_form.mpSecond, m_form.mpThird, m_form.mpFourth, m_form.mpFifth, m_form.mpSixth})
        box->addItems(marks);
    // Size and width are stored as the index, not as the number shown: choosing "3" stores 2.
    m_form.mpSize->addItems({"1", "2", "3", "4", "5", "6"});
    m_form.mpWidth->addItems({"1", "2", "3"});
    readSettings();
}

SeqMarksPnl::~SeqMarksPnl() = default;

void SeqMarksPnl::readSettings()
{
    CSequenceMarks& s = CSequenceMarks::instance();
    const std::array<QComboBox*, CSequenceMarks::kCount> boxes = {m_form.mpFirst,  m_form.mpSecond, m_form.mpThird,
                                                                  m_form.mpFourth, m_form.mpFifth,  m_form.mpSixth};
    const auto items = sequenceItems(s);
    // Index 0 is "None", stored as -1.
    auto index = [](int code) { return code < std::numeric_limits<int>::max() ? code + 1 : -1; };
    // A stored 1 selects index 2, "Circle". The largest int becomes -1 instead of being
    // incremented, because signed overflow is undefined. The default goes through the same shift,
    // so that both arguments are combo indexes.
    for (size_t k = 0; k < boxes.size(); ++k)
        setComboIndex(boxes[k], index(items[k]->value()), index(items[k]->factoryDefault()));
    setComboIndex(m_form.mpSize, s.size().value(), s.size().factoryDefault());
    setComboIndex(m_form.mpWidth, s.width().value(), s.width().factoryDefault());
}

void SeqMarksPnl::apply()
{
    CSequenceMarks& s = CSequenceMarks::instance();
    const std::array<QComboBox*, CSequenceMarks::kCount> boxes = {m_form.mpFirst,  m_form.mpSecond, m_form.mpThird,
                                                                  m_form.mpFourth, m_form.mpFifth,  m_form.mpSixth};
    const auto items = sequenceItems(s);
    bool changed = false;
    // Reverses the shift made in readSettings: index 0 is stored as -1 and index 6 as 5.
    for (size_t k = 0; k < boxes.size(); ++k)
        changed |= items[k]->setValue(boxes[k]->currentIndex() - 1);
    changed |= s.size().setValue(m_form.mpSize->currentIndex());
    changed |= s.width().setValue(m_form.mpWidth->currentIndex());
    if (changed)
        CSequenceMarks::instance().notifySubscribers();
}

void SeqMarksPnl::revert() { readSettings(); }

void SeqMarksPnl::reload() { readSettings(); }

} // namespace Zp5d
