#pragma once

// The picture the empty frame shows: a large one centred on the frame's
// colour, or for small frames a small one tiled over the whole area.

#include "model/colours.h"
#include "model/program_settings.h"

#include <QImage>
#include <QWidget>

#include <functional>
#include <string>

// The program's own pictures, drawn in one hue with light and dark parts;
// the frame recolours them at start-up. The large one is 340 x 270 pixels,
// the small tile 64 x 64.
QImage MakeStartPicture(bool large);

// Recolours the picture to the hue (0..239) in two tones around lightness
// 120.
QImage TwoTonePicture(const QImage& picture, int hue);

// Draws the edition caption as score text centred across the picture at
// y = 180 in the colour; the text metrics must be installed.
void DrawEditionCaption(QImage& picture, const std::string& caption, Colour colour, const ProgramOptions& options);

// The frame's client area while no score window is open. Its picture is
// made when it is first painted or asked for, not when it is set: a frame
// started on a score is covered by the score window before it is painted.
class TStartPictureArea : public QWidget {
    Q_OBJECT
public:
    explicit TStartPictureArea(QWidget* parent = nullptr);

    // Mode 1 centred on the colour, 3 tiled, 0 nothing; `make` makes the
    // picture, once.
    void SetPicture(std::function<QImage()> make, int mode, Colour background);
    const QImage& Picture() const;
    int Mode() const { return mode_; }

    // Where the picture goes in a client area of that size in mode 1.
    static QPoint CentredPosition(QSize client, QSize picture);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    mutable std::function<QImage()> make_;
    mutable QImage picture_;
    int mode_ = 0;
    Colour background_ = 0;
};
