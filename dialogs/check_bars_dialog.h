#pragma once

// "Check bar lengths": which staves the bar-length check covers (0 this
// page, 1 the whole score) and whether braced staves (a keyboard part on
// two staves) count as one part. Choosing an extent presets the part
// choice from the staves it covers; the caller runs the check.

#include <QDialog>

#include <cstdint>

class TRadioGroup;
struct Score;

class Tformcheckbars : public QDialog {
    Q_OBJECT

public:
    // The part choice is preset from the braces of `score`; "This page" is
    // `page`, the page shown.
    // Its words are in the wording chosen (terminology 0 British, 1 American).
    Tformcheckbars(Score& score, std::uint16_t page, std::uint8_t terminology, QWidget* parent = nullptr);

    // 0 this page, 1 whole score.
    std::uint8_t GetExtent() const;
    bool GetSeparateParts() const;
    void SetSeparateParts(bool separate);
    // Braced staves count as one part when a brace joins two of staves
    // first..last.
    void PresetPartType(int first, int last);

    TRadioGroup* extentGroup() const { return rgExtent_; }
    TRadioGroup* partTypeGroup() const { return rgparttype_; }

private:
    Score& score_;
    TRadioGroup* rgExtent_ = nullptr;
    TRadioGroup* rgparttype_ = nullptr;
};
