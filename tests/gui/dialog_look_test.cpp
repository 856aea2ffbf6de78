/*
 * Checks the colours, the background picture and the width that dialogs get. Tiling is tested
 * first as a list of rectangles, then in grabbed pixels, using a picture in which each pixel's
 * colour gives its place. The look itself is applied to small dialogs built in the tests, and the
 * results are read mostly from palettes, with a grab where painting matters. The frame colour and
 * the dialog texture are program-wide, so the tests that change them share a fixture that puts
 * them back. The last test builds the program's dialogs and measures each against its title.
 */
#include "gui/every_dialog.h"

#include "widgets/dialog_look.h"
#include "widgets/program_values.h"
#include "widgets/window_frame.h"

#include <gtest/gtest.h>

#include <QDialog>
#include <QGuiApplication>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QSpinBox>
#include <QVBoxLayout>

#include <set>

namespace {

// A picture whose every pixel tells where in the picture it came from.
QImage PatternImage(int width, int height)
{
    // Red grows by 5 with each column and green by 5 with each row: pixel (39, 3) is red 195,
    // green 15. A copy shifted by a single pixel therefore shows.
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgb(x * 5, y * 5, 99));
    return image;
}

// A bare widget that calls TileFormBackground from its paintEvent, the one place where Qt lets a
// widget be painted on. It serves as a window or as a child, depending on `parent`.
class TiledForm : public QWidget {
public:
    explicit TiledForm(QImage texture, QWidget* parent = nullptr)
        : QWidget(parent)
        , texture_(std::move(texture))
    {
    }

protected:
    void paintEvent(QPaintEvent*) override { TileFormBackground(this, texture_); }

private:
    QImage texture_;
};

// Keeps the program-wide values of the dialog look as a test found them.
class DialogLook : public testing::Test {
protected:
    // The fixed frame colour lets the tests state exact results. The texture is only saved here; a
    // test that needs one sets it.
    void SetUp() override
    {
        savedColour_ = FrameColour;
        savedTexture_ = DialogTexture;
        FrameColour = 0xA66A62;
    }
    // Runs after a failed ASSERT too, so the next test still finds the old values.
    void TearDown() override
    {
        FrameColour = savedColour_;
        DialogTexture = savedTexture_;
    }

private:
    Colour savedColour_ = 0;
    QImage savedTexture_;
};

// The palette includes what a widget inherits from its parent, so a widget with no colour of its
// own answers with its parent's.
Colour WindowColourOf(const QWidget* widget)
{
    return FromQColor(widget->palette().color(QPalette::Window));
}

// Base is the colour an edit fills its text field with, as opposed to the window colour around it.
Colour BaseColourOf(const QWidget* widget)
{
    return FromQColor(widget->palette().color(QPalette::Base));
}

} // namespace

// Tiles are x, y, width and height, row by row, and the order counts. Across 100 pixels, tiles of
// 40 start at 0, 40 and 80, the last cut to 20; down 60 pixels they start at 0 and 40, the last
// again cut to 20.
TEST(DialogLookTiles, CoverTheClientAreaCuttingEdgeTiles)
{
    const std::vector<BackgroundTile> expected = {
        {0, 0, 40, 40}, {40, 0, 40, 40}, {80, 0, 20, 40}, {0, 40, 40, 20}, {40, 40, 40, 20}, {80, 40, 20, 20},
    };
    EXPECT_EQ(BackgroundTiles(100, 60, 40, 40), expected);

    // An exact fit adds no empty tiles.
    EXPECT_EQ(BackgroundTiles(80, 40, 40, 40), (std::vector<BackgroundTile>{{0, 0, 40, 40}, {40, 0, 40, 40}}));
    // A tile without width or height would never move on across the area, so the list is empty, as
    // it is for an area without width.
    EXPECT_TRUE(BackgroundTiles(100, 60, 0, 40).empty());
    EXPECT_TRUE(BackgroundTiles(100, 60, 40, 0).empty());
    EXPECT_TRUE(BackgroundTiles(0, 60, 40, 40).empty());
}

TEST(DialogLookTiles, PaintPlainCopiesOfTheBitmap)
{
    const QImage texture = PatternImage(40, 40);
    TiledForm form(texture);
    form.resize(100, 60);
    const QImage shot = form.grab().toImage();
    // A grab is in device pixels; on a scaled screen it would be larger and the points below would
    // miss their places.
    ASSERT_EQ(shot.size(), QSize(100, 60));
    // These take in both ends of the first tile and the cut tiles: (85, 10) must show texture
    // pixel (5, 10), and (99, 59) pixel (19, 19).
    const struct {
        int x, y;
    } points[] = {{0, 0}, {39, 39}, {45, 3}, {85, 10}, {99, 59}, {81, 41}};
    for (const auto& p : points)
        EXPECT_EQ(QColor(shot.pixel(p.x, p.y)), QColor(texture.pixel(p.x % 40, p.y % 40))) << p.x << "," << p.y;
}

TEST(DialogLookTiles, OnlyWindowsAreTiled)
{
    QWidget window;
    window.resize(60, 60);
    SetWidgetColour(&window, RGBOf(1, 2, 3));
    // The child's paintEvent runs during the grab, yet (15, 15), which lies inside it, must show
    // the window's colour. A tiled pixel would have blue 99, not 3.
    auto* child = new TiledForm(PatternImage(10, 10), &window);
    child->setGeometry(0, 0, 30, 30);
    const QImage shot = window.grab().toImage();
    EXPECT_EQ(QColor(shot.pixel(15, 15)), QColor(1, 2, 3));

    // The braces matter: with round brackets the line would declare a function. With no picture to
    // tile, the widget's own colour has to stay.
    TiledForm empty{QImage()};
    SetWidgetColour(&empty, RGBOf(4, 5, 6));
    empty.resize(20, 20);
    EXPECT_EQ(QColor(empty.grab().toImage().pixel(5, 5)), QColor(4, 5, 6));
}

TEST(DialogLookColours, ConversionsKeepRedInTheLowByte)
{
    // 0x0000FF is red here, where a QRgb would read it as blue. Likewise 98, 106, 166 are 0x62,
    // 0x6A, 0xA6 and join from the high byte down to 0xA66A62.
    EXPECT_EQ(ToQColor(0x0000FF), QColor(255, 0, 0));
    EXPECT_EQ(FromQColor(QColor(98, 106, 166)), 0xA66A62u);

    ColourBitmap bitmap(2, 1);
    bitmap.setPixel(0, 0, RGBOf(255, 0, 0));
    bitmap.setPixel(1, 0, RGBOf(1, 2, 3));
    const QImage image = ImageFromBitmap(bitmap);
    // The round trip alone would pass if both conversions swapped red and blue, so one pixel is
    // also checked in between.
    EXPECT_EQ(QColor(image.pixel(0, 0)), QColor(255, 0, 0));
    EXPECT_EQ(BitmapFromImage(image), bitmap);
}

TEST_F(DialogLook, DialogGroupBoxesAndPanelsTakeTheirColours)
{
    QDialog dialog;
    auto* layout = new QVBoxLayout(&dialog);
    auto* group = new QGroupBox("Group", &dialog);
    auto* panel = new QFrame(&dialog);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* tagged = new QFrame(&dialog);
    // This frame has no shape, but its tag makes it count as a panel. The line below is a QFrame
    // too and must not be filled.
    tagged->setProperty("tag", 1);
    auto* line = new QFrame(&dialog);
    line->setFrameShape(QFrame::HLine);
    auto* label = new QLabel("Label", &dialog);
    for (QWidget* w : std::initializer_list<QWidget*>{group, panel, tagged, line, label})
        layout->addWidget(w);
    // Taken before the look is applied, for the check that the label follows its dialog.
    const Colour labelBefore = WindowColourOf(label);

    ApplyDialogLook(&dialog);

    // Each channel lies halfway from the frame colour to 255, rounded down: 98 gives 176, 106
    // gives 180 and 166 gives 210. Group boxes and panels are lightened from this colour, not from
    // the frame colour.
    const Colour dialogColour = RGBOf(176, 180, 210);
    EXPECT_EQ(WindowColourOf(&dialog), dialogColour);
    EXPECT_EQ(WindowColourOf(group), LightenColour(dialogColour, 0.5));
    EXPECT_TRUE(group->autoFillBackground());
    EXPECT_EQ(WindowColourOf(panel), LightenColour(dialogColour, 0.25));
    EXPECT_EQ(WindowColourOf(tagged), LightenColour(dialogColour, 0.25));
    // Neither fills its background, so the dialog shows through; the label's palette still
    // changes, by inheritance.
    EXPECT_FALSE(line->autoFillBackground());
    EXPECT_FALSE(label->autoFillBackground());
    EXPECT_NE(WindowColourOf(label), labelBefore) << "a label shows the colour of its dialog";

    // The page layout dialog spares tagged panels.
    QDialog other;
    auto* spared = new QFrame(&other);
    spared->setProperty("tag", 3);
    auto* untagged = new QFrame(&other);
    // With the second argument true the tag works the other way round: the tagged frame is left
    // alone, and the one with neither tag nor shape takes the panel colour.
    ApplyDialogLook(&other, true);
    EXPECT_NE(WindowColourOf(spared), LightenColour(dialogColour, 0.25));
    EXPECT_FALSE(spared->autoFillBackground());
    EXPECT_EQ(WindowColourOf(untagged), LightenColour(dialogColour, 0.25));
}

TEST_F(DialogLook, PaintingTilesTheTextureAndColoursReadOnlyEdits)
{
    DialogTexture = PatternImage(16, 16);
    QDialog dialog;
    dialog.resize(50, 70);
    auto* readOnly = new QLineEdit(&dialog);
    readOnly->setReadOnly(true);
    readOnly->setGeometry(30, 50, 15, 15);
    auto* editable = new QLineEdit(&dialog);
    editable->setGeometry(30, 30, 15, 15);
    auto* spin = new QSpinBox(&dialog);
    spin->setReadOnly(true);
    spin->setGeometry(30, 10, 15, 15);
    const Colour editableBefore = BaseColourOf(editable);

    ApplyDialogLook(&dialog);
    ApplyDialogLook(&dialog); // a second call must not paint twice
    const QImage shot = dialog.grab().toImage();

    // This point is left of all the child widgets, so it shows bare background: 20 is 16 + 4 and
    // 37 is 32 + 5, hence texture pixel (4, 5).
    EXPECT_EQ(QColor(shot.pixel(20, 37)), QColor(DialogTexture.pixel(4, 5)));
    EXPECT_EQ(BaseColourOf(readOnly), ReadOnlyEditColour);
    EXPECT_EQ(ReadOnlyEditColour, RGBOf(175, 250, 175));
    EXPECT_EQ(BaseColourOf(editable), editableBefore);
    // A spin box holds a line edit that becomes read-only with it; that inner edit must not take
    // the colour.
    EXPECT_NE(BaseColourOf(spin->findChild<QLineEdit*>()), ReadOnlyEditColour);

    // Two calls of ApplyDialogLook must leave one painter object among the dialog's direct
    // children.
    int painters = 0;
    for (QObject* child : dialog.children())
        painters += child->objectName() == "dialogLookPainter";
    EXPECT_EQ(painters, 1);
}

TEST_F(DialogLook, ReadOnlyEditsOfOtherWindowsAreLeftAlone)
{
    QDialog dialog;
    // A child of `dialog` but a window of its own, so colouring the outer dialog has to stop here.
    // Declared second, it is destroyed first; otherwise its parent would delete an object on the
    // stack.
    QDialog nested(&dialog);
    auto* edit = new QLineEdit(&nested);
    edit->setReadOnly(true);
    const Colour before = BaseColourOf(edit);
    ColourReadOnlyEdits(&dialog, ReadOnlyEditColour);
    EXPECT_EQ(BaseColourOf(edit), before);
    ColourReadOnlyEdits(&nested, ReadOnlyEditColour);
    EXPECT_EQ(BaseColourOf(edit), ReadOnlyEditColour);
}

TEST_F(DialogLook, TextureIsAFixedGreyGrainTintedToTheFrameColour)
{
    const ColourBitmap texture = MakeTextureBitmap();
    ASSERT_EQ(texture.width, 64);
    ASSERT_EQ(texture.height, 64);
    // Built twice with equal pixels, so the grain does not change from one run to the next.
    EXPECT_EQ(MakeTextureBitmap(), texture);
    std::set<int> greys;
    for (Colour c : texture.pixels) {
        RGBBytes rgb = SplitRGB(c);
        // Equal channels mean plain grey, so whatever hue appears later comes from the tint.
        ASSERT_TRUE(rgb.red == rgb.green && rgb.green == rgb.blue);
        EXPECT_GE(rgb.red, 190);
        EXPECT_LE(rgb.red, 226);
        greys.insert(rgb.red);
    }
    EXPECT_GT(greys.size(), 8u) << "grain, not a flat grey";

    // Fills DialogTexture from the frame colour that SetUp fixed; TearDown puts the old texture
    // back.
    PrepareDialogTexture();
    ASSERT_EQ(DialogTexture.size(), QSize(64, 64));
    const int frameHue = RGBToHLS240(FrameColour).hue;
    const ColourBitmap tinted = BitmapFromImage(DialogTexture);
    // Samples from the first to the last of the 64 * 64 = 4096 pixels. The margins leave room for
    // rounding between bytes and hue, lightness and saturation. Lightness is compared with the
    // grey at the same place, so the grain must survive the tint.
    for (int i : {0, 100, 2000, 4095}) {
        HLS240 hls = RGBToHLS240(tinted.pixels[std::size_t(i)]);
        EXPECT_NEAR(hls.hue, frameHue, 2) << i;
        EXPECT_NEAR(hls.saturation, 50, 2) << i;
        EXPECT_NEAR(hls.lightness, RGBToHLS240(texture.pixels[std::size_t(i)]).lightness, 1) << i;
    }
}

// The window manager's title bar shows a dialog's whole title: every dialog
// is at least as wide as its title needs, also for a title given after the
// dialog took its look.
TEST(DialogTitles, EveryDialogIsWideEnoughForItsWholeTitle)
{
    DialogSetup setup;
    // The title bar shows the program's name after the title.
    const QString program = QGuiApplication::applicationDisplayName();
    // Set before any dialog is made, so both the dialogs and TitleWidth reckon with this name. The
    // loop has no ASSERT, so a dialog that is too narrow does not keep the old name from being
    // restored.
    QGuiApplication::setApplicationDisplayName("Scorvane 6");
    for (const auto& [name, make] : setup.EveryDialog()) {
        std::unique_ptr<QDialog> dialog = make();
        // A widget not yet sized starts at 640 by 480, wide enough to hide a fault; this brings it
        // down to what its content and minimum width ask for.
        dialog->adjustSize();
        EXPECT_GE(dialog->width(), TitleWidth(dialog->windowTitle()))
            << name << " \"" << dialog->windowTitle().toStdString() << "\"";
    }

    // Without content, only the title can make this dialog wide, and the title comes after the
    // look: the width has to follow the change.
    QDialog retitled;
    ApplyDialogLook(&retitled);
    retitled.setWindowTitle("A title given to the dialog once it had its look");
    retitled.adjustSize();
    EXPECT_GE(retitled.width(), TitleWidth(retitled.windowTitle()));
    QGuiApplication::setApplicationDisplayName(program);
}
