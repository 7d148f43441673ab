// Values, texts, region descriptions and default quantities of the 2D
// plug-in's shared helpers.

#include <zp2d/graphics/utils.h>

#include <zp2d/utils/coordshifttable.h>
#include <zp2d/graphics/palette.h>
#include <zp2d/graphics/plotservices.h>
#include <zp2d/qtzpktf/statictables.h>

#include <zp2d/qtzpktf/displayrecords.h>
#include <zp2d/qtzpktf/ktffile.h>
#include <zp2d/graphics/plotmonitor.h>
#include <zp2d/qtzpktf/quantityinfo.h>

#include <framework/settings/general.h>
#include <framework/settings/materials.h>
#include <misc/misc.h>
#include <framework/settings/sequences.h>

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace Zp2d {

// functiontext.cpp
QString impurityFunctionDisplayText(int number);

namespace {

// Null when there is no current monitor, so the helpers below test the result before touching it.
PlotMonitor* monitor()
{
    return currentPlotMonitor();
}

// The ids to which the minimum-doping clip applies: dopants, carriers,
// charges and their net, total and active sums.
bool isDopingQuantity(int id)
{
    if (id == -3 || id == -2 || (id >= 0 && id <= 7) || id == 12 || (id >= 20 && id <= 44) || id == 52)
        return true;
    if (id == 71 || id == 72 || id == 73 || id == 104 || id == 115 || (id >= 130 && id <= 133))
        return true;
    return (id >= 149 && id <= 154) || id == 312;
}

// User impurity functions store their values under these ids.
constexpr int kFirstImpurityFunctionQuantity = -300;
// User function numbers count down from this id: -100 is function 0, -103 is function 3 and -300
// is function 200.
constexpr int kLastImpurityFunctionQuantity = -100;

// Electrical id ranges of voltages and currents, and of graph functions.
constexpr int kFirstVoltageId = 1000000;
constexpr int kLastVoltageId = 1000999;
constexpr int kFirstCurrentId = 1004000;
constexpr int kLastCurrentId = 1004999;
constexpr int kTransientTimeId = 61;
constexpr int kBiasIndexId = 1;
constexpr int kLastGraphFunctionQuantity = 5199;

// The region parameters a description reads.
constexpr int kParamRegionColour = 19;
constexpr int kParamMaterialClass = 20;
constexpr int kParamRegionName = 43;
constexpr int kParamStoichiometry = 48;
constexpr int kParamPhase = 60;
constexpr int kParamTransmittance = 61;

// Whether an electrical id lies in a range, itself or through the user
// quantity registry (the id its column came with).
bool inRange(int id, int first, int last)
{
    if (id >= first && id <= last)
        return true;
    int source = 0;
    // A user quantity passes by the id it was registered from, so a column renumbered on loading
    // still counts as the voltage or current it came from. Ids below kFirstUserQuantityId are
    // never looked up.
    return id >= kFirstUserQuantityId && ktf_registeredquantity(id, &source, nullptr) && source >= first &&
           source <= last;
}

// Unlike inRange, this asks the registry about any id outside the graph function range, and
// accepts only a source equal to the first graph function id, not the whole range.
bool isGraphFunctionColumn(int id)
{
    if (id >= kFirstGraphFunctionId && id <= kLastGraphFunctionQuantity)
        return true;
    int source = 0;
    return ktf_registeredquantity(id, &source, nullptr) && source == kFirstGraphFunctionId;
}

// Null when the slot holds no structure or a structure without tables. The bias set stays owned by
// the structure, so the pointer must not outlive it.
const BiasSet* firstBiasSet(int slot)
{
    const KTFStructure* data = ktf_slot(slot);
    return data && !data->tables.empty() ? data->tables.front().get() : nullptr;
}

// The first word of `words` the name contains, -1 for none.
int firstWordIn(const QString& name, std::initializer_list<const char*> words)
{
    int i = 0;
    // The order of the list decides, not the position in the name: with gate before drain, a name
    // holding both gives the index of gate. The match is case-sensitive, so callers pass
    // lower-case names.
    for (const char* word : words) {
        if (name.contains(QLatin1String(word)))
            return i;
        ++i;
    }
    return -1;
}

int wrapped(int n, int count)
{
    // The remainder takes the sign of n, so -1 with a count of 30 gives -1 here and 29 after the
    // correction. The count must be positive.
    const int r = n % count;
    return r < 0 ? r + count : r;
}

// The first parameter with the id wins, where forEachParameter visits the later ones too. The
// pointer leads into the region's own array and holds only while that array is unchanged.
const KTFParameter* regionParameter(const KTFRegion& region, int id)
{
    // The stated count may differ from the array lengths, so the smallest of the three bounds the
    // loop. A negative count becomes 0 first, as the cast to size_t would turn it into a huge
    // number.
    const size_t n = std::min({size_t(std::max(region.parameterCount, 0)), region.parameterIds.size(),
                               region.parameters.size()});
    for (size_t i = 0; i < n; ++i) {
        if (region.parameterIds[i] == id)
            return &region.parameters[i];
    }
    return nullptr;
}

// Calls f on every parameter of the id, in order.
template <class F>
void forEachParameter(const KTFRegion& region, int id, F&& f)
{
    const size_t n = std::min({size_t(std::max(region.parameterCount, 0)), region.parameterIds.size(),
                               region.parameters.size()});
    for (size_t i = 0; i < n; ++i) {
        if (region.parameterIds[i] == id)
            f(region.parameters[i]);
    }
}

QString sixDigits(double v)
{
    return QString::number(v, 'g', 6);
}

} // namespace

// ---- current values

double logZeroValue()
{
    PlotMonitor* app = monitor();
    return app ? app->logZero : 0.0;
}

double pluginLog10(double x)
{
    // Zero, negative numbers and NaN all fail this comparison and give the log-zero value.
    return x > 0.0 ? std::log10(x) : logZeroValue();
}

void setLogZeroValue(double v)
{
    if (PlotMonitor* app = monitor())
        app->logZero = v;
    // The floor of the misc library is set even without a monitor, in which case logZeroValue
    // still returns 0.
    misc_setLogFloor(v);
}

void setSequenceMarkSize(int size)
{
    if (PlotMonitor* app = monitor())
        app->setMarkSize(size);
}

void setSequenceMarkWidth(int width)
{
    if (PlotMonitor* app = monitor())
        app->shiftTable->markerWidth = width;
}

// ---- values

bool impurityLogValue(int impurityId, double& value)
{
    ImpurityInfo impurity;
    impurity.id = impurityId;
    impurity.resolve(ById);
    if (!impurity.logarithmic)
        return false;
    // The sign is dropped before the logarithm: -1e18 and 1e18 both give 18, and 0 gives the
    // log-zero value. A quantity that is not logarithmic has returned above with its value
    // untouched.
    const double magnitude = std::fabs(value);
    value = magnitude > 0.0 ? std::log10(magnitude) : logZeroValue();
    return true;
}

bool applyMinimumDopingClip(int impurityId, double& minimum)
{
    if (!isDopingQuantity(impurityId))
        return false;
    Zp5d::Settings::CGeneral& general = Zp5d::Settings::CGeneral::instance();
    if (general.minimumDopingActual().value())
        return false;
    const double clip = general.minimumDopingClipValue().value();
    // The clip can only raise the minimum: a clip of 1e10 lifts 1e5 to 1e10 but leaves 1e12 alone.
    // A clip of zero or less, or a NaN on either side, changes nothing.
    if (!(clip > 0.0 && clip > minimum))
        return false;
    minimum = clip;
    return true;
}

void widenEmptyRange(double& low, double& high)
{
    // Written as a negated equality so that a range with a NaN end also returns unchanged.
    if (!(low == high))
        return;
    if (low != 0.0) {
        // A tenth of the size is added on each side: 5 becomes 4.5 to 5.5, and -5 becomes -5.5 to
        // -4.5. Without fabs a negative value would end up with low above high.
        low -= std::fabs(low / 10.0);
        high += std::fabs(high / 10.0);
    } else {
        low = -1.0;
        high = 1.0;
    }
}

int indexOfValue(const std::vector<int>& values, int value)
{
    for (size_t i = 0; i < values.size(); ++i) {
        if (values[i] == value)
            return int(i);
    }
    return -1;
}

// ---- texts

QString tildeCodesToText(const QString& text)
{
    static const char* const kCodes[][2] = {
        {"~m", "<mu>"}, {"~!", "1"}, {"~@", "2"}, {"~#", "3"}, {"~$", "4"}, {"~%", "5"},
        {"~^", "6"},    {"~&", "7"}, {"~*", "8"}, {"~(", "9"}, {"~)", "0"}, {"~V", "<deg>"},
    };
    QString result = text;
    // No replacement text contains a tilde, so one pass cannot create a code for a later one and
    // the order of the table does not matter. For example, 10~!~% becomes 1015.
    for (const auto& code : kCodes)
        result.replace(QLatin1String(code[0]), QLatin1String(code[1]), Qt::CaseSensitive);
    // Runs last, since the codes are recognised by their tilde; what remains belongs to no known
    // code.
    result.remove(QLatin1Char('~'));
    return result;
}

QString fileNameOf(const QString& path)
{
    return QFileInfo(path).fileName();
}

QString replaceOccurrences(const QString& text, const QString& before, const QString& after)
{
    // An empty replacement also returns the text as it is, so this function cannot be used to
    // delete a word.
    if (text.isEmpty() || before.isEmpty() || after.isEmpty() || before == after ||
        !text.contains(before, Qt::CaseSensitive))
        return text;
    QString result = text;
    return result.replace(before, after, Qt::CaseSensitive);
}

QString firstFreeNumberedName(const QString& base)
{
    // With base.0 and base.1 present the result is base.2. The name is only tested, not reserved:
    // a second call before the file is created returns the same name.
    for (int n = 0;; ++n) {
        const QString name = QStringLiteral("%1.%2").arg(base).arg(n);
        if (!QFileInfo::exists(name))
            return name;
    }
}

QString impurityDisplayName(const ImpurityInfo& impurity)
{
    if (impurity.id >= kFirstImpurityFunctionQuantity && impurity.id <= kLastImpurityFunctionQuantity &&
        Zp5d::Settings::CLegend::instance().functionLabel().value() == Zp5d::Settings::CLegend::ByDefinition)
        return impurityFunctionDisplayText(kLastImpurityFunctionQuantity - impurity.id);
    if (impurity.units.isEmpty() || impurity.units == QLatin1String("---"))
        return impurity.name;
    return QStringLiteral("%1 (%2)").arg(impurity.name, impurity.units);
}

bool paletteColour(int number, QColor* colour)
{
    // A registered replacement decides alone; the built-in table is not tried even when it returns
    // false.
    if (const auto* replaced = Zp5d::registry().find<PlotPaletteColourKind>())
        return (*replaced)(number, colour);
    return paletteTableColour(number, colour);
}

} // namespace Zp2d

// ---- region descriptions

void KTFRegion::describe(int what, QString* text, QColor* colour) const
{
    using namespace Zp2d;
    // Both results are built in locals and copied out at the end, so either pointer may be null.
    QString description;
    QColor shade;
    if (what == -101 || what == -104) {
        MaterialInfo m;
        m.id = material;
        m.resolve(ById);
        description = m.name;
        if ((material >= 50 && material <= 59) || (material >= 150 && material <= 159)) {
            forEachParameter(*this, kParamMaterialClass,
                             [&](const KTFParameter& p) { description = QStringLiteral("'%1'").arg(p.text); });
        }
        // Each lower-case x in the name gives way to the number, so 0.3 turns AxB into A0.3B. The
        // inserted digits contain no x, so the first such parameter settles the text.
        forEachParameter(*this, kParamStoichiometry, [&](const KTFParameter& p) {
            description = Zp2d::replaceOccurrences(description, QStringLiteral("x"), sixDigits(p.value));
        });
        // The colour is looked up by the finished description, so this must follow the
        // substitutions above. The lookup can add a material, and is made only when a colour is
        // wanted.
        if (colour)
            shade = Zp5d::Settings::CMaterials::instance().findOrAddMaterial(description).color().value();
    } else if (what == -102) {
        description = QStringLiteral("Region %1\n").arg(index + 1);
        forEachParameter(*this, kParamRegionName,
                         [&](const KTFParameter& p) { description = QStringLiteral("\"%1\"").arg(p.text); });
        // Regions beyond the thirtieth reuse the colours from the start: index 31 takes colour 1.
        shade = Zp5d::Settings::CSequenceColors::instance().item(wrapped(index, 30)).value();
        // A colour number outside the palette keeps the sequence colour.
        forEachParameter(*this, kParamRegionColour,
                         [&](const KTFParameter& p) { Zp2d::paletteColour(p.intValue, &shade); });
    } else {
        RegionParamInfo info;
        info.id = what;
        info.resolve();
        if (const KTFParameter* p = regionParameter(*this, info.id)) {
            // The kind selects which member of the parameter holds the value; an unlisted kind
            // leaves the text empty rather than unknown.
            switch (info.kind) {
            case RegionParamInteger: description = QString::number(p->intValue); break;
            case RegionParamReal: description = sixDigits(p->value); break;
            case RegionParamText: description = p->text; break;
            default: break;
            }
        } else if (info.id == kParamPhase) {
            description = material == 30 ? QStringLiteral("Opaque")
                                         : material == 31 ? QStringLiteral("0") : QStringLiteral("(unknown)");
        } else if (info.id == kParamTransmittance) {
            description = material == 30 ? QStringLiteral("0")
                                         : material == 31 ? QStringLiteral("1") : QStringLiteral("(unknown)");
        } else {
            description = QStringLiteral("(unknown)");
        }
        shade = QColor(QStringLiteral("#FFFFFF"));
    }
    if (text)
        *text = description;
    if (colour)
        *colour = shade;
}

namespace Zp2d {

// ---- default quantities

int defaultXElectrical(int slot)
{
    const BiasSet* b = firstBiasSet(slot);
    if (!b || b->rowCount == 0)
        return kBiasIndexId;
    // time, gate, drain, base, collector
    int candidates[5] = {-1, -1, -1, -1, -1};
    const size_t columns = std::min(size_t(std::max(b->columnCount, 0)), b->columnIds.size());
    for (size_t c = 0; c < columns; ++c) {
        const int q = b->columnIds[c];
        if (q == kTransientTimeId) {
            candidates[0] = q;
            continue;
        }
        if (!inRange(q, kFirstVoltageId, kLastVoltageId))
            continue;
        const int word = firstWordIn(electricalName(q).toLower(), {"gate", "drain", "base", "collector"});
        // Slot 0 is kept for time, hence the shift by one. A later column of the same kind
        // overwrites an earlier one.
        if (word >= 0)
            candidates[word + 1] = q;
    }
    // The slot order is the preference: time beats a gate voltage wherever the two columns stand.
    for (int candidate : candidates) {
        if (candidate != -1)
            return candidate;
    }
    return columns > 0 ? b->columnIds[0] : kBiasIndexId;
}

int defaultYElectrical(int slot)
{
    const BiasSet* b = firstBiasSet(slot);
    if (!b || b->rowCount == 0 || b->columnCount == 0)
        return -1;
    const size_t columns = std::min(size_t(b->columnCount), b->columnIds.size());
    if (columns == 0)
        return -1;
    // When every column is a graph function the last one is shown.
    int fallback = b->columnIds[columns - 1];
    // Walks back from the last column to the nearest one that is not a graph function. The index
    // is unsigned, so it is tested before it is decremented and the loop ends after column 0.
    for (size_t c = columns; c-- > 0;) {
        if (!isGraphFunctionColumn(b->columnIds[c])) {
            fallback = b->columnIds[c];
            break;
        }
    }
    // drain, collector, base, substrate
    int candidates[4] = {-1, -1, -1, -1};
    for (size_t c = 0; c < columns; ++c) {
        const int q = b->columnIds[c];
        if (!inRange(q, kFirstCurrentId, kLastCurrentId))
            continue;
        const int word = firstWordIn(electricalName(q).toLower(), {"drain", "collector", "base", "substrate"});
        if (word >= 0)
            candidates[word] = q;
    }
    // A drain current beats a collector current whatever their column order; the fallback serves
    // only when no current has a known terminal in its name.
    for (int candidate : candidates) {
        if (candidate != -1)
            return candidate;
    }
    return fallback;
}

} // namespace Zp2d
