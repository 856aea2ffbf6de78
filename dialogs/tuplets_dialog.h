#pragma once

// "Insert tuplets": how many notes in all, in the time of how many, whether
// they are beamed and whether the count includes the last selected note.
// Both numbers are bounded like a note's tuplet ratio: 2 to 99 notes, in
// the time of 1 to 63, so that no n:0 ratio can be asked for.

#include <QDialog>

class QCheckBox;
class QSpinBox;

class TFormTuplet : public QDialog {
    Q_OBJECT

public:
    explicit TFormTuplet(QWidget* parent = nullptr);

    int GetNoteCount() const;
    void SetNoteCount(int n);
    int GetPlayedInTimeOf() const;
    void SetPlayedInTimeOf(int m);
    bool GetBeamed() const;
    void SetBeamed(bool beamed);
    bool GetIncludeLastNote() const;

    QSpinBox* noteCount() const { return seN_; }
    QSpinBox* timeOf() const { return seM_; }
    QCheckBox* beamedBox() const { return cbbeamed_; }

private:
    QSpinBox* seN_ = nullptr;
    QSpinBox* seM_ = nullptr;
    QCheckBox* cbbeamed_ = nullptr;
    QCheckBox* cblastnote_ = nullptr;
};
