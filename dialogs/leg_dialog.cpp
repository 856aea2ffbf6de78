/*
 * Edits the legs or arrow heads at the ends of a line, with two modes sharing one set of controls.
 * The four buttons of rgcompass_ mean leg directions in one mode and arrow types in the other;
 * SetMode swaps their texts and remembers an index for each mode. Preset loads the controls,
 * Answers reads them back, and DrawPreview shows their current state. The settings are held by
 * reference and have to outlive the dialog.
 */
#include "dialogs/leg_dialog.h"

#include "model/frame.h"
#include "render/gui/primitives.h"
#include "render/gui/surface.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The order carries meaning: GetDirection hands out the index plus one as leg direction or arrow
// type.
const char* const LegDialogLegItems[4] = {"&Down", "&Up", "&Left", "&Right"};
const char* const LegDialogArrowItems[4] = {"&Very sharp", "Shar&p", "S&quare", "Blunt"};
constexpr Colour LegColour = 0x0000FF;   // 0xBBGGRR

} // namespace

Tlegdialog::Tlegdialog(const FrameSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      settings_(settings)
{
    setWindowTitle("Line Legs Dialog");
    setObjectName("Tlegdialog");
    sbArrows_ = new QPushButton("Arrows", this);
    sbArrows_->setObjectName("sbArrows");
    sbLegs_ = new QPushButton("Legs", this);
    sbLegs_->setObjectName("sbLegs");
    auto* modes = new QButtonGroup(this);
    for (QPushButton* b : {sbArrows_, sbLegs_}) {
        b->setCheckable(true);
        modes->addButton(b);
    }
    sbLegs_->setChecked(true);
    rgcompass_ = new TRadioGroup("rgcompass", " Leg Definition ", {LegDialogLegItems[0], LegDialogLegItems[1], LegDialogLegItems[2], LegDialogLegItems[3]},
                                 1, this);
    rgEnd_ = new TRadioGroup("rgEnd", " Ends ", {"&Neither", "&Both", "L&eft only", "R&ight only"}, 1, this);
    seLength_ = new QSpinBox(this);
    seLength_->setObjectName("seLength");
    seLength_->setRange(0, 75);
    seLength_->setValue(10);
    auto* lengthLabel = new QLabel("Lengt&h", this);
    lengthLabel->setBuddy(seLength_);
    auto* panshow = new QFrame(this);
    panshow->setObjectName("panshow");
    panshow->setFrameShape(QFrame::Panel);
    imshow_ = new QLabel(panshow);
    imshow_->setObjectName("imshow");
    (new QVBoxLayout(panshow))->addWidget(imshow_);
    // DrawPreview paints into this image and takes its measures from it, so it has to exist before
    // the first call.
    picture_ = QImage(120, 90, QImage::Format_RGB32);
    bb1bar_ = new QPushButton("1st", this);
    bb1bar_->setObjectName("bb1bar");
    bb1bar_->setToolTip("First time bar");
    bb2bar_ = new QPushButton("2nd", this);
    bb2bar_->setObjectName("bb2bar");
    bb2bar_->setToolTip("Second time bar");

    rgEnd_->setWhatsThis("Which ends of the line carry a leg or an arrow head.");
    seLength_->setWhatsThis("How long the legs or the strokes of the arrow heads are.");

    auto* grid = new QGridLayout;
    grid->addWidget(sbArrows_, 0, 0);
    grid->addWidget(sbLegs_, 0, 1);
    grid->addWidget(rgcompass_, 1, 0);
    grid->addWidget(rgEnd_, 1, 1);
    grid->addWidget(panshow, 0, 2, 2, 1);
    auto* lengthRow = new QHBoxLayout;
    lengthRow->addWidget(lengthLabel);
    lengthRow->addWidget(seLength_);
    lengthRow->addWidget(bb1bar_);
    lengthRow->addWidget(bb2bar_);
    lengthRow->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(lengthRow);
    layout->addLayout(
        MakeDialogButtonRow(this, {{"BitBtn2", "&OK"}, {"BitBtn1", "&Cancel"}, {"bbExplain", "Explain"}}).layout);
    connect(sbArrows_, &QPushButton::clicked, this, [this] { SetMode(true); });
    connect(sbLegs_, &QPushButton::clicked, this, [this] { SetMode(false); });
    connect(bb1bar_, &QPushButton::clicked, this, [this] { TimeBarPreset(6); });
    connect(bb2bar_, &QPushButton::clicked, this, [this] { TimeBarPreset(2); });
    for (TRadioGroup* g : {rgcompass_, rgEnd_})
        g->OnClick([this] { DrawPreview(); });
    connect(seLength_, &QSpinBox::valueChanged, this, [this] { DrawPreview(); });

    rgcompass_->SetItemIndex(0);
    rgEnd_->SetItemIndex(0);
    ApplyDialogLook(this);
    DrawPreview();
}

TRadioGroup* Tlegdialog::group(const char* name) const { return findChild<TRadioGroup*>(name); }
QPushButton* Tlegdialog::button(const char* name) const { return findChild<QPushButton*>(name); }

void Tlegdialog::Preset(const attrcmd::TLegAnswers& p, int thickness)
{
    // The mode goes first because switching it brings back a remembered compass index and can
    // clear the ends. The direction goes before the end code because a direction of 0 selects
    // Neither, which would wipe ends already loaded. SetArrowType closes with a redraw.
    SetEnds(p.arrowType);
    SetDirection(p.direction);
    SetLength(p.length);
    SetEndCode(p.endCode);
    SetArrowType(thickness);
}

attrcmd::TLegAnswers Tlegdialog::Answers() const
{
    attrcmd::TLegAnswers a;
    a.direction = GetDirection();
    a.length = GetLength();
    // The end code is a sum, 2 for the left end and 4 for the right, so both ends give 6.
    a.endCode = (HasLeftEnd() ? 2 : 0) + (HasRightEnd() ? 4 : 0);
    a.arrowType = GetArrowDirection();
    return a;
}

bool Tlegdialog::HasLeftEnd() const
{
    const int i = rgEnd_->ItemIndex();
    return i == 1 || i == 2;
}

bool Tlegdialog::HasRightEnd() const
{
    const int i = rgEnd_->ItemIndex();
    return i == 1 || i == 3;
}

void Tlegdialog::SetEndCode(int code)
{
    // Any code other than 0, 2 and 6 selects right only, whose own code is 4.
    rgEnd_->SetItemIndex(code == 0 ? 0 : code == 2 ? 2 : code == 6 ? 1 : 3);
}

int Tlegdialog::GetDirection() const
{
    const int i = rgcompass_->ItemIndex();
    // Neither gives 0 even while a compass button is on; with an end chosen, the third button
    // gives 3.
    return rgEnd_->ItemIndex() == 0 || i < 0 ? 0 : i + 1;
}

void Tlegdialog::SetDirection(int direction)
{
    // Values 1 to 4 leave the ends alone, 0 also switches them to Neither, and anything else
    // changes nothing.
    if (direction >= 1 && direction <= 4) {
        rgcompass_->SetItemIndex(direction - 1);
    } else if (direction == 0) {
        rgEnd_->SetItemIndex(0);
        rgcompass_->SetItemIndex(-1);
    }
}

int Tlegdialog::GetArrowDirection() const
{
    return arrows_ ? GetDirection() : 0;
}

void Tlegdialog::SetEnds(int arrows)
{
    SetMode(arrows != 0);
}

int Tlegdialog::GetLength() const { return seLength_->value(); }
void Tlegdialog::SetLength(int length) { seLength_->setValue(length); }

void Tlegdialog::SetArrowType(int width)
{
    penWidth_ = width;
    DrawPreview();
}

void Tlegdialog::SetMode(bool arrows)
{
    // The two buttons are in an exclusive group, where the checked one cannot simply be unchecked;
    // checking its partner does that, so both calls are needed.
    sbArrows_->setChecked(arrows);
    sbLegs_->setChecked(!arrows);
    bb1bar_->setVisible(!arrows);
    bb2bar_->setVisible(!arrows);
    // The index is saved while arrows_ still names the mode being left, and only then does the
    // flag change. Leaving legs at Right stores 3 in legIndex_ and brings back arrowIndex_, which
    // is 0 at first.
    if (arrows != arrows_) {
        (arrows_ ? arrowIndex_ : legIndex_) = rgcompass_->ItemIndex();
        arrows_ = arrows;
        rgcompass_->SetItemIndex(arrows ? arrowIndex_ : legIndex_);
    }
    setWindowTitle(arrows ? "Line Arrows Dialog" : "Line Legs Dialog");
    rgcompass_->setTitle(arrows ? " Arrow Type " : " Leg Definition ");
    for (int i = 0; i < 4; ++i)
        rgcompass_->Button(i)->setText(arrows ? LegDialogArrowItems[i] : LegDialogLegItems[i]);
    // In leg mode direction and ends have to agree: Neither clears the compass, and a compass with
    // no button on sets the ends to Neither. A complete pair is set to itself.
    if (!arrows)
        SetDirection(GetDirection());
    DrawPreview();
}

// Code 6 gives the first-time bar a leg at both ends, code 2 gives the second-time bar one at the
// left, both pointing down. Nothing in this class resets timeBar_ afterwards.
void Tlegdialog::TimeBarPreset(int endCode)
{
    SetDirection(1);
    SetEndCode(endCode);
    SetLength(settings_.TimeBarLegLength);
    timeBar_ = true;
}

void Tlegdialog::DrawPreview()
{
    picture_.fill(Qt::white);
    const DrawSurface surface = DrawSurface::Page(settings_, &picture_, false);
    // Legs get the larger margin: on the 120 by 90 picture the line runs from 20,70 to 100,20 with
    // legs and from 10,80 to 110,10 with arrows.
    const int m = arrows_ ? 10 : 20;
    const int x1 = m, y1 = picture_.height() - m, x2 = picture_.width() - m, y2 = m;
    DrawLineObject(surface, x1, y1, x2, y2, 0, 0, 0, std::uint8_t(penWidth_), 0, false);
    TLineData line{};
    // The line's end is stored relative to its start, with legs 80 and -50; the height is negative
    // because y grows downwards and the line rises.
    line.relx = std::int16_t(x2 - x1);
    line.rely = std::int16_t(y2 - y1);
    line.ldep = std::uint8_t(penWidth_);
    line.leg = std::uint8_t(GetLength());
    line.wend = std::uint8_t((HasLeftEnd() ? 2 : 0) + (HasRightEnd() ? 4 : 0));
    line.legdir = std::uint8_t(GetDirection());
    line.arrowtype = std::uint8_t(GetArrowDirection());
    if (line.leg > 0 && line.wend != 0)
        DrawLineEndDecoration(surface, x1, y1, line, false, false, LegColour);
    imshow_->setPixmap(QPixmap::fromImage(picture_));
}
