/*
 * Offers one radio choice for an object held by the caller and draws a small picture to go with
 * it. The object's kind decides the mode, and ToolChoiceLook supplies the caption, items, columns
 * and picture colour. Each click on the group calls ShowImage, which redraws the picture from the
 * current item. Nothing is written until done receives Accepted, when ApplyToolChoice gets the
 * chosen index and the dotted answer.
 */
#include "dialogs/single_choice_dialog.h"

#include "model/colours.h"
#include "model/frame.h"
#include "model/score.h"
#include "render/gui/canvas.h"
#include "render/gui/draw_glyph.h"
#include "render/gui/draw_staves.h"
#include "render/gui/styled_lines.h"
#include "render/gui/surface.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int PictureWidth = 100;
constexpr int PictureHeight = 64;
// The picture's five stave lines, and where a glyph stands on them.
constexpr int FirstLineY = 16;
// The stave lines stop here, well short of the picture's width of 100.
constexpr int LinesRight = 40;
constexpr int GlyphX = 20;

QStringList ItemsOf(const TToolChoiceLook& look)
{
    QStringList items;
    for (const std::string& item : look.items)
        items << QString::fromStdString(item);
    return items;
}

} // namespace

// The object, the flag and the settings are kept as references, so they must all outlive the
// dialog. The mode is worked out once, on the assumption that the object's kind stays the same
// while the dialog is open.
TSingleDialog::TSingleDialog(TScoreObject& object, bool& nextCurveDotted, const FrameSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      object_(object), nextCurveDotted_(nextCurveDotted), settings_(settings), mode_(ToolChoiceModeOf(object)),
      picture_(PictureWidth, PictureHeight, QImage::Format_RGB32)
{
    setWindowTitle("Dialog");
    setObjectName("TSingleDialog");
    const TToolChoiceLook look = ToolChoiceLook(object_);
    helpContext_ = look.helpContext;
    // F1 opens the topic of the choice being made.
    setProperty("helpContext", helpContext_);

    group_ = new TRadioGroup("RadioGroup1", QString::fromStdString(look.caption), ItemsOf(look), look.columns, this);
    SetWidgetColour(group_, 0xFFFFFF);
    image_ = new QLabel(this);
    image_->setObjectName("Image1");
    auto* bevel = new QFrame(this);
    bevel->setObjectName("Bevel1");
    bevel->setFrameShape(QFrame::Box);
    bevel->setFrameShadow(QFrame::Sunken);
    auto* bevelLayout = new QVBoxLayout(bevel);
    bevelLayout->addWidget(image_);
    cbdotted_ = new QCheckBox("&Dotted", this);
    cbdotted_->setObjectName("cbdotted");
    // The box exists in every mode but is seen only for curves. Elsewhere it keeps its starting
    // state, which done reads as Unchanged.
    cbdotted_->setVisible(mode_ == TToolChoiceMode::Curve);
    cbdotted_->setTristate(true);
    // The middle state stands for "leave as it is", so OK without touching the box does not force
    // dotted on or off.
    cbdotted_->setCheckState(Qt::PartiallyChecked);

    const DialogButtonRow buttons = MakeDialogButtonRow(this, {.ok = {"OKBtn", "OK", "Accept and return"},
                                                               .cancel = {"CancelBtn", "Cancel", "Forget it!"},
                                                               .explain = {"HelpBtn", "Explain"}});
    buttons.explain->setEnabled(false);
    buttons.explain->hide();

    auto* side = new QVBoxLayout;
    side->addWidget(bevel);
    side->addWidget(cbdotted_);
    side->addStretch(1);
    auto* top = new QHBoxLayout;
    top->addWidget(group_, 1);
    top->addLayout(side);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(buttons.layout);

    group_->OnClick([this] { ShowImage(); });

    ApplyDialogLook(this);
    SetWidgetColour(this, 0xFFFFFF);
    SetWidgetColour(group_, 0xFFFFFF);
    // The starting choice is set before the first ShowImage, since the picture depends on it.
    group_->SetItemIndex(ToolChoiceOf(object_));
    ShowImage();
}

void TSingleDialog::ShowImage()
{
    // Wipes the previous picture first; otherwise the old glyph would show through the new one.
    picture_.fill(ToQColor(settings_.PaperColour));
    const TToolChoiceLook look = ToolChoiceLook(object_);
    const int item = group_->ItemIndex();
    const int gap = StaveGapTable[0];
    const DrawSurface surface = DrawSurface::Page(settings_, &picture_, false);
    Canvas canvas = surface.MakeCanvas();
    // Only these two modes draw a stave with a glyph on it; the line modes draw sample lines
    // instead.
    const bool onStave = mode_ == TToolChoiceMode::Barline || mode_ == TToolChoiceMode::TimeSymbol;
    // The item is used as an array index, so it must not be -1. The glyph goes two gaps below the
    // first line, which is the middle one of the five.
    if (mode_ == TToolChoiceMode::Barline && item >= 0)
        DrawSymbol(surface, BarlineChoiceGlyphs[item], GlyphX, FirstLineY + 2 * gap, false, false, look.pictureColour);
    else if (mode_ == TToolChoiceMode::TimeSymbol && item >= 0)
        DrawTimeSymbol(surface, item, GlyphX - 2, FirstLineY + gap, false, look.pictureColour, gap);
    if (onStave) {
        for (int k = 0; k < 5; ++k)
            DrawStyledLine(canvas, 1, FirstLineY + k * gap, false, false, 0x000000, lsSolid, 0, 0, 1,
                           FirstLineY + k * gap, LinesRight);
    } else if (mode_ == TToolChoiceMode::Thickness || mode_ == TToolChoiceMode::Curve) {
        // Six sample lines lie 10 pixels apart, at heights 5, 15, up to 55, which fits the
        // picture's 64. They run from x 10 to 90. The chosen item plays no part here, so the
        // picture is the same for each choice.
        for (int k = 0; k < 6; ++k)
            DrawStyledLine(canvas, 10, 5 + 10 * k, true, false, look.pictureColour, lsSolid, 0, 0, k, 5 + 10 * k,
                           PictureWidth - 10);
    }
    // The label holds its own pixmap, so it must be given a new one after each redraw.
    image_->setPixmap(QPixmap::fromImage(picture_));
}

// Overriding done lets the answer be written before the dialog closes. Cancel, Esc and the close
// box bring a different result and leave the object untouched.
void TSingleDialog::done(int result)
{
    if (result == QDialog::Accepted) {
        const Qt::CheckState state = cbdotted_->checkState();
        const TDottedAnswer dotted = state == Qt::Checked     ? TDottedAnswer::On
                                     : state == Qt::Unchecked ? TDottedAnswer::Off
                                                              : TDottedAnswer::Unchanged;
        ApplyToolChoice(object_, group_->ItemIndex(), dotted, nextCurveDotted_);
    }
    QDialog::done(result);
}
