#pragma once

// "Note Attributes": the attributes of the selected notes and rests on six
// pages. The dialog only maps its widgets to answers: Preset fills them
// from attrcmd::NotePresets (window/attribute_commands.h) in a fixed order
// whose reactions matter (a later preset overrides what an earlier one's
// reaction chose), Answers reads them, and the caller writes them.
//
// Every attribute group but the two beam counts ends in a "No change" item;
// with one object selected those items go as the presets finish. Choosing
// an item from code runs the same reaction as the user's click, except for
// the duration list.

#include <QDialog>

#include <cstdint>

class QCheckBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QSpinBox;
class QTabWidget;
class TRadioGroup;

namespace attrcmd {
struct TNotePresets;
struct TNoteAnswers;
}

class TNoteAttForm : public QDialog {
    Q_OBJECT

public:
    // Its words are in the wording chosen (terminology 0 British, 1 American).
    explicit TNoteAttForm(std::uint8_t terminology, QWidget* parent = nullptr);

    void Preset(const attrcmd::TNotePresets& presets);
    attrcmd::TNoteAnswers Answers() const;

    // The page shown first (an index among all six pages).
    void SetPage(int page);
    int Page() const;

    int GetDuration() const;
    void SetDuration(int d);
    int GetStem() const;
    void SetStem(int stem);
    int GetDots() const;
    void SetDots(int dots);
    int GetStemLengthAdjust() const;
    void SetStemLengthAdjust(int amount);
    int GetHeadStyle() const;
    void SetHeadStyle(int head);
    int GetAccent() const;
    int GetSize() const;
    void SetSize(int size);
    int GetStaccato() const;
    int GetTie() const;
    int GetSlur() const;
    int GetFlatTie() const;
    void SetFlatTie(int value);
    int GetDottedTie() const;
    void SetDottedTie(int value);
    int GetBeamed() const;
    int GetFlatBeam() const;
    int GetPrincipalBeam() const;
    int GetAutoShorten() const;
    int GetHeadColour() const;
    int GetSound() const;
    int GetBeamTremolo() const;
    int GetBeamTremoloCount() const;
    void SetBeamTremoloCount(int count);
    int GetStemTremolo() const;
    int GetStemTremoloCount() const;
    void SetStemTremoloCount(int count);
    bool DurationModified() const;
    void SetModifyDuration(bool on);
    // n in the low byte, m in the high byte; 1:1 for a text that is no
    // ratio or has a number outside 1 to 63.
    std::uint16_t GetDurationModification() const;
    void SetDurationModification(std::uint16_t ratio);

    void AllowBeams(bool allow);
    void AllowBeamTremolo(bool allow);
    void AllowStemTremolo(bool allow);

    TRadioGroup* group(const char* name) const;
    QListWidget* durationList() const { return lbduration_; }
    QTabWidget* pages() const { return pages_; }
    QRadioButton* sizeButton(int index) const { return sizeButtons_[index]; }
    QCheckBox* noStemLengthChange() const { return cbnostemlenchange_; }
    QSpinBox* stemLength() const { return selengthinc_; }
    QCheckBox* modifyBox() const { return cbdurationmod_; }
    QLineEdit* ratioEdit() const { return edDurationMod_; }
    QLabel* ratioLabel() const { return labdurationmod_; }
    QPushButton* tripletButton() const { return butmaketripet_; }
    // The user clicked a row of the duration list.
    void DurationClicked(int row);

private:
    TRadioGroup* Group(const char* name, const QString& caption, const QStringList& items, int columns = 1);
    void RatioEdited();
    void RemoveNoChangeItems();

    QTabWidget* pages_ = nullptr;
    QListWidget* lbduration_ = nullptr;
    TRadioGroup *rgstem_, *rgDots_, *rgTie_, *rgSlur_, *rgFlattie_, *rgdottie_;
    TRadioGroup *rgBeamed_, *rgprinbeam_, *rgFlatbeam_;
    TRadioGroup *rgAccent_, *rgStaccato_, *rgSound_;
    TRadioGroup* rgautoshorten_;
    TRadioGroup *rgHead_, *rgfwh_;
    TRadioGroup *rgbeamtrem_, *rgbeamtremcount_, *rgStemtrem_, *rgStemtremcount_;
    QWidget* gbbeamtrem_ = nullptr;
    QWidget* gbstemtrem_ = nullptr;
    QRadioButton* sizeButtons_[4] = {};
    QSpinBox* selengthinc_ = nullptr;
    QCheckBox* cbnostemlenchange_ = nullptr;
    QCheckBox* cbdurationmod_ = nullptr;
    QLineEdit* edDurationMod_ = nullptr;
    QLabel* labdurationmod_ = nullptr;
    QPushButton* butmaketripet_ = nullptr;
    QPushButton* bbguide_ = nullptr;
};
