#pragma once

// The score's own options, as the options dialog's Score page shows them:
// pulse, spacing, first page and bar numbers, bagpipe music, quarter tones,
// naturals at key changes and the full-bar rest. Every value is saved with
// the score; the options dialog passes them through and this frame only
// converts between its controls and the values.

#include <QWidget>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TRadioGroup;

class TFrameScoreOpts : public QWidget {
    Q_OBJECT

public:
    explicit TFrameScoreOpts(QWidget* parent = nullptr);

    // Item index 0..5 (semibreve .. demisemiquaver).
    int GetPulseIndex() const;
    void SetPulseIndex(int index);
    // 1..5; 0 while no item is chosen.
    int GetSpacing() const;
    void SetSpacing(int value);
    int GetFirstPageNumber() const;
    void SetFirstPageNumber(int number);
    int GetFirstBarNumber() const;
    void SetFirstBarNumber(int number);
    bool GetBagpipeMusic() const;
    void SetBagpipeMusic(bool on);
    bool GetQuarterTones() const;
    void SetQuarterTones(bool on);
    bool GetWithNaturals() const;
    void SetWithNaturals(bool on);
    // Nonzero chooses the semibreve (first item), 0 the breve.
    void SetFullBarRest(int semibreve);
    // Rewords the pulse and full-bar rest groups (the choices stay) and
    // recolours the frame from the frame window's colour.
    void SetTerminology(bool british);

    TRadioGroup* pulseGroup() const { return pulse_; }
    TRadioGroup* spacingGroup() const { return spacing_; }
    TRadioGroup* fullBarRestGroup() const { return fullBarRest_; }
    QSpinBox* firstPageEdit() const { return firstPage_; }
    QSpinBox* firstBarEdit() const { return firstBar_; }
    QCheckBox* bagpipeBox() const { return bagpipe_; }
    QCheckBox* quarterTonesBox() const { return quarterTones_; }
    QCheckBox* naturalsBox() const { return naturals_; }
    QPushButton* pageLayoutButton() const { return pageLayout_; }

private:
    TRadioGroup* pulse_ = nullptr;
    TRadioGroup* spacing_ = nullptr;
    TRadioGroup* fullBarRest_ = nullptr;
    QSpinBox* firstPage_ = nullptr;
    QSpinBox* firstBar_ = nullptr;
    QCheckBox* bagpipe_ = nullptr;
    QCheckBox* quarterTones_ = nullptr;
    QCheckBox* naturals_ = nullptr;
    QPushButton* pageLayout_ = nullptr;
};
