#pragma once

// "Line Legs Dialog" ("Line Arrows Dialog" with arrows): the legs or arrow
// heads at the ends of the line in hand, with a preview. Directions of legs
// 1 down, 2 up, 3 left, 4 right; arrow types 1 very sharp .. 4 blunt; 0
// when no end is chosen.

#include "window/drawn_attribute_commands.h"

#include <QDialog>
#include <QImage>

class QLabel;
class QPushButton;
class QSpinBox;
class TRadioGroup;

struct FrameSettings;

class Tlegdialog : public QDialog {
    Q_OBJECT

public:
    // The preview is drawn with the settings; the first- and second-time bar
    // presets take their time bars' leg length.
    explicit Tlegdialog(const FrameSettings& settings, QWidget* parent = nullptr);

    void Preset(const attrcmd::TLegAnswers& presets, int thickness);
    attrcmd::TLegAnswers Answers() const;

    bool HasLeftEnd() const;
    bool HasRightEnd() const;
    void SetEndCode(int code);
    int GetDirection() const;
    void SetDirection(int direction);
    int GetArrowDirection() const;
    // 0 legs, any other value arrows.
    void SetEnds(int arrows);
    int GetLength() const;
    void SetLength(int length);
    // The pen width of the preview line: the line's thickness.
    void SetArrowType(int width);
    // A first- or second-time bar preset was chosen: the caller keeps the
    // length as that of time bars.
    bool TimeBar() const { return timeBar_; }
    bool ArrowMode() const { return arrows_; }

    TRadioGroup* group(const char* name) const;
    QPushButton* button(const char* name) const;
    const QImage& Picture() const { return picture_; }

private:
    void SetMode(bool arrows);
    void TimeBarPreset(int endCode);
    void DrawPreview();

    const FrameSettings& settings_;
    TRadioGroup* rgcompass_ = nullptr;
    TRadioGroup* rgEnd_ = nullptr;
    QSpinBox* seLength_ = nullptr;
    QPushButton* sbArrows_ = nullptr;
    QPushButton* sbLegs_ = nullptr;
    QPushButton* bb1bar_ = nullptr;
    QPushButton* bb2bar_ = nullptr;
    QLabel* imshow_ = nullptr;
    QImage picture_;
    int penWidth_ = 1;
    bool arrows_ = false;
    int legIndex_ = 0;
    int arrowIndex_ = 0;
    bool timeBar_ = false;
};
