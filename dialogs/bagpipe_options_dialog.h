#pragma once

// "Scottish Pipes": which conventions of Great Highland bagpipe music the
// format command applies to the whole score. Every box starts ticked;
// "Remove" unticks them all and leaves the dialog open, so that OK then
// asks for the conventions to be taken off.

#include <QDialog>

#include <array>

class QCheckBox;
class QPushButton;

class TGHBopts : public QDialog {
    Q_OBJECT

public:
    explicit TGHBopts(QWidget* parent = nullptr);

    bool GetGraceStemsUp() const;
    bool GetGraceThreeBeams() const;
    bool GetLargeStemsDown() const;
    bool GetImpliedKeySig() const;
    bool GetBagpipeSound() const;
    bool GetGHBTemperament() const;
    bool GetTransposeUp() const;
    // No box ticked but perhaps "Temperament = GHB".
    bool NothingChosen() const;

    // The boxes in the order of the dialog.
    enum Box { SmallUp, SmallShort, LargeDown, KeySig, Sound, Temper, Up1, BoxCount };
    QCheckBox* box(Box which) const { return boxes_[which]; }
    QPushButton* removeButton() const { return remove_; }
    QPushButton* okButton() const { return ok_; }

private:
    std::array<QCheckBox*, BoxCount> boxes_{};
    QPushButton* remove_ = nullptr;
    QPushButton* ok_ = nullptr;
};
