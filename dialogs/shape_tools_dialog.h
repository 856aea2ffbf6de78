#pragma once

// "Miscellaneous shapes": which shape shape mode places next. Shape codes
// 0 rectangle, 1 solid rectangle, 2 circle, 3 solid circle, 4 ellipse,
// 5 solid ellipse, 6 square, 7 solid square; colour 0 black, 1 white
// (erase). A shape button closes the window with OK; erasing is done only
// with solid shapes, so white disables the outline shapes.

#include <QDialog>

#include <cstdint>

class QPushButton;
class TRadioGroup;

class TToolsform : public QDialog {
    Q_OBJECT

public:
    explicit TToolsform(QWidget* parent = nullptr);

    std::uint8_t ShapeCode() const { return shape_; }
    std::uint8_t ColourChoice() const { return colour_; }

    QPushButton* ShapeButton(int code) const { return buttons_[code]; }
    TRadioGroup* colourGroup() const { return rgcolour_; }

private:
    void ColourChanged();

    QPushButton* buttons_[8] = {};
    TRadioGroup* rgcolour_ = nullptr;
    std::uint8_t shape_ = 0;
    std::uint8_t colour_ = 0;
};
