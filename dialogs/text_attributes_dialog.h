#pragma once

// "Text Attributes and font": the texts of the selected text objects, one
// line each, their four yes/no attributes (Transposable, Immobile, Boxed,
// Global), what they are for and how they are aligned, and optionally a new
// font. The dialog only maps its widgets to answers; presets come from
// textcmd::TextAttributePresets and the caller applies the answers
// (textcmd::ApplyTextAttributes, window/text_commands.h).
//
// Tri-state answers are 1 yes, 0 no, 2 no change. The function and
// alignment lists answer "No change" (trNoChange, AlignNoChange) until the
// user picks another item, so an untouched list never writes its bytes.

#include "model/score.h"

#include <QDialog>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QListWidget;
class QPlainTextEdit;
class QPushButton;

namespace textcmd {
struct TTextAttributePresets;
struct TTextAttributeAnswers;
}

class TTextAttDialog : public QDialog {
    Q_OBJECT

public:
    // With a single text the four groups lose their "No change" item.
    // The alignments are named in the wording chosen (0 British, 1 American).
    TTextAttDialog(int selectedCount, std::uint8_t terminology, QWidget* parent = nullptr);

    // Fills every control from the presets (the dialog's activation).
    void Preset(const textcmd::TTextAttributePresets& presets);

    // The memo's lines in the score's Windows-1252, inline accidentals and
    // all; line i belongs to text i.
    std::vector<std::string> GetLines() const;
    int GetTransposable() const;
    int GetImmobile() const;
    int GetBoxed() const;
    int GetGlobal() const;
    void SetTransposable(int value);
    void SetImmobile(int value);
    void SetBoxed(int value);
    void SetGlobal(int value);
    // The role and alignment bytes of the chosen items.
    int GetTextFunction() const;
    int GetAlignment() const;
    // The list item of the role or alignment; "No change" for a value the
    // list does not hold.
    void SetTextFunction(int role);
    void SetAlignment(int align);
    bool AlterFontOnExit() const;
    std::string GetFontName() const;
    int GetFontSize() const;
    std::uint8_t GetFontStyle() const;
    std::uint8_t GetCharset() const;

    // Everything the caller writes on OK.
    textcmd::TTextAttributeAnswers Answers() const;

    // The font dialog: starts from the font given, true with the chosen
    // font. Tests answer it themselves.
    using FontQuestion = std::function<bool(QWidget* parent, TFont& font)>;
    void SetFontQuestion(FontQuestion question) { fontQuestion_ = std::move(question); }
    // "Change &Font": ticks "Alter font on &exit" and asks for a font.
    void ChangeFont();

    QPlainTextEdit* memo() const { return memo1_; }
    QGroupBox* group(const char* name) const;
    QListWidget* functionList() const { return lbtype_; }
    QListWidget* alignmentList() const { return lbalign_; }
    QCheckBox* alterFontBox() const { return cbMakefontchange_; }
    QPushButton* okButton() const { return okBtn_; }

protected:
    void accept() override;
    // Enter in the memo adds no line.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QButtonGroup* Buttons(int index) const { return groups_[index]; }
    int TriState(int index) const;
    void SetTriState(int index, int value);
    // The memo shows the font; without one the dialog's own.
    void ShowFont(const TFont& font);

    QPlainTextEdit* memo1_ = nullptr;
    QButtonGroup* groups_[4] = {};
    QGroupBox* groupBoxes_[4] = {};
    QCheckBox* cbMakefontchange_ = nullptr;
    QListWidget* lbtype_ = nullptr;
    QListWidget* lbalign_ = nullptr;
    QPushButton* okBtn_ = nullptr;
    bool single_ = false;
    TFont font_{"Times New Roman", 12, 0, 1};
    FontQuestion fontQuestion_;
};

// The font dialog of the window system, started from the font.
bool AskFontDialog(QWidget* parent, TFont& font);
// Qt and score fonts: name, point size, bold, italic, underline, strikeout.
QFont ToDialogFont(const TFont& font);
TFont FromDialogFont(const QFont& font);
