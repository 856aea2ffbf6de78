#pragma once

// The "Play music" dialog of a score window: chooses the range of the
// score to play, the instrumental sound, the options and the tempo, plays
// it through the synthesiser (playback/synth.h), stops it and saves it as
// a MIDI file. Modeless; Close hides it. The window's play commands
// (window/gui/play_commands.h) and Esc reach it through FindPlayForm; what
// it works out lives in window/play_control.h.

#include "playback/synth.h"
#include "window/play_control.h"
#include "window/gui/command_context.h"

#include <QDialog>

#include <vector>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSlider;
class QSpinBox;
class QTimer;
class QToolButton;
class QWidget;
class TRadioGroup;

class TPlayForm : public QDialog {
public:
    explicit TPlayForm(const CommandContext& context);
    ~TPlayForm() override;

    // Checks range button k: 1 braced staves, 2 this system, 3 this page,
    // 4 whole piece, any other value one stave.
    void SelectExtent(int range);
    int Range() const;
    PlayChoice Choice() const;
    // Builds the chosen range and starts playing it; false when nothing
    // was built.
    bool PlayScore();
    void StopPlaying();
    bool IsPlaying() const { return player_.IsPlaying(); }
    // Whether a note of the playing has started to sound.
    bool Sounded() const { return player_.Sounded(); }
    // Play again: plays the last choice again; refused with a message
    // before anything was played or shown from this window.
    void PlayAgain();
    // Writes the chosen range (save mode) to a MIDI file the user names.
    void SaveMidi();

    std::int32_t GetGranularity() const;
    void SetGranularity(std::int32_t value);
    bool GetIncludeGrace() const;
    void SetIncludeGrace(bool on);

    // The instrumental sound: 0 the staves' own, else a favourite's program.
    std::uint8_t InstrumentalSound() const;
    // Rebuilds the list of sounds from the favourites and selects the
    // program's item ("(Defined in stave)" for 0 or one not offered); the
    // instrument picker calls it after OK.
    void ShowPickedInstrument(int program);

    // The tempo panel as shown.
    TempoPanel Tempo() const;
    void SetTempoType(bool fixed);
    void SetTempoPosition(int position);
    void SetDotted(bool down);

    // The lower panel: shown or hidden at once, or stepwise as the Details
    // button does.
    bool DetailsShown() const { return detailsShown_; }
    void ShowDetails(bool show, bool animate);

protected:
    void showEvent(QShowEvent* event) override;
    // Hiding stops playing and remembers the choices.
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    // Esc stops playing; when nothing plays it closes.
    void reject() override;

private:
    QWidget* MakeRangeBox();
    QWidget* MakeSoundBox();
    QWidget* MakeButtons();
    QWidget* MakeLowerPanel();
    QWidget* MakeTempoPanel(QWidget* parent);
    void ApplyScoreSettings();
    void RangeChosen();
    void TempoMoved(int position);
    void ShowTempoType();
    void ChooseTemperament();
    void MoreSounds();
    void StepDetails();
    void Poll();
    void FollowMusic();
    void PlayingEnded(bool normally);
    void RestoreAfterPlaying();

    CommandContext context_;
    // The frame's settings, where the dialog keeps the choices it remembers
    // from one showing to the next.
    FrameSettings& settings_;
    MidiPlayer player_;
    QRadioButton* ranges_[5] = {};
    QCheckBox* andOn_ = nullptr;
    QCheckBox* repeats_ = nullptr;
    QCheckBox* noMBR_ = nullptr;
    TRadioGroup* instrument_ = nullptr;
    std::vector<SoundChoice> sounds_;
    // The staves of the music playing by time, and the page the music was
    // last seen on: the window turns to the page the music reaches.
    std::vector<PlayedStave> played_;
    int musicPage_ = 0;
    QCheckBox* grace_ = nullptr;
    QSpinBox* proximity_ = nullptr;
    TRadioGroup* tempoType_ = nullptr;
    QSlider* tempo_ = nullptr;
    QSpinBox* tempoSpin_ = nullptr;
    QToolButton* dotted_ = nullptr;
    QLineEdit* factor_ = nullptr;
    QPushButton* timesOne_ = nullptr;
    std::vector<QLabel*> fixedLabels_;
    std::vector<QLabel*> autoLabels_;
    QSlider* volume_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* stop_ = nullptr;
    QPushButton* details_ = nullptr;
    QWidget* lower_ = nullptr;
    QTimer* poll_ = nullptr;
    QTimer* expand_ = nullptr;
    bool detailsShown_ = true;
    int lowerHeight_ = 0;        // the lower panel's full height
    bool hiddenForPlaying_ = false;
    bool playedOnce_ = false;
    bool playingAgain_ = false;
    bool settingTempo_ = false;  // a tempo control is being set from code
    // The score's settings when the dialog showed, to tell a change.
    std::int16_t shownTempo_ = 0;
    std::uint8_t shownProximity_ = 0;
    bool shownGrace_ = false;
};

// The window's play dialog, made on first use; nullptr from FindPlayForm
// when it has none yet.
TPlayForm& PlayFormOf(const CommandContext& context);
TPlayForm* FindPlayForm(const CommandContext& context);
