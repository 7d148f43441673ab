// The title: the precedence of its three sources with null and empty kept
// apart, its undoable setters, a drag as the move mode does it, the reset,
// and the hit test per alignment.
#include <zp3d/scene/tests/fakes/scene_fakes.h>

#include <zp3d/scene/object_title.h>
#include <zp3d/scene/overlay_objects.h>

#include <framework/settings/settings.h>

#include <QFont>
#include <QFontMetrics>

#include <gtest/gtest.h>

using namespace Zp3d;

namespace {

// Each test of this fixture gets default settings, a black title and the journal that title is
// wired to. Recording starts only after the title is built, so nothing done during construction
// can end up as a step.
struct TitleFixture : ::testing::Test {
    void SetUp() override
    {
        Zp5d::Settings::createAll();
        Zp5d::Settings::resetAll();
        title = std::make_unique<CTitleObject>(Qt::black, &host.mJournal);
        host.mJournal.startRecording();
    }
    // Declared before the title, which is given a pointer to this host's journal: members are
    // destroyed in reverse order, so the journal outlives the title.
    Fakes::FakeSceneHost host;
    std::unique_ptr<CTitleObject> title;
};

TEST(TitlePrecedence, Table)
{
    const QString null;
    // A null source is passed over, while an empty one is a choice that hides the sources after
    // it: {null, "", "D"} shows "", not "D".
    const struct {
        QString user, commandLine, fallback, shown;
        bool shownNull;
    } cases[] = {
        {null, null, "D", "D", false},  {null, "C", "D", "C", false}, {"U", "C", "D", "U", false},
        {"", "C", "D", "", false},      {null, "", "D", "", false},   {null, null, null, null, true},
    };
    for (const auto& c : cases) {
        const QString got = titleByPrecedence(c.user, c.commandLine, c.fallback);
        EXPECT_EQ(got, c.shown);
        // QString compares null and empty as equal, so the line above cannot tell them apart; only
        // this check does.
        EXPECT_EQ(got.isNull(), c.shownNull);
    }
}

TEST_F(TitleFixture, EmptyUserTitleHidesTheOthersUntilReset)
{
    title->setDefaultTitle("T");
    title->setCommandLineTitle("C");
    EXPECT_EQ(title->displayedTitle(), "C");
    host.mJournal.commitTransaction("Load");

    title->setUserTitle("");
    host.mJournal.commitTransaction("Nothing");
    EXPECT_EQ(host.mJournal.undoLabel(), "Load") << "null to empty records nothing";
    EXPECT_TRUE(title->userTitle().isNull());
    EXPECT_EQ(title->displayedTitle(), "C");

    // Null to "U" to "" takes two real changes, so the stored title ends up empty but not null, a
    // state the direct call above could not reach.
    title->setUserTitle("U");
    title->setUserTitle("");
    host.mJournal.commitTransaction("Title");
    EXPECT_FALSE(title->userTitle().isNull());
    EXPECT_TRUE(title->displayedTitle().isEmpty());

    // Cleared first, so that the flag checked after the reset can only have been set by the reset.
    title->setModified(false);
    EXPECT_TRUE(title->restoreDefaults());
    EXPECT_TRUE(title->isModified());
    EXPECT_TRUE(title->userTitle().isNull());
    EXPECT_EQ(title->displayedTitle(), "C");
    host.mJournal.commitTransaction("Reset");
    host.mJournal.undo();
    EXPECT_FALSE(title->userTitle().isNull()) << "undo brings the empty title back, not a null one";
    EXPECT_TRUE(title->displayedTitle().isEmpty());
}

TEST_F(TitleFixture, DragCommitsOneMoveOfTwoSteps)
{
    const int w = 800;
    // 50 pixels of an 800 pixel wide view, so 0.0625 of its width.
    title->setOffset(50.0 / w, 0.0);
    EXPECT_FALSE(host.mJournal.canUndo()) << "the drag offset is no step";
    // Release, as the move mode does it.
    if (title->constraintId() == OverlayConstrained)
        title->setConstraintId(OverlayFloating);
    // The offset is folded into the origin and then cleared, or the title would be displaced
    // twice: 0.5 + 0.0625 = 0.5625, which a double holds exactly.
    title->setOrigin(title->originX() + title->offsetX(), title->originY() + title->offsetY());
    title->setOffset(0.0, 0.0);
    host.mJournal.commitTransaction("Move");
    EXPECT_DOUBLE_EQ(title->originX(), 0.5625);
    EXPECT_EQ(title->constraintId(), OverlayFloating);
    EXPECT_EQ(host.mJournal.undoLabel(), "Move");
    host.mJournal.undo();
    EXPECT_DOUBLE_EQ(title->originX(), 0.5);
    EXPECT_EQ(title->constraintId(), OverlayConstrained);
    EXPECT_FALSE(host.mJournal.canUndo()) << "both steps were in the one transaction";
    // Redo puts the moved, floating title back, so the reset below has a constraint to restore and
    // an origin to leave alone.
    host.mJournal.redo();

    EXPECT_TRUE(title->restoreDefaults());
    EXPECT_DOUBLE_EQ(title->originX(), 0.5625) << "the reset leaves the origin";
    EXPECT_EQ(title->constraintId(), OverlayConstrained);
}

TEST_F(TitleFixture, SettersAndCopy)
{
    title->setHorizontalAlign(TitleAlignRight);
    title->setVerticalAlign(TitleAlignBottom);
    title->setHorizontalOffset(3);
    title->setVerticalOffset(4);
    title->setColor(Qt::red);
    title->setTitleHidden(true);
    title->setUserSubtitle("S");
    host.mJournal.commitTransaction("Style");
    // Copied before the undo and without a journal, so the copy is compared with the styled values
    // and the original afterwards with its defaults.
    CTitleObject copy(*title, nullptr);
    EXPECT_TRUE(copy.isHidden());
    EXPECT_EQ(copy.horizontalAlign(), TitleAlignRight);
    EXPECT_EQ(copy.displayedSubtitle(), "S");
    EXPECT_EQ(copy.color(), QColor(Qt::red));
    host.mJournal.undo();
    EXPECT_EQ(title->horizontalAlign(), TitleAlignCenter);
    EXPECT_EQ(title->verticalAlign(), TitleAlignTop);
    EXPECT_EQ(title->horizontalOffset(), 10);
    EXPECT_FALSE(title->isHidden());
    EXPECT_TRUE(title->userSubtitle().isNull());
}

TEST_F(TitleFixture, HitTest)
{
    QFont font("DejaVu Sans");
    font.setPixelSize(20);
    const QFontMetrics fm(font);
    title->setDefaultTitle("Title");
    title->setDefaultSubtitle("A much longer subtitle");
    const int w = 800, h = 600;
    // The anchor in pixels, from origin (0.5, 0.925): 800 * 0.5 = 400 and 600 * 0.925 = 555. Here
    // y grows upwards, so a top-aligned title hangs down from ay to ay - height.
    const int ax = 400, ay = int(600 * 0.925);
    const int g = fm.horizontalAdvance("Title");
    EXPECT_TRUE(title->hitTest(w, h, ax, ay - 1, font));
    EXPECT_TRUE(title->hitTest(w, h, ax - g / 2, ay - fm.height(), font));
    EXPECT_FALSE(title->hitTest(w, h, ax + g / 2 + 1, ay - 1, font));
    EXPECT_TRUE(title->hitTest(w, h, ax + g / 2 + 1, ay - fm.height() - 1, font)) << "the wider subtitle below";

    title->setHorizontalAlign(TitleAlignLeft);
    title->setDefaultSubtitle("");
    EXPECT_TRUE(title->hitTest(w, h, ax + g, ay, font));
    EXPECT_FALSE(title->hitTest(w, h, ax + g + 1, ay, font)) << "one pixel right of a left-aligned title";
    // Right and bottom alignment mirror the box: it now reaches from ax - g to ax, and upwards
    // from ay.
    title->setHorizontalAlign(TitleAlignRight);
    title->setVerticalAlign(TitleAlignBottom);
    EXPECT_TRUE(title->hitTest(w, h, ax - g, ay + fm.height(), font));
    EXPECT_FALSE(title->hitTest(w, h, ax + 1, ay, font));

    title->setTitleHidden(true);
    EXPECT_FALSE(title->hitTest(w, h, ax, ay, font)) << "a hidden title is never hit";
}

TEST_F(TitleFixture, SceneMakesItsTitle)
{
    // Installed before the scene is built, since the constructor makes the title checked below.
    installOverlayObjects();
    Scene scene(&host);
    auto* t = dynamic_cast<CTitleObject*>(scene.title());
    ASSERT_NE(t, nullptr);
    EXPECT_DOUBLE_EQ(t->originX(), 0.5);
    EXPECT_DOUBLE_EQ(t->originY(), 0.925);
    EXPECT_EQ(t->horizontalAlign(), TitleAlignCenter);
    EXPECT_EQ(t->verticalAlign(), TitleAlignTop);
}

} // namespace
