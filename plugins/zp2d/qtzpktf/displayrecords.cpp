// Field lists of the display records, walked by the comparison, the dump and
// the field setter. Each record's fields are named once, in declaration
// order, so a field added to a record and forgotten here shows up in the
// golden dump test instead of silently escaping copies and comparisons.

#include <zp2d/qtzpktf/displayrecords.h>

#include <zp2d/qtzpktf/ktffile.h>

#include <QStringList>

#include <cstdio>
#include <type_traits>

namespace Zp2d {

namespace {

// The pointer parameter merely selects the overload; callers pass null and it is never
// dereferenced. The visitor receives the field's name and a pointer to member, which it applies to
// whichever objects it holds. The names are also the words that the dump prints and the setter
// accepts, so changing one changes the text form.
template <class F>
void fields(GRF3DCoord*, F&& f)
{
    f("x", &GRF3DCoord::x);
    f("y", &GRF3DCoord::y);
    f("z", &GRF3DCoord::z);
}

template <class F>
void fields(GRF3DTransform*, F&& f)
{
    f("view", &GRF3DTransform::view);
    f("factors", &GRF3DTransform::factors);
    f("perspective", &GRF3DTransform::perspective);
    f("noSort", &GRF3DTransform::noSort);
}

template <class F>
void fields(ContourSet*, F&& f)
{
    f("quantity", &ContourSet::quantity);
    f("minValue", &ContourSet::minValue);
    f("maxValue", &ContourSet::maxValue);
    f("autoMin", &ContourSet::autoMin);
    f("autoMax", &ContourSet::autoMax);
    f("steps", &ContourSet::steps);
    f("fill", &ContourSet::fill);
    f("outline", &ContourSet::outline);
    f("levelLineWidths", &ContourSet::levelLineWidths);
    f("colours", &ContourSet::colours);
    f("materials", &ContourSet::materials);
    f("materialCount", &ContourSet::materialCount);
    f("name", &ContourSet::name);
    f("customColours", &ContourSet::customColours);
}

template <class F>
void fields(RegionSet*, F&& f)
{
    f("style", &RegionSet::style);
    f("selector", &RegionSet::selector);
}

template <class F>
void fields(ThreeDSet*, F&& f)
{
    f("quantity", &ThreeDSet::quantity);
    f("transform", &ThreeDSet::transform);
    f("logFlags", &ThreeDSet::logFlags);
    f("boxFlags", &ThreeDSet::boxFlags);
}

template <class F>
void fields(VectorSet*, F&& f)
{
    f("mode", &VectorSet::mode);
    f("quantityX", &VectorSet::quantityX);
    f("quantityY", &VectorSet::quantityY);
    f("minLength", &VectorSet::minLength);
    f("maxLength", &VectorSet::maxLength);
    f("autoMin", &VectorSet::autoMin);
    f("autoMax", &VectorSet::autoMax);
    f("minMagnitude", &VectorSet::minMagnitude);
    f("maxMagnitude", &VectorSet::maxMagnitude);
    f("colours", &VectorSet::colours);
    f("materials", &VectorSet::materials);
    f("materialCount", &VectorSet::materialCount);
    f("regions", &VectorSet::regions);
    f("regionCount", &VectorSet::regionCount);
    f("linearInterpolation", &VectorSet::linearInterpolation);
    f("gridX", &VectorSet::gridX);
    f("gridY", &VectorSet::gridY);
}

template <class F>
void fields(LightSet*, F&& f)
{
    f("beams", &LightSet::beams);
    f("style", &LightSet::style);
    f("function", &LightSet::function);
    f("max", &LightSet::max);
    f("colours", &LightSet::colours);
    f("materialCount", &LightSet::materialCount);
    f("materials", &LightSet::materials);
}

template <class F>
void fields(JunctionSet*, F&& f)
{
    f("show", &JunctionSet::show);
    f("contourValue", &JunctionSet::contourValue);
}

template <class F>
void fields(LinesSet*, F&& f)
{
    f("mode", &LinesSet::mode);
    f("highlight", &LinesSet::highlight);
    f("colours", &LinesSet::colours);
    f("cutlineCount", &LinesSet::cutlineCount);
}

template <class F>
void fields(Cutline*, F&& f)
{
    f("plot", &Cutline::plot);
    f("from", &Cutline::from);
    f("to", &Cutline::to);
    f("state", &Cutline::state);
}

template <class F>
void fields(Mesh2dDisplay*, F&& f)
{
    f("regions", &Mesh2dDisplay::regions);
    f("contours", &Mesh2dDisplay::contours);
    f("threeD", &Mesh2dDisplay::threeD);
    f("vectors", &Mesh2dDisplay::vectors);
    f("light", &Mesh2dDisplay::light);
    f("junctions", &Mesh2dDisplay::junctions);
    f("lines", &Mesh2dDisplay::lines);
    f("cutlines", &Mesh2dDisplay::cutlines);
}

template <class F>
void fields(Cart*, F&& f)
{
    f("xQuantity", &Cart::xQuantity);
    f("yQuantity", &Cart::yQuantity);
    f("yLog", &Cart::yLog);
    f("ySide", &Cart::ySide);
    f("yCount", &Cart::yCount);
    f("xLog", &Cart::xLog);
    f("yScale", &Cart::yScale);
    f("group", &Cart::group);
    f("cie", &Cart::cie);
}

template <class F>
void fields(Polar*, F&& f)
{
    f("radius", &Polar::radius);
    f("angle", &Polar::angle);
    f("radiusLog", &Polar::radiusLog);
    f("angleDegrees", &Polar::angleDegrees);
    f("show", &Polar::show);
    f("angleStep", &Polar::angleStep);
}

template <class F>
void fields(Smith*, F&& f)
{
    f("resistance", &Smith::resistance);
    f("reactance", &Smith::reactance);
    f("show", &Smith::show);
    f("angle", &Smith::angle);
    f("decrement", &Smith::decrement);
}

template <class F>
void fields(XYGraphDisplay*, F&& f)
{
    f("coordinates", &XYGraphDisplay::coordinates);
    f("convert", &XYGraphDisplay::convert);
    f("cart", &XYGraphDisplay::cart);
    f("polar", &XYGraphDisplay::polar);
    f("smith", &XYGraphDisplay::smith);
}

template <class F>
void fields(XSectionDisplay*, F&& f)
{
    f("quantities", &XSectionDisplay::quantities);
    f("quantityCount", &XSectionDisplay::quantityCount);
    f("source", &XSectionDisplay::source);
    f("sourceIndex", &XSectionDisplay::sourceIndex);
    f("segmentCount", &XSectionDisplay::segmentCount);
    f("cutKind", &XSectionDisplay::cutKind);
    f("cutStart", &XSectionDisplay::cutStart);
    f("cutEnd", &XSectionDisplay::cutEnd);
    f("offset", &XSectionDisplay::offset);
    f("interfaceCut", &XSectionDisplay::interfaceCut);
}

// Shares several field names with sHrxOneD, but a pointer to member belongs to its own type, so
// the two lists are separate and a change to one has to be repeated in the other where it applies.
template <class F>
void fields(sOneD*, F&& f)
{
    f("xName", &sOneD::xName);
    f("xLog", &sOneD::xLog);
    f("yNames", &sOneD::yNames);
    f("yLog", &sOneD::yLog);
    f("yCount", &sOneD::yCount);
    f("familyName", &sOneD::familyName);
    f("familyLabel", &sOneD::familyLabel);
}

template <class F>
void fields(sTwoD*, F&& f)
{
    f("xName", &sTwoD::xName);
    f("xLog", &sTwoD::xLog);
    f("yName", &sTwoD::yName);
    f("yLog", &sTwoD::yLog);
}

template <class F>
void fields(sThreeD*, F&& f)
{
    f("xName", &sThreeD::xName);
    f("xLog", &sThreeD::xLog);
    f("yName", &sThreeD::yName);
    f("yLog", &sThreeD::yLog);
}

template <class F>
void fields(RsmDisplay*, F&& f)
{
    f("mode", &RsmDisplay::mode);
    f("oneD", &RsmDisplay::oneD);
    f("twoD", &RsmDisplay::twoD);
    f("threeD", &RsmDisplay::threeD);
    f("showNormal", &RsmDisplay::showNormal);
    f("increment", &RsmDisplay::increment);
    f("contours", &RsmDisplay::contours);
    f("transform", &RsmDisplay::transform);
    f("range", &RsmDisplay::range);
    f("noSortSingle", &RsmDisplay::noSortSingle);
    f("zLog", &RsmDisplay::zLog);
    f("zMin", &RsmDisplay::zMin);
    f("zMax", &RsmDisplay::zMax);
}

template <class F>
void fields(StatBin*, F&& f)
{
    f("edge", &StatBin::edge);
    f("counts", &StatBin::counts);
}

template <class F>
void fields(sBar*, F&& f)
{
    f("orientation", &sBar::orientation);
    f("fit", &sBar::fit);
    f("cumulative", &sBar::cumulative);
}

// A record with a single field needs its overload too. Without one it would count as a leaf, and
// the dump has no leafText for it.
template <class F>
void fields(sPie*, F&& f)
{
    f("slice", &sPie::slice);
}

template <class F>
void fields(sSct*, F&& f)
{
    f("compare", &sSct::compare);
    f("lineMode", &sSct::lineMode);
    f("limitMode", &sSct::limitMode);
}

template <class F>
void fields(sBox*, F&& f)
{
    f("orientation", &sBox::orientation);
}

template <class F>
void fields(sSunRay*, F&& f)
{
    f("option", &sSunRay::option);
}

template <class F>
void fields(sType*, F&& f)
{
    f("bar", &sType::bar);
    f("pie", &sType::pie);
    f("scatter", &sType::scatter);
    f("box", &sType::box);
    f("sunRay", &sType::sunRay);
}

template <class F>
void fields(StatsDisplay*, F&& f)
{
    f("chart", &StatsDisplay::chart);
    f("columns", &StatsDisplay::columns);
    f("columnCount", &StatsDisplay::columnCount);
    f("yColumns", &StatsDisplay::yColumns);
    f("yColumnCount", &StatsDisplay::yColumnCount);
    f("bins", &StatsDisplay::bins);
    f("binCount", &StatsDisplay::binCount);
    f("sortBins", &StatsDisplay::sortBins);
    f("types", &StatsDisplay::types);
}

template <class F>
void fields(sHrxOneD*, F&& f)
{
    f("xName", &sHrxOneD::xName);
    f("xLog", &sHrxOneD::xLog);
    f("yNames", &sHrxOneD::yNames);
    f("yLog", &sHrxOneD::yLog);
    f("yCount", &sHrxOneD::yCount);
    f("familyName", &sHrxOneD::familyName);
    f("sortPoints", &sHrxOneD::sortPoints);
    f("hideYInputs", &sHrxOneD::hideYInputs);
}

template <class F>
void fields(sHrxTwoD*, F&& f)
{
    f("xName", &sHrxTwoD::xName);
    f("xLog", &sHrxTwoD::xLog);
    f("yName", &sHrxTwoD::yName);
    f("yLog", &sHrxTwoD::yLog);
}

template <class F>
void fields(sHrxThreeD*, F&& f)
{
    f("xName", &sHrxThreeD::xName);
    f("xLog", &sHrxThreeD::xLog);
    f("yName", &sHrxThreeD::yName);
    f("yLog", &sHrxThreeD::yLog);
    f("zName", &sHrxThreeD::zName);
    f("zLog", &sHrxThreeD::zLog);
}

// filter is also the beginning of filterColumn and filterValue. The setter tells them apart
// because it accepts a longer target only when a dot or a bracket follows the field name.
template <class F>
void fields(HrxDisplay*, F&& f)
{
    f("mode", &HrxDisplay::mode);
    f("oneD", &HrxDisplay::oneD);
    f("twoD", &HrxDisplay::twoD);
    f("threeD", &HrxDisplay::threeD);
    f("contours", &HrxDisplay::contours);
    f("transform", &HrxDisplay::transform);
    f("noSortSingle", &HrxDisplay::noSortSingle);
    f("zMin", &HrxDisplay::zMin);
    f("zMax", &HrxDisplay::zMax);
    f("hideXOutputs", &HrxDisplay::hideXOutputs);
    f("hideYOutputs", &HrxDisplay::hideYOutputs);
    f("hideZInputs", &HrxDisplay::hideZInputs);
    f("useCustomColours", &HrxDisplay::useCustomColours);
    f("redColour", &HrxDisplay::redColour);
    f("greenColour", &HrxDisplay::greenColour);
    f("blueColour", &HrxDisplay::blueColour);
    f("redIndex", &HrxDisplay::redIndex);
    f("greenIndex", &HrxDisplay::greenIndex);
    f("blueIndex", &HrxDisplay::blueIndex);
    f("granularity", &HrxDisplay::granularity);
    f("filter", &HrxDisplay::filter);
    f("filterColumn", &HrxDisplay::filterColumn);
    f("filterValue", &HrxDisplay::filterValue);
}

// The root of the tree that dumpDisplaySet and setDisplayField walk. Both start with an empty
// path, so these names are the first words of a full path.
template <class F>
void fields(PlotDisplaySet*, F&& f)
{
    f("mesh", &PlotDisplaySet::mesh);
    f("xy", &PlotDisplaySet::xy);
    f("xsection", &PlotDisplaySet::xsection);
    f("rsm", &PlotDisplaySet::rsm);
    f("stats", &PlotDisplaySet::stats);
    f("hrx", &PlotDisplaySet::hrx);
}

// Not reached from PlotDisplaySet: labels are walked by their own comparison and by dumpLabel, and
// setDisplayField does not set them. The same holds for Axis below.
template <class F>
void fields(ZPLabel*, F&& f)
{
    f("link", &ZPLabel::link);
    f("text", &ZPLabel::text);
    f("colour", &ZPLabel::colour);
    f("flag", &ZPLabel::flag);
    f("arrow", &ZPLabel::arrow);
    f("scale", &ZPLabel::scale);
    f("rotation", &ZPLabel::rotation);
    f("visible", &ZPLabel::visible);
    f("fromX", &ZPLabel::fromX);
    f("fromY", &ZPLabel::fromY);
    f("toX", &ZPLabel::toX);
    f("toY", &ZPLabel::toY);
    f("index", &ZPLabel::index);
    f("align", &ZPLabel::align);
}

template <class F>
void fields(Axis*, F&& f)
{
    f("min", &Axis::min);
    f("max", &Axis::max);
    f("step", &Axis::step);
    f("minor", &Axis::minor);
    f("log", &Axis::log);
    f("title", &Axis::title);
}

// ---- what kind of field a member is

struct AnyField {
    // Accepts any name and member pointer, so it can stand in for a real visitor in the test for
    // an overload. It is named in an unevaluated expression and never called.
    template <class N, class M>
    void operator()(N, M) const
    {
    }
};

// A type is a record when a call of fields with a pointer to it is well formed. The overloads must
// be declared above this point: they sit in an unnamed namespace, which argument-dependent lookup
// does not search, so a later one would go unseen and its record would be taken for a leaf.
template <class T, class = void>
struct IsRecord : std::false_type {};
// Pointer conversion counts here as well: a type derived from a listed record passes as a record,
// but just the fields of its base would be walked. Such a type needs an overload of its own.
template <class T>
struct IsRecord<T, std::void_t<decltype(fields(static_cast<T*>(nullptr), std::declval<AnyField&>()))>>
    : std::true_type {};

// Vectors and arrays are walked element by element. Any other container counts as a leaf and would
// need its own ==, leafText and parseLeaf.
template <class T>
struct IsSequence : std::false_type {};
template <class T, class A>
struct IsSequence<std::vector<T, A>> : std::true_type {};
template <class T, std::size_t N>
struct IsSequence<std::array<T, N>> : std::true_type {};

// ---- comparison

template <class T>
bool equal(const T& a, const T& b)
{
    // The branches are chosen at compile time, so a record needs no size() and a leaf needs no
    // fields overload.
    if constexpr (IsRecord<T>::value) {
        bool same = true;
        // The walk over the fields cannot be broken off, so once a difference is found the flag
        // turns the remaining visits into no-ops.
        fields(static_cast<T*>(nullptr), [&](const char*, auto member) {
            if (same)
                same = equal(a.*member, b.*member);
        });
        return same;
    } else if constexpr (IsSequence<T>::value) {
        if (a.size() != b.size())
            return false;
        for (std::size_t i = 0; i < a.size(); ++i) {
            if (!equal(a[i], b[i]))
                return false;
        }
        return true;
    } else {
        // Leaves use their own ==. Doubles are therefore compared exactly, and a NaN makes two
        // otherwise identical records unequal. Pointers are compared by address, not by what they
        // point to.
        return a == b;
    }
}

// ---- text form of leaves

QString leafText(int v) { return QString::number(v); }
// The cast names one overload of QString::number, whichever built-in type uint64_t is on the
// platform.
QString leafText(std::uint64_t v) { return QString::number(qulonglong(v)); }
// Seventeen significant digits are enough to read the same double back. The price is longer text:
// 0.1 prints as 0.10000000000000001.
QString leafText(double v) { return QString::number(v, 'g', 17); }
QString leafText(bool v) { return v ? QStringLiteral("true") : QStringLiteral("false"); }
// The quotes make an empty string visible in the dump. Quotes inside the text are not escaped;
// parseLeaf takes off just the outer pair.
QString leafText(const QString& v) { return QLatin1Char('"') + v + QLatin1Char('"'); }
// Alpha comes first in this form, so opaque red is #ffff0000. The word for an invalid colour is
// one that parseLeaf accepts again.
QString leafText(const QColor& v) { return v.isValid() ? v.name(QColor::HexArgb) : QStringLiteral("invalid"); }
// Tells only whether a plot is referenced. An address would change from run to run and make dumps
// impossible to compare.
QString leafText(const Plot* v) { return v ? QStringLiteral("plot") : QStringLiteral("null"); }

// Appends path=value lines to out in field order. A record adds .name to the path and recurses, a
// sequence of leaves becomes one comma-separated line, and a sequence of records gives a size line
// followed by its elements. One GRF3DCoord in a sequence at path p gives p.size=1, then p[0].x,
// p[0].y and p[0].z.
template <class T>
void dump(const QString& path, const T& v, QStringList& out)
{
    if constexpr (IsRecord<T>::value) {
        fields(static_cast<T*>(nullptr), [&](const char* name, auto member) {
            dump(path.isEmpty() ? QString::fromLatin1(name) : path + QLatin1Char('.') + QLatin1String(name),
                 v.*member, out);
        });
    } else if constexpr (IsSequence<T>::value) {
        using E = typename T::value_type;
        if constexpr (IsRecord<E>::value) {
            // The size line is there for reading and comparing. assign finds no field of that name
            // and refuses it, so a sequence of records cannot be resized through text.
            out << QStringLiteral("%1.size=%2").arg(path).arg(v.size());
            for (std::size_t i = 0; i < v.size(); ++i)
                dump(QStringLiteral("%1[%2]").arg(path).arg(i), v[i], out);
        } else {
            // The elements must be leaves, as there is no leafText for a sequence inside a
            // sequence. An empty sequence prints its path and an equals sign with nothing after
            // it.
            QStringList items;
            for (const E& e : v)
                items << leafText(e);
            out << path + QLatin1Char('=') + items.join(QLatin1Char(','));
        }
    } else {
        out << path + QLatin1Char('=') + leafText(v);
    }
}

// ---- parsing a leaf from text

bool parseLeaf(const QString& text, int& v)
{
    bool ok = false;
    // Base 0 lets the prefix decide: 0x1F is read as 31 and 010 as octal 8.
    const int x = text.trimmed().toInt(&ok, 0);
    if (!ok) {
        // A scheme word stands for its code wherever an int is set.
        for (int code = 0; code < kColourSchemeCount; ++code) {
            // The comparison is case-sensitive, unlike the one for bool. The word rainbow gives 2,
            // its position in the table of colourSchemeWord.
            if (text.trimmed() == colourSchemeWord(code)) {
                v = code;
                return true;
            }
        }
        return false;
    }
    v = x;
    return true;
}

// Reads the C locale's form, with a point as decimal separator whatever the user's locale. On
// failure v keeps its value, as in the other overloads.
bool parseLeaf(const QString& text, double& v)
{
    bool ok = false;
    const double x = text.trimmed().toDouble(&ok);
    if (ok)
        v = x;
    return ok;
}

bool parseLeaf(const QString& text, bool& v)
{
    // Lower-casing makes True and ON acceptable. Anything outside the six words is refused rather
    // than taken as false.
    const QString t = text.trimmed().toLower();
    if (t == QLatin1String("true") || t == QLatin1String("1") || t == QLatin1String("on")) {
        v = true;
        return true;
    }
    if (t == QLatin1String("false") || t == QLatin1String("0") || t == QLatin1String("off")) {
        v = false;
        return true;
    }
    return false;
}

// Accepts any text, so it does not fail. Unlike the other overloads it does not trim, because
// blanks may belong to the string.
bool parseLeaf(const QString& text, QString& v)
{
    QString t = text;
    // The length test keeps a lone quote character from serving as both the opening and the
    // closing one.
    if (t.size() >= 2 && t.startsWith(QLatin1Char('"')) && t.endsWith(QLatin1Char('"')))
        t = t.mid(1, t.size() - 2);
    v = t;
    return true;
}

bool parseLeaf(const QString& text, QColor& v)
{
    const QColor c(text.trimmed());
    // An invalid QColor normally means unreadable text and is refused. The exception is the word
    // that leafText writes for an invalid colour, which sets one on purpose.
    if (!c.isValid() && text.trimmed() != QLatin1String("invalid"))
        return false;
    v = c;
    return true;
}

// The overload has to exist although it always refuses, because assign is instantiated for each
// field type, references to plots included.
bool parseLeaf(const QString&, Plot*&)
{
    return false; // references to plots are never set from text
}

// Sets the field named by path (dotted, with [i] for elements); whole
// sequences of leaves take a comma-separated list.
template <class T>
bool assign(const QString& path, const QString& target, const QString& text, T& v)
{
    // path is the name built up so far and target the full name wanted. The result is false both
    // for an unknown path and for text that does not parse; the caller cannot tell which.
    if constexpr (IsRecord<T>::value) {
        bool done = false;
        fields(static_cast<T*>(nullptr), [&](const char* name, auto member) {
            // As in equal, the walk cannot be stopped, so visits after a success return at once.
            if (done)
                return;
            const QString sub = path.isEmpty() ? QString::fromLatin1(name)
                                               : path + QLatin1Char('.') + QLatin1String(name);
            // Descends where the target is this field or continues with a dot or a bracket. A bare
            // prefix test would let filterColumn enter the field filter.
            if (target == sub || target.startsWith(sub + QLatin1Char('.')) || target.startsWith(sub + QLatin1Char('[')))
                done = assign(sub, target, text, v.*member);
        });
        return done;
    } else if constexpr (IsSequence<T>::value) {
        using E = typename T::value_type;
        if (target == path) {
            if constexpr (IsRecord<E>::value) {
                return false;
            } else {
                // Splitting an empty string gives one empty item, not none, so the empty list is
                // made by hand. The split comes before any quotes are looked at, so a string
                // element cannot contain a comma.
                const QStringList items = text.isEmpty() ? QStringList() : text.split(QLatin1Char(','));
                // Parsing goes into a copy, so one bad item leaves the whole sequence as it was.
                T parsed = v;
                if constexpr (std::is_same_v<T, std::vector<E>>) {
                    // A vector takes the length of the list. An array keeps its own: with four
                    // elements, the text 1,2 changes the first two and leaves the others, while
                    // five items are refused.
                    parsed.assign(std::size_t(items.size()), E());
                } else if (std::size_t(items.size()) > parsed.size()) {
                    return false;
                }
                for (int i = 0; i < items.size(); ++i) {
                    if (!parseLeaf(items[i], parsed[std::size_t(i)]))
                        return false;
                }
                v = parsed;
                return true;
            }
        }
        // Existing elements alone can be addressed; an index past the end matches nothing and does
        // not grow the sequence.
        for (std::size_t i = 0; i < v.size(); ++i) {
            // The closing bracket is part of the compared text, which keeps [1] from matching
            // [12].
            const QString sub = QStringLiteral("%1[%2]").arg(path).arg(i);
            if (target == sub || target.startsWith(sub + QLatin1Char('.')))
                return assign(sub, target, text, v[i]);
        }
        return false;
    } else {
        // A path that goes on below a leaf does not equal it and is refused.
        return target == path && parseLeaf(text, v);
    }
}

} // namespace

// ---- colour schemes and graph functions

QString colourSchemeWord(int code)
{
    // The position in the table is the scheme's code, so a new word has to go in at its code's
    // place. parseLeaf for int searches these same words, which makes them part of the text form.
    static const char* const words[kColourSchemeCount] = {"bluetored", "redtoblue", "rainbow", "grays",
                                                          "reds",      "greens",    "blues",   "single",
                                                          "fix",       "random",    "custom"};
    // An unknown code falls back to SchemeRainbow, so a caller always gets a usable word.
    if (code < 0 || code >= kColourSchemeCount)
        code = SchemeRainbow;
    return QString::fromLatin1(words[code]);
}

QString colourSchemeName(int code)
{
    // One entry shorter than the table of words and in the same order: code 7 is the word single
    // and the name Level Colors. The last code, custom, has no name here.
    static const char* const names[kColourSchemeCount - 1] = {"Blue To Red", "Red To Blue",  "Rainbow",
                                                              "Grays",       "Reds",         "Greens",
                                                              "Blues",       "Level Colors", "Level Fixed",
                                                              "Random"};
    // Unlike colourSchemeWord there is no fallback: custom and codes out of range give a null
    // string, which the caller has to expect.
    if (code < 0 || code >= kColourSchemeCount - 1)
        return QString();
    return QString::fromLatin1(names[code]);
}

// True for ids inside the fixed graph function range, and for user quantities registered with the
// first id of that range as their source.
bool isGraphFunctionQuantity(int id)
{
    if (id >= kFirstGraphFunctionId && id <= kLastGraphFunctionId)
        return true;
    // Ids below the user range are not looked up in the registry.
    if (id < kFirstUserQuantityId)
        return false;
    int sourceId = 0;
    // sourceId is read only after the lookup has succeeded. A source elsewhere in the graph
    // function range does not count.
    return ktf_registeredquantity(id, &sourceId, nullptr) && sourceId == kFirstGraphFunctionId;
}

// ---- comparison

bool operator==(const GRF3DCoord& a, const GRF3DCoord& b) { return equal(a, b); }
// These operators work because each type has a fields overload. For a type without one, equal
// would treat it as a leaf and use ==, which would call the operator again without end.
bool operator==(const GRF3DTransform& a, const GRF3DTransform& b) { return equal(a, b); }
bool operator==(const ContourSet& a, const ContourSet& b) { return equal(a, b); }
bool operator==(const StatBin& a, const StatBin& b) { return equal(a, b); }
bool operator==(const Mesh2dDisplay& a, const Mesh2dDisplay& b) { return equal(a, b); }
bool operator==(const XYGraphDisplay& a, const XYGraphDisplay& b) { return equal(a, b); }
bool operator==(const XSectionDisplay& a, const XSectionDisplay& b) { return equal(a, b); }
bool operator==(const RsmDisplay& a, const RsmDisplay& b) { return equal(a, b); }
bool operator==(const StatsDisplay& a, const StatsDisplay& b) { return equal(a, b); }
bool operator==(const HrxDisplay& a, const HrxDisplay& b) { return equal(a, b); }
bool operator==(const PlotDisplaySet& a, const PlotDisplaySet& b) { return equal(a, b); }
bool operator==(const ZPLabel& a, const ZPLabel& b) { return equal(a, b); }
bool operator==(const Axis& a, const Axis& b) { return equal(a, b); }

// ---- dump and field setter

QStringList dumpDisplaySet(const PlotDisplaySet& set)
{
    QStringList out;
    // The empty root path means that the lines begin with a field name, in the same form that
    // setDisplayField takes as its path.
    dump(QString(), set, out);
    return out;
}

QStringList dumpLabel(const ZPLabel& label)
{
    QStringList out;
    // The fixed first word goes before each field name, as in label.text, so these lines stay
    // distinct from those of a display set or an axis.
    dump(QStringLiteral("label"), label, out);
    return out;
}

QStringList dumpAxis(const Axis& axis)
{
    QStringList out;
    dump(QStringLiteral("axis"), axis, out);
    return out;
}

// Returns false and leaves the set unchanged if the path names no settable field or the value does
// not parse. Counts such as ContourSet::materialCount are fields of their own: setting a list does
// not adjust them.
bool setDisplayField(PlotDisplaySet& set, const QString& path, const QString& value)
{
    return assign(QString(), path, value, set);
}

// ---- the plane through three 3D points

void GRF3DCoord::find_z(const GRF3DCoord& p1, const GRF3DCoord& p2, const GRF3DCoord& p3)
{
    // Three equal heights need no plane. Leaving here also spares corners that lie on one line the
    // error message below.
    if (p1.z == p2.z && p1.z == p3.z) {
        z = p1.z;
        return;
    }
    // b and c are the edges from p1 to p2 and from p1 to p3.
    const double bx = p2.x - p1.x;
    const double by = p2.y - p1.y;
    const double bz = p2.z - p1.z;
    const double cx = p3.x - p1.x;
    const double cy = p3.y - p1.y;
    const double cz = p3.z - p1.z;
    // Twice the signed area of the triangle seen along z. It is zero when the corners lie on one
    // line in x and y, where no single height belongs to a position.
    const double det = cy * bx - cx * by;
    if (det == 0.0) {
        std::fputs("Divide by Zero error in find_z().\n", stderr);
        std::fflush(stderr);
        // No plane through a line: the first corner's value, finite.
        z = p1.z;
        return;
    }
    // The two quotients are the slopes of the plane in x and y. The sign of det cancels, so the
    // corners may run either way round, and a point outside the triangle is extrapolated. With
    // corners (0,0,0), (2,0,4) and (0,2,6), det is 4 and the slopes are 8/4 = 2 and 12/4 = 3, so x
    // = 1 and y = 1 give z = 5.
    z = p1.z + (x - p1.x) * (cy * bz - cz * by) / det + (y - p1.y) * (cz * bx - cx * bz) / det;
}

} // namespace Zp2d
