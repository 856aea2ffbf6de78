// The General MIDI instrument picker and the temperament dialog: their
// lists, what a pick chooses, the favourites the picker keeps, and what OK
// and Cancel give back. The dialogs are shown only where a caller's own
// modal loop is under test.

#include "dialogs/instrument_picker.h"
#include "dialogs/temperament_dialog.h"

#include "model/frame.h"
#include "model/frame_settings.h"
#include "model/recording_boxes.h"
#include "widgets/radio_group.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTimer>

#include <set>
#include <string>
#include <vector>

namespace {

using Names = std::vector<std::string>;

class InstrumentPicker : public testing::Test {
protected:
    // A click on row of the family list that starts with first.
    static void Click(TInstrumentForm& form, int first, int row)
    {
        QListWidget* list = form.familyList(first);
        ASSERT_NE(list, nullptr) << first;
        emit list->itemClicked(list->item(row));
    }
    static void ClickFavourite(TInstrumentForm& form, int row)
    {
        emit form.favouritesList()->itemClicked(form.favouritesList()->item(row));
    }
    void SetFavourites(std::vector<std::uint8_t> programs)
    {
        programs.resize(settings.FavouriteInstruments.size());
        std::copy(programs.begin(), programs.end(), settings.FavouriteInstruments.begin());
    }

    RecordingMessageBoxes boxes_;
    FrameSettings settings;
};

TEST_F(InstrumentPicker, TheFamilyPagesHoldEveryProgramOnceInOrder)
{
    TInstrumentForm form(settings);
    QTabWidget* pages = form.pages();
    std::vector<std::string> captions;
    for (int i = 0; i < pages->count(); ++i)
        captions.push_back(pages->tabText(i).toStdString());
    EXPECT_EQ(captions, (Names{"&Keyboard", "&Strings", "Ensemble && &Brass", "&Reed && Pipe", "S&ynth", "O&ther",
                              "&Favourites"}));

    // Each list holds its programs with their numbers, eight a family; the
    // sound effects end with silence.
    int next = 1;
    for (QListWidget* list : form.familyLists()) {
        EXPECT_EQ(list->property("tag").toInt(), 6000 + next - 1);
        for (int i = 0; i < list->count(); ++i, ++next)
            EXPECT_EQ(list->item(i)->text().section(' ', 0, 0).toInt(), next) << list->item(i)->text().toStdString();
    }
    EXPECT_EQ(next, 130);
    const struct {
        int first;
        int row;
        const char* text;
    } items[] = {
        {1, 0, "1 Acoustic Grand Piano"}, {41, 4, "45 Tremulo Strings"}, {65, 5, "70 Cor Anglais"},
        {73, 1, "74 Flute"},              {121, 7, "128 Gunshot"},      {121, 8, "129 Silence"},
    };
    for (const auto& c : items)
        EXPECT_EQ(form.familyList(c.first)->item(c.row)->text().toStdString(), c.text);
    EXPECT_EQ(form.familyList(121)->count(), 9);
}

TEST_F(InstrumentPicker, APickChoosesTheProgramAndComesFirstAmongTheFavourites)
{
    SetFavourites({1, 74, 49});
    const struct {
        int first;
        int row;
        int program;
        const char* name;
        Names favourites;
    } picks[] = {
        // New: on top.
        {17, 3, 20, "Church Organ", {"Church Organ", "Acoustic Grand Piano", "Flute", "String Ensemble 1"}},
        // Already a favourite: moved up, not repeated.
        {73, 1, 74, "Flute", {"Flute", "Church Organ", "Acoustic Grand Piano", "String Ensemble 1"}},
        {121, 8, 129, "Silence", {"Silence", "Flute", "Church Organ", "Acoustic Grand Piano", "String Ensemble 1"}},
    };
    TInstrumentForm form(settings);
    form.Activate();
    EXPECT_EQ(form.FavouriteNames(), (Names{"Acoustic Grand Piano", "Flute", "String Ensemble 1"}));
    for (const auto& p : picks) {
        Click(form, p.first, p.row);
        EXPECT_EQ(form.ChosenProgram(), p.program) << p.name;
        EXPECT_EQ(form.GetInstrumentName(), p.name);
        EXPECT_EQ(form.FavouriteNames(), p.favourites) << p.name;
        EXPECT_EQ(form.favouritesList()->currentRow(), 0);
        // Only the list picked from shows a choice.
        for (QListWidget* list : form.familyLists())
            EXPECT_EQ(list->selectedItems().size(), list == form.familyList(p.first) ? 1 : 0) << p.name;
    }

    // Picking a favourite chooses its program by name and moves it up.
    ClickFavourite(form, 3);
    EXPECT_EQ(form.ChosenProgram(), 1);
    EXPECT_EQ(form.GetInstrumentName(), "Acoustic Grand Piano");
    EXPECT_EQ(form.FavouriteNames().front(), "Acoustic Grand Piano");
    EXPECT_EQ(form.FavouriteNames().size(), 5u);
    for (QListWidget* list : form.familyLists())
        EXPECT_TRUE(list->selectedItems().isEmpty());
}

TEST_F(InstrumentPicker, TheFavouritesKeepTheLastTwentyAndAreRememberedHoweverThePickerCloses)
{
    // The settings' default favourites.
    std::vector<std::uint8_t> standard = ParseInstrumentList("014A4C3107196E48351413392F4642", 20);
    SetFavourites(standard);
    {
        TInstrumentForm form(settings);
        form.Activate();
        EXPECT_EQ(form.FavouriteNames().size(), 15u);
        EXPECT_EQ(form.FavouriteNames()[13], "Cor Anglais");
        // Twenty-one different picks: the oldest drops off.
        for (int p = 1; p <= 21; ++p)
            Click(form, (p - 1) / 8 * 8 + 1, (p - 1) % 8);
        EXPECT_EQ(form.FavouriteNames().size(), 20u);
        EXPECT_EQ(form.FavouriteNames().front(), InstrumentCaption(21));
        form.reject();
    }
    std::vector<std::uint8_t> expected;
    for (int p = 21; p >= 2; --p)
        expected.push_back(std::uint8_t(p));
    EXPECT_EQ(std::vector<std::uint8_t>(settings.FavouriteInstruments.begin(), settings.FavouriteInstruments.end()), expected);

    // The next picker starts from them; entries that name no program (a
    // hand-edited settings file) are left out and forgotten.
    SetFavourites({200, 74, 0, 41});
    TInstrumentForm again(settings);
    again.Activate();
    EXPECT_EQ(again.FavouriteNames(), (Names{"Flute", "Violin"}));
    again.SetPickMode(74);
    again.accept();
    EXPECT_EQ(InstrumentListText({settings.FavouriteInstruments.begin(), settings.FavouriteInstruments.end()}).substr(0, 6),
              "4A2900");
}

TEST_F(InstrumentPicker, OkWithoutAnInstrumentAsksFirst)
{
    TInstrumentForm form(settings);
    form.SetPickMode(74);
    EXPECT_EQ(form.GetInstrumentName(), "Flute");
    auto* none = form.findChild<QPushButton*>("bbNone");
    ASSERT_NE(none, nullptr);
    none->click();
    EXPECT_EQ(form.ChosenProgram(), 0);
    EXPECT_EQ(form.GetInstrumentName(), "(none)");

    // No keeps the picker open; Yes closes it with no instrument.
    boxes_.Answer(mrNo);
    form.accept();
    EXPECT_EQ(form.result(), 0);
    boxes_.Answer(mrYes);
    form.accept();
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(boxes_.texts(), (Names{"No instrument chosen, OK?", "No instrument chosen, OK?"}));

    // A click on the label before the name field also chooses none.
    TInstrumentForm labelled(settings);
    labelled.SetPickMode(20);
    auto* label = labelled.findChild<QLabel*>("Label1");
    QMouseEvent release(QEvent::MouseButtonRelease, QPointF(2, 2), QPointF(2, 2), Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QApplication::sendEvent(label, &release);
    EXPECT_EQ(labelled.ChosenProgram(), 0);

    // A preset that is no program is none.
    for (int preset : {0, -1, 130, 255}) {
        labelled.SetPickMode(preset);
        EXPECT_EQ(labelled.ChosenProgram(), 0) << preset;
        EXPECT_EQ(labelled.GetInstrumentName(), "(none)") << preset;
    }
}

TEST_F(InstrumentPicker, PickInstrumentGivesTheChoiceOnOkAndNothingOnAbort)
{
    const struct {
        const char* button;
        int preset;
        bool picked;
        int program;
    } cases[] = {
        {"bbOK", 74, true, 74},        // OK without a click: the preset
        {"bbAbort", 74, false, 74},
        {"bbOK", 200, false, 200},     // no program: OK asks, No, then Abort
    };
    for (const auto& c : cases) {
        QTimer::singleShot(0, [&c] {
            QWidget* picker = QApplication::activeModalWidget();
            ASSERT_NE(picker, nullptr);
            picker->findChild<QPushButton*>(c.button)->click();
            if (picker->isVisible())
                picker->findChild<QPushButton*>("bbAbort")->click();
        });
        if (c.preset == 200)
            boxes_.Answer(mrNo);
        int program = c.preset;
        EXPECT_EQ(PickInstrument(nullptr, settings, program), c.picked) << c.button << c.preset;
        EXPECT_EQ(program, c.program) << c.button << c.preset;
        EXPECT_EQ(boxes_.pendingAnswers(), 0u);
    }
    EXPECT_EQ(boxes_.texts(), (Names{"No instrument chosen, OK?"}));
}

TEST(TemperamentDialog, PresetsAndGivesBackTheTemperament)
{
    TTemperForm form;
    TRadioGroup* group = form.temperaments();
    EXPECT_EQ(group->Items(), (QStringList{"&Equal temperament", "&Pythagorean", "&Just intonation", "&Meantone",
                                           "&Great Highland Bagpipe tuning"}));
    for (int t = 0; t <= 4; ++t) {
        form.SetTemperament(t);
        EXPECT_EQ(group->ItemIndex(), t);
        EXPECT_EQ(form.GetTemperament(), t);
    }
    // A tuning without an item (the diatonic fold of a score file) shows
    // none and is kept unless the user chooses one.
    form.SetTemperament(6);
    EXPECT_EQ(group->ItemIndex(), -1);
    EXPECT_EQ(form.GetTemperament(), 6);
    group->Button(2)->click();
    EXPECT_EQ(form.GetTemperament(), 2);
}

TEST(TemperamentDialog, OkGivesTheChoiceAndCancelLeavesIt)
{
    const struct {
        const char* button;
        int item;          // clicked before closing, -1 none
        std::uint8_t start;
        bool chosen;
        std::uint8_t result;
    } cases[] = {
        {"bbOK", 2, 0, true, 2},          // just intonation
        {"BitBtn2", 2, 0, false, 0},
        {"bbOK", -1, 3, true, 3},
        {"bbOK", -1, 6, true, 6},          // kept
        {"bbOK", 0, 6, true, 0},
    };
    for (const auto& c : cases) {
        QTimer::singleShot(0, [&c] {
            QWidget* dialog = QApplication::activeModalWidget();
            ASSERT_NE(dialog, nullptr);
            if (c.item >= 0)
                dialog->findChild<TRadioGroup*>("rgTemper")->Button(c.item)->click();
            dialog->findChild<QPushButton*>(c.button)->click();
        });
        std::uint8_t temperament = c.start;
        EXPECT_EQ(ChooseTemperament(nullptr, temperament), c.chosen) << c.button << c.item;
        EXPECT_EQ(temperament, c.result) << c.button << c.item;
    }
}

} // namespace
