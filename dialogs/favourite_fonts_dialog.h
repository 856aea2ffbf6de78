#pragma once

// "Favourite Fonts": the sixteen favourite fonts (FavouriteFonts,
// model/frame.h), each shown in its own font under the title that says what
// it is for, lettered A to H, J to N and P to R. In choosing mode a click on
// a font chooses it and closes the dialog; in editing mode a click (or its
// letter key) changes the font through the font dialog and a right click
// renames it.

#include "model/score.h"

#include <QDialog>

#include <array>
#include <functional>

class QLabel;
class QPushButton;
struct FrameSettings;

class Tfavfontform : public QDialog {
    Q_OBJECT

public:
    static constexpr int ChooseMode = 0;
    static constexpr int EditMode = 1;

    // The favourites are those of `settings`; a font changed in editing
    // mode may be changed in `score` too.
    Tfavfontform(Score& score, EditSession& session, FrameSettings& settings, QWidget* parent = nullptr);

    // 0 choose, 1 edit: the heading, the instruction and OK follow.
    void SetMode(int mode);
    int Mode() const { return mode_; }
    // The slot 1..16 last chosen; 0 when none was.
    int ChosenSlot() const { return chosenSlot_; }
    const TFont& WorkFont() const { return workFont_; }

    // A left click on slot n's font: the slot is chosen (in choosing mode
    // the dialog closes with OK); in editing mode its font is edited.
    void ClickSlot(int slot);
    // A right click: the slot's title is asked for (at most 32 characters,
    // blanks trimmed; an empty answer is "No name given").
    void RenameSlot(int slot);
    // Editing mode: the font dialog changes the slot's font; with a score
    // open the user may change every text in the old font to the new one.
    void EditSlotFont(int slot);

    // The font dialog (AskFontDialog unless a test answers it).
    using FontQuestion = std::function<bool(QWidget* parent, TFont& font)>;
    void SetFontQuestion(FontQuestion question) { fontQuestion_ = std::move(question); }

    // The shown font and title of slot 1..16, its letter, the heading and
    // the instruction.
    QLabel* slotText(int slot) const { return fonts_[std::size_t(slot - 1)]; }
    QLabel* slotLetter(int slot) const { return letters_[std::size_t(slot - 1)]; }
    QLabel* heading() const { return label1_; }
    QLabel* instruction() const { return label2_; }
    QPushButton* okButton() const { return bbOK_; }

    // The slot a letter names (A 1 .. H 8, J 9 .. N 13, P 14 .. R 16); 0
    // for I, O and other keys.
    static int SlotOfLetter(char letter);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;

private:
    void Refresh();

    Score& score_;
    EditSession& session_;
    FrameSettings& settings_;
    int mode_ = ChooseMode;
    int chosenSlot_ = 0;
    // The slot the keyboard last named.
    int keySlot_ = 0;
    TFont workFont_;
    std::array<QLabel*, 16> fonts_{};
    std::array<QLabel*, 16> letters_{};
    QLabel* label1_ = nullptr;
    QLabel* label2_ = nullptr;
    QPushButton* bbOK_ = nullptr;
    FontQuestion fontQuestion_;
};

// The favourite fonts window in choosing mode, modal: the chosen slot's
// font, or nothing when the user chose none.
bool ChooseFavouriteFont(Score& score, EditSession& session, FrameSettings& settings, QWidget* parent, TFont& font);
// The favourite fonts window in editing mode, modal.
void EditFavouriteFonts(Score& score, EditSession& session, FrameSettings& settings, QWidget* parent);
