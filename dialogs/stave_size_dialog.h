#pragma once

// "Set Stave Size": the stave size of a score, from the nine standard sizes
// or typed in inches or millimetres. The dialog only maps its widgets to a
// size; reading the typed text is ParseStaveSize (model/stave_size.h).

#include "model/tempo.h"

#include <QDialog>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTimer;

class Tstavesizedlg : public QDialog {
    Q_OBJECT

public:
    // Its words are in the wording chosen (terminology 0 British, 1 American).
    explicit Tstavesizedlg(std::uint8_t terminology, QWidget* parent = nullptr);

    // The typed size in inches, remembered as the last size; 0 for a text
    // that is not a size (see ParseStaveSize).
    double GetSize();
    // Writes the size in inches in the current unit.
    void SetSize(double inches);
    // 0 inches, 1 millimetres. Changing the unit rewrites the last size in
    // the new unit, as a click on it does.
    void SetUnits(int units);
    int GetUnits() const;
    // Chooses the standard size within 0.001 inch of the typed size, or no
    // standard size when none is that close.
    void MatchStandardSize();
    // The standard size code chosen, -1 when none.
    int SizeCode() const;

    QLineEdit* sizeEdit() const { return edsize_; }
    QGroupBox* sizeCodeGroup() const { return rgsizecode_; }
    QRadioButton* sizeCodeButton(int code) const;
    QRadioButton* unitButton(int units) const;
    QLabel* sizeLabel() const { return labstavesize_; }
    QPlainTextEdit* infoMemo() const { return memoinfo_; }
    QTimer* userEntryTimer() const { return timerUserEntry_; }
    QPushButton* okButton() const { return bbOK_; }
    QPushButton* cancelButton() const { return bbcancel_; }
    QPushButton* explainButton() const { return bbExplain_; }

private:
    void SizeCodeClicked(int code);
    void UnitsChanged(int units);
    void SizeEdited();
    void OkClicked();

    QGroupBox* rgsizecode_ = nullptr;
    QButtonGroup* sizeCodes_ = nullptr;
    QLabel* labstavesize_ = nullptr;
    QLineEdit* edsize_ = nullptr;
    QButtonGroup* units_ = nullptr;
    QPlainTextEdit* memoinfo_ = nullptr;
    QTimer* timerUserEntry_ = nullptr;
    QPushButton* bbOK_ = nullptr;
    QPushButton* bbcancel_ = nullptr;
    QPushButton* bbExplain_ = nullptr;
    int shownUnits_ = 0;
    double lastSize_ = 0;
};

// The stave size question of the model over the dialog: shows it modally,
// preset with the unit and the size, and gives the size chosen with OK.
// Without a parent the dialog centres on the active window.
class StaveSizeDialogQuestion : public StaveSizeQuestion {
public:
    explicit StaveSizeDialogQuestion(QWidget* parent = nullptr) : parent_(parent) {}
    bool Ask(int units, std::uint8_t terminology, double& size) override;

private:
    QWidget* parent_;
};
