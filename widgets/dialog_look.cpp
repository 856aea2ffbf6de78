/*
 * Gives dialogs their common look: background colours, a tiled texture, tinted read-only edits, a
 * fitted title and the F1 key. ApplyDialogLook colours the widgets once and installs an event
 * filter, which repeats the texture and the edit colours at each paint. The texture comes from
 * DialogTexture, which PrepareDialogTexture makes from fixed noise and FrameColour. The
 * conversions between Qt's images and colours and the program's own serve both sides.
 */
#include "widgets/dialog_look.h"
#include "widgets/window_frame.h"

#include "widgets/dialog_help.h"
#include "widgets/program_values.h"

#include <QAbstractSpinBox>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGroupBox>
#include <QLineEdit>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <cstdint>

namespace {

// Children of nested windows belong to those windows, not to this one.
bool LookOwnedBy(const QWidget* widget, const QWidget* form)
{
    // The form has to be a window itself; for an embedded widget no child would match.
    return widget->window() == form;
}

int ScreenBitsPerPixel(const QWidget* widget)
{
    const QScreen* screen = widget->screen();
    // A widget without a screen is treated as one on a 24-bit screen.
    return screen ? screen->depth() : 24;
}

// Tiles the texture and colours the read-only edits whenever the dialog
// paints, before the dialog's own paint handler draws on top.
class DialogLookPainter : public QObject {
public:
    // As a child of the dialog the painter is destroyed with it. Its name is what ApplyDialogLook
    // searches for before adding one.
    explicit DialogLookPainter(QWidget* dialog)
        : QObject(dialog)
    {
        setObjectName(Name);
    }

    static constexpr const char* Name = "dialogLookPainter";

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (watched != parent())
            return false;
        auto* dialog = static_cast<QWidget*>(watched);
        if (event->type() == QEvent::Paint) {
            TileFormBackground(dialog, DialogTexture);
            ColourReadOnlyEdits(dialog, ReadOnlyEditColour);
        } else if (event->type() == QEvent::WindowTitleChange || event->type() == QEvent::Show) {
            // The title is fitted again when it changes and when the dialog is shown, as either
            // can come after ApplyDialogLook.
            FitWindowTitle(*dialog);
        }
        // False lets the event go on to the dialog, whose own painting then lands on top of the
        // texture.
        return false;
    }

    // The window manager's title bar shows the whole title.
    static void FitWindowTitle(QWidget& dialog)
    {
        if (dialog.isWindow() && !dialog.windowTitle().isEmpty())
            FitTitle(dialog);
    }
};

} // namespace

// Covers the client area from its top left corner, cutting the tiles at the right and bottom
// edges. An area of 100 by 50 with a bitmap of 64 by 64 gives two tiles: 64 by 50 at x 0, and 36
// by 50 at x 64.
std::vector<BackgroundTile> BackgroundTiles(int clientWidth, int clientHeight, int bitmapWidth, int bitmapHeight)
{
    std::vector<BackgroundTile> tiles;
    // Also keeps the divisions below from dividing by zero.
    if (bitmapWidth <= 0 || bitmapHeight <= 0 || clientWidth <= 0 || clientHeight <= 0)
        return tiles;
    for (int row = 0; row <= clientHeight / bitmapHeight + 1; ++row)
        for (int column = 0; column <= clientWidth / bitmapWidth + 1; ++column) {
            int x = bitmapWidth * column;
            int y = bitmapHeight * row;
            // The loops run past the edge on purpose; a tile that would start on or beyond it is
            // dropped here, so no tile has an empty size.
            if (x >= clientWidth || y >= clientHeight)
                continue;
            tiles.push_back({x, y, std::min(bitmapWidth, clientWidth - x), std::min(bitmapHeight, clientHeight - y)});
        }
    return tiles;
}

QColor ToQColor(Colour colour)
{
    RGBBytes rgb = SplitRGB(colour);
    return QColor(rgb.red, rgb.green, rgb.blue);
}

Colour FromQColor(const QColor& colour)
{
    // A colour held in another model, such as HSV, is converted first. The alpha is dropped.
    QColor rgb = colour.toRgb();
    return RGBOf(std::uint8_t(rgb.red()), std::uint8_t(rgb.green()), std::uint8_t(rgb.blue()));
}

ColourBitmap BitmapFromImage(const QImage& image)
{
    // In this format each pixel is one QRgb, which the cast of the scan line below relies on. A
    // null image has no rows, so nothing is copied.
    QImage source = image.convertToFormat(QImage::Format_RGB32);
    ColourBitmap bitmap(source.width(), source.height());
    for (int y = 0; y < source.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(source.constScanLine(y));
        for (int x = 0; x < source.width(); ++x)
            bitmap.setPixel(x, y, RGBOf(std::uint8_t(qRed(line[x])), std::uint8_t(qGreen(line[x])),
                                        std::uint8_t(qBlue(line[x]))));
    }
    return bitmap;
}

QImage ImageFromBitmap(const ColourBitmap& bitmap)
{
    QImage image(bitmap.width, bitmap.height, QImage::Format_RGB32);
    for (int y = 0; y < bitmap.height; ++y) {
        // Each row is fetched by itself, so the code does not depend on how the rows are laid out
        // in memory.
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < bitmap.width; ++x) {
            RGBBytes rgb = SplitRGB(bitmap.pixel(x, y));
            line[x] = qRgb(rgb.red, rgb.green, rgb.blue);
        }
    }
    return image;
}

void TileFormBackground(QWidget* form, const QImage& bitmap)
{
    if (!form || !form->isWindow() || bitmap.isNull())
        return;
    std::vector<BackgroundTile> tiles = BackgroundTiles(form->width(), form->height(), bitmap.width(), bitmap.height());
    if (tiles.empty())
        return;
    // Qt lets a widget be painted only during its paint event, so this may be called only from
    // there, as the event filter does.
    QPainter painter(form);
    // The texture's pixels replace what is there instead of being blended with it.
    painter.setCompositionMode(QPainter::CompositionMode_Source);
    for (const BackgroundTile& tile : tiles)
        painter.drawImage(QPoint(tile.x, tile.y), bitmap, QRect(0, 0, tile.width, tile.height));
}

void ColourReadOnlyEdits(QWidget* form, Colour colour)
{
    if (!form)
        return;
    QColor wanted = ToQColor(colour);
    // The search goes through all levels and so also finds the edits of nested windows, which the
    // ownership test leaves out.
    for (QLineEdit* edit : form->findChildren<QLineEdit*>()) {
        // The edit lines inside spin and combo boxes are parts of those.
        QObject* owner = edit->parent();
        if (!edit->isReadOnly() || !LookOwnedBy(edit, form) || qobject_cast<QAbstractSpinBox*>(owner)
            || qobject_cast<QComboBox*>(owner))
            continue;
        // Only real changes, since a palette change asks for another paint.
        if (edit->palette().color(QPalette::Base) == wanted)
            continue;
        QPalette palette = edit->palette();
        palette.setColor(QPalette::Base, wanted);
        edit->setPalette(palette);
    }
}

void SetWidgetColour(QWidget* widget, Colour colour)
{
    if (!widget)
        return;
    QPalette palette = widget->palette();
    palette.setColor(QPalette::Window, ToQColor(colour));
    widget->setPalette(palette);
    // A child widget does not paint its window colour by itself, so without this the new palette
    // would not show. A window fills its background anyway.
    if (!widget->isWindow())
        widget->setAutoFillBackground(true);
}

void ApplyDialogLook(QWidget* dialog, bool spareTaggedPanels)
{
    if (!dialog)
        return;
    Colour colour = DialogColour(FrameColour, ScreenBitsPerPixel(dialog));
    SetWidgetColour(dialog, colour);
    Colour groupColour = LightenColour(colour, 0.5);
    Colour panelColour = LightenColour(colour, 0.25);
    for (QGroupBox* group : dialog->findChildren<QGroupBox*>())
        if (LookOwnedBy(group, dialog))
            SetWidgetColour(group, groupColour);
    // Panels are plain frames; labels, scroll areas and other widgets built
    // on frames are not.
    for (QFrame* panel : dialog->findChildren<QFrame*>()) {
        // The class has to be QFrame exactly. A subclass declared without Q_OBJECT reports
        // QFrame's meta-object and is coloured as a panel too.
        if (panel->metaObject() != &QFrame::staticMetaObject || !LookOwnedBy(panel, dialog))
            continue;
        // These frames are separator lines, not areas to fill.
        if (panel->frameShape() == QFrame::HLine || panel->frameShape() == QFrame::VLine)
            continue;
        // A panel without a tag reads as 0 and is coloured either way.
        if (spareTaggedPanels && panel->property("tag").toInt() != 0)
            continue;
        SetWidgetColour(panel, panelColour);
    }
    // Repeating the call, for instance after FrameColour changes, recolours the widgets without
    // stacking up a second filter.
    if (!dialog->findChild<QObject*>(DialogLookPainter::Name, Qt::FindDirectChildrenOnly))
        dialog->installEventFilter(new DialogLookPainter(dialog));
    DialogLookPainter::FitWindowTitle(*dialog);
    InstallDialogHelpKey(dialog);
}

ColourBitmap MakeTextureBitmap()
{
    constexpr int size = 64;
    // A fixed xorshift sequence, so the texture never changes between runs.
    std::uint32_t state = 0x2545F491u;
    // The state must not start at zero, because the shifts would keep it there and each number
    // would be the same.
    auto next = [&state] {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return state;
    };
    std::vector<int> noise(size * size);
    // Each value lies between -12 and 12.
    for (int& n : noise)
        n = int(next() % 25) - 12;
    // Adding the size before the remainder keeps the index from going negative: x = -1 reads
    // column 63, and x = 64 reads column 0.
    auto at = [&noise](int x, int y) { return noise[std::size_t(((y + size) % size) * size + (x + size) % size)]; };
    // Softening with wrapped neighbours turns the noise into grain and keeps
    // the tile seamless.
    ColourBitmap bitmap(size, size);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // The weights add up to 8, so dividing by 8 gives an average between -12 and 12. The
            // grey therefore stays between 196 and 220 and cannot overflow its byte.
            int sum = 4 * at(x, y) + at(x - 1, y) + at(x + 1, y) + at(x, y - 1) + at(x, y + 1);
            auto grey = std::uint8_t(208 + sum / 8);
            bitmap.setPixel(x, y, RGBOf(grey, grey, grey));
        }
    return bitmap;
}

// DialogTexture holds the tint of the FrameColour in force now, so a later change of that colour
// shows in the texture only after another call. Open dialogs pick up the new image at their next
// paint.
void PrepareDialogTexture()
{
    ColourBitmap texture = MakeTextureBitmap();
    TintBitmap(texture, FrameColour, 50);
    DialogTexture = ImageFromBitmap(texture);
}
