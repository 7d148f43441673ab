// The annotation labels of a plot: kept sorted by their text (Latin-1 bytes,
// unsigned, a prefix first), each with an index number the tools address it
// by. These operations record nothing; undo goes through the label list.

#include <zp2d/graphics/plotlabels.h>

#include <zp2d/graphics/plot.h>

#include <framework/errors/errors.h>
#include <zp2d/utils/messagesink.h>

#include <QCoreApplication>

#include <algorithm>
#include <iterator>
#include <numeric>
#include <vector>

namespace Zp2d {

namespace {

// The byte a character becomes in the Latin-1 conversion ('?' for one that
// has no Latin-1 form), so that texts compare without being converted.
unsigned latin1Byte(QChar c)
{
    const ushort u = c.unicode();
    return u < 0x100 ? u : unsigned('?');
}

bool textBefore(const ZPLabel& a, const ZPLabel& b)
{
    const QString& x = a.text;
    const QString& y = b.text;
    const int common = std::min(x.size(), y.size());
    for (int i = 0; i < common; ++i) {
        const unsigned p = latin1Byte(x[i]);
        const unsigned q = latin1Byte(y[i]);
        if (p != q)
            return p < q;
    }
    return x.size() < y.size();
}

// Stable, so that labels with equal texts keep their numbers from one
// addition to the next.
void sortLabels(std::vector<ZPLabel>& labels)
{
    if (!std::is_sorted(labels.begin(), labels.end(), textBefore))
        std::stable_sort(labels.begin(), labels.end(), textBefore);
}

// Renumbers every label by its position; the position of the last one that
// had -1, or -1.
int renumberLabels(std::vector<ZPLabel>& labels)
{
    int added = -1;
    for (size_t i = 0; i < labels.size(); ++i) {
        if (labels[i].index == -1)
            added = int(i);
        labels[i].index = int(i);
    }
    return added;
}

// Positions 0 .. n-1, each present or not: the k-th present one in log n.
class PresentPositions {
public:
    explicit PresentPositions(size_t n) : mTree(n + 1, 0)
    {
        while (mTop * 2 <= n)
            mTop *= 2;
    }
    void add(size_t position)
    {
        ++mCount;
        for (size_t i = position + 1; i < mTree.size(); i += i & (~i + 1))
            ++mTree[i];
    }
    size_t count() const { return mCount; }
    // The position of the k-th present one, counting from 0 (k < count()).
    size_t kth(size_t k) const
    {
        size_t at = 0;
        size_t left = k + 1;
        for (size_t step = mTop; step > 0; step /= 2) {
            if (at + step < mTree.size() && mTree[at + step] < left) {
                at += step;
                left -= mTree[at];
            }
        }
        return at; // the tree is 1-based: at + 1 is the position's slot
    }

private:
    std::vector<size_t> mTree;
    size_t mTop = 1;
    size_t mCount = 0;
};

} // namespace

int Plot::addLabel(const ZPLabel& label)
{
    // A sorted list (the usual case) takes the label after the last one
    // of equal text; a list whose texts were edited is sorted whole.
    if (std::is_sorted(labels.begin(), labels.end(), textBefore)) {
        labels.insert(std::upper_bound(labels.begin(), labels.end(), label, textBefore), label);
    } else {
        labels.push_back(label);
        std::stable_sort(labels.begin(), labels.end(), textBefore);
    }
    labelCount = int(labels.size());
    return renumberLabels(labels);
}

void addPlotLabels(Plot& plot, std::vector<ZPLabel> added)
{
    if (added.empty())
        return;
    // Taken over whole into an empty list: a set file's hundreds of
    // thousands of labels are not held twice.
    if (plot.labels.empty())
        plot.labels.swap(added);
    else
        plot.labels.insert(plot.labels.end(), std::make_move_iterator(added.begin()),
                           std::make_move_iterator(added.end()));
    plot.labelCount = int(plot.labels.size());
    std::vector<ZPLabel>& labels = plot.labels;
    if (!std::is_sorted(labels.begin(), labels.end(), textBefore)) {
        // The positions are sorted and each label moved once: a label is
        // copied, not moved, and the merge sort would copy each one many
        // times over.
        std::vector<size_t> order(labels.size());
        std::iota(order.begin(), order.end(), size_t(0));
        std::stable_sort(order.begin(), order.end(),
                         [&labels](size_t a, size_t b) { return textBefore(labels[a], labels[b]); });
        std::vector<ZPLabel> sorted;
        sorted.reserve(labels.size());
        for (const size_t i : order)
            sorted.push_back(std::move(labels[i]));
        labels.swap(sorted);
    }
    renumberLabels(labels);
}

void addPlotLabels(Plot& plot, std::vector<ZPLabel> added, const std::vector<LabelChange>& changes)
{
    if (changes.empty()) {
        addPlotLabels(plot, std::move(added));
        return;
    }
    // The order all of them end in: those held, then the added, stably by
    // text. The labels present at any moment stand in the same order among
    // themselves, so the number a change gives is its rank among them.
    const size_t held = plot.labels.size();
    const size_t total = held + added.size();
    const auto at = [&](size_t i) -> ZPLabel& { return i < held ? plot.labels[i] : added[i - held]; };
    std::vector<size_t> order(total);
    std::iota(order.begin(), order.end(), size_t(0));
    std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) { return textBefore(at(a), at(b)); });
    std::vector<size_t> rank(total);
    for (size_t r = 0; r < total; ++r)
        rank[order[r]] = r;
    PresentPositions present(total);
    for (size_t i = 0; i < held; ++i)
        present.add(rank[i]);
    // Each change's label by its final place; -1 for a number beyond the
    // labels present then, which Plot::setLabel reports.
    std::vector<int> places;
    places.reserve(changes.size());
    size_t arrived = 0;
    for (const LabelChange& change : changes) {
        for (; arrived < change.arrived && arrived < added.size(); ++arrived)
            present.add(rank[held + arrived]);
        const bool known = change.index >= 0 && size_t(change.index) < present.count();
        places.push_back(known ? int(present.kth(size_t(change.index))) : -1);
    }
    std::vector<ZPLabel> sorted;
    sorted.reserve(total);
    for (const size_t i : order)
        sorted.push_back(std::move(at(i)));
    plot.labels.swap(sorted);
    plot.labelCount = int(plot.labels.size());
    renumberLabels(plot.labels);
    // Neither moves a label: made on the placed labels, in their order.
    for (size_t c = 0; c < changes.size(); ++c)
        plot.setLabel(places[c], *changes[c].fields, changes[c].mask & ~0x1);
}

void Plot::deleteLabel(int n)
{
    if (n < 0 || n >= labelCount || size_t(n) >= labels.size())
        return;
    labels.erase(labels.begin() + n);
    labelCount = int(labels.size());
    sortLabels(labels);
}

void Plot::setLabel(int n, const ZPLabel& label, int mask)
{
    ZPLabel* to = labelAt(n);
    if (!to) {
        reportError(Zp5d::Errors::customError(QCoreApplication::translate("Plot", "Plot Error"),
                                              QCoreApplication::translate("Plot", "Label index mis-match detected!")));
        return;
    }
    if (mask & 0x1)
        to->text = label.text;
    if (mask & 0x2)
        to->colour = label.colour;
    if (mask & 0x4)
        to->flag = label.flag;
    if (mask & 0x8)
        to->scale = label.scale;
    if (mask & 0x10)
        to->rotation = label.rotation;
    if (mask & 0x40)
        to->visible = label.visible;
    if (mask & 0x80) {
        to->fromX = label.fromX;
        to->fromY = label.fromY;
    }
    if (mask & 0x100) {
        to->toX = label.toX;
        to->toY = label.toY;
    }
    if (mask & 0x200)
        to->align = label.align;
    if (mask & 0x400)
        to->arrow = label.arrow;
}

} // namespace Zp2d
