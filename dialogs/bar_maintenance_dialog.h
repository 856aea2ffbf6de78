#pragma once

// "Bar Maintenance": the bar-number font, position, frequency and boxed
// numbers, and the choice of a bar operation with its bar number. The
// dialog only maps its widgets to values; what OK does is
// ApplyBarMaintenance (layout/bar_numbers.h).

#include "layout/bar_numbers.h"
#include "model/score.h"

#include <QDialog>

#include <string>

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QFrame;
class QGroupBox;
class QLabel;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TBarform : public QDialog {
    Q_OBJECT

public:
    // OK applies the values to `score` and `session`; the dialog presets its
    // font from `score`.
    TBarform(Score& score, EditSession& session, QWidget* parent = nullptr);

    int GetBarNumber() const;
    void SetBarNumber(int n);
    // 0 none, 1 stave upper left, 2 left of stave, 3 above bar line.
    int GetNumberPosition() const;
    void SetNumberPosition(int position);
    std::string GetFontName() const { return font_.name; }
    int GetFontSize() const { return font_.size; }
    std::uint8_t GetFontStyle() const { return font_.style; }
    void SetFontName(const std::string& name);
    void SetFontSize(int size);
    void SetFontStyle(std::uint8_t style);
    const TFont& workingFont() const { return font_; }
    // The frequency combo's number; 0 when its text is no number.
    int GetFrequency() const;
    // Selects the item whose text is n; no item when n is not listed.
    void SetFrequency(int n);
    bool GetBoxed() const;
    void SetBoxed(bool boxed);
    // 1 go to bar, 2 renumber, 3 move first bar up, 4 move last bar down,
    // 0 none.
    int GetOperation() const;
    // Switches the operation on and shows the widgets it uses.
    void ShowOperation(int op);
    // Shows or hides every bevel with that tag.
    void ShowBevels(int tag, bool visible);
    // Whether the score window's move commands are available; applied when
    // the dialog is shown.
    void SetMoveCommandsEnabled(bool firstUp, bool lastDown);

    // Every value at once.
    BarMaintenanceValues Values() const;
    void Preset(const BarMaintenanceValues& values);
    // After OK: ApplyBarMaintenance of the values. Nothing after Cancel.
    // True when applied.
    bool Apply(const BarMaintenanceCommands& commands) const;

    QPushButton* okButton() const { return okButton_; }
    QPushButton* cancelButton() const { return cancelButton_; }
    QPushButton* explainButton() const { return explainButton_; }
    QPushButton* fontButton() const { return fontButton_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormActivate();
    void ShowSampleFont();
    void UpdateFrequencyVisibility();
    void ChooseFont();

    Score& score_;
    EditSession& session_;
    TFont font_;
    bool moveUpEnabled_ = true;
    bool moveDownEnabled_ = true;

    QButtonGroup* operations_ = nullptr;
    QRadioButton* rbGotobarnumber_ = nullptr;
    QRadioButton* rbRenumberbars_ = nullptr;
    QRadioButton* rbmovebarup_ = nullptr;
    QRadioButton* rbmovebardown_ = nullptr;
    QRadioButton* rbcheckbar_ = nullptr;
    QGroupBox* rgHownumber_ = nullptr;
    QButtonGroup* positions_ = nullptr;
    QRadioButton* positionItems_[4] = {};
    QLabel* labbarnum_ = nullptr;
    QSpinBox* sebarnum_ = nullptr;
    QLabel* labfreq_ = nullptr;
    QComboBox* combfreq_ = nullptr;
    QCheckBox* cbboxed_ = nullptr;
    QGroupBox* fontGroup_ = nullptr;
    QLabel* labfont_ = nullptr;
    QPushButton* fontButton_ = nullptr;
    QPushButton* okButton_ = nullptr;
    QPushButton* cancelButton_ = nullptr;
    QPushButton* explainButton_ = nullptr;
};

