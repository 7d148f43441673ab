// File information of a 2D view. The table layout comes from the shared
// helpers so the 2D and 3D pages look alike.

#include <zp2d/view/fileinfo2d.h>

#include <zp2d/qtzpktf/biasset.h>
#include <zp2d/graphics/render/draw.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plot.h>
#include <zp2d/qtzpktf/quantityinfo.h>
#include <zp2d/graphics/utils.h>

#include <framework/plotutils/infotables.h>
#include <framework/plotutils/junknames.h>

#include <QCoreApplication>
#include <QFont>
#include <QTextCharFormat>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QTextTable>

#include <algorithm>

namespace Zp2d {

namespace {

// Significant digits of the shown values: junk and bias values, impurity ranges.
constexpr int kValueDigits = 6;
// One digit count for both ends of a range: 123456789 is shown as 1.2345679e+08.
constexpr int kImpurityDigits = 8;

// The format 'g' drops trailing zeros and turns to an exponent for large or small values: with 6
// digits, 0.1234567 becomes 0.123457 and 2.50 becomes 2.5.
QString g(double v, int digits) { return QString::number(v, 'g', digits); }

// Levels are indexed from 0 but shown from 1.
QString levelText(size_t level) { return QString::number(level + 1); }

// Tilde codes are converted first, then the entities are replaced in place in that converted text.
QString displayUnits(const QString& units)
{
    QString text = tildeCodesToText(units);
    grf_replaceEntities(text);
    return text;
}

// The pointer is null when the level's slot holds no structure, so callers test it and leave such
// a level out. The level itself must be a valid index.
const KTFStructure* levelData(const Plot& plot, size_t level) { return ktf_slot(plot.levels[level].slot); }

// The base id of a parametrised quantity, -1 for any other.
int baseId(int id)
{
    // Ids below the user range are not looked up at all; an id within it that is not registered
    // gives -1 as well.
    if (id < kFirstUserQuantityId)
        return -1;
    int source = -1;
    return ktf_registeredquantity(id, &source, nullptr) ? source : -1;
}

bool isUserQuantity(int id)
{
    // An id counts either by itself or through its base, so a parametrised quantity derived from a
    // user function or user data is recognised too.
    const int base = baseId(id);
    const auto userData = [](int i) { return i >= kFirstUserDataId && i <= kLastUserDataId; };
    return base == kFirstUserFunctionId || (id >= kFirstUserFunctionId && id <= kLastUserFunctionId) ||
           userData(id) || userData(base);
}

// The bias set's extreme of a column: the value stored when the set was
// loaded, else the extreme of the column's values.
double columnExtreme(const BiasSet& set, size_t column, bool largest)
{
    // The stored extremes may cover fewer columns than the set has, so each column is checked on
    // its own; one beyond their end falls back to scanning its values.
    const std::vector<double>& stored = largest ? set.columnMax : set.columnMin;
    if (column < stored.size())
        return stored[column];
    // A column that is missing or empty has no extreme and is shown as 0; this also keeps the
    // dereference below away from an end iterator.
    if (column >= set.columns.size() || set.columns[column].empty())
        return 0.0;
    const auto& values = set.columns[column];
    return largest ? *std::max_element(values.begin(), values.end())
                   : *std::min_element(values.begin(), values.end());
}

// Holds the untranslated texts of a page. makePage translates the title in the context "Zephrane"
// and the rest in "File Info", so the QT_TRANSLATE_NOOP marks of the callers must name the same
// contexts.
struct PageSpec {
    const char* title;
    std::vector<const char*> headers;
    const char* emptyText; // null: an empty list keeps its header-only table
};

// Builds one read-only page, either a table or the empty text. The page has no parent, so it
// belongs to the caller; the document is a child of the page and is deleted with it.
QTextEdit* makePage(const PageSpec& spec, const std::vector<QStringList>& rows)
{
    auto* page = new QTextEdit;
    page->setWindowTitle(QCoreApplication::translate("Zephrane", spec.title));
    page->setReadOnly(true);
    auto* document = new QTextDocument(page);
    QTextCursor cursor(document);
    if (rows.empty() && spec.emptyText) {
        cursor.insertText(QCoreApplication::translate("File Info", spec.emptyText));
    } else {
        QStringList headers;
        for (const char* h : spec.headers)
            headers << QCoreApplication::translate("File Info", h);
        // The row count passed is that of the data alone, while the cells below start at row 1,
        // because row 0 holds the headers.
        QTextTable* table = Zp5d::insertInfoTable(cursor, int(rows.size()), headers);
        QTextCharFormat normal = cursor.charFormat();
        // Sets the weight explicitly, so that data cells are not bold whatever format the cursor
        // has after the table was inserted.
        normal.setFontWeight(QFont::Normal);
        for (size_t r = 0; r < rows.size(); ++r)
            for (int c = 0; c < rows[r].size(); ++c)
                Zp5d::setInfoTableCell(table, int(r) + 1, c, rows[r][c], normal, Qt::AlignLeft);
    }
    page->setDocument(document);
    return page;
}

} // namespace

void collectJunkParameterRows(const Plot* plot, std::vector<JunkParameterRow>& rows)
{
    if (!plot)
        return;
    for (size_t level = 0; level < plot->levels.size(); ++level) {
        auto* data = const_cast<KTFStructure*>(levelData(*plot, level));
        if (!data)
            continue;
        // Takes the smaller of the declared count and the ids present: a count of 5 with 3 ids
        // gives 3. The negative case is cut to 0 before the cast, since -1 as size_t would be huge
        // and let the list length win.
        const size_t n = std::min(size_t(std::max(data->junkCount, 0)), data->junkIds.size());
        for (size_t p = 0; p < n; ++p) {
            const int id = data->junkIds[p];
            // A negative id marks an entry without a parameter to show.
            if (id < 0)
                continue;
            const KTFParameter* parameter = ktf_junkparameter(data, id);
            // An id that has no parameter record still gets its row, with the value 0.
            rows.push_back({levelText(level), Zp5d::junkParameterName(id),
                            g(parameter ? parameter->value : 0.0, kValueDigits)});
        }
        // Each level with data gets this row even without junk parameters, so the list is empty
        // only if no level has data.
        rows.push_back({levelText(level), QStringLiteral("Number of Grid Points"), QString::number(data->pointCount)});
    }
}

void collectBiasRows(const Plot* plot, std::vector<BiasInfoRow>& rows)
{
    if (!plot)
        return;
    for (size_t level = 0; level < plot->levels.size(); ++level) {
        const KTFStructure* data = levelData(*plot, level);
        const int index = plot->levels[level].biasSet;
        // The sign is tested before the cast to size_t, and the entry itself may be null. A level
        // failing any of these adds no rows, and the other levels are still listed.
        if (!data || index < 0 || size_t(index) >= data->tables.size() || !data->tables[size_t(index)])
            continue;
        const BiasSet& set = *data->tables[size_t(index)];
        // Count and id list are reconciled as for the junk parameters, so columnIds[c] stays in
        // range.
        const size_t n = std::min(size_t(std::max(set.columnCount, 0)), set.columnIds.size());
        for (size_t c = 0; c < n; ++c) {
            const int id = set.columnIds[c];
            // Columns made from user functions or user data are left out, so the rows may be fewer
            // than the columns of the set.
            if (isUserQuantity(id))
                continue;
            // The set stores only ids; name and units come from resolving the id.
            ElectricalInfo info;
            info.id = id;
            info.resolve(ById);
            rows.push_back({levelText(level), QString::number(id), info.name,
                            g(columnExtreme(set, c, false), kValueDigits), g(columnExtreme(set, c, true), kValueDigits),
                            displayUnits(info.units)});
        }
    }
}

// The counts shown are those recorded in each region, not recounted from its lists. A region's
// number is its own index plus 1, not its place in the list.
void collectRegionRows(const Plot* plot, std::vector<RegionInfoRow>& rows)
{
    if (!plot)
        return;
    for (size_t level = 0; level < plot->levels.size(); ++level) {
        const KTFStructure* data = levelData(*plot, level);
        if (!data)
            continue;
        for (const KTFRegion& region : data->regions) {
            MaterialInfo material;
            material.id = region.material;
            material.resolve(ById);
            // Regions are numbered for users from 1.
            rows.push_back({levelText(level), QString::number(region.index + 1), material.name,
                            QString::number(region.edgeIdCount), QString::number(region.pointIdCount),
                            QString::number(region.parameterCount)});
        }
    }
}

void collectImpurityRows(const Plot* plot, std::vector<ImpurityInfoRow>& rows)
{
    if (!plot)
        return;
    for (size_t level = 0; level < plot->levels.size(); ++level) {
        const int slot = plot->levels[level].slot;
        const KTFStructure* data = ktf_slot(slot);
        if (!data)
            continue;
        for (size_t j = 0; j < data->quantityIds.size(); ++j) {
            const int id = data->quantityIds[j];
            // The two selectors are entries for choosing regions and materials, so they get no
            // row. j still counts them: if a selector stands at 0, the first row shown has index
            // 1.
            if (id == kRegionSelectorId || id == kMaterialSelectorId)
                continue;
            ImpurityInfo info;
            info.id = id;
            info.resolve(ById);
            // The extremes are asked for by slot and id, not by column, so the slot number is kept
            // beside the data pointer.
            rows.push_back({levelText(level), QString::number(j), QString::number(id), info.name,
                            g(ktf_impuritymin(slot, id, false), kImpurityDigits),
                            g(ktf_impuritymax(slot, id, false), kImpurityDigits),
                            info.logarithmic ? QStringLiteral("Log") : QStringLiteral("Linear"),
                            displayUnits(info.units)});
        }
    }
}

// Each cell list must follow the order of the headers, since makePage matches them by position
// only. The null text keeps the header row when there is nothing to list.
QWidget* makeJunkParametersPage(const std::vector<JunkParameterRow>& rows)
{
    std::vector<QStringList> cells;
    for (const auto& r : rows)
        cells.push_back({r.level, r.parameter, r.value});
    return makePage({QT_TRANSLATE_NOOP("Zephrane", "Junk Parameters"),
                     {QT_TRANSLATE_NOOP("File Info", "Level"), QT_TRANSLATE_NOOP("File Info", "Parameter"),
                      QT_TRANSLATE_NOOP("File Info", "Value")},
                     nullptr},
                    cells);
}

// Without rows the page shows the sentence "No bias info" and no table, which is the case when no
// level has a usable bias set.
QWidget* makeBiasInfoPage(const std::vector<BiasInfoRow>& rows)
{
    std::vector<QStringList> cells;
    for (const auto& r : rows)
        cells.push_back({r.level, r.id, r.name, r.minimum, r.maximum, r.units});
    return makePage({QT_TRANSLATE_NOOP("Zephrane", "Bias Info"),
                     {QT_TRANSLATE_NOOP("File Info", "Level"), QT_TRANSLATE_NOOP("File Info", "Id"),
                      QT_TRANSLATE_NOOP("File Info", "Name"), QT_TRANSLATE_NOOP("File Info", "Min"),
                      QT_TRANSLATE_NOOP("File Info", "Max"), QT_TRANSLATE_NOOP("File Info", "Units")},
                     QT_TRANSLATE_NOOP("File Info", "No bias info")},
                    cells);
}

// The Borders column shows the region's count of edge ids.
QWidget* makeRegionInfoPage(const std::vector<RegionInfoRow>& rows)
{
    std::vector<QStringList> cells;
    for (const auto& r : rows)
        cells.push_back({r.level, r.region, r.material, r.borders, r.points, r.parameters});
    return makePage({QT_TRANSLATE_NOOP("Zephrane", "Region Info"),
                     {QT_TRANSLATE_NOOP("File Info", "Level"), QT_TRANSLATE_NOOP("File Info", "Region"),
                      QT_TRANSLATE_NOOP("File Info", "Material Name"), QT_TRANSLATE_NOOP("File Info", "Borders"),
                      QT_TRANSLATE_NOOP("File Info", "Points"), QT_TRANSLATE_NOOP("File Info", "Params")},
                     QT_TRANSLATE_NOOP("File Info", "No region info")},
                    cells);
}

// Eight cells must match eight headers; a field added to the row needs both, in the same place.
QWidget* makeImpurityInfoPage(const std::vector<ImpurityInfoRow>& rows)
{
    std::vector<QStringList> cells;
    for (const auto& r : rows)
        cells.push_back({r.level, r.index, r.id, r.name, r.minimum, r.maximum, r.scale, r.units});
    return makePage({QT_TRANSLATE_NOOP("Zephrane", "Impurity Info"),
                     {QT_TRANSLATE_NOOP("File Info", "Level"), QT_TRANSLATE_NOOP("File Info", "Index"),
                      QT_TRANSLATE_NOOP("File Info", "Id"), QT_TRANSLATE_NOOP("File Info", "Name"),
                      QT_TRANSLATE_NOOP("File Info", "Min"), QT_TRANSLATE_NOOP("File Info", "Max"),
                      QT_TRANSLATE_NOOP("File Info", "Scale"), QT_TRANSLATE_NOOP("File Info", "Units")},
                     QT_TRANSLATE_NOOP("File Info", "No impurity info")},
                    cells);
}

// Appends four pages in a fixed order behind whatever pages already holds, and the caller takes
// charge of the widgets. A null plot still gives all four: the collectors return at once, so the
// first page has its headers only and the others their empty texts.
void appendFileInfoPages(const Plot* plot, std::vector<QWidget*>& pages)
{
    std::vector<JunkParameterRow> junk;
    std::vector<BiasInfoRow> bias;
    std::vector<RegionInfoRow> regions;
    std::vector<ImpurityInfoRow> impurities;
    collectJunkParameterRows(plot, junk);
    collectBiasRows(plot, bias);
    collectRegionRows(plot, regions);
    collectImpurityRows(plot, impurities);
    pages.push_back(makeJunkParametersPage(junk));
    pages.push_back(makeBiasInfoPage(bias));
    pages.push_back(makeRegionInfoPage(regions));
    pages.push_back(makeImpurityInfoPage(impurities));
}

} // namespace Zp2d
