#pragma once

// "Line Properties": thickness, type, dash segment and gap, and the legs or
// arrows at the ends of every selected line; with nothing selected it sets
// the defaults for new lines. Codes as in window/drawn_attribute_commands.h;
// the "no change" answers are thickness 127, type 4, segment and gap 0.
// The legs are written only when "Allow leg change" is ticked. The preset
// buttons (first- and second-time bars, tuplets) say which leg-length
// memory the caller keeps the length in.

#include "window/drawn_attribute_commands.h"

#include <QDialog>
#include <QImage>

class QCheckBox;
class QGroupBox;
class QLabel;
class QPushButton;
class QSpinBox;
class TRadioGroup;
struct FrameSettings;

class TLineDialog : public QDialog {
    Q_OBJECT

public:
    // The presets' leg lengths and the preview's colours come from
    // `settings`, which outlives the dialog.
    TLineDialog(const FrameSettings& settings, int selectedCount, QWidget* parent = nullptr);

    // Sets the groups in the order the presets rely on.
    void Preset(const attrcmd::TLinePresets& presets);
    attrcmd::TLineAnswers Answers() const;
    attrcmd::TLegKind LegKind() const;

    int GetThickness() const;
    void SetThickness(int thickness);
    int GetLineType() const;
    void SetLineType(int type);
    int GetSegmentSize() const;
    void SetSegmentSize(int size);
    int GetGapSize() const;
    void SetGapSize(int size);
    int GetLegLength() const;
    void SetLegLength(int length);
    int GetEndCode() const;
    void SetEndCode(int code);
    int GetLegDirection() const;
    void SetLegDirection(int direction);
    int GetArrowDirection() const;
    // 0 legs; any other value arrows (and chooses that end item until
    // SetEndCode replaces it).
    void SetEnds(int arrows);
    bool GetAllowLegChange() const;
    void SetAllowLegChange(bool on);
    bool ArrowMode() const { return arrows_; }

    TRadioGroup* group(const char* name) const;
    QPushButton* button(const char* name) const;
    QSpinBox* spin(const char* name) const;
    QGroupBox* dashBox() const { return gbDash_; }
    const QImage& Picture() const { return picture_; }

private:
    void SetMode(bool arrows);
    void Preset(int ends, int legLength, int lineType, bool timeBar, int gap);
    void TypeChanged();
    void DrawPreview();

    const FrameSettings& settings_;
    TRadioGroup* rglinethick_ = nullptr;
    TRadioGroup* rgLinetype_ = nullptr;
    TRadioGroup* rgcompass_ = nullptr;
    TRadioGroup* rgEnd_ = nullptr;
    QGroupBox* gbDash_ = nullptr;
    QGroupBox* gblegs_ = nullptr;
    QSpinBox* seseg_ = nullptr;
    QSpinBox* seGap_ = nullptr;
    QSpinBox* seLeg_ = nullptr;
    QLabel* legLabel_ = nullptr;
    QLabel* segLabel_ = nullptr;
    QLabel* gapLabel_ = nullptr;
    QCheckBox* cbLegChange_ = nullptr;
    QPushButton* sbarrows_ = nullptr;
    QPushButton* sblegs_ = nullptr;
    QPushButton* presets_[3] = {};
    QLabel* imshow_ = nullptr;
    QImage picture_;
    bool arrows_ = false;
    // The direction chosen last in each mode, restored on switching back.
    int legIndex_ = 0;
    int arrowIndex_ = 0;
    bool timeBar_ = false;
    bool preset_ = false;
};
