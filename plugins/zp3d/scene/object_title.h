#pragma once
// The title and subtitle at the top of a 3D view. Each line comes from three
// sources in a fixed order: what the user typed, what the command line gave,
// and the default the scene takes from the structure; a source that is null
// gives way to the next, an empty one shows an empty line. User changes are
// undoable; every change marks the title for the view's rebuild.

#include <zp3d/scene/primitive2d.h>
#include <zp3d/scene/scene_overlays.h>

#include <framework/journal/mapper.h>

#include <QColor>
#include <QFont>
#include <QString>

namespace Zp3d {

class Scene;

enum TitleHorizontalAlign : int { TitleAlignLeft = 0, TitleAlignCenter = 1, TitleAlignRight = 2 };
enum TitleVerticalAlign : int { TitleAlignBottom = 0, TitleAlignMiddle = 1, TitleAlignTop = 2 };

class CTitleObject : public CObjectTitle, public Primitive2D, public Zp5d::Journal::CMapper<CTitleObject> {
public:
    CTitleObject(const QColor& colour, CJournal* journal);
    // A copy for a copied scene: constraint 0, marked.
    CTitleObject(const CTitleObject& source, CJournal* journal);
    ~CTitleObject() override;

    int type() const override { return ObjectTitle; }
    QString name() const override;
    const QPixmap* icon() const override;
    void setHidden(bool hidden) override { setTitleHidden(hidden); }

    // Primitive2D: the origin and the constraint are undoable; the offset is
    // stored and marks the title, no step.
    void setOrigin(double x, double y) override;
    void setOffset(double x, double y) override;
    void setConstraintId(int id) override;

    // CObjectTitle
    void setDefaultTitle(const QString& title) override;
    void setDefaultSubtitle(const QString& subtitle) override;
    void setCommandLineTitle(const QString& title) override;
    void setCommandLineSubtitle(const QString& subtitle) override;
    QString commandLineTitle() const override { return mCommandLineTitle; }
    QString commandLineSubtitle() const override { return mCommandLineSubtitle; }
    void setUserTitle(const QString& title) override;
    void setUserSubtitle(const QString& subtitle) override;
    bool resetDefaults() override { return restoreDefaults(); }
    CObjectTitle* clone(Scene* scene, CJournal* journal) const override;

    // Undoable setters; each returns false when the value is unchanged
    // (strings by QString equality, so null and empty are equal here).
    bool setColor(const QColor& colour);
    bool setTitleHidden(bool hidden);
    bool setDefaultTitleText(const QString& title);
    bool setDefaultSubtitleText(const QString& subtitle);
    bool setUserTitleText(const QString& title);
    bool setUserSubtitleText(const QString& subtitle);
    bool setHorizontalAlign(int align);
    bool setVerticalAlign(int align);
    bool setHorizontalOffset(int offset);
    bool setVerticalOffset(int offset);
    bool setOriginPoint(double x, double y);
    // The user texts stored exactly (null and empty differ), with their step.
    bool assignUserTitle(const QString& title);
    bool assignUserSubtitle(const QString& subtitle);
    bool setConstraint(int id);

    // Visible, deselected, foreground colour, user texts null, constraint 0,
    // centred at the top with offsets 10; the origin stays. True when any
    // counted value changed.
    bool restoreDefaults();

    // The lines shown: user, else command line, else default (null gives way).
    QString displayedTitle() const override;
    QString displayedSubtitle() const;
    // A line as a view of w x h lays it out: only what a picture can show
    // of it (the view clips the rest).
    static QString lineShown(const QString& line, int w, int h);

    // Whether the window point (pixels, y up from the bottom) lies on the
    // title or subtitle line in a view of w x h with the font of that size.
    bool hitTest(int w, int h, int px, int py) const;
    // The view's overlay search: y up from the bottom edge.
    bool hitTest(int w, int h, const QPoint& point) const override { return hitTest(w, h, point.x(), point.y()); }
    // The same with the font given (tests pin one).
    bool hitTest(int w, int h, int px, int py, const QFont& font) const;

    const QColor& color() const { return mColour; }
    CJournal* journal() const { return mJournal; }
    const QString& defaultTitle() const { return mDefaultTitle; }
    const QString& defaultSubtitle() const { return mDefaultSubtitle; }
    const QString& userTitle() const { return mUserTitle; }
    const QString& userSubtitle() const { return mUserSubtitle; }
    int horizontalAlign() const { return mHorizontalAlign; }
    int verticalAlign() const { return mVerticalAlign; }
    int horizontalOffset() const { return mHorizontalOffset; }
    int verticalOffset() const { return mVerticalOffset; }

    static constexpr double kDefaultOriginX = 0.5;
    static constexpr double kDefaultOriginY = 0.925;
    static constexpr int kDefaultOffset = 10;

private:
    template <class M, class V>
    bool set(V& field, const V& value);

    CJournal* mJournal;
    QColor mColour;
    QString mDefaultTitle;
    QString mDefaultSubtitle;
    QString mUserTitle;
    QString mUserSubtitle;
    QString mCommandLineTitle;
    QString mCommandLineSubtitle;
    int mHorizontalAlign = TitleAlignCenter;
    int mVerticalAlign = TitleAlignTop;
    int mHorizontalOffset = kDefaultOffset;
    int mVerticalOffset = kDefaultOffset;
};

// The text of the first source that is not null, else a null text.
QString titleByPrecedence(const QString& user, const QString& commandLine, const QString& fallback);

} // namespace Zp3d
