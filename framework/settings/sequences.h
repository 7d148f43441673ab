#pragma once
// The default look of numbered things in 2D plots: entry n takes sequence
// colour n mod 30, line style n mod 5 and mark n mod 6.

#include <framework/settings/section.h>

#include <array>

namespace Zp5d {
namespace Settings {

class CSequenceColors : public TSection<CSequenceColors> {
public:
    static constexpr int kCount = 30;
    static CSequenceColors& instance();
    static QString pageName();
    void init();

    // "/SequenceColors/First" is item(0), ... "/SequenceColors/Thirtieth" item(29).
    TItem<QColor>& item(int index) { return m_items.at(size_t(index)); }
    // The colour of entry n (n counts from 0).
    const QColor& colorFor(int n) const;

    template <class F>
    void forEachItem(F&& f)
    {
        for (auto& item : m_items)
            f(item);
    }

private:
    std::array<TItem<QColor>, kCount> m_items;
};

class CSequenceLines : public TSection<CSequenceLines> {
public:
    static constexpr int kCount = 5;
    // Line-style codes; any other value draws solid.
    enum Style : int { Solid = 0, Dash = 1, Dot = 2, DashDot = 3, DashDotDot = 4 };

    static CSequenceLines& instance();
    static QString pageName();
    void init();

    TItem<int>& item(int index) { return m_items.at(size_t(index)); }
    int lineFor(int n) const;
    static Qt::PenStyle penStyle(int code);

    template <class F>
    void forEachItem(F&& f)
    {
        for (auto& item : m_items)
            f(item);
    }

private:
    std::array<TItem<int>, kCount> m_items;
};

class CSequenceMarks : public TSection<CSequenceMarks> {
public:
    static constexpr int kCount = 6;
    // Mark codes of the 2D marker drawing.
    enum Mark : int { None = -1, Cross = 0, Circle = 1, Plus = 2, Triangle = 3, Square = 4, Star = 5 };

    static CSequenceMarks& instance();
    static QString pageName();
    void init();

    TItem<int>& item(int index) { return m_marks.at(size_t(index)); }
    // Mark size minus one, and mark line width minus one.
    TItem<int>& size() { return m_size; }
    TItem<int>& width() { return m_width; }
    int markFor(int n) const;
    int markSize() const { return m_size.value() + 1; }
    int markLineWidth() const { return m_width.value() + 1; }

    template <class F>
    void forEachItem(F&& f)
    {
        for (auto& item : m_marks)
            f(item);
        f(m_size);
        f(m_width);
    }

private:
    std::array<TItem<int>, kCount> m_marks;
    TItem<int> m_size;
    TItem<int> m_width;
};

// The sequence style of entry n of a plot.
struct SSequenceStyle {
    QColor color;
    int line;
    int mark;
};
SSequenceStyle sequenceStyle(int n);

} // namespace Settings
} // namespace Zp5d
