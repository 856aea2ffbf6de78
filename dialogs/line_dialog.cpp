/*
 * Edits thickness, type and end legs or arrows for the selected lines and previews the result. The
 * public Preset fills the controls from the selection and Answers reads them back, with 127 as
 * thickness and 4 as type standing for no change. The preset buttons use the private Preset, which
 * also sets the flags that LegKind reads. Legs and arrows share rgcompass_, and SetMode swaps its
 * meaning. The settings are held by reference and have to outlive the dialog.
 */
#include "dialogs/line_dialog.h"

#include "model/frame.h"
#include "render/gui/primitives.h"
#include "render/gui/surface.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// The position in both lists is significant: GetLegDirection returns the index plus one, so Down
// and Very sharp are both 1.
const char* const LinePropertyLegItems[4] = {"&Down", "Up (&z)", "L&eft", "&Right"};
const char* const LinePropertyArrowItems[4] = {"&Very sharp", "Sharp (&w)", "Squar&e ", "Blunt (&d)"};
// End items by index and their codes.
constexpr int LineEndCodes[4] = {0, 6, 2, 4};

QSpinBox* Spin(const char* name, int low, int high, int value, QWidget* parent)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    // The range is set before the value because a spin box clamps its value to the range in force
    // at that moment.
    spin->setRange(low, high);
    spin->setValue(value);
    return spin;
}

} // namespace

TLineDialog::TLineDialog(const FrameSettings& settings, int selectedCount, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      settings_(settings)
{
    setWindowTitle("Line Properties");
    setObjectName("TLineDialog");
    rglinethick_ = new TRadioGroup("rglinethick", " Line Thickness ",
                                   {"&Thinnest", "&1", "&2", "&3", "&4", "&5", "No &change"}, 2, this);
    rgLinetype_ = new TRadioGroup("rgLinetype", "Line Ty&pe ", {"Solid", "Dash", "Wiggly", "With gap", "No change"},
                                  1, this);
    gbDash_ = new QGroupBox(" Dash and Gap ", this);
    gbDash_->setObjectName("gbDash");
    seseg_ = Spin("seseg", 0, 100, 0, gbDash_);
    seGap_ = Spin("seGap", 0, 100, 0, gbDash_);
    segLabel_ = new QLabel("&Segment", gbDash_);
    segLabel_->setBuddy(seseg_);
    gapLabel_ = new QLabel("Gap (&Q)", gbDash_);
    gapLabel_->setBuddy(seGap_);
    auto* dash = new QGridLayout(gbDash_);
    dash->addWidget(segLabel_, 0, 0);
    dash->addWidget(seseg_, 0, 1);
    dash->addWidget(gapLabel_, 1, 0);
    dash->addWidget(seGap_, 1, 1);

    cbLegChange_ = new QCheckBox("Allo&w leg change", this);
    cbLegChange_->setObjectName("cbLegChange");
    sbarrows_ = new QPushButton("&Arrows", this);
    sbarrows_->setObjectName("sbarrows");
    sblegs_ = new QPushButton("&Legs", this);
    sblegs_->setObjectName("sblegs");
    auto* modes = new QButtonGroup(this);
    for (QPushButton* b : {sbarrows_, sblegs_}) {
        b->setCheckable(true);
        modes->addButton(b);
    }
    sblegs_->setChecked(true);

    gblegs_ = new QGroupBox(" Legs ", this);
    gblegs_->setObjectName("gblegs");
    rgcompass_ = new TRadioGroup("rgcompass", " Leg Definition ", {LinePropertyLegItems[0], LinePropertyLegItems[1], LinePropertyLegItems[2], LinePropertyLegItems[3]},
                                 1, gblegs_);
    rgEnd_ = new TRadioGroup("rgEnd", " Ends ", {"Ne&ither", "&Both", "Left onl&y", "Ri&ght only"}, 1, gblegs_);
    seLeg_ = Spin("seLeg", 1, 50, 10, gblegs_);
    legLabel_ = new QLabel("Leg le&ngth", gblegs_);
    legLabel_->setBuddy(seLeg_);
    auto* legs = new QGridLayout(gblegs_);
    legs->addWidget(rgcompass_, 0, 0);
    legs->addWidget(rgEnd_, 0, 1);
    legs->addWidget(legLabel_, 1, 0);
    legs->addWidget(seLeg_, 1, 1);

    const char* presetNames[3] = {"bb1stbars", "bb2ndbars", "bbTuplet"};
    const char* presetCaptions[3] = {"&First time bar", "2nd ti&me bar", "T&uplets"};
    auto* presetRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        presets_[i] = new QPushButton(presetCaptions[i], this);
        presets_[i]->setObjectName(presetNames[i]);
        presetRow->addWidget(presets_[i]);
    }
    imshow_ = new QLabel(this);
    imshow_->setObjectName("imshow");
    // The size is fixed here and DrawPreview derives the line's right end from it, so the image
    // has to exist before the first preview.
    picture_ = QImage(220, 60, QImage::Format_RGB32);

    rglinethick_->setWhatsThis("How thick every selected line is drawn.");
    rgLinetype_->setWhatsThis("Dashed, wiggly and gapped lines take their segment and gap below.");
    cbLegChange_->setWhatsThis("Only when this is ticked do the legs or arrows of the selected lines change.");
    presets_[0]->setWhatsThis("Legs down at both ends: the bracket of a first-time bar.");
    presets_[1]->setWhatsThis("A leg down at the left end: the bracket of a second-time bar.");
    presets_[2]->setWhatsThis("A bracket with a gap for the tuplet's number.");

    auto* modeRow = new QHBoxLayout;
    modeRow->addWidget(sbarrows_);
    modeRow->addWidget(sblegs_);
    modeRow->addWidget(cbLegChange_);
    modeRow->addStretch(1);
    auto* left = new QVBoxLayout;
    left->addWidget(rglinethick_);
    left->addWidget(rgLinetype_);
    left->addWidget(gbDash_);
    left->addStretch(1);
    auto* right = new QVBoxLayout;
    right->addLayout(modeRow);
    right->addWidget(gblegs_);
    right->addLayout(presetRow);
    right->addWidget(imshow_);
    right->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(left);
    columns->addLayout(right);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(
        MakeDialogButtonRow(this, {{"bbOK", "O&K"}, {"Bbabort", "Ab&ort"}, {"bbExplain", "Explain"}}).layout);
    connect(sbarrows_, &QPushButton::clicked, this, [this] { SetMode(true); });
    connect(sblegs_, &QPushButton::clicked, this, [this] { SetMode(false); });
    // The length is read from the settings at the click, not when the dialog is built. First-time
    // and second-time bars differ only in the end code, 6 for both ends and 2 for the left one.
    connect(presets_[0], &QPushButton::clicked, this, [this] { Preset(6, settings_.TimeBarLegLength, 0, true, 0); });
    connect(presets_[1], &QPushButton::clicked, this, [this] { Preset(2, settings_.TimeBarLegLength, 0, true, 0); });
    // Type 3 is the line with a gap, and 20 is the gap size; the time bars pass 0 and so leave the
    // gap box as it is.
    connect(presets_[2], &QPushButton::clicked, this, [this] { Preset(6, settings_.TupletBracketLegLength, 3, false, 20); });
    // The line type has its own handler because it also decides which dash controls are usable;
    // the other controls need only a redraw.
    rgLinetype_->OnClick([this] { TypeChanged(); });
    for (TRadioGroup* g : {rglinethick_, rgcompass_, rgEnd_})
        g->OnClick([this] { DrawPreview(); });
    for (QSpinBox* s : {seseg_, seGap_, seLeg_})
        connect(s, &QSpinBox::valueChanged, this, [this] { DrawPreview(); });

    if (selectedCount == 1)
        for (TRadioGroup* g : {rglinethick_, rgLinetype_, rgcompass_, rgEnd_})
            g->MarkNoChange();
    // The count is asked after MarkNoChange has run, so the last item is selected whatever number
    // of items the groups then report.
    rglinethick_->SetItemIndex(rglinethick_->Count() - 1);
    rgLinetype_->SetItemIndex(rgLinetype_->Count() - 1);
    rgEnd_->SetItemIndex(0);
    rgcompass_->SetItemIndex(0);
    // This replaces the 10 given at creation and remains in force when the public Preset brings no
    // usable leg length.
    seLeg_->setValue(settings.LineLegLength);
    ApplyDialogLook(this);
    // It runs last because it reads the type chosen above, enables the dash controls to match and
    // draws the first preview.
    TypeChanged();
}

// These lookups go by object name and type, and findChild returns null when no child matches, so
// renaming a control breaks its callers at run time, not at compile time.
TRadioGroup* TLineDialog::group(const char* name) const { return findChild<TRadioGroup*>(name); }
QPushButton* TLineDialog::button(const char* name) const { return findChild<QPushButton*>(name); }
QSpinBox* TLineDialog::spin(const char* name) const { return findChild<QSpinBox*>(name); }

void TLineDialog::Preset(const attrcmd::TLinePresets& p)
{
    // With a count of 0 there are no line values to load, so the defaults from the constructor
    // stay.
    if (p.count == 0) {
        DrawPreview();
        return;
    }
    SetAllowLegChange(p.allowLegChange);
    // The order matters. SetEnds switches the mode and can move both the compass and the ends, so
    // direction and end code have to follow it. A direction of 0 selects Neither, so the end code
    // comes after the direction and has the last word.
    SetEnds(p.arrowType);
    SetThickness(p.thickness);
    SetLineType(p.lineType);
    SetSegmentSize(p.segment);
    SetGapSize(p.gap);
    SetLegDirection(p.direction);
    SetEndCode(p.endCode);
    // A length belongs to a line only if it has an end mark; otherwise the default from the
    // settings stays in the box, ready for when the user adds one.
    if (GetEndCode() != 0 && p.legLength > 0)
        SetLegLength(p.legLength);
    DrawPreview();
}

// The leg fields are filled in whether or not the change is allowed, so whoever applies them has
// to look at allowLegChange first.
attrcmd::TLineAnswers TLineDialog::Answers() const
{
    attrcmd::TLineAnswers a;
    a.arrowType = GetArrowDirection();
    a.thickness = GetThickness();
    a.lineType = GetLineType();
    a.segment = GetSegmentSize();
    a.gap = GetGapSize();
    a.allowLegChange = GetAllowLegChange();
    a.direction = GetLegDirection();
    a.endCode = GetEndCode();
    a.legLength = GetLegLength();
    return a;
}

attrcmd::TLegKind TLineDialog::LegKind() const
{
    // timeBar_ is asked first because the time bar buttons set preset_ as well; preset_ on its own
    // means the tuplet button was the last one used.
    if (timeBar_)
        return attrcmd::TLegKind::TimeBar;
    return preset_ ? attrcmd::TLegKind::Tuplet : attrcmd::TLegKind::Line;
}

int TLineDialog::GetThickness() const
{
    const int i = rglinethick_->ItemIndex();
    // Items 0 to 5 are the thickness itself; the no-change item and an empty selection both give
    // 127.
    return i >= 0 && i <= 5 ? i : 127;
}

void TLineDialog::SetThickness(int thickness)
{
    // Other values, such as 9, leave the selection alone, and 127 takes effect only while the
    // group still has a seventh item.
    if (thickness >= 0 && thickness <= 5)
        rglinethick_->SetItemIndex(thickness);
    else if (thickness == 127 && rglinethick_->Count() > 6)
        rglinethick_->SetItemIndex(6);
}

int TLineDialog::GetLineType() const
{
    const int i = rgLinetype_->ItemIndex();
    // Solid, dash, wiggly and gap are 0 to 3; the fifth item and no selection both read as 4.
    return i >= 0 && i <= 3 ? i : 4;
}

void TLineDialog::SetLineType(int type)
{
    if (type >= 0 && type <= 3)
        rgLinetype_->SetItemIndex(type);
    else if (type == 4 && rgLinetype_->Count() > 4)
        rgLinetype_->SetItemIndex(4);
}

int TLineDialog::GetSegmentSize() const { return seseg_->value(); }
void TLineDialog::SetSegmentSize(int size) { seseg_->setValue(size); }
int TLineDialog::GetGapSize() const { return seGap_->value(); }
void TLineDialog::SetGapSize(int size) { seGap_->setValue(size); }
int TLineDialog::GetLegLength() const { return seLeg_->value(); }
void TLineDialog::SetLegLength(int length) { seLeg_->setValue(length); }
bool TLineDialog::GetAllowLegChange() const { return cbLegChange_->isChecked(); }
void TLineDialog::SetAllowLegChange(bool on) { cbLegChange_->setChecked(on); }

int TLineDialog::GetEndCode() const
{
    const int i = rgEnd_->ItemIndex();
    // The items Neither, Both, Left only and Right only become 0, 6, 2 and 4, where 6 is the left
    // 2 plus the right 4. No selection counts as Neither.
    return i >= 0 && i < 4 ? LineEndCodes[i] : 0;
}

void TLineDialog::SetEndCode(int code)
{
    // This reverses LineEndCodes, except that every code other than 0, 2 and 6 selects right only.
    rgEnd_->SetItemIndex(code == 0 ? 0 : code == 2 ? 2 : code == 6 ? 1 : 3);
}

int TLineDialog::GetLegDirection() const
{
    const int i = rgcompass_->ItemIndex();
    // A direction has no meaning without an end, so Neither gives 0 even while a compass button is
    // on.
    if (rgEnd_->ItemIndex() == 0 || i < 0)
        return 0;
    return i + 1;
}

void TLineDialog::SetLegDirection(int direction)
{
    // Setting 1 to 4 does not touch the ends, while 0 clears both groups so that the getter
    // answers 0 again. Other values are ignored.
    if (direction >= 1 && direction <= 4) {
        rgcompass_->SetItemIndex(direction - 1);
    } else if (direction == 0) {
        rgEnd_->SetItemIndex(0);
        rgcompass_->SetItemIndex(-1);
    }
}

int TLineDialog::GetArrowDirection() const
{
    // In leg mode 0 says that there are no arrow heads; in arrow mode the shared compass number is
    // the arrow type.
    if (!arrows_)
        return 0;
    return GetLegDirection();
}

void TLineDialog::SetEnds(int arrows)
{
    SetMode(arrows != 0);
    if (arrows != 0 && arrows < rgEnd_->Count())
        rgEnd_->SetItemIndex(arrows);
}

void TLineDialog::SetMode(bool arrows)
{
    // The checked button of an exclusive group ignores being unchecked, so going back to legs
    // works through the second call, which checks the partner.
    sbarrows_->setChecked(arrows);
    sblegs_->setChecked(!arrows);
    // The presets describe brackets with legs, so they are hidden while arrows are being edited.
    for (QPushButton* b : presets_)
        b->setVisible(!arrows);
    if (arrows != arrows_) {
        // Each mode comes back to the direction it had.
        (arrows_ ? arrowIndex_ : legIndex_) = rgcompass_->ItemIndex();
        // The flag changes only after the old index is saved, because the line above uses it to
        // pick the variable to save into.
        arrows_ = arrows;
        rgcompass_->SetItemIndex(arrows ? arrowIndex_ : legIndex_);
    }
    gblegs_->setTitle(arrows ? " Arrows " : " Legs ");
    rgcompass_->setTitle(arrows ? " Arrow Type " : " Leg Definition ");
    legLabel_->setText(arrows ? "Arrow le&ngth" : "Leg le&ngth");
    for (int i = 0; i < 4; ++i)
        rgcompass_->Button(i)->setText(arrows ? LinePropertyArrowItems[i] : LinePropertyLegItems[i]);
    // Reading and setting the direction brings compass and ends into step: if either has nothing
    // chosen, both are cleared; otherwise nothing changes.
    if (!arrows)
        SetLegDirection(GetLegDirection());
    DrawPreview();
}

// Every preset uses thickness 1 and legs pointing down. The tuplet button, for example, ends with
// code 6, direction 1, type 3 and gap 20. The values go through the ordinary setters, so the user
// can still adjust them afterwards.
void TLineDialog::Preset(int ends, int legLength, int lineType, bool timeBar, int gap)
{
    SetEndCode(ends);
    SetLegLength(legLength);
    SetThickness(1);
    SetLineType(lineType);
    SetLegDirection(1);
    if (gap > 0)
        SetGapSize(gap);
    // This is overwritten at each preset, so a tuplet chosen after a time bar is reported as a
    // tuplet; preset_ stays set once any preset was used.
    timeBar_ = timeBar;
    preset_ = true;
}

void TLineDialog::TypeChanged()
{
    const int type = GetLineType();
    // Dashed, wiggly and gapped lines use a segment size, but a wiggly line, type 2, has no gap.
    // Solid and no change switch the whole box off.
    const bool segment = type >= 1 && type <= 3;
    const bool gap = type == 1 || type == 3;
    gbDash_->setEnabled(segment);
    seseg_->setEnabled(segment);
    segLabel_->setEnabled(segment);
    seGap_->setEnabled(gap);
    gapLabel_->setEnabled(gap);
    DrawPreview();
}

void TLineDialog::DrawPreview()
{
    // With thickness or type left open there is no single line to show, so the picture is plain
    // grey. Returning here also keeps the placeholder values 127 and 4 out of the drawing calls.
    if (GetThickness() == 127 || GetLineType() == 4) {
        picture_.fill(QColor(192, 192, 192));
        imshow_->setPixmap(QPixmap::fromImage(picture_));
        return;
    }
    picture_.fill(ToQColor(settings_.PaperColour));
    const DrawSurface surface = DrawSurface::Page(settings_, &picture_, false);
    // On the 220 by 60 picture the line runs from 10,40 to 210,20, which leaves room above and
    // below for the end marks.
    const int x1 = 10, y1 = 40, x2 = picture_.width() - 10, y2 = 20;
    // The gap is passed before the segment, the reverse of their order in the dialog and in
    // Answers.
    DrawLineObject(surface, x1, y1, x2, y2, std::uint8_t(GetLineType()), std::uint8_t(GetGapSize()),
                   std::uint8_t(GetSegmentSize()), std::uint8_t(GetThickness()), settings_.InkColour, false);
    TLineData line{};
    // The end point is relative to the start, here 200 and -20, and the same x1 and y1 go to
    // DrawLineEndDecoration so that the marks meet the line just drawn.
    line.relx = std::int16_t(x2 - x1);
    line.rely = std::int16_t(y2 - y1);
    line.ldep = std::uint8_t(GetThickness());
    line.leg = std::uint8_t(GetLegLength());
    line.wend = std::uint8_t(GetEndCode());
    line.legdir = std::uint8_t(GetLegDirection());
    line.arrowtype = std::uint8_t(GetArrowDirection());
    // The leg spin box starts at 1, so it is the end code that decides here: with Neither the line
    // stays bare.
    if (line.leg > 0 && line.wend != 0)
        DrawLineEndDecoration(surface, x1, y1, line, false, false, settings_.InkColour);
    imshow_->setPixmap(QPixmap::fromImage(picture_));
}
