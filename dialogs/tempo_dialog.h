#pragma once

// "Tempo dialog": an absolute tempo (a note value with dots equals a number
// of beats per minute) or a relative one (a note value with dots equals
// another), with a picture of the mark and its Invisible tick. An absolute
// tempo of 0 is refused at OK.

#include "model/records.h"

#include <QDialog>

struct FrameSettings;
class QCheckBox;
class QGroupBox;
class QLabel;
class QListWidget;
class QSpinBox;
class TRadioGroup;

class Ttempodialog : public QDialog {
    Q_OBJECT

public:
    explicit Ttempodialog(const FrameSettings& settings, QWidget* parent = nullptr);

    // Unchosen lists give 255; extents are 0.
    TTempoData GetTempo() const;
    void SetTempo(const TTempoData& tempo);
    bool GetInvisible() const;
    void SetInvisible(bool on);

    TRadioGroup* typeGroup() const { return rbType_; }
    QListWidget* list(const char* name) const;
    QSpinBox* beatsPerMinute() const { return seBPM_; }
    QGroupBox* tempoBox() const { return gbBPM_; }
    QGroupBox* secondNoteBox() const { return gbNote2_; }
    QCheckBox* invisibleBox() const { return cbInvisible_; }
    const QImage& Picture() const { return picture_; }

protected:
    void done(int result) override;

private:
    void Refresh();
    void DrawPreview();

    const FrameSettings& settings_;
    TRadioGroup* rbType_ = nullptr;
    QListWidget* lbduration1_ = nullptr;
    QListWidget* lbdots1_ = nullptr;
    QListWidget* lbduration2_ = nullptr;
    QListWidget* lbdots2_ = nullptr;
    QSpinBox* seBPM_ = nullptr;
    QGroupBox* gbBPM_ = nullptr;
    QGroupBox* gbNote2_ = nullptr;
    QCheckBox* cbInvisible_ = nullptr;
    QLabel* impic_ = nullptr;
    QImage picture_;
    bool refreshing_ = false;
};
