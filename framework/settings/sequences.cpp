/*
 * Holds the colours, line styles and marks given to numbered sequences, and combines them in
 * sequenceStyle. The init methods fill each table with defaults, with keys built from the ordinals
 * of the colour table. Lookups accept any integer, since wrap folds it into the table, so callers
 * can count on past the end.
 */
#include <framework/settings/sequences.h>

namespace Zp5d {
namespace Settings {

namespace {
const char kColorsPage[] = QT_TRANSLATE_NOOP("Preferences", "Sequence Colors");
const char kLinesPage[] = QT_TRANSLATE_NOOP("Preferences", "Sequence Lines");
const char kMarksPage[] = QT_TRANSLATE_NOOP("Preferences", "Sequence Marks");

struct SColorRow {
    const char* ordinal;
    int red, green, blue;
};
const SColorRow kColorTable[] = {
#include <framework/settings/sequencecolortable.inc>
};
static_assert(sizeof(kColorTable) / sizeof(kColorTable[0]) == CSequenceColors::kCount, "thirty colours");

// Lines and marks use the same ordinals as the first colours.
const char* ordinal(int index) { return kColorTable[index].ordinal; }

// In C++ the remainder takes the sign of n, hence the added count: with 30 entries, -1 gives -1,
// then 29, and stays 29, while 31 gives 1. count must be positive.
int wrap(int n, int count) { return ((n % count) + count) % count; }

// Display names are the ordinals, translated; keys keep them as written.
void initItem(TItem<int>& item, const char* group, const char* page, const char* ordinal, int value)
{
    item.init(QStringLiteral("/%1/%2").arg(QLatin1String(group), QLatin1String(ordinal)), itemPath(page, ordinal),
              value);
}
} // namespace

CSequenceColors& CSequenceColors::instance()
{
    static CSequenceColors section;
    return section;
}

QString CSequenceColors::pageName() { return trPreferences(kColorsPage); }

void CSequenceColors::init()
{
    for (int i = 0; i < kCount; ++i) {
        const SColorRow& row = kColorTable[i];
        m_items[size_t(i)].init(QStringLiteral("/SequenceColors/%1").arg(QLatin1String(row.ordinal)),
                                itemPath(kColorsPage, row.ordinal), QColor(row.red, row.green, row.blue));
    }
}

// Wrapping comes before the cast; a negative n converted to size_t first would become a huge
// index.
const QColor& CSequenceColors::colorFor(int n) const { return m_items[size_t(wrap(n, kCount))].value(); }

CSequenceLines& CSequenceLines::instance()
{
    static CSequenceLines section;
    return section;
}

QString CSequenceLines::pageName() { return trPreferences(kLinesPage); }

void CSequenceLines::init()
{
    for (int i = 0; i < kCount; ++i)
        initItem(m_items[size_t(i)], "SequenceLines", kLinesPage, ordinal(i), Solid);
}

int CSequenceLines::lineFor(int n) const { return m_items[size_t(wrap(n, kCount))].value(); }

Qt::PenStyle CSequenceLines::penStyle(int code)
{
    switch (code) {
    case Dash: return Qt::DashLine;
    case Dot: return Qt::DotLine;
    case DashDot: return Qt::DashDotLine;
    case DashDotDot: return Qt::DashDotDotLine;
    // Covers Solid and also any code outside the known ones, which a plain int item can hold.
    default: return Qt::SolidLine;
    }
}

CSequenceMarks& CSequenceMarks::instance()
{
    static CSequenceMarks section;
    return section;
}

QString CSequenceMarks::pageName() { return trPreferences(kMarksPage); }

void CSequenceMarks::init()
{
    // Entry i defaults to the code i steps after Cross, so the mark codes from Cross on have to be
    // consecutive.
    for (int i = 0; i < kCount; ++i)
        initItem(m_marks[size_t(i)], "SequenceMarks", kMarksPage, ordinal(i), Cross + i);
    // Size and width share the group and page with the marks but lie outside the array, so markFor
    // never returns them.
    initItem(m_size, "SequenceMarks", kMarksPage, QT_TRANSLATE_NOOP("Preferences", "Size"), 1);
    initItem(m_width, "SequenceMarks", kMarksPage, QT_TRANSLATE_NOOP("Preferences", "Width"), 0);
}

int CSequenceMarks::markFor(int n) const { return m_marks[size_t(wrap(n, kCount))].value(); }

SSequenceStyle sequenceStyle(int n)
{
    // Each lookup wraps by its own table's count, so the three parts need not repeat at the same
    // n.
    return {CSequenceColors::instance().colorFor(n), CSequenceLines::instance().lineFor(n),
            CSequenceMarks::instance().markFor(n)};
}

} // namespace Settings
} // namespace Zp5d
