#pragma once

// "Transposing": transposes the current stave, the whole score or every
// stave of a chosen name by a signed number of semitones, optionally
// changing every clef of those staves to one clef (keeping the sound),
// setting stem directions afresh and respacing the bars to suit the new key
// signatures. Unlike the attribute dialogs it changes the score itself:
// "Do it!" checks the choices, asks for confirmation and transposes as one
// undoable edit (window/transposition.h). It opens with the choices of the
// last transposition carried out and remembers them when it closes after
// one.

#include "window/transposition.h"

#include <QDialog>

class QCheckBox;
class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QSpinBox;
class TRadioGroup;
struct FrameSettings;

class TXposeForm : public QDialog {
    Q_OBJECT

public:
    // "Do it!" transposes `score` from the current stave of `session`; the
    // choices are preset from `settings` and remembered there after a
    // transposition. All three outlive the form.
    TXposeForm(Score& score, EditSession& session, FrameSettings& settings, QWidget* parent = nullptr);

    int GetDistance() const;
    // The spin edit and the interval list together.
    void SetDistance(int semitones);
    bool GetRespace() const;
    void SetRespace(bool respace);
    // Every non-empty stave name once, in stave order.
    void FillStaveNames();

    // The request the controls make.
    TransposeRequest Request() const;
    // "Do it!": true when it transposed and closed the dialog; the dialog
    // also closes, without a change, when the confirmation is cancelled,
    // and stays open after an error.
    bool DoIt();
    bool Transposed() const { return transposed_; }

    QComboBox* intervalList() const { return cbinterval_; }
    QSpinBox* distanceEdit() const { return seDistance_; }
    TRadioGroup* extentGroup() const { return rgextent_; }
    TRadioGroup* clefGroup() const { return rgclef_; }
    QListWidget* nameList() const { return lbstavenames_; }
    QCheckBox* stemBox() const { return cbstemchange_; }
    QCheckBox* respaceBox() const { return cbrespace_; }
    QPushButton* doItButton() const { return bbDoIt_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CheckCombination(bool clefChosen);
    bool Confirmed(const TransposeRequest& request);

    Score& score_;
    EditSession& session_;
    FrameSettings& settings_;
    QComboBox* cbinterval_ = nullptr;
    QSpinBox* seDistance_ = nullptr;
    TRadioGroup* rgextent_ = nullptr;
    QLabel* labstavename_ = nullptr;
    QListWidget* lbstavenames_ = nullptr;
    TRadioGroup* rgclef_ = nullptr;
    QCheckBox* cbstemchange_ = nullptr;
    QCheckBox* cbrespace_ = nullptr;
    QPushButton* bbDoIt_ = nullptr;
    bool transposed_ = false;
};
