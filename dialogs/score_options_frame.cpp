/*
 * Builds the page that edits the options stored with a score, and translates between its controls
 * and plain numbers and flags. The constructor makes the controls with the British wordings from
 * the tables at the top; SetTerminology later swaps the item texts of two of the groups and
 * colours the page. Choices travel as item indexes, so a change of wording does not change a
 * value, but both wordings must list their items in the same order. The page keeps no copy of the
 * values: the getters read the controls and the setters write to them.
 */
#include "dialogs/score_options_frame.h"

#include "model/colours.h"
#include "widgets/dialog_look.h"
#include "widgets/program_values.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QFont>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>

namespace {
namespace score_options_detail {

// The wordings, British first.
constexpr std::array<std::array<const char*, 6>, 2> PulseNames = {{
    {"Semibreve", "Minim", "Crotchet", "Quaver", "Semiquaver", "Demisemiquaver"},
    {"Whole note", "Half note", "Quarter note", "Eighth note", "Sixteenth note", "Thirty-second note"},
}};
// Like PulseNames, this is indexed by wording: 0 British, 1 American.
constexpr std::array<const char*, 2> FullBarRestCaptions = {" Full bar rest is ", " Full measure rest is "};
constexpr std::array<std::array<const char*, 2>, 2> FullBarRestNames = {{
    {"Semibreve", "Breve"},
    {"Whole note", "Double"},
}};
const char* const QuarterTonesCaption = "Allo&w \u00bc tones";
constexpr int LargestNumber = 10000;

// Takes any array of C strings, so the six pulse names and the two rest names share it.
QStringList Items(const auto& names)
{
    QStringList items;
    for (const char* name : names)
        items << name;
    return items;
}

// The range limits later setValue calls too: a first page of 0 becomes 1 and 20000 becomes 10000,
// with no error reported.
QSpinBox* NumberBox(const char* name, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(1, LargestNumber);
    box->setValue(1);
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    return box;
}

} // namespace score_options_detail
} // namespace

TFrameScoreOpts::TFrameScoreOpts(QWidget* parent) : QWidget(parent)
{
    using namespace score_options_detail;
    setObjectName("FrScoreOpt");

    auto* heading = new QLabel("The settings on this page are saved with the score", this);
    heading->setObjectName("labScoreSaved");
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    headingFont.setItalic(true);
    heading->setFont(headingFont);

    pulse_ = new TRadioGroup("rgPulse", " P&ulse ", Items(PulseNames[0]), 1, this);
    // Index 2 is the crotchet, so a new page already has a pulse chosen.
    pulse_->SetItemIndex(2);
    spacing_ = new TRadioGroup("rgSpacing", " Spacing ", {"Extra narrow", "Narrow", "Standard", "Wide", "Very Wide"},
                               1, this);
    fullBarRest_ = new TRadioGroup("rgfullbarrest", FullBarRestCaptions[0], Items(FullBarRestNames[0]), 2, this);
    fullBarRest_->SetItemIndex(0);

    firstPage_ = NumberBox("sefirstpage", this);
    firstBar_ = NumberBox("sefirstbarnum", this);
    auto* firstPageLabel = new QLabel("Fi&rst page number", this);
    firstPageLabel->setBuddy(firstPage_);
    auto* firstBarLabel = new QLabel("First &bar number", this);
    firstBarLabel->setBuddy(firstBar_);

    bagpipe_ = new QCheckBox("G&HB music", this);
    bagpipe_->setObjectName("cbGHB");
    quarterTones_ = new QCheckBox(QuarterTonesCaption, this);
    quarterTones_->setObjectName("cbQtones");
    auto* keyGroup = new QGroupBox("Key sig changes", this);
    keyGroup->setObjectName("gbKeySigChanges");
    // The box is a child of the group, not of the page, because the group's own layout places it.
    naturals_ = new QCheckBox("With &naturals", keyGroup);
    naturals_->setObjectName("cbwithnat");
    (new QVBoxLayout(keyGroup))->addWidget(naturals_);

    pageLayout_ = new QPushButton("This pa&ge layout", this);
    pageLayout_->setObjectName("bbThispagesetup");

    auto* numbers = new QGridLayout;
    numbers->addWidget(firstPageLabel, 0, 0);
    numbers->addWidget(firstPage_, 0, 1);
    numbers->addWidget(firstBarLabel, 1, 0);
    numbers->addWidget(firstBar_, 1, 1);
    numbers->addWidget(bagpipe_, 2, 0, 1, 2);
    numbers->addWidget(quarterTones_, 3, 0, 1, 2);
    numbers->addWidget(keyGroup, 4, 0, 1, 2);
    numbers->addWidget(pageLayout_, 5, 0, 1, 2);
    // The empty row 6 takes up spare height, which keeps the controls above it packed at the top.
    numbers->setRowStretch(6, 1);

    auto* grid = new QGridLayout(this);
    grid->addWidget(heading, 0, 0, 1, 3);
    grid->addWidget(pulse_, 1, 0);
    grid->addWidget(spacing_, 1, 1);
    // This column spans rows 1 and 2, beside both the pulse and spacing groups and the rest group
    // below them.
    grid->addLayout(numbers, 1, 2, 2, 1);
    grid->addWidget(fullBarRest_, 2, 0, 1, 2);
}

int TFrameScoreOpts::GetPulseIndex() const { return pulse_->ItemIndex(); }
void TFrameScoreOpts::SetPulseIndex(int index) { pulse_->SetItemIndex(index); }

// The value counts from 1 and the item index from 0: "Standard" is index 2 and value 3. With no
// item chosen the index is -1, which gives 0, and SetSpacing(0) maps back to -1.
int TFrameScoreOpts::GetSpacing() const { return spacing_->ItemIndex() + 1; }
void TFrameScoreOpts::SetSpacing(int value) { spacing_->SetItemIndex(value - 1); }

int TFrameScoreOpts::GetFirstPageNumber() const { return firstPage_->value(); }
void TFrameScoreOpts::SetFirstPageNumber(int number) { firstPage_->setValue(number); }
int TFrameScoreOpts::GetFirstBarNumber() const { return firstBar_->value(); }
void TFrameScoreOpts::SetFirstBarNumber(int number) { firstBar_->setValue(number); }

bool TFrameScoreOpts::GetBagpipeMusic() const { return bagpipe_->isChecked(); }
void TFrameScoreOpts::SetBagpipeMusic(bool on) { bagpipe_->setChecked(on); }
bool TFrameScoreOpts::GetQuarterTones() const { return quarterTones_->isChecked(); }
void TFrameScoreOpts::SetQuarterTones(bool on) { quarterTones_->setChecked(on); }
bool TFrameScoreOpts::GetWithNaturals() const { return naturals_->isChecked(); }
void TFrameScoreOpts::SetWithNaturals(bool on) { naturals_->setChecked(on); }

void TFrameScoreOpts::SetFullBarRest(int semibreve) { fullBarRest_->SetItemIndex(semibreve != 0 ? 0 : 1); }

// Replaces the items of both groups while keeping the user's choice. For each group the chosen
// index is read first, the choice is cleared, the items are replaced and the index is set again;
// reading it any later would lose the choice.
void TFrameScoreOpts::SetTerminology(bool british)
{
    using namespace score_options_detail;
    const std::size_t wording = british ? 0 : 1;
    const int pulse = pulse_->ItemIndex();
    // Clears the choice before the items go, so that the index does not point at an item being
    // deleted.
    pulse_->SetItemIndex(-1);
    // Deleting from the end leaves the indexes of the remaining items unchanged; the new names are
    // then appended at Count(), which keeps the table's order.
    while (pulse_->Count() > 0)
        pulse_->DeleteItem(pulse_->Count() - 1);
    for (const char* name : PulseNames[wording])
        pulse_->InsertItem(pulse_->Count(), name);
    pulse_->SetItemIndex(pulse);

    const int rest = fullBarRest_->ItemIndex();
    fullBarRest_->setTitle(FullBarRestCaptions[wording]);
    fullBarRest_->SetItemIndex(-1);
    while (fullBarRest_->Count() > 0)
        fullBarRest_->DeleteItem(fullBarRest_->Count() - 1);
    for (const char* name : FullBarRestNames[wording])
        fullBarRest_->InsertItem(fullBarRest_->Count(), name);
    fullBarRest_->SetItemIndex(rest);

    // The caption is the same in both wordings.
    quarterTones_->setText(QuarterTonesCaption);

    // The constructor sets no colours, so the page first gets them here. Groups are drawn lighter
    // than the page and number boxes in between, by the factors 0.5 and 0.25. findChildren also
    // searches nested widgets, so a control added inside a group is coloured as well.
    const Colour colour = DialogColour(FrameColour);
    SetWidgetColour(this, colour);
    for (QGroupBox* group : findChildren<QGroupBox*>())
        SetWidgetColour(group, LightenColour(colour, 0.5));
    for (QSpinBox* edit : findChildren<QSpinBox*>())
        SetWidgetColour(edit, LightenColour(colour, 0.25));
}
