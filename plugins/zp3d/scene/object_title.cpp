/*
 * Holds the state of a scene's title and subtitle and tells whether a pixel falls on either line.
 * The setters that return bool share one pattern: an unchanged value gives false, otherwise the
 * old and new values go to the journal while it records, the field is stored and the object is
 * marked modified. The mementos replay through those same setters, so undo and redo mark the
 * object modified too. Each line's text has three sources, user, command line and default, and the
 * choice among them depends on null being kept apart from empty. The hit test works from the
 * chosen texts, the alignments and the origin, which is a fraction of the picture's size.
 */
#include <zp3d/scene/object_title.h>

#include <zp3d/scene/scene_services.h>
#include <zp3d/scene/undoable.h>

#include <framework/plotutils/scaledfonts.h>
#include <framework/plotutils/showntext.h>

#include <QFontMetrics>

#include <algorithm>
#include <utility>

namespace Zp3d {

namespace {

using Origin = std::pair<double, double>;

// The setter is a template argument, so each memento class is tied to one field. The class named
// in a set call must replay the field passed there, or undo would change a different one.
class CTitleSetColorMemento : public TSetterMemento<CTitleObject, QColor, &CTitleObject::setColor> {
    using TSetterMemento::TSetterMemento;
};
class CTitleSetConstraintIdMemento : public TSetterMemento<CTitleObject, int, &CTitleObject::setConstraint> {
    using TSetterMemento::TSetterMemento;
};
class CTitleSetDefaultSubtitleMemento
    : public TSetterMemento<CTitleObject, QString, &CTitleObject::setDefaultSubtitleText> {
    using TSetterMemento::TSetterMemento;
};
class CTitleSetDefaultTitleMemento : public TSetterMemento<CTitleObject, QString, &CTitleObject::setDefaultTitleText> {
    using TSetterMemento::TSetterMemento;
};
class CTitleSetHiddenMemento : public TSetterMemento<CTitleObject, bool, &CTitleObject::setTitleHidden> {
    using TSetterMemento::TSetterMemento;
};
class CTitleSetHorizontalAlignMemento
    : public TSetterMemento<CTitleObject, int, &CTitleObject::setHorizontalAlign> {
    using TSetterMemento::TSetterMemento;
};
// The recorded values have already been through the clamp, so replaying them through the clamping
// setter stores them unchanged.
class CTitleSetHorizontalOffsetMemento
    : public TSetterMemento<CTitleObject, int, &CTitleObject::setHorizontalOffset> {
    using TSetterMemento::TSetterMemento;
};
// The user texts are replayed exactly, so that an empty text and a null one
// come back as they were.
class CTitleSetUserSubtitleMemento : public TSetterMemento<CTitleObject, QString, &CTitleObject::assignUserSubtitle> {
    using TSetterMemento::TSetterMemento;
};
class CTitleSetUserTitleMemento : public TSetterMemento<CTitleObject, QString, &CTitleObject::assignUserTitle> {
    using TSetterMemento::TSetterMemento;
};
class CTitleSetVerticalAlignMemento : public TSetterMemento<CTitleObject, int, &CTitleObject::setVerticalAlign> {
    using TSetterMemento::TSetterMemento;
};
class CTitleSetVerticalOffsetMemento : public TSetterMemento<CTitleObject, int, &CTitleObject::setVerticalOffset> {
    using TSetterMemento::TSetterMemento;
};

// The origin step holds both coordinates on each side.
class CTitleSetOriginMemento : public Zp5d::Journal::CMemento {
public:
    // Keeps the object's id and not a pointer, so that a step may outlive the title it was made
    // for.
    CTitleSetOriginMemento(unsigned id, const Origin& oldValue, const Origin& newValue)
        : mId(id), mOld(oldValue), mNew(newValue)
    {
    }
    void undo() override { apply(mOld); }
    void redo() override { apply(mNew); }

private:
    // Looks the title up at replay time; when the id finds none, the step does nothing. The setter
    // called here can itself record, so the journal must not be recording during a replay.
    void apply(const Origin& o)
    {
        if (CTitleObject* title = CTitleObject::find(mId))
            title->setOriginPoint(o.first, o.second);
    }
    unsigned mId;
    Origin mOld;
    Origin mNew;
};

// A closed pixel interval.
struct Span {
    int low;
    int high;
    bool contains(int v) const { return low <= v && v <= high; }
};

// Spreads a text width around the anchor. With anchor 400 and width 100, left gives 400 to 500,
// right 300 to 400, and every other value is taken as centred, 350 to 450. The halves are integer
// divisions, so width 101 also gives 350 to 450.
Span horizontalSpan(int align, int anchor, int width)
{
    switch (align) {
    case TitleAlignLeft: return {anchor, anchor + width};
    case TitleAlignRight: return {anchor - width, anchor};
    default: return {anchor - width / 2, anchor + width / 2};
    }
}

} // namespace

// Tests for null and not for empty: an empty user text wins over the other two and shows a blank
// line, while a null one lets the next source through.
QString titleByPrecedence(const QString& user, const QString& commandLine, const QString& fallback)
{
    if (!user.isNull())
        return user;
    if (!commandLine.isNull())
        return commandLine;
    return fallback;
}

CTitleObject::CTitleObject(const QColor& colour, CJournal* journal) : mJournal(journal), mColour(colour)
{
    mOriginX = kDefaultOriginX;
    mOriginY = kDefaultOriginY;
    objectIcons(objectIconResource(ObjectTitle));
}

// The base classes are default-constructed here, so their state has to be carried over by hand in
// the body; a new field must be added to this constructor or copies lose it. The copy records to
// the journal passed in, not to the source's.
CTitleObject::CTitleObject(const CTitleObject& source, CJournal* journal)
    : CObjectTitle(), Primitive2D(), Zp5d::Journal::CMapper<CTitleObject>(), mJournal(journal),
      mColour(source.mColour), mDefaultTitle(source.mDefaultTitle), mDefaultSubtitle(source.mDefaultSubtitle),
      mUserTitle(source.mUserTitle), mUserSubtitle(source.mUserSubtitle),
      mCommandLineTitle(source.mCommandLineTitle), mCommandLineSubtitle(source.mCommandLineSubtitle),
      mHorizontalAlign(source.mHorizontalAlign), mVerticalAlign(source.mVerticalAlign),
      mHorizontalOffset(source.mHorizontalOffset), mVerticalOffset(source.mVerticalOffset)
{
    copyObjectState(source);
    mOriginX = source.mOriginX;
    mOriginY = source.mOriginY;
    mOffsetX = source.mOffsetX;
    mOffsetY = source.mOffsetY;
    // The constraint is the one placement value not taken from the source: a copy starts
    // constrained even when the source was not.
    mConstraintId = OverlayConstrained;
}

CTitleObject::~CTitleObject() = default;

QString CTitleObject::name() const { return fixedObjectName(ObjectTitle); }

const QPixmap* CTitleObject::icon() const { return objectIcons(objectIconResource(ObjectTitle)).choose(isHidden()); }

CObjectTitle* CTitleObject::clone(Scene*, CJournal* journal) const { return new CTitleObject(*this, journal); }

// M is the memento class that replays the field. The modified mark is set only when the helper
// reports a change, so storing an equal value leaves the object as it was.
template <class M, class V>
bool CTitleObject::set(V& field, const V& value)
{
    if (!recordAndStore<M>(this, mJournal, field, value))
        return false;
    setModified(true);
    return true;
}

bool CTitleObject::setColor(const QColor& colour) { return set<CTitleSetColorMemento>(mColour, colour); }
bool CTitleObject::setTitleHidden(bool hidden)
{
    // The comparison and the recorded old value come from isHidden(), not from the field directly.
    bool current = isHidden();
    if (current == hidden)
        return false;
    if (mJournal && mJournal->isRecording())
        mJournal->addMemento(new CTitleSetHiddenMemento(id(this), current, hidden));
    mHidden = hidden;
    setModified(true);
    return true;
}
bool CTitleObject::setDefaultTitleText(const QString& title)
{
    return set<CTitleSetDefaultTitleMemento>(mDefaultTitle, title);
}
bool CTitleObject::setDefaultSubtitleText(const QString& subtitle)
{
    return set<CTitleSetDefaultSubtitleMemento>(mDefaultSubtitle, subtitle);
}
bool CTitleObject::setUserTitleText(const QString& title)
{
    // Null and empty compare equal here: typing nothing over no title keeps
    // the command-line or default title.
    return title != mUserTitle && assignUserTitle(title);
}
// Follows the rule of the user title: an empty text over a null one changes nothing, but an empty
// text over "A" is stored as empty and then hides the command-line and default subtitles.
bool CTitleObject::setUserSubtitleText(const QString& subtitle)
{
    return subtitle != mUserSubtitle && assignUserSubtitle(subtitle);
}

namespace {
// Qt's == takes a null and an empty string as equal, so the null state is compared separately.
bool sameText(const QString& a, const QString& b) { return a.isNull() == b.isNull() && a == b; }
} // namespace

bool CTitleObject::assignUserTitle(const QString& title)
{
    if (sameText(title, mUserTitle))
        return false;
    // The memento must be made before the assignment below, while the field still holds the old
    // text.
    if (mJournal && mJournal->isRecording())
        mJournal->addMemento(new CTitleSetUserTitleMemento(id(this), mUserTitle, title));
    mUserTitle = title;
    setModified(true);
    return true;
}

bool CTitleObject::assignUserSubtitle(const QString& subtitle)
{
    if (sameText(subtitle, mUserSubtitle))
        return false;
    if (mJournal && mJournal->isRecording())
        mJournal->addMemento(new CTitleSetUserSubtitleMemento(id(this), mUserSubtitle, subtitle));
    mUserSubtitle = subtitle;
    setModified(true);
    return true;
}
bool CTitleObject::setHorizontalAlign(int align)
{
    return set<CTitleSetHorizontalAlignMemento>(mHorizontalAlign, align);
}
bool CTitleObject::setVerticalAlign(int align) { return set<CTitleSetVerticalAlignMemento>(mVerticalAlign, align); }
// The clamp comes before the comparison, so with the offset already at the limit a larger request
// counts as no change and records nothing.
bool CTitleObject::setHorizontalOffset(int offset)
{
    return set<CTitleSetHorizontalOffsetMemento>(mHorizontalOffset,
                                                 std::clamp(offset, -kMostOverlayOffset, kMostOverlayOffset));
}
bool CTitleObject::setVerticalOffset(int offset)
{
    return set<CTitleSetVerticalOffsetMemento>(mVerticalOffset,
                                               std::clamp(offset, -kMostOverlayOffset, kMostOverlayOffset));
}
bool CTitleObject::setConstraint(int id) { return set<CTitleSetConstraintIdMemento>(mConstraintId, id); }

// Both coordinates go into one memento, so a single undo moves the point back as a whole. The
// values are not limited here.
bool CTitleObject::setOriginPoint(double x, double y)
{
    if (x == mOriginX && y == mOriginY)
        return false;
    if (mJournal && mJournal->isRecording())
        mJournal->addMemento(new CTitleSetOriginMemento(id(this), {mOriginX, mOriginY}, {x, y}));
    mOriginX = x;
    mOriginY = y;
    setModified(true);
    return true;
}

void CTitleObject::setOrigin(double x, double y) { setOriginPoint(x, y); }

// Unlike the origin, the offset is not journaled, and every call marks the object modified, even
// with the same values.
void CTitleObject::setOffset(double x, double y)
{
    Primitive2D::setOffset(x, y);
    setModified(true);
}

void CTitleObject::setConstraintId(int id) { setConstraint(id); }

void CTitleObject::setDefaultTitle(const QString& title) { setDefaultTitleText(title); }
void CTitleObject::setDefaultSubtitle(const QString& subtitle) { setDefaultSubtitleText(subtitle); }
void CTitleObject::setUserTitle(const QString& title) { setUserTitleText(title); }
void CTitleObject::setUserSubtitle(const QString& subtitle) { setUserSubtitleText(subtitle); }

// Not journaled, so undo never brings back an earlier command-line title.
void CTitleObject::setCommandLineTitle(const QString& title)
{
    // Null and empty differ here: a command line may ask for an empty title.
    if (title.isNull() == mCommandLineTitle.isNull() && title == mCommandLineTitle)
        return;
    mCommandLineTitle = title;
    setModified(true);
}

void CTitleObject::setCommandLineSubtitle(const QString& subtitle)
{
    if (subtitle.isNull() == mCommandLineSubtitle.isNull() && subtitle == mCommandLineSubtitle)
        return;
    mCommandLineSubtitle = subtitle;
    setModified(true);
}

// Each setter call stands left of the || so that it runs even when something has already changed;
// the other way round, the first change would skip the rest. The origin and the default and
// command-line texts are left alone.
bool CTitleObject::restoreDefaults()
{
    bool changed = setTitleHidden(false);
    // The selection is cleared without counting as a change in the result.
    setSelected(false);
    changed = setColor(preferenceForegroundColor()) || changed;
    // The setters take null and empty as equal, so an empty user text would
    // never go back to null through them and would hide the other titles
    // for good: the reset assigns null exactly.
    if (!mUserTitle.isNull())
        changed = assignUserTitle(QString()) || changed;
    if (!mUserSubtitle.isNull())
        changed = assignUserSubtitle(QString()) || changed;
    changed = setConstraint(OverlayConstrained) || changed;
    changed = setHorizontalAlign(TitleAlignCenter) || changed;
    changed = setHorizontalOffset(kDefaultOffset) || changed;
    changed = setVerticalAlign(TitleAlignTop) || changed;
    changed = setVerticalOffset(kDefaultOffset) || changed;
    return changed;
}

QString CTitleObject::displayedTitle() const
{
    return titleByPrecedence(mUserTitle, mCommandLineTitle, mDefaultTitle);
}

QString CTitleObject::displayedSubtitle() const
{
    return titleByPrecedence(mUserSubtitle, mCommandLineSubtitle, mDefaultSubtitle);
}

QString CTitleObject::lineShown(const QString& line, int w, int h)
{
    return Zp5d::textAPictureCanShow(line, QSize(w, h));
}

// Takes the font scaled to the picture size; the overload below serves a caller that has its own
// font.
bool CTitleObject::hitTest(int w, int h, int px, int py) const
{
    return hitTest(w, h, px, py, Zp5d::scaledFont0020(w, h));
}

bool CTitleObject::hitTest(int w, int h, int px, int py, const QFont& font) const
{
    if (isHidden())
        return false;
    const QFontMetrics fm(font);
    // Both lines take the full font height, whatever their text, while the widths are measured on
    // the text as lineShown returns it.
    const int b = fm.height();
    const int g = fm.horizontalAdvance(lineShown(displayedTitle(), w, h));
    const int hs = fm.horizontalAdvance(lineShown(displayedSubtitle(), w, h));
    // The origin is scaled to pixels and truncated: a width of 800 with origin 0.5 puts the anchor
    // at 400.
    const int ax = int(double(w) * mOriginX);
    const int ay = int(double(h) * mOriginY);
    const Span titleX = horizontalSpan(mHorizontalAlign, ax, g);
    const Span subtitleX = horizontalSpan(mHorizontalAlign, ax, hs);
    // The bands for top alignment, also used for any value not handled below. With the anchor at y
    // 60 and a font height of 20, the title covers 40 to 60 and the subtitle 20 to 40.
    Span titleY{ay - b, ay}, subtitleY{ay - 2 * b, ay - b};
    // With the same numbers, bottom alignment puts the title at 60 to 80 and the subtitle at 40 to
    // 60. In every alignment the subtitle lies one font height lower in y than the title.
    if (mVerticalAlign == TitleAlignBottom) {
        titleY = {ay, ay + b};
        subtitleY = {ay - b, ay};
    } else if (mVerticalAlign == TitleAlignMiddle) {
        // Middle alignment centres the title alone on the anchor, not the pair: with the same
        // numbers the title covers 50 to 70 and the subtitle 30 to 50.
        const int c = b / 2;
        titleY = {ay - c, ay + c};
        subtitleY = {ay - b - c, ay + c - b};
    }
    if (titleX.contains(px) && titleY.contains(py))
        return true;
    return subtitleX.contains(px) && subtitleY.contains(py);
}

} // namespace Zp3d
