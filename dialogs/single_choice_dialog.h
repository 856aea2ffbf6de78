#pragma once

// "Dialog": one radio choice for the object in hand before it is placed,
// with a small picture of it: the kind of bar line, the time symbol of the
// time signature tool, or the thickness of a line, hairpin or curve (a
// curve also offers "Dotted"). It reads its starting choice from the object
// and OK writes the choice back into it; it never touches the score.

#include "model/records.h"
#include "window/tool_choice.h"

#include <QDialog>
#include <QImage>

struct FrameSettings;
class QCheckBox;
class QLabel;
class TRadioGroup;

class TSingleDialog : public QDialog {
    Q_OBJECT

public:
    // The object is changed on OK only; nextCurveDotted is the curve tool's
    // flag that OK sets from the "Dotted" box. The picture is drawn with the
    // settings, on their paper colour.
    TSingleDialog(TScoreObject& object, bool& nextCurveDotted, const FrameSettings& settings, QWidget* parent = nullptr);

    TToolChoiceMode Mode() const { return mode_; }
    int HelpContext() const { return helpContext_; }
    TRadioGroup* group() const { return group_; }
    QCheckBox* dottedBox() const { return cbdotted_; }
    const QImage& Picture() const { return picture_; }

protected:
    void done(int result) override;

private:
    void ShowImage();

    TScoreObject& object_;
    bool& nextCurveDotted_;
    const FrameSettings& settings_;
    TToolChoiceMode mode_;
    int helpContext_ = 0;
    TRadioGroup* group_ = nullptr;
    QCheckBox* cbdotted_ = nullptr;
    QLabel* image_ = nullptr;
    QImage picture_;
};
