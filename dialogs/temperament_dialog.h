#pragma once

// "Temperament": the tuning playback uses, one of equal temperament,
// Pythagorean, just intonation, meantone and the Great Highland bagpipe's
// tuning (the score setting `temperament`, playback/tracks.h). A score may
// hold a tuning the dialog has no item for (the diatonic fold, from a score
// file): then no item is chosen and, unless the user chooses one, OK keeps
// it.

#include <QDialog>

#include <cstdint>

class TRadioGroup;

class TTemperForm : public QDialog {
    Q_OBJECT

public:
    explicit TTemperForm(QWidget* parent = nullptr);

    // Chooses item t (0..4); any other value chooses none and is kept.
    void SetTemperament(int t);
    // The chosen item, or the kept value when none is chosen.
    std::uint8_t GetTemperament() const;

    TRadioGroup* temperaments() const { return rgTemper_; }

private:
    TRadioGroup* rgTemper_ = nullptr;
    std::uint8_t kept_ = 0;
};

// Shows the dialog preset with temperament; true after OK, with the choice
// in temperament; false, temperament unchanged, after Cancel.
bool ChooseTemperament(QWidget* parent, std::uint8_t& temperament);
