#pragma once

// "Stave Attributes and System Construction": the attributes of the current
// stave (its name, how it binds to the next stave, a page break after it,
// its lines, size and visibility, its transposition, the instruments for all
// notes or stems up and for stems down, uniform volume and bar numbers).
// The dialog only holds values: its caller presets it from the stave, shows
// it and writes the answers back itself.

#include "window/stave_attributes.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTabWidget;
class TRadioGroup;
struct FrameSettings;

// Instruments that play at one volume whatever the dynamics: organs, pads,
// the bagpipe, sound effects and silence.
bool PlaysAtUniformVolume(int instrument);

class Tbindform : public QDialog {
    Q_OBJECT

public:
    // Shows the current stave of `session` in `score`; the instrument
    // picker keeps its favourites in `settings`.
    Tbindform(const Score& score, const EditSession& session, FrameSettings& settings, QWidget* parent = nullptr);

    // The caller's presetting, in the order the stave gives them, and what
    // it reads back after OK.
    void Preset(const StaveAttributes& stave, bool lastStave);
    StaveAttributes Answers() const;

    void SetStaveName(const std::string& name);
    std::string GetStaveName() const;
    void SetJoinToNext(bool join);
    bool GetJoinToNext() const;
    // Square brace is offered only with a brace.
    void SetBrace(bool brace);
    bool GetBrace() const;
    void SetSquareBrace(bool on);
    bool GetSquareBrace() const;
    void SetBarlineThrough(bool on);
    bool GetBarlineThrough() const;
    void SetBracket(bool on);
    bool GetBracket() const;
    void SetBracketWithNext(bool on);
    bool GetBracketWithNext() const;
    void SetPageBreak(bool on);
    bool GetPageBreak() const;
    void SetInvisible(bool on);
    bool GetInvisible() const;
    // 5 or 1; any other count leaves the choice. 0 when none is chosen.
    void SetStaveLines(int lines);
    int GetStaveLines() const;
    // 0 normal, 1 small; an index beyond the items chooses the last.
    void SetStaveSize(int index);
    int GetStaveSize() const;
    void SetTranspose(int semitones);
    int GetTranspose() const;
    // 0 not allocated, 1..128 General MIDI programs, 129 silence.
    void SetInstrumentUp(int instrument);
    int GetInstrumentUp() const { return instrumentUp_; }
    void SetInstrumentDown(int instrument);
    int GetInstrumentDown() const { return instrumentDown_; }
    void SetUniformVolume(bool on);
    bool GetUniformVolume() const;
    void SetBarNumbers(bool on);
    bool GetBarNumbers() const;
    void SetReplicate(bool down);
    bool GetReplicate() const;
    // Kept for the stave; the drum-kit page stays hidden.
    void SetDrumKit(bool on) { drumKit_ = on; }
    bool GetDrumKit() const { return drumKit_; }
    // The join choice is not offered on the last stave of the score.
    void SetJoinEnabled(bool enabled);

    // What the form shows as it opens: enabling by the stave's state, the
    // captions in the user's wording, the bar-numbering description.
    void Activate();

    // The instrument picker: preset with the instrument (0 when none), true
    // with the chosen one. The General MIDI picker when not set.
    std::function<bool(int& instrument)> pickInstrument;
    // The stave's chords mix stem directions or rests (two parts on it).
    std::function<bool()> staveHasTwoParts;

    // The buttons' reactions, as a click runs them.
    void InstrumentUpClick();
    void InstrumentDownClick();

    QTabWidget* pages() const { return pages_; }
    bool DrumKitPageShown() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    const Score& score_;
    const EditSession& session_;
    FrameSettings& settings_;

    void ConnClick();
    void BracketClick();
    void BracketDownClick();
    void StaveLinesClick();
    void UpdateConnEnabled();
    bool PickInstrument(int& instrument);

    QTabWidget* pages_ = nullptr;
    QWidget* tsGeneral_ = nullptr;
    QWidget* tsSound_ = nullptr;
    QWidget* tsBarNum_ = nullptr;
    QWidget* tsDrumKit_ = nullptr;
    QLabel* labStaveName_ = nullptr;
    QLineEdit* edStavename_ = nullptr;
    TRadioGroup* rgConn_ = nullptr;
    QCheckBox* cbcurly_ = nullptr;
    QCheckBox* cbsqbrace_ = nullptr;
    QCheckBox* cbBarline_ = nullptr;
    QCheckBox* cbBracket_ = nullptr;
    QCheckBox* cbbrackdown_ = nullptr;
    QCheckBox* cbpagebreak_ = nullptr;
    TRadioGroup* rgstavelines_ = nullptr;
    TRadioGroup* rgstavesize_ = nullptr;
    QCheckBox* cbinvisible_ = nullptr;
    QSpinBox* seTranspose_ = nullptr;
    QLabel* labSemi_ = nullptr;
    QPushButton* bbInstrumentUp_ = nullptr;
    QPushButton* bbInstrumentDn_ = nullptr;
    QCheckBox* cbUniVol_ = nullptr;
    QCheckBox* cbbarnums_ = nullptr;
    QLabel* labbarnumtype_ = nullptr;
    QLabel* label4_ = nullptr;
    QLabel* labPerc_ = nullptr;
    QPushButton* sbreplicate_ = nullptr;
    QPushButton* bbGuide_ = nullptr;
    int instrumentUp_ = 0;
    int instrumentDown_ = 0;
    bool drumKit_ = false;
    bool joinAtCreation_ = false;
    bool activated_ = false;
    bool presetting_ = false;
};
