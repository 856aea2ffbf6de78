#pragma once

// The score window's optional rulers: one above the page and one at its
// left, 25 pixels deep, scaled in tenths of an inch or in millimetres from
// the page image's top-left corner, with a line that follows the pointer.

#include <QImage>
#include <QWidget>

// How deep each ruler is.
constexpr int RulerDepth = 25;

// Page-image pixels per inch (4 x 8 / staveSize) or per centimetre.
double RulerPixelsPerUnit(double staveSize, bool inches);
// Tick lengths by tick number: every tenth 20, every fifth 15, else 10.
int RulerTickLength(int tick);
// Where tick i stands from the page origin: round(i x unit / 10).
int RulerTickOffset(int tick, double unitPixels);
// Fills a ruler image white and draws its ticks and numbers (green, Arial
// 6) along its length; top: a horizontal ruler, else a vertical one.
void DrawRulerScale(QImage& image, bool top, double unitPixels);

// One ruler on screen: its image is drawn so that the image's origin lines
// up with the page image's corner (offset, in the ruler's own pixels), and
// the pointer's tracking line is drawn over it.
class TRulerView : public QWidget {
public:
    TRulerView(bool top, QWidget* parent);

    bool IsTop() const { return top_; }
    QImage& Image() { return image_; }
    const QImage& Image() const { return image_; }
    // Where the page origin lies along the ruler.
    void SetOrigin(int origin);
    int Origin() const { return origin_; }
    // The tracking line at a page position along the ruler; values of 0 or
    // below show none.
    void SetTracking(int position);
    int Tracking() const { return tracking_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    bool top_;
    QImage image_;
    int origin_ = 0;
    int tracking_ = -1;
};
