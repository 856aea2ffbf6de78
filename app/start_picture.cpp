/*
 * Draws the start picture in code, at two sizes, and shows it in a widget. MakeStartPicture gives
 * the plain image; TwoTonePicture can recolour it and DrawEditionCaption writes on it.
 * TStartPictureArea takes a function that makes the picture rather than the picture itself, and
 * calls it at the first paint that needs it, so a mode that shows no picture never pays for one.
 */
#include "app/start_picture.h"

#include "widgets/dialog_look.h"
#include "render/gui/score_text.h"

#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

namespace {

// Every part of the pictures is drawn in this hue; only lightness and
// saturation vary, so recolouring keeps the design.
constexpr int StartPictureHue = 160;

QColor StartPictureTone(int saturation, int lightness)
{
    return ToQColor(HLS240ToRGB(StartPictureHue, saturation, lightness));
}

// The point x, y is the centre of the head. Only the head is tilted: restore comes before the
// stem, which therefore stays upright in the caller's coordinates. Pen and brush are the caller's.
void StartPictureNote(QPainter& painter, double x, double y, bool stemUp)
{
    painter.save();
    painter.translate(x, y);
    painter.rotate(-20);
    painter.drawEllipse(QRectF(-6, -4.2, 12, 8.4));
    painter.restore();
    if (stemUp)
        painter.drawLine(QPointF(x + 5.4, y - 1), QPointF(x + 5.4, y - 30));
    else
        painter.drawLine(QPointF(x - 5.4, y + 1), QPointF(x - 5.4, y + 30));
}

void StartPictureLarge(QImage& image)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    QLinearGradient sky(0, 0, 0, image.height());
    sky.setColorAt(0, StartPictureTone(110, 215));
    sky.setColorAt(1, StartPictureTone(110, 150));
    painter.fillRect(image.rect(), sky);

    // A sheet of music, slightly turned, with one stave and a few notes.
    painter.save();
    // From here to the restore the origin is the sheet's centre, so the stave lines fall at -20,
    // -10, 0, 10 and 20.
    painter.translate(170, 74);
    painter.rotate(-3);
    painter.setPen(QPen(StartPictureTone(60, 90), 1.5));
    painter.setBrush(StartPictureTone(40, 232));
    painter.drawRoundedRect(QRectF(-140, -50, 280, 100), 6, 6);
    painter.setPen(QPen(StartPictureTone(80, 50), 1.2));
    for (int line = 0; line < 5; ++line)
        painter.drawLine(QPointF(-124, -20 + 10 * line), QPointF(124, -20 + 10 * line));
    painter.drawLine(QPointF(30, -20), QPointF(30, 20));
    painter.drawLine(QPointF(124, -20), QPointF(124, 20));
    painter.setBrush(StartPictureTone(80, 40));
    const double notes[][2] = {{-70, 15}, {-45, 5}, {-20, 0}, {5, -5}, {55, 10}, {80, 0}, {105, 20}};
    // Notes on or below the middle line, y 0, get stems up; of these only the one at -5 gets its
    // stem down.
    for (const auto& note : notes)
        StartPictureNote(painter, note[0], note[1], note[1] > -1);
    // A clef-like flourish at the start of the stave.
    QPainterPath clef;
    clef.moveTo(-108, 26);
    clef.cubicTo(-118, 10, -96, -4, -104, -30);
    clef.cubicTo(-110, -14, -116, 4, -102, 10);
    clef.cubicTo(-92, 14, -92, 0, -104, -2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(StartPictureTone(80, 40), 2.2));
    painter.drawPath(clef);
    painter.restore();

    // A dark ribbon down the left side; the edition caption takes its
    // colour from it.
    painter.setPen(Qt::NoPen);
    painter.setBrush(StartPictureTone(110, 70));
    painter.drawRoundedRect(QRectF(22, 150, 28, 62), 4, 4);

    QFont title("Serif", 26, QFont::Bold);
    // The pixel size replaces the 26 points, so the title keeps its size at any screen resolution.
    title.setPixelSize(34);
    painter.setFont(title);
    painter.setPen(StartPictureTone(120, 45));
    painter.drawText(QRect(0, 134, image.width(), 40), Qt::AlignHCenter | Qt::AlignVCenter,
                     QStringLiteral("Scorvane 6"));
    // The darker band that carries the edition caption and the bottom edge.
    painter.fillRect(QRect(0, 212, image.width(), 58), StartPictureTone(100, 110));
    painter.setPen(QPen(StartPictureTone(100, 70), 2));
    painter.drawLine(0, 212, image.width(), 212);
}

void StartPictureSmall(QImage& image)
{
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillRect(image.rect(), StartPictureTone(90, 190));
    painter.setPen(QPen(StartPictureTone(70, 165), 1));
    for (int line = 0; line < 5; ++line)
        painter.drawLine(0, 22 + 5 * line, 64, 22 + 5 * line);
    painter.setBrush(StartPictureTone(90, 140));
    painter.setPen(QPen(StartPictureTone(90, 140), 1));
    StartPictureNote(painter, 20, 37, true);
    StartPictureNote(painter, 44, 27, false);
}

} // namespace

QImage MakeStartPicture(bool large)
{
    // A new QImage holds undefined pixels; both drawing functions start by filling the whole of
    // it.
    QImage image(large ? QSize(340, 270) : QSize(64, 64), QImage::Format_RGB32);
    if (large)
        StartPictureLarge(image);
    else
        StartPictureSmall(image);
    return image;
}

QImage TwoTonePicture(const QImage& picture, int hue)
{
    ColourBitmap bitmap = BitmapFromImage(picture);
    TwoToneBitmap(bitmap, hue, hue, 120);
    return ImageFromBitmap(bitmap);
}

void DrawEditionCaption(QImage& picture, const std::string& caption, Colour colour, const ProgramOptions& options)
{
    const TFont font{"Comic Sans MS", 20, 0, 1};
    // Each half is rounded down: in a picture 340 wide a text of 101 starts at 170 - 50 = 120.
    const int x = picture.width() / 2 - ScoreTextWidth(font, caption) / 2;
    DrawScoreText(picture, caption, font, x, 180, colour, 1, false, false, options);
}

TStartPictureArea::TStartPictureArea(QWidget* parent)
    : QWidget(parent)
{
    setObjectName("backimage");
    // Qt no longer clears the widget before painting, so paintEvent has to cover all of it.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TStartPictureArea::SetPicture(std::function<QImage()> make, int mode, Colour background)
{
    make_ = std::move(make);
    // Dropped so that an empty make leaves no picture instead of the previous one.
    picture_ = QImage();
    mode_ = mode;
    background_ = background;
    update();
}

const QImage& TStartPictureArea::Picture() const
{
    // Clearing make_ lets it run once per SetPicture; later calls return the kept image.
    if (make_) {
        picture_ = make_();
        make_ = nullptr;
    }
    return picture_;
}

QPoint TStartPictureArea::CentredPosition(QSize client, QSize picture)
{
    // Sits 25 pixels above the middle: 340 by 270 in 800 by 600 lands at 230, 140. A client much
    // smaller than the picture gives negative values, which cut its edges.
    return {client.width() / 2 - picture.width() / 2, client.height() / 2 - picture.height() / 2 - 25};
}

void TStartPictureArea::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QImage& picture = mode_ == 1 || mode_ == 3 ? Picture() : picture_;
    // A null picture in mode 3 falls through to the plain background.
    if (mode_ == 3 && !picture.isNull()) {
        for (const BackgroundTile& tile : BackgroundTiles(width(), height(), picture.width(), picture.height()))
            painter.drawImage(QPoint(tile.x, tile.y), picture, QRect(0, 0, tile.width, tile.height));
        return;
    }
    painter.fillRect(rect(), ToQColor(background_));
    if (mode_ == 1 && !picture.isNull())
        painter.drawImage(CentredPosition(size(), picture.size()), picture);
}
