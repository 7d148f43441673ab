// The annotation element: titles, footers, the axis and grid flags, the
// user limits and the axis labels of a plot of any type. Every change goes
// through the plot's undoable setters, so a failed load rolls it back.

#include <zp2d/setfile/setfile2ddocument.h>
#include <zp2d/setfile/setfile2dvocab.h>

#include <zp2d/graphics/plot.h>
#include <zp2d/view/view2d.h>

#include <framework/xmlsetfile/xmlreader.h>
#include <framework/xmlsetfile/xmlwriter.h>

#include <array>

namespace Zp2d {

namespace {

using K = SetFile2DKeyword;

constexpr int kAxes = 3; // X, Y1, Y2

// The words that stand for an empty title and an empty footer.
const char kAutoText[] = "auto";
const char kNoneText[] = "none";

// One axis's keywords. The writer uses either autoKey alone or the four limit keys, so a reader
// has to accept both forms; label is independent of that choice.
struct AxisKeys {
    K autoKey;
    K min;
    K max;
    K div;
    K ticks;
    K label;
};
// The position in this table is the axis number passed to setUserLimits, setUserAxisLabel and
// axisTitle and used to index the plot's limit arrays, so the rows must stay in the order X, Y1,
// Y2.
const std::array<AxisKeys, kAxes> kAxisKeys = {{
    {K::range_xaxis, K::range_xaxis_min, K::range_xaxis_max, K::range_xaxis_div, K::range_xaxis_ticks,
     K::label_xaxis},
    {K::range_yaxis, K::range_yaxis_min, K::range_yaxis_max, K::range_yaxis_div, K::range_yaxis_ticks,
     K::label_yaxis},
    {K::range_y2axis, K::range_y2axis_min, K::range_y2axis_max, K::range_y2axis_div, K::range_y2axis_ticks,
     K::label_y2axis},
}};

// Ties a keyword to its mask in the plot's flag word 0; the writer and the reader share the table,
// so a new row is both saved and loaded.
struct FlagKey {
    K key;
    int bit;
};
// In the order written.
const std::array<FlagKey, 5> kFlagKeys = {{
    {K::show_xaxis, GeneralXAxis},
    {K::show_yaxis, GeneralYAxis},
    {K::show_grid, GeneralGrid},
    {K::show_label_xaxis, GeneralXLabel},
    {K::show_label_yaxis, GeneralYLabel},
}};

void set(Zp5d::CXmlOutNode& element, K key, const QString& value) { element.setAttribute(kwName(key), value); }

QString orWord(const QString& text, const char* word) { return text.isEmpty() ? QString::fromLatin1(word) : text; }

// The word reads back as empty, in any case.
QString unlessWord(const QString& value, const char* word)
{
    return value.compare(QLatin1String(word), Qt::CaseInsensitive) == 0 ? QString() : value;
}

// Gathers one axis's limits while its attributes arrive one by one. A value the file leaves out
// stays 0, and given tells an axis with at least one limit from an untouched one.
struct GivenLimits {
    bool given = false;
    double min = 0.0;
    double max = 0.0;
    double div = 0.0;
    int ticks = 0;
};

} // namespace

void writeAnnotationElement(const Plot& plot, Zp5d::CXmlOutNode& element)
{
    set(element, K::title_main, orWord(plot.title, kAutoText));
    set(element, K::title_sub, orWord(plot.subTitle, kAutoText));
    set(element, K::footer_right, orWord(plot.footers[1], kNoneText));
    set(element, K::footer_left, orWord(plot.footers[0], kNoneText));
    const int general = plot.flags[0];
    for (const FlagKey& flag : kFlagKeys)
        set(element, flag.key, boolText((general & flag.bit) != 0));
    for (int axis = 0; axis < kAxes; ++axis) {
        const AxisKeys& keys = kAxisKeys[size_t(axis)];
        const size_t a = size_t(axis);
        // With limits off, the stored numbers are not saved: an automatic X axis gives only
        // range_xaxis with the word "auto", and no min, max, div or ticks.
        if (plot.limitsOn[a]) {
            set(element, keys.min, doubleText(plot.limitMin[a]));
            set(element, keys.max, doubleText(plot.limitMax[a]));
            set(element, keys.div, doubleText(plot.limitStep[a]));
            set(element, keys.ticks, intText(plot.limitTicks[a]));
        } else {
            set(element, keys.autoKey, QString::fromLatin1(kAutoText));
        }
    }
    // The titles the plot shows, user labels or not.
    for (int axis = 0; axis < kAxes; ++axis) {
        // An empty title writes no attribute, so loading leaves that label as it is. A title that
        // is written comes back through setUserAxisLabel, as a user label even if it was not one
        // before.
        const QString title = plot.axisTitle(axis);
        if (!title.isEmpty())
            set(element, kAxisKeys[size_t(axis)].label, title);
    }
}

// Works in two phases: titles, footers, flags, labels and "auto" are applied as their attributes
// are met, while numeric limits are collected and applied after the loop.
void readAnnotationElement(const Zp5d::CXmlInNode& element, Plot& plot)
{
    const QString& tag = kwName(K::annotation);
    std::array<GivenLimits, kAxes> limits{};
    for (const auto& [id, value] : element.attributes()) {
        const K key = keywordOf(id);
        const QString& name = kwName(key);
        // Each continue here moves on to the next attribute; only the default case reaches the
        // table lookups below.
        switch (key) {
        case K::title_main:
            plot.setTitle(unlessWord(value, kAutoText));
            continue;
        case K::title_sub:
            plot.setSubTitle(unlessWord(value, kAutoText));
            continue;
        case K::footer_left:
            plot.setFooter(0, unlessWord(value, kNoneText));
            continue;
        case K::footer_right:
            plot.setFooter(1, unlessWord(value, kNoneText));
            continue;
        default:
            break;
        }
        // Stays false when neither table knows the key, in which case the attribute is ignored
        // without an error.
        bool handled = false;
        for (const FlagKey& flag : kFlagKeys) {
            if (key == flag.key) {
                plot.setFlagBits(0, flag.bit, parseBoolAttribute(value, tag, name));
                handled = true;
                break;
            }
        }
        for (int axis = 0; axis < kAxes && !handled; ++axis) {
            const AxisKeys& keys = kAxisKeys[size_t(axis)];
            GivenLimits& given = limits[size_t(axis)];
            // Assumed true and taken back in the last branch, so the loop tries the next axis. For
            // range_yaxis_min, axis 0 resets it to false, then axis 1 stores the minimum and the
            // loop ends.
            handled = true;
            if (key == keys.autoKey) {
                // Only "auto" means something here; the stored limits stay.
                if (value.compare(QLatin1String(kAutoText), Qt::CaseInsensitive) == 0)
                    plot.setUserLimits(axis, false, 0.0, 0.0, 0.0, 0);
            } else if (key == keys.label) {
                plot.setUserAxisLabel(axis, value);
            } else if (key == keys.min) {
                given.min = parseDoubleAttribute(value, tag, name);
                given.given = true;
            } else if (key == keys.max) {
                given.max = parseDoubleAttribute(value, tag, name);
                given.given = true;
            } else if (key == keys.div) {
                given.div = parseDoubleAttribute(value, tag, name);
                given.given = true;
            } else if (key == keys.ticks) {
                given.ticks = parseIntAttribute(value, tag, name);
                given.given = true;
            } else {
                handled = false;
            }
        }
    }
    // Waiting until here makes the order of the attributes irrelevant and passes all four values
    // in one call. A file with only min 2 and max 8 gives setUserLimits(axis, true, 2, 8, 0, 0).
    // If an axis has both "auto" and a number, the number wins, because this call comes last.
    for (int axis = 0; axis < kAxes; ++axis) {
        const GivenLimits& given = limits[size_t(axis)];
        if (given.given)
            plot.setUserLimits(axis, true, given.min, given.max, given.div, given.ticks);
    }
}

void readAnnotationElement(const Zp5d::CXmlInNode& element, View& view)
{
    // The plot is looked up at the time of the call, since an earlier element may have replaced
    // it; a view without a plot is left alone.
    if (Plot* plot = view.plot())
        readAnnotationElement(element, *plot);
}

} // namespace Zp2d
