#pragma once

// The "Play music" dialog of a score window: chooses the range of the
// score to play, plays it through the synthesiser (playback/synth.h), stops
// it and saves it as a MIDI file. Modeless; Close hides it. The window's
// play commands and Esc reach it through FindPlayForm.

#include "playback/synth.h"
#include "window/play_control.h"

#include <QDialog>

class QCheckBox;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTimer;
class ScoreCommands;
class TMDIChild;

class TPlayForm : public QDialog {
public:
    explicit TPlayForm(TMDIChild& window);

    void SelectExtent(int range);
    PlayChoice Choice() const;
    // Builds the chosen range and starts playing it; false when nothing
    // was built.
    bool PlayScore();
    void StopPlaying();
    bool IsPlaying() const { return player_.IsPlaying(); }
    // Writes the chosen range (save mode) to a MIDI file the user names.
    void SaveMidi();

protected:
    // Hiding stops playing.
    void hideEvent(QHideEvent* event) override;

private:
    void Poll();
    void UpdateEnabled();

    TMDIChild& window_;
    MidiPlayer player_;
    QRadioButton* ranges_[5] = {};
    QCheckBox* andOn_ = nullptr;
    QCheckBox* repeats_ = nullptr;
    QCheckBox* grace_ = nullptr;
    QSpinBox* proximity_ = nullptr;
    QPushButton* play_ = nullptr;
    QPushButton* stop_ = nullptr;
    QTimer* poll_ = nullptr;
};

// The window's play dialog, made on first use; nullptr from FindPlayForm
// when it has none yet.
TPlayForm& PlayFormOf(TMDIChild& window);
TPlayForm* FindPlayForm(TMDIChild& window);

void InstallPlayCommands(ScoreCommands& commands);
