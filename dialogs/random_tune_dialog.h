#pragma once

// "Random Tune Generator": how many notes, how complex a tune and which
// clef. The caller writes the tune after OK.

#include <QDialog>

class QComboBox;
class QSpinBox;
class TRadioGroup;

class TRandmusic : public QDialog {
    Q_OBJECT

public:
    explicit TRandmusic(QWidget* parent = nullptr);

    int GetLength() const;
    int GetComplexity() const;
    int GetClef() const;

    QSpinBox* lengthBox() const { return seLen_; }
    QComboBox* complexityBox() const { return cbComplex_; }
    TRadioGroup* clefGroup() const { return rgClef_; }

protected:
    // Every time the box opens it offers a "Complex" tune.
    void showEvent(QShowEvent* event) override;

private:
    QSpinBox* seLen_ = nullptr;
    QComboBox* cbComplex_ = nullptr;
    TRadioGroup* rgClef_ = nullptr;
};
