// The text tool bar and the commands on text objects in a score window on
// the offscreen platform: a focus text, a selection of texts and the text
// being typed (through a recorder of text entry's hooks).
#include "gui/score_window_fixture.h"

#include "dialogs/text_attributes_dialog.h"
#include "dialogs/text_info_dialog.h"
#include "model/frame.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/recording_boxes.h"
#include "model/services.h"
#include "model/score.h"
#include "model/text_objects.h"
#include "model/undo_ring.h"
#include "window/edit_state.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"
#include "window/gui/text_tool_bar.h"
#include "window/text_commands.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolBar>
#include <QToolButton>

#include <string>
#include <vector>

namespace {

// Text entry as the tool bar sees it: a font and flags, every change
// recorded.
struct TypedTextRecorder {
    TFont font{"Arial", 12, 0, 1};
    std::uint8_t flags = 0;
    std::vector<TFont> fonts;
    std::vector<std::uint8_t> flagChanges;
    std::uint8_t role = trNotAllocated;
    std::uint8_t align = taLeft;

    // The hooks capture this recorder by address, so it must stay alive for as long as they may be
    // called. Each setter also stores its value, so the next getter returns it and the tool bar
    // sees its own change, as it would with real text entry.
    TTypedTextHooks Hooks()
    {
        TTypedTextHooks hooks;
        hooks.font = [this](const CommandContext&) { return font; };
        hooks.setFont = [this](const CommandContext&, const TFont& f) {
            font = f;
            fonts.push_back(f);
        };
        hooks.flags = [this](const CommandContext&) { return flags; };
        hooks.setFlags = [this](const CommandContext&, std::uint8_t f) {
            flags = f;
            flagChanges.push_back(f);
        };
        hooks.role = [this](const CommandContext&) { return role; };
        hooks.setRole = [this](const CommandContext&, std::uint8_t r) { role = r; };
        hooks.align = [this](const CommandContext&) { return align; };
        hooks.setAlign = [this](const CommandContext&, std::uint8_t a) { align = a; };
        return hooks;
    }
};

// Opens a new score in a window for each test and puts two finished texts on stave 1: a_ is a full
// text in plain Arial 12, b_ a page text in italic Times New Roman 14. They differ in type, face,
// size and style, so a command that copies one text's settings onto the other shows up.
class TextToolBarTest : public testing::Test {
protected:
    // The settings the window is handed.
    FrameSettings settings_;

protected:
    void SetUp() override
    {
        InstallStaveDrawers();
        InstallNoteDrawers();
        // These hooks are global. Emptying them before the window opens keeps one test's
        // replacements from reaching the next.
        SetScoreWindowHooks({});
        SetTypedTextHooks({});
        SetTextDialogs({});
        settings_.DefaultPageRecord = small_score::A4Page();
        settings_.DefaultStaveSize = 0.27;
        settings_.UserLevel = 3;
        // Warn-once boxes go by the frame's settings, as in the program.
        boxes_.SetWarnOnceOptions(&settings_);
        window_ = OpenScoreWindow(nullptr, settings_, "", "NoName1", {.newScore = true});
        // The wait also ends if the window has been destroyed, so a failed opening is reported by
        // the next assertion instead of running into the timeout.
        ASSERT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
        ASSERT_FALSE(window_.isNull());
        Score& score = window_->EditedScore();
        // Entries 2 and 3 are the fonts that a_ and b_ refer to by number; the texts themselves
        // hold no font data.
        score.FontTable[2] = TFont{"Arial", 12, 0, 1};
        score.FontTable[3] = TFont{"Times New Roman", 14, fsItalic, 1};
        a_ = AddText(otFulltext, "Allegro", 2, 100);
        b_ = AddText(otPageText, "Sonata", 3, 300);
        // Building the texts isn't part of any test, so the window starts out unmodified and with
        // no recorded message boxes.
        window_->SetModified(false);
        boxes_.clear();
    }
    void TearDown() override
    {
        // The hooks go first, so deleting the window can't call into a recorder that died with the
        // test body.
        SetTypedTextHooks({});
        SetTextDialogs({});
        if (window_)
            delete window_.data();
    }

    // Appends a text to stave 1, 40 units above the stave's own y, and returns its index. Objects
    // count from 1, so nobj is raised before it is used as the index. The text is stored in
    // encoded form, which is why tests decode it before comparing.
    int AddText(TObjectType type, const std::string& text, int font, int x)
    {
        Score& score = window_->EditedScore();
        TStave& s = score.Stave(1);
        TScoreObject& o = s.objects[++s.nobj];
        ClearObject(o);
        o.typ = type;
        o.x = std::int16_t(x);
        o.y = s.sy - 40;
        // The two kinds of text keep their font number in different members; FontOf finds the
        // right one through TextBytesOf.
        if (type == otFulltext)
            o.fulltext.ffnt = std::uint8_t(font);
        else
            o.piece.font = std::uint8_t(font);
        SetTextObjectText(score, 1, s.nobj, EncodeTextSpaces(text));
        return s.nobj;
    }
    // Makes one text the focus and empties the selection, so a command run next has only this text
    // to act on.
    void FocusOn(int object)
    {
        EditSession& session = window_->Session();
        session.FocusStave = 1;
        session.FocusObject = object;
        window_->Edit().focusSelected = true;
        session.SelectionCount = 0;
    }
    // The opposite of FocusOn: no focus, two selected texts. Selection entries count from 1 and
    // entry 0 stays unused, hence three entries for a count of two. Each entry holds a stave and
    // an object number.
    void SelectBoth(int a, int b)
    {
        EditSession& session = window_->Session();
        session.FocusStave = -1;
        session.FocusObject = -1;
        window_->Edit().focusSelected = false;
        session.Selection.assign(3, TSelectionEntry{});
        session.Selection[1] = {1, std::uint8_t(a)};
        session.Selection[2] = {1, std::uint8_t(b)};
        session.SelectionCount = 2;
    }
    // Looks up the font number anew on each call, so it follows a text that a command has moved to
    // another entry of the font table.
    const TFont& FontOf(int object)
    {
        Score& score = window_->EditedScore();
        return score.FontTable[*TextBytesOf(score.Stave(1).objects[object]).font];
    }
    bool Run(const char* name) { return window_->Commands().Run(name); }
    // sendEvent delivers at once, without the event queue, so the effect of the key can be checked
    // as soon as this returns.
    void Key(QEvent::Type type, int key, Qt::KeyboardModifiers mods, const QString& text = {})
    {
        QKeyEvent event(type, key, mods, text);
        QApplication::sendEvent(window_.data(), &event);
    }

    // Becomes null by itself if the window is destroyed during a test, which keeps TearDown from
    // deleting it twice.
    QPointer<TMDIChild> window_;
    RecordingMessageBoxes boxes_;
    int a_ = 0;
    int b_ = 0;
};

} // namespace

TEST_F(TextToolBarTest, TheBarHoldsItsControls)
{
    QToolBar* bar = window_->ToolBars()->ToolBar("toolbartext");
    ASSERT_NE(bar, nullptr);
    for (const char* name : {"tbtranspose", "tbImmobile", "tbBoxed", "tbGlobal", "tbcompletetxt", "tbAbortText",
                             "acTxtCentre", "tbLyric", "tbFavFonts", "tbBold", "tbItalic", "tbUnderline",
                             "tbFontchange", "tbalterfavfont"})
        EXPECT_NE(bar->findChild<QWidget*>(name), nullptr) << name;
    ASSERT_NE(TextFontNameBox(window_->Context()), nullptr);
    QComboBox* sizes = TextFontSizeBox(window_->Context());
    ASSERT_NE(sizes, nullptr);
    // Spot checks of the list: index 0 is 6 and index 12 is 18, one point per step; index 13 is 20
    // and index 21 is 36, two points per step; the last entry is 50.
    ASSERT_EQ(sizes->count(), 24);
    EXPECT_EQ(sizes->itemText(0), "6");
    EXPECT_EQ(sizes->itemText(12), "18");
    EXPECT_EQ(sizes->itemText(13), "20");
    EXPECT_EQ(sizes->itemText(21), "36");
    EXPECT_EQ(sizes->itemText(23), "50");
    EXPECT_NE(TextModeLabel(window_->Context()), nullptr);
    EXPECT_EQ(window_->Commands().Action("tbBold")->statusTip(), "Bold font");
}

TEST_F(TextToolBarTest, StyleCommandsActOnTheFocusTextOrTheSelection)
{
    struct Case {
        bool selection;
        const char* command;
        std::uint8_t a;
        std::uint8_t b;
    };
    // The rows build on each other, since the styles aren't reset between them. Each text toggles
    // its own style: in the last row a_ has no italic and gains it, while b_ was italic from the
    // start and loses it, leaving only the underline.
    const Case cases[] = {
        {false, "miBold2", fsBold, fsItalic},
        {true, "miUnderline2", fsBold | fsUnderline, fsItalic | fsUnderline},
        {true, "miItalic2", fsBold | fsUnderline | fsItalic, fsUnderline},
    };
    for (const Case& c : cases) {
        if (c.selection)
            SelectBoth(a_, b_);
        else
            FocusOn(a_);
        const int undo = UndoCount;
        window_->SetModified(false);
        ASSERT_TRUE(Run(c.command)) << c.command;
        EXPECT_EQ(FontOf(a_).style, c.a) << c.command;
        EXPECT_EQ(FontOf(b_).style, c.b) << c.command;
        // One command is one undo step, even when it changes two texts.
        EXPECT_EQ(UndoCount, undo + 1) << c.command;
        EXPECT_TRUE(window_->Modified()) << c.command;
    }
}

TEST_F(TextToolBarTest, TheFontBoxesChangeOnlyTheirPartOfEverySelectedText)
{
    SelectBoth(a_, b_);
    // textActivated is the signal of a choice made by the user. Setting the box's text from code
    // wouldn't send it, so the test emits it directly.
    emit TextFontNameBox(window_->Context())->textActivated("Courier New");
    EXPECT_EQ(FontOf(a_).name, "Courier New");
    EXPECT_EQ(FontOf(b_).name, "Courier New");
    // The sizes 12 and 14 survive the new face: the box replaces the name in each text's own font
    // instead of giving both texts one common font.
    EXPECT_EQ(FontOf(a_).size, 12);
    EXPECT_EQ(FontOf(b_).size, 14);
    EXPECT_EQ(FontOf(b_).style, fsItalic);

    emit TextFontSizeBox(window_->Context())->textActivated("20");
    EXPECT_EQ(FontOf(a_).size, 20);
    EXPECT_EQ(FontOf(b_).size, 20);
    EXPECT_EQ(FontOf(b_).name, "Courier New");
    EXPECT_TRUE(window_->Modified());

    // A size that is no number changes nothing and shows 12.
    const int undo = UndoCount;
    // The selection is still in place, so an unchanged undo count shows that the bad entry was
    // dropped and not that there was nothing to change.
    emit TextFontSizeBox(window_->Context())->textActivated("big");
    EXPECT_EQ(UndoCount, undo);
    EXPECT_EQ(TextFontSizeBox(window_->Context())->currentText(), "12");
}

TEST_F(TextToolBarTest, FavouriteAndAnyFontReachTheSelection)
{
    Score& score = window_->EditedScore();
    SelectBoth(a_, b_);
    // Closing the favourites without a choice changes nothing.
    SetTextDialogs({{}, [](const CommandContext&, TFont&) { return false; }, {}, {}, {}});
    const int undo = UndoCount;
    EXPECT_TRUE(Run("miChoosefromfavfont"));
    EXPECT_EQ(UndoCount, undo);
    EXPECT_FALSE(window_->Modified());

    // The second hook stands in for the favourites dialog: it writes the choice into the font it
    // is given and returns true to confirm. A favourite replaces the whole font, so b_ takes on
    // the size 18 as well.
    SetTextDialogs({{}, [](const CommandContext&, TFont& font) {
                        font = TFont{"Georgia", 18, fsBold, 1};
                        return true;
                    },
                    {}, {}, {}});
    EXPECT_TRUE(Run("miChoosefromfavfont"));
    EXPECT_EQ(FontOf(a_).name, "Georgia");
    EXPECT_EQ(FontOf(b_).size, 18);
    EXPECT_EQ(UndoCount, undo + 1);

    // The two texts now differ in size only after this: the font dialog
    // starts from the first one's font and a face chosen alone keeps each
    // size.
    score.FontTable[*TextBytesOf(score.Stave(1).objects[b_]).font].size = 18;
    // Sends b_ back to entry 3, which still holds the 14 points from SetUp. With a_ at 18, the two
    // texts now start with different sizes.
    score.Stave(1).objects[b_].piece.font = std::uint8_t(3);
    std::vector<TFont> asked;
    SetTextDialogs({[&asked](const CommandContext&, TFont& font) {
                        asked.push_back(font);
                        font.name = "Verdana";
                        return true;
                    },
                    {}, {}, {}, {}});
    EXPECT_TRUE(Run("miChoosefromanyfont"));
    // One dialog serves the whole selection; it isn't opened once per text.
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].name, "Georgia");
    EXPECT_EQ(FontOf(a_).name, "Verdana");
    EXPECT_EQ(FontOf(a_).size, 18);
    EXPECT_EQ(FontOf(b_).name, "Verdana");
    // Only the name was changed in the dialog, so 14 stays 14 here just as 18 stays 18 for a_.
    EXPECT_EQ(FontOf(b_).size, 14);
}

TEST_F(TextToolBarTest, CtrlEnterAndTheMenuCentreAFocusText)
{
    Score& score = window_->EditedScore();
    // Measured with the text's own font and the encoded text, the form in which the score stores
    // it.
    const int width = ScoreTextWidth(FontOf(b_), JoinedObjectText(score, 1, b_));
    const int centre = (window_->PageImageWidth() - width) / 2;
    struct Case {
        const char* how;
        Qt::Key key;
    };
    // Qt::Key_unknown marks the case that runs the menu command instead of sending keys.
    for (const Case& c : {Case{"Ctrl+Enter", Qt::Key_Return}, Case{"Ctrl+M", Qt::Key_M}, Case{"menu", Qt::Key_unknown}}) {
        // Moved off centre each time, so a way of centring that does nothing can't pass on the
        // result of the one before it.
        score.Stave(1).objects[b_].x = 40;
        FocusOn(b_);
        window_->SetModified(false);
        if (c.key == Qt::Key_unknown) {
            ASSERT_TRUE(Run("miCentertext"));
        } else {
            Key(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
            // Ctrl turns M, the 13th letter, into character 13, a carriage return, while
            // Ctrl+Enter carries a line feed. The key code is therefore needed to tell M from
            // Return.
            Key(QEvent::KeyPress, c.key, Qt::ControlModifier, c.key == Qt::Key_M ? "\r" : "\n");
            Key(QEvent::KeyRelease, c.key, Qt::ControlModifier);
            Key(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
        }
        EXPECT_EQ(score.Stave(1).objects[b_].x, centre) << c.how;
        EXPECT_TRUE(window_->Modified()) << c.how;
    }
}

TEST_F(TextToolBarTest, TheAttributesDialogWritesOnlyWhatTheUserChanged)
{
    Score& score = window_->EditedScore();
    score.Stave(1).objects[a_].role = trTempoWord;
    score.Stave(1).objects[b_].role = trTitle;
    score.Stave(1).objects[a_].align = taLeft;
    score.Stave(1).objects[b_].align = taRight;
    SelectBoth(a_, b_);
    // A copy of the entire stave, so the comparison below also notices a stray change in a member
    // or object this test doesn't otherwise look at.
    const TStave before = score.Stave(1);

    // Confirmed as it opened: the mixed lists stay "No change".
    QStringList shown;
    // The fourth hook receives the dialog as it opened and answers for the user; true means OK.
    // The memo shows one line per selected text, in the order of the selection.
    SetTextDialogs({{}, {}, {}, [&shown](TTextAttDialog& dialog) {
                        shown = dialog.memo()->toPlainText().split('\n');
                        return true;
                    },
                    {}});
    ASSERT_TRUE(Run("miTextProperties"));
    EXPECT_EQ(shown, (QStringList{"Allegro", "Sonata"}));
    EXPECT_EQ(std::memcmp(&score.Stave(1), &before, sizeof(TStave)), 0);
    EXPECT_FALSE(window_->Modified());

    // A role picked from the list reaches every text; the alignment list
    // left alone keeps each text's own.
    SelectBoth(a_, b_);
    SetTextDialogs({{}, {}, {}, [](TTextAttDialog& dialog) {
                        // The row number equals the role's value, so the role can be chosen by its
                        // constant. The alignment list isn't touched.
                        dialog.functionList()->setCurrentRow(trDynamics);
                        dialog.memo()->setPlainText("Allegro assai\nSonata");
                        return true;
                    },
                    {}});
    ASSERT_TRUE(Run("miTextProperties"));
    EXPECT_TRUE(window_->Modified());
    std::vector<std::string> texts;
    // Walks the stave instead of using a_ and b_, so the check doesn't depend on where the
    // rewritten texts now lie. Continuation pieces are passed over because JoinedObjectText
    // already gathers a text from its first piece.
    for (int i = 1; i <= score.Stave(1).nobj; ++i) {
        const TScoreObject& o = score.Stave(1).objects[i];
        if (!IsTextPieceType(o.typ) || IsContinuationPiece(o))
            continue;
        texts.push_back(DecodeTextSpaces(JoinedObjectText(score, 1, i)));
        EXPECT_EQ(o.role, trDynamics);
        // Still taLeft for the full text and taRight for the page text, as set at the start.
        EXPECT_EQ(o.align, o.typ == otFulltext ? taLeft : taRight);
    }
    EXPECT_EQ(texts, (std::vector<std::string>{"Allegro assai", "Sonata"}));
}

TEST_F(TextToolBarTest, TheInformationWindowShowsTheFocusText)
{
    Score& score = window_->EditedScore();
    // tfBoxed is a bit number, not a mask, so it has to be shifted into place.
    score.Stave(1).objects[b_].piece.tatt = std::uint8_t(1u << tfBoxed);
    score.Stave(1).objects[b_].role = trTitle;
    FocusOn(b_);
    std::vector<QString> shown;
    // The fifth hook reads the labels while the window exists; the texts are copied out and
    // compared afterwards.
    SetTextDialogs({{}, {}, {}, {}, [&shown](TTextinfo& dialog) {
                        for (const char* name : {"atext", "aattributes", "afontname", "fontsize", "afunction"})
                            shown.push_back(dialog.valueLabel(name)->text());
                    }});
    ASSERT_TRUE(Run("miTextInformation"));
    // The "(I)" comes from the italic style of font entry 3, and 14 is that entry's size.
    EXPECT_EQ(shown, (std::vector<QString>{"Sonata", "Boxed", "Times New Roman (I)", "14", "Title"}));
}

TEST_F(TextToolBarTest, ARightClickOnATextOffersItsMenu)
{
    Score& score = window_->EditedScore();
    FocusOn(b_);
    // The caller owns the returned menu, so it is held in a unique_ptr.
    std::unique_ptr<QMenu> menu(TextPopupMenu(window_->Context()));
    ASSERT_NE(menu, nullptr);
    QStringList items;
    for (QAction* action : menu->actions())
        if (!action->isSeparator())
            items << action->text();
    EXPECT_EQ(items, (QStringList{"Bold", "Italic", "Underline", "Choose from favourite fonts",
                                  "Choose from any font", "Center text", "Properties", "Information"}));
    // The style items show the text's own style.
    EXPECT_FALSE(menu->actions()[0]->isChecked());
    // b_ is italic and not bold. Separators count in actions(), but the first two entries come
    // before any of them.
    EXPECT_TRUE(menu->actions()[1]->isChecked());

    // The focus stays on the same object, which is now a note, so no text menu is offered.
    score.Stave(1).objects[b_].typ = otNote;
    EXPECT_EQ(TextPopupMenu(window_->Context()), nullptr);
}

TEST_F(TextToolBarTest, InTextModeTheBarActsOnTheTextBeingTyped)
{
    EditSession& session = window_->Session();
    TypedTextRecorder typed;
    // 4 is below the smallest size in the list, 6, and the box must show it all the same.
    typed.font.size = 4;
    typed.role = trLyrics;
    // Installed before text mode starts, so that the bar shows the recorder's font and role on
    // entering it.
    SetTypedTextHooks(typed.Hooks());
    window_->SetMode(emText);
    ASSERT_EQ(session.EditMode, emText);
    EXPECT_EQ(TextFontSizeBox(window_->Context())->currentText(), "4");
    EXPECT_EQ(TextRoleBox(window_->Context())->currentText(), "Lyrics");
    const int undo = UndoCount;

    // Triggered twice, the button sets bold and then clears it again, working from the font the
    // hook returns.
    window_->Commands().Action("tbBold")->trigger();
    EXPECT_EQ(typed.font.style, fsBold);
    window_->Commands().Action("tbBold")->trigger();
    EXPECT_EQ(typed.font.style, 0);
    window_->Commands().Action("tbBoxed")->trigger();
    EXPECT_EQ(typed.flags, std::uint8_t(1u << tfBoxed));
    window_->Commands().Action("tbtranspose")->trigger();
    // The second flag is added to the first: a button changes its own bit and keeps the others.
    EXPECT_EQ(typed.flags, std::uint8_t(1u << tfBoxed | 1u << tfTransposable));
    emit TextFontNameBox(window_->Context())->textActivated("Georgia");
    EXPECT_EQ(typed.font.name, "Georgia");

    // Role and alignment of the texts to be stored.
    QComboBox* roles = TextRoleBox(window_->Context());
    QComboBox* aligns = TextAlignmentBox(window_->Context());
    ASSERT_NE(roles, nullptr);
    ASSERT_NE(aligns, nullptr);
    // "No change" is for several texts with mixed values; the text being typed has a single role,
    // so the entry is absent.
    EXPECT_EQ(roles->findText("No change"), -1);
    // The index is looked up by the role stored as item data, so the test doesn't rely on the
    // order of the list.
    emit roles->activated(roles->findData(int(trTitle)));
    EXPECT_EQ(typed.role, trTitle);
    emit aligns->activated(aligns->findData(int(taCentre)));
    EXPECT_EQ(typed.align, taCentre);
    // The finished texts were not touched.
    EXPECT_EQ(UndoCount, undo);
    EXPECT_EQ(FontOf(a_).style, 0);
}

TEST_F(TextToolBarTest, ASingleTextButtonFollowsShiftAndCtrl)
{
    // The three text buttons of the main bar, as a reduced bar has them.
    QToolBar* main = window_->ToolBars()->ToolBar("ToolBar1");
    QAction* buttons[3];
    const char* names[] = {"tbText", "tbLyric0", "tbChordname"};
    for (int k = 0; k < 3; ++k) {
        buttons[k] = main->addAction(names[k]);
        // addAction creates the tool button without an object name, so the name is set on the
        // button's widget.
        main->widgetForAction(buttons[k])->setObjectName(names[k]);
    }
    // Captures the array by reference and reads it on each call, so it reports the visibility at
    // that moment.
    const auto shown = [&] {
        std::vector<bool> v;
        for (QAction* b : buttons)
            v.push_back(b->isVisible());
        return v;
    };
    // Three buttons shown: nothing changes.
    ShowTextModeButton(window_->Context(), 4);
    EXPECT_EQ(shown(), (std::vector<bool>{true, true, true}));

    // A modifier key's own event carries the state from before it, as the
    // desktop sends it.
    buttons[1]->setVisible(false);
    buttons[2]->setVisible(false);
    Key(QEvent::KeyPress, Qt::Key_Control, Qt::NoModifier);
    EXPECT_EQ(shown(), (std::vector<bool>{false, true, false}));
    Key(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
    Key(QEvent::KeyPress, Qt::Key_Shift, Qt::NoModifier);
    EXPECT_EQ(shown(), (std::vector<bool>{false, false, true}));
    // Shift is still held from the step before, so the Ctrl event carries it as the earlier state.
    Key(QEvent::KeyPress, Qt::Key_Control, Qt::ShiftModifier);
    EXPECT_EQ(shown(), (std::vector<bool>{true, false, false}));
}

TEST_F(TextToolBarTest, TheBarDrivesTheWindowsOwnTextEntry)
{
    EditSession& session = window_->Session();
    window_->SetMode(emText);
    ASSERT_EQ(session.EditMode, emText);
    // A copy from before the change. The check below expects italic to be added, which holds for a
    // toggle only if the starting font isn't italic.
    const TFont before = TypedTextHooks().font(window_->Context());
    window_->Commands().Action("tbItalic")->trigger();
    EXPECT_EQ(TypedTextHooks().font(window_->Context()).style, std::uint8_t(before.style | fsItalic));
    emit TextFontSizeBox(window_->Context())->textActivated("24");
    EXPECT_EQ(TypedTextHooks().font(window_->Context()).size, 24);
    window_->Commands().Action("tbBoxed")->trigger();
    // Masked to the one bit, as text entry may hold other flags too.
    EXPECT_EQ(TypedTextHooks().flags(window_->Context()) & (1u << tfBoxed), 1u << tfBoxed);
    // The boxes follow what text entry holds.
    EXPECT_EQ(TextFontSizeBox(window_->Context())->currentText(), "24");
    EXPECT_TRUE(window_->Commands().Action("tbItalic")->isChecked());
}
