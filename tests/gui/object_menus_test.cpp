// The object menus of a loaded score on the offscreen platform: a right
// click on an object of the drawn page opens the menu of its kind, an item
// picked changes the object, and undo gives back every byte of the staves.
#include "gui/score_window_fixture.h"
#include "gui/small_score.h"

#include "model/chord_layout.h"
#include "model/fonts.h"
#include "model/frame.h"
#include "model/recording_boxes.h"
#include "model/score.h"
#include "model/object_kinds.h"
#include "model/text_objects.h"
#include "platform/paths.h"
#include "render/gui/draw_barlines.h"
#include "render/gui/draw_notes.h"
#include "render/gui/draw_staves.h"
#include "render/gui/text_metrics.h"
#include "window/edit_state.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"
#include "window/pointer_hits.h"
#include "model/selection.h"
#include "model/stave_bytes.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QRegularExpression>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Stave 1 of the small score gains one object of each kind the menus serve
// beyond its clefs, time signatures, notes and bar lines, each at its own x.
struct Extra {
    const char* what;
    TObjectType type;
    int x;
    // Added to the stave's sy in SetUp, so a negative value lies above the line: the text's -70
    // puts its y at sy - 70.
    int dy;   // below the stave's middle line
    // Runs after the object is appended and its y is set, and fills in just the fields that its
    // kind needs.
    std::function<void(TScoreObject& o)> fill;
};

// The list is built on the first call and shared by the tests after that. SetUp appends its
// entries to stave 1 in this order. The starting values differ from what the menu test picks
// later: the key signature starts at 2 and becomes -3, the line's ldep goes from 1 to 5, the
// shape's dtyp from 0 to 1.
const std::vector<Extra>& Extras()
{
    static const std::vector<Extra> extras = {
        {"key signature", otKeysig, 95, 0, [](TScoreObject& o) { o.keysig.ks = 2; }},
        {"accidental", otAccidental, 250, 0, [](TScoreObject& o) { o.accidental.atyp = 1; }},
        {"line", otLine, 460, -60,
         [](TScoreObject& o) {
             o.line.relx = 80;
             o.line.ldep = 1;
         }},
        {"hairpin", otHairpin, 560, 50,
         [](TScoreObject& o) {
             o.hairpin.hwid = 80;
             o.hairpin.high = 10;
         }},
        {"shape", otDrawobject, 660, -60,
         [](TScoreObject& o) {
             o.draw.dtyp = 0;
             o.draw.p1x = 10;
         }},
        {"text", otFulltext, 300, -70,
         [](TScoreObject& o) {
             o.fulltext.ffnt = 0;
             SetTextOf(o, "Allegro");
         }},
        {"tempo mark", otTempo, 140, -80,
         [](TScoreObject& o) {
             o.tempo.tdur = 3;
             o.tempo.tbpm = 120;
         }},
    };
    return extras;
}

// Gives each test a score window loaded from a real file. SetUp builds the small score with the
// extras, writes it, opens it and unlocks editing; the helpers then find an object, find a point
// that hits it, and send mouse events to the page image. TearDown deletes the window before the
// folder and the text metrics go.
class ObjectMenuWindowTest : public testing::Test {
protected:
    // The settings the window is handed.
    FrameSettings settings_;

protected:
    // The metrics and drawers are installed first, since building and loading the score come after
    // them. A failed ASSERT here skips the test body but not TearDown, which must therefore cope
    // with a window that was never opened.
    void SetUp() override
    {
        // Registers the address of a member, so TearDown has to withdraw it before the fixture is
        // destroyed.
        SetTextMetrics(&metrics_);
        InstallChordLayout();
        InstallStaveDrawers();
        InstallNoteDrawers();
        InstallBarlineDrawers();
        SetScoreWindowHooks({});
        settings_.DefaultPageRecord = small_score::A4Page();
        settings_.DefaultStaveSize = 0.27;
        settings_.UserLevel = 3;
        // Warn-once boxes go by the frame's settings, as in the program.
        boxes_.SetWarnOnceOptions(&settings_);
        folder_ = fs::path(platform::DataFolder()) / "object_menus_test";
        fs::create_directories(folder_);

        const std::string file = (folder_ / "score.scv").string();
        {
            // This score and session live only in this block. The window reads its own score from
            // the file, so the tests work on loaded objects and not on the ones built here.
            Score score;
            EditSession session;
            small_score::Build(score, session, 2);
            for (const Extra& e : Extras()) {
                TScoreObject& o = small_score::Append(score, 1, e.type, e.x);
                // Set after Append, which is given just the x; the stave's extents are therefore
                // recalculated once, after the loop, when the y values are final.
                o.y = score.Stave(1).sy + e.dy;
                e.fill(o);
            }
            RecalcStaveExtents(score, score.Stave(1));
            ASSERT_TRUE(small_score::Write(score, session, settings_, file));
        }
        window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
        // The wait also ends if the window has gone, so a load that closes its window fails at the
        // next line instead of using up the waiting time.
        ASSERT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        ASSERT_FALSE(window_.isNull());
        ASSERT_TRUE(window_->LoadSucceeded());
        // The tests change the score, and a right click on a locked score opens no object menu, as
        // the locking test shows.
        window_->SetEditUnlocked(true);
        // The mouse events are sent to this widget, not to the window. The pointer is borrowed and
        // must not be used once the window is deleted.
        image_ = window_->Pointer()->MainImage();
    }
    void TearDown() override
    {
        // Null if SetUp stopped early or the window has already been deleted.
        if (window_) {
            // The tests leave changes behind on purpose; with the mark cleared, the window goes
            // without unsaved work.
            window_->SetModified(false);
            delete window_.data();
        }
        std::error_code ec;
        // The error code overload does not throw, so a folder that cannot be removed does not fail
        // the test.
        fs::remove_all(folder_, ec);
        SetTextMetrics(nullptr);
    }

    // The first object of the type on the stave; 0 for none.
    int Find(int stave, TObjectType type) const
    {
        const TStave& s = window_->EditedScore().Stave(stave);
        // Objects are numbered from 1 to nobj inclusive, which leaves 0 free to mean that none was
        // found.
        for (int i = 1; i <= s.nobj; ++i)
            if (s.objects[i].typ == type)
                return i;
        return 0;
    }

    // A point of the page at which the pointer finds the object.
    bool HitPoint(int stave, int index, QPoint& point) const
    {
        const TScoreObject& o = window_->EditedScore().Stave(stave).objects[index];
        // Searches in square rings around the object's own x and y, nearest first: d = 0 tries the
        // point itself, d = 1 the 8 points around it, d = 2 the next 16, up to 40 away.
        for (int d = 0; d <= 40; ++d)
            for (int dy = -d; dy <= d; ++dy)
                for (int dx = -d; dx <= d; ++dx) {
                    // Skips the inside of the square, which smaller values of d have already
                    // tried.
                    if (std::max(std::abs(dx), std::abs(dy)) != d)
                        continue;
                    const Point p{o.x + dx, int(o.y) + dy};
                    // Uses the session's present edit mode, so a point is found under the same
                    // mode the click will meet. A neighbour may claim a point close to the object,
                    // hence the check of both stave and index.
                    const ObjectHit hit = ObjectAtPoint(window_->EditedScore(), 1, p, window_->Session().EditMode);
                    if (hit.found && hit.stave == stave && hit.object == index) {
                        point = QPoint(p.x, p.y);
                        return true;
                    }
                }
        // The caller's point is left as it was, so the result must be checked before the point is
        // used.
        return false;
    }

    // The last argument pair of a mouse event separates the button that changed from the buttons
    // still held: a press holds its own button, a release holds none. The event is delivered
    // before sendEvent returns, so its effects can be checked at once.
    void Send(QEvent::Type type, QPoint p, Qt::MouseButton button)
    {
        QMouseEvent event(type, QPointF(p), QPointF(image_->mapToGlobal(p)), button,
                          type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                          Qt::NoModifier);
        QApplication::sendEvent(image_, &event);
    }
    // Moves the pointer there with no button held, then presses and releases, so the window sees
    // the whole sequence a user's click would give.
    void RightClick(QPoint p)
    {
        QMouseEvent move(QEvent::MouseMove, QPointF(p), QPointF(image_->mapToGlobal(p)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(image_, &move);
        Send(QEvent::MouseButtonPress, p, Qt::RightButton);
        Send(QEvent::MouseButtonRelease, p, Qt::RightButton);
    }

    // The menu's enabled action of that caption is triggered; the menu
    // closes.
    static bool Pick(QMenu* menu, const QString& caption)
    {
        // Captions are compared whole, with any & mark, as in "&Redraw". A hidden or disabled item
        // is passed over, so a test cannot trigger what a user could not pick.
        for (QAction* action : menu->actions())
            if (action->text() == caption && action->isVisible() && action->isEnabled()) {
                // Triggering an action from code does not close the menu that shows it, so the
                // menu is closed separately.
                action->trigger();
                menu->close();
                return true;
            }
        return false;
    }

    fs::path folder_;
    QtTextMetrics metrics_;
    RecordingMessageBoxes boxes_;
    // Becomes null by itself when the window is deleted, which the wait in SetUp and the check in
    // TearDown rely on.
    QPointer<TMDIChild> window_;
    QWidget* image_ = nullptr;
};

// All the cases run on one window. Each finds its object, right clicks it, picks the item, checks
// the change and undoes it, so the next case starts from the same staves.
TEST_F(ObjectMenuWindowTest, ARightClickOpensTheKindsMenuAndItsItemIsUndone)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    struct Case {
        const char* what;
        TObjectType type;
        const char* menu;
        const char* item;
        std::function<void(int index)> check;   // index: where the object was
    };
    // The note and tempo mark cases delete their object, so their checks look at the focus or
    // search the stave again instead of reading the old index, which may now hold another object.
    const Case cases[] = {
        {"clef", otClef, "pumClef", "Alto", [&score](int i) { EXPECT_EQ(score.Stave(1).objects[i].clef.clef, ckAlto); }},
        {"key signature", otKeysig, "pumkeysig", "3 flats",
         [&score](int i) { EXPECT_EQ(score.Stave(1).objects[i].keysig.ks, -3); }},
        {"time signature", otTimesig, "pumTimeSig", "Make invisible",
         [&score](int i) { EXPECT_TRUE(score.Stave(1).objects[i].has(oaInvisible)); }},
        {"bar line", otBarline, "pumbarline", "Repeat end",
         [&score](int i) { EXPECT_EQ(score.Stave(1).objects[i].barline.btyp, 3); }},
        {"note", otNote, "pumNote", "Delete note", [&session](int) { EXPECT_EQ(session.FocusObject, -1); }},
        {"accidental", otAccidental, "pumaccidental", "Courtesy",
         [&score](int i) { EXPECT_EQ(score.Stave(1).objects[i].accidental.paren, 1); }},
        {"line", otLine, "pumline", "Line thickness 5",
         [&score](int i) { EXPECT_EQ(score.Stave(1).objects[i].line.ldep, 5); }},
        {"hairpin", otHairpin, "pumHairpin", "Thickness 2",
         [&score](int i) { EXPECT_EQ(score.Stave(1).objects[i].hairpin.deep, 2); }},
        {"shape", otDrawobject, "pumshape", "Square",
         [&score](int i) { EXPECT_EQ(score.Stave(1).objects[i].draw.dtyp, 1); }},
        {"text", otFulltext, "pumtext", "Make invisible",
         [&score](int i) { EXPECT_TRUE(score.Stave(1).objects[i].has(oaInvisible)); }},
        {"tempo mark", otTempo, "pumtempo", "Delete tempo mark",
         [this](int) { EXPECT_EQ(Find(1, otTempo), 0); }},
    };
    for (const Case& c : cases) {
        const int index = Find(1, c.type);
        ASSERT_NE(index, 0) << c.what;
        QPoint point;
        ASSERT_TRUE(HitPoint(1, index, point)) << c.what;
        // Taken before the click, so it serves twice: the item must make the bytes differ from it,
        // and undo must make them equal to it again.
        const auto before = StaveBytes(score);
        // Cleared for each case, so that the later check proves this item set the mark and not an
        // earlier one.
        window_->SetModified(false);
        RightClick(point);
        QMenu* menu = window_->findChild<QMenu*>(c.menu);
        ASSERT_NE(menu, nullptr) << c.what;
        EXPECT_EQ(session.FocusStave, 1) << c.what;
        EXPECT_EQ(session.FocusObject, index) << c.what;
        ASSERT_TRUE(Pick(menu, c.item)) << c.what;
        c.check(index);
        EXPECT_TRUE(window_->Modified()) << c.what;
        EXPECT_NE(StaveBytes(score), before) << c.what;
        // Lets events left by the closing menu run before the undo.
        QApplication::processEvents();
        // Called once per case, so an item's whole change must form a single undo step.
        window_->acUndoExecute();
        // Compared inside EXPECT_TRUE, so a failure prints the case's name without dumping both
        // sets of bytes.
        EXPECT_TRUE(StaveBytes(score) == before) << c.what;
    }
}

TEST_F(ObjectMenuWindowTest, ItemsWithoutTheirCommandShowDisabledAndLockingClosesTheMenus)
{
    EditSession& session = window_->Session();
    const int line = Find(1, otLine);
    QPoint point;
    ASSERT_TRUE(HitPoint(1, line, point));
    RightClick(point);
    QMenu* menu = window_->findChild<QMenu*>("pumline");
    ASSERT_NE(menu, nullptr);
    // A caption that is not in the menu is reported by name and then counts as disabled, so a
    // renamed item is not mistaken for one that is merely greyed.
    auto enabled = [menu](const QString& caption) {
        for (QAction* action : menu->actions())
            if (action->text() == caption)
                return action->isEnabled();
        ADD_FAILURE() << caption.toStdString();
        return false;
    };
    EXPECT_TRUE(enabled("Line thickness 0"));
    EXPECT_TRUE(enabled("Make invisible"));
    EXPECT_TRUE(enabled("No special attributes"));
    EXPECT_TRUE(enabled("Properties"));
    EXPECT_TRUE(enabled("Legs and Arrows"));
    // The guide needs no window command: it opens from the menu itself.
    EXPECT_TRUE(enabled("Notation Guide"));
    menu->close();

    // Locking clears the focus; a right click then opens nothing.
    ASSERT_EQ(session.FocusObject, line);
    // The command is a toggle: SetUp left editing unlocked, so one run locks it.
    ASSERT_TRUE(window_->Commands().Run("acToggleEdit"));
    EXPECT_FALSE(window_->IsEditable());
    EXPECT_EQ(session.FocusObject, -1);
    EXPECT_FALSE(window_->Edit().focusSelected);
    EXPECT_EQ(window_->Commands().Action("acToggleEdit")->toolTip(), "Enable editing");
    // The search below must find no menu at all, so the one closed above has to be gone before the
    // second click.
    QApplication::processEvents();
    // The same point opened the line's menu earlier, so if nothing opens now the lock is the
    // cause.
    RightClick(point);
    EXPECT_EQ(window_->findChild<QMenu*>("pumline"), nullptr);
}

} // namespace

namespace {

TEST_F(ObjectMenuWindowTest, TheSharpKeyCyclesTheKindOfTheFocusAccidental)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int accidental = Find(1, otAccidental);
    QPoint point;
    ASSERT_TRUE(HitPoint(1, accidental, point));
    // The right click is used here to put the focus on the accidental; its menu is closed again
    // before the keys are sent.
    RightClick(point);
    QMenu* menu = window_->findChild<QMenu*>("pumaccidental");
    ASSERT_NE(menu, nullptr);
    menu->close();
    QApplication::processEvents();
    ASSERT_EQ(session.FocusObject, accidental);
    const auto before = StaveBytes(score);
    // The extra accidental starts with atyp 1, so the two keystrokes take it from 1 to -1 and then
    // to -2.
    for (int expected : {-1, -2}) {
        for (QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, Qt::Key_NumberSign, Qt::ShiftModifier, "#");
            QApplication::sendEvent(window_.data(), &event);
        }
        EXPECT_EQ(score.Stave(1).objects[accidental].accidental.atyp, expected);
    }
    // Each keystroke is an undo step of its own, so two of them need two undos.
    window_->acUndoExecute();
    window_->acUndoExecute();
    EXPECT_TRUE(StaveBytes(score) == before);
}

} // namespace

// ---------------------------------------------------------------------------
// A right click where no single object lies

namespace {

// Takes over the loaded window and the mouse helpers, and adds what is needed for clicks that hit
// a stave or the bare page instead of an object.
class PlaceMenuTest : public ObjectMenuWindowTest {
protected:
    // A point on stave n that no object is near (between the last note of
    // the first bar and its bar line).
    QPoint OnStave(int n) const { return QPoint(365, window_->EditedScore().Stave(n).sy); }
    // Null when the window has no such menu, so it serves to check both that a menu opened and
    // that another did not. Ask again after each right click.
    QMenu* Menu(const char* name) { return window_->findChild<QMenu*>(name); }
    // Unlike Pick, this also returns hidden and disabled items, so their state can be checked. A
    // missing caption is recorded as a failure here, even where the caller goes on after a null
    // result.
    static QAction* Item(QMenu* menu, const QString& caption)
    {
        for (QAction* action : menu->actions())
            if (action->text() == caption)
                return action;
        ADD_FAILURE() << "no item " << caption.toStdString();
        return nullptr;
    }
    // Paints a black square over the page image where the test looks.
    void Scribble(QPoint at)
    {
        // A reference to the window's own page image, so the square stays until something redraws
        // that place. It covers 7 by 7 pixels, and the point must lie at least 3 pixels inside the
        // image.
        QImage& page = window_->PageImage().PageBitmap();
        for (int y = at.y() - 3; y <= at.y() + 3; ++y)
            for (int x = at.x() - 3; x <= at.x() + 3; ++x)
                page.setPixel(x, y, qRgb(0, 0, 0));
    }
};

TEST_F(PlaceMenuTest, AStaveOpensItsMenuWithTheItemsItsSystemAllows)
{
    EditSession& session = window_->Session();
    struct Case {
        int stave;
        // Items in neither list are not checked. Stave 2 ends the first system, so it can be
        // joined to stave 3 but not separated from it; stave 3 has stave 4 below it in its own
        // system, so the two are the other way round.
        std::vector<const char*> enabled, disabled;
    };
    // Staves 1 and 2, 3 and 4 are the two systems of page 1; stave 4 is the
    // page's last.
    const Case cases[] = {
        {2,
         {"Join to stave below", "Page Break After", "Move last bar down", "Make stave small size",
          "Make 2nd time bar", "Redraw stave", "Redraw System", "Properties", "Stave guide", "Layout guide"},
         {"Separate from stave below", "Brace with stave below", "Do not brace below", "Move first bar up",
          "Make stave normal size", "Make 1st time bar"}},
        {3,
         {"Separate from stave below", "Brace with stave below", "Move first bar up"},
         {"Join to stave below", "Do not brace below", "Page Break After", "Move last bar down"}},
        {4,
         {"Page Break After", "Move first bar up"},
         {"Join to stave below", "Separate from stave below", "Brace with stave below", "Do not brace below",
          "Move last bar down"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stave);
        RightClick(OnStave(c.stave));
        QMenu* menu = Menu("pumstave");
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(session.CurStave, c.stave);
        // No object is in focus, although the click has made the stave the current one.
        EXPECT_EQ(session.FocusObject, -1);
        for (const char* caption : c.enabled) {
            QAction* item = Item(menu, caption);
            ASSERT_NE(item, nullptr) << caption;
            EXPECT_TRUE(item->isEnabled()) << caption;
        }
        for (const char* caption : c.disabled) {
            QAction* item = Item(menu, caption);
            ASSERT_NE(item, nullptr) << caption;
            EXPECT_FALSE(item->isEnabled()) << caption;
        }
        // The percentage depends on the score, so just the form of the text is checked, for
        // instance "System density 85%".
        EXPECT_TRUE(menu->actions().front()->text().contains(QRegularExpression("^System density \\d+%$")))
            << menu->actions().front()->text().toStdString();
        menu->close();
        QApplication::processEvents();
    }
}

TEST_F(PlaceMenuTest, TheStaveAndPageMenusRedrawWhatTheyName)
{
    Score& score = window_->EditedScore();
    struct Case {
        const char* what;
        QPoint click;      // where the right click goes
        const char* menu;
        const char* item;
        QPoint scribble;   // what the item must paint over again
    };
    // Far enough below the page's last stave for the click to open the page's menu and not a
    // stave's.
    const int below = score.Stave(4).sy + 150;
    // The system case clicks stave 2 but spoils stave 1, so redrawing the clicked stave alone
    // would not pass. The page case spoils stave 3, away from the place clicked.
    const Case cases[] = {
        {"stave", OnStave(2), "pumstave", "Redraw stave", QPoint(200, score.Stave(2).sy + 8)},
        {"system", OnStave(2), "pumstave", "Redraw System", QPoint(200, score.Stave(1).sy + 8)},
        {"page", QPoint(365, below), "pumpage", "&Redraw", QPoint(200, score.Stave(3).sy + 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fully drawn page, so nothing an earlier case left behind gets
        // into the clean copy.
        window_->PageImage().drawall(1);
        const QImage clean = window_->PageImage().PageBitmap().copy();
        Scribble(c.scribble);
        // Makes sure the square changed the picture; without a difference, the comparison at the
        // end would prove nothing.
        ASSERT_NE(window_->PageImage().PageBitmap(), clean);
        RightClick(c.click);
        QMenu* menu = Menu(c.menu);
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(Pick(menu, c.item));
        // Lets any redrawing that was put off until the event loop runs take place before the
        // pixel is read.
        QApplication::processEvents();
        const QRgb painted = window_->PageImage().PageBitmap().pixel(c.scribble);
        EXPECT_EQ(painted, clean.pixel(c.scribble));
    }
}

TEST_F(PlaceMenuTest, ThePageMenuHidesTheUndoDepth)
{
    Score& score = window_->EditedScore();
    RightClick(QPoint(365, score.Stave(4).sy + 150));
    QMenu* menu = Menu("pumpage");
    ASSERT_NE(menu, nullptr);
    // Item already records a failure if the caption is missing; the condition just keeps a null
    // pointer from being used.
    if (QAction* depth = Item(menu, "Undo Depth")) {
        EXPECT_FALSE(depth->isVisible());
    }
    menu->close();
}

TEST_F(PlaceMenuTest, SeveralSelectedObjectsOpenTheirOwnMenu)
{
    Score& score = window_->EditedScore();
    EditSession& session = window_->Session();
    const int a = Find(2, otNote);
    const int b = a + 1;
    QPoint pa, pb;
    // Both points are found before the first click, because HitPoint depends on the edit mode and
    // selecting changes it.
    ASSERT_TRUE(HitPoint(2, a, pa));
    ASSERT_TRUE(HitPoint(2, b, pb));
    for (QPoint p : {pa, pb}) {
        Send(QEvent::MouseMove, p, Qt::NoButton);
        // Built by hand because Send has no way to pass the Shift key, which makes the second
        // click add to the selection.
        QMouseEvent press(QEvent::MouseButtonPress, QPointF(p), QPointF(image_->mapToGlobal(p)), Qt::LeftButton,
                          Qt::LeftButton, Qt::ShiftModifier);
        QApplication::sendEvent(image_, &press);
        QMouseEvent release(QEvent::MouseButtonRelease, QPointF(p), QPointF(image_->mapToGlobal(p)), Qt::LeftButton,
                            Qt::NoButton, Qt::ShiftModifier);
        QApplication::sendEvent(image_, &release);
    }
    ASSERT_EQ(session.EditMode, emMultiSelect);
    ASSERT_EQ(session.SelectionCount, 2);
    const int notes = score.Stave(2).nobj;
    // The same place opens the stave's menu when nothing is selected; with two objects selected,
    // their own menu must come instead.
    RightClick(OnStave(2));
    QMenu* menu = Menu("pumpropdel");
    ASSERT_NE(menu, nullptr);
    EXPECT_EQ(Menu("pumstave"), nullptr);
    // Two notes are no pair of rests to merge.
    if (QAction* merge = Item(menu, "Merge to multi-bar rest")) {
        EXPECT_FALSE(merge->isVisible());
    }
    ASSERT_TRUE(Pick(menu, "Delete selected objects"));
    // Both selected notes go with the one command, so the count falls by exactly 2.
    EXPECT_EQ(score.Stave(2).nobj, notes - 2);
}

} // namespace
