/*
 * Shows the attributes of the selected notes on six tabs and turns the user's choices into a set
 * of codes. Preset carries the caller's values into the controls, click handlers keep dependent
 * controls consistent while the dialog is open, and Answers collects the result through the
 * getters. Nearly every attribute has a "no change" answer, which differs from one to the next, so
 * the getters and setters translate between item positions and codes. Some setters fire the same
 * Qt signals as the user's actions, which makes the order of steps in Preset matter.
 */
#include "dialogs/note_attributes_dialog.h"

#include "model/frame.h"
#include "model/help.h"
#include "model/measures.h"
#include "model/messages.h"
#include "model/ratio.h"
#include "model/score.h"
#include "model/symbols.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"
#include "window/attribute_commands.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QVBoxLayout>

#include <climits>

namespace {

// Sizes by button: Normal, Small, Acciaccatura, No Change.
constexpr int SizeCodes[4] = {0, 1, 5, 6};

// A ratio the dialog accepts: both numbers 1 to 63.
bool InRange(std::uint16_t r)
{
    // Each half is tested on its own: 3:2 passes, while 3:0 and 64:1 fail. RatioEdited and
    // GetDurationModification both use this test, so the label and the answer agree on what counts
    // as valid.
    const int n = RatioFirst(r);
    const int m = RatioSecond(r);
    return n >= 1 && n <= 63 && m >= 1 && m <= 63;
}

// Makes a tab page with the widgets stacked from top to bottom. Adding them to the page's layout
// also makes them children of the page, whatever parent they were created with.
QWidget* Column(QWidget* parent, std::initializer_list<QWidget*> widgets)
{
    auto* page = new QWidget(parent);
    auto* layout = new QVBoxLayout(page);
    for (QWidget* w : widgets)
        layout->addWidget(w);
    // The stretch takes up the spare height, so the groups stay together at the top of the page.
    layout->addStretch(1);
    return page;
}

} // namespace

// The group starts as a child of the dialog and moves to its page or box when a layout there takes
// it in; group() still finds it, since the search goes through all levels.
TRadioGroup* TNoteAttForm::Group(const char* name, const QString& caption, const QStringList& items, int columns)
{
    return new TRadioGroup(name, caption, items, columns, this);
}

TNoteAttForm::TNoteAttForm(std::uint8_t terminology, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Note Attributes");
    setObjectName("TNoteAttForm");
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");

    // Standard
    auto* standard = new QWidget(pages_);
    standard->setObjectName("tsStandard");
    lbduration_ = new QListWidget(standard);
    lbduration_->setObjectName("lbduration");
    lbduration_->setMinimumWidth(150);
    // The loop includes DurationCount itself, which gives one row more than there are note values.
    // Row numbers serve directly as duration codes, so the order of the rows must not change.
    for (int d = 0; d <= DurationCount; ++d)
        lbduration_->addItem(DurationName(d, terminology));
    auto* durationLabel = new QLabel("&Duration", standard);
    durationLabel->setBuddy(lbduration_);
    rgstem_ = Group("rgstem", " Ste&m ", {"Up", "Down", "None", "No change"});
    rgDots_ = Group("rgDots", " Dots ", {"&0", "&1", "&2", "3", "No change"});
    rgTie_ = Group("rgTie", " Tie to pre&vious ", {"No tie", "Overhand", "Underhand", "No change"});
    rgSlur_ = Group("rgSlur", " Sl&ur to previous ", {"No Slur", "Overhand", "Underhand", "No change"});
    rgFlattie_ = Group("rgFlattie", " Flat tie/curve ", {"Yes", "No", "No change"});
    rgdottie_ = Group("rgdottie", " Dotted Tie/Slur ", {"Yes", "No", "No change"});
    auto* gbsize = new QGroupBox(" Si&ze ", standard);
    gbsize->setObjectName("gbsize");
    auto* sizeGroup = new QButtonGroup(gbsize);
    auto* sizeColumn = new QVBoxLayout(gbsize);
    const char* sizeNames[4] = {"rbNormalsize", "rbsmallsize", "rbacciacc", "rbsizenochange"};
    const char* sizeCaptions[4] = {"Normal", "Small", "Acciaccatura", "No Change"};
    for (int i = 0; i < 4; ++i) {
        sizeButtons_[i] = new QRadioButton(sizeCaptions[i], gbsize);
        sizeButtons_[i]->setObjectName(sizeNames[i]);
        // The button's position is also the index into SizeCodes, so the names, the captions and
        // the codes must stay in the same order.
        sizeGroup->addButton(sizeButtons_[i], i);
        sizeColumn->addWidget(sizeButtons_[i]);
    }
    auto* gbmodifydur = new QGroupBox(" Modify note duration ", standard);
    gbmodifydur->setObjectName("gbmodifydur");
    cbdurationmod_ = new QCheckBox("Modif&y", gbmodifydur);
    cbdurationmod_->setObjectName("cbdurationmod");
    edDurationMod_ = new QLineEdit("1:1", gbmodifydur);
    edDurationMod_->setObjectName("edDurationMod");
    edDurationMod_->setMinimumWidth(70);
    butmaketripet_ = new QPushButton("&3", gbmodifydur);
    butmaketripet_->setObjectName("butmaketripet");
    labdurationmod_ = new QLabel("No Modi&fication", gbmodifydur);
    labdurationmod_->setObjectName("labdurationmod");
    labdurationmod_->setBuddy(edDurationMod_);
    auto* modify = new QGridLayout(gbmodifydur);
    modify->addWidget(cbdurationmod_, 0, 0);
    modify->addWidget(edDurationMod_, 0, 1);
    modify->addWidget(butmaketripet_, 0, 2);
    modify->addWidget(labdurationmod_, 1, 0, 1, 3);
    auto* standardGrid = new QGridLayout(standard);
    standardGrid->addWidget(durationLabel, 0, 0);
    standardGrid->addWidget(lbduration_, 1, 0, 3, 1);
    standardGrid->addWidget(rgstem_, 0, 1, 2, 1);
    standardGrid->addWidget(rgDots_, 0, 2, 2, 1);
    standardGrid->addWidget(gbsize, 0, 3, 2, 1);
    standardGrid->addWidget(rgTie_, 2, 1);
    standardGrid->addWidget(rgSlur_, 2, 2);
    standardGrid->addWidget(gbmodifydur, 2, 3);
    standardGrid->addWidget(rgFlattie_, 3, 1);
    standardGrid->addWidget(rgdottie_, 3, 2);

    // Beams
    rgBeamed_ = Group("rgBeamed", " Beams ", {"Not beame&d", "Beam bac&k/together", "N&o change"});
    auto* gbbeams = new QGroupBox(" Special Beams ", this);
    gbbeams->setObjectName("gbbeams");
    rgprinbeam_ = Group("rgprinbeam", " Principal Beam only ", {"No&rmal", "&Principal beam only", "&No change"});
    rgFlatbeam_ = Group("rgFlatbeam", " Angle of beam ", {"Allo&w angled", "&Force Flat", "No chan&ge"});
    auto* special = new QHBoxLayout(gbbeams);
    special->addWidget(rgprinbeam_);
    special->addWidget(rgFlatbeam_);
    auto* beams = Column(pages_, {rgBeamed_, gbbeams});
    beams->setObjectName("tsBeams");

    // Accents
    rgAccent_ = Group("rgAccent", " Note Acc&ent ",
                      {"&None", "Ten&uto", ">", "&Marcato", "Tenuto at tail", "> at tail", "Marcato at tail",
                       "No chang&e"},
                      2);
    rgStaccato_ = Group("rgStaccato", " Sta&ccato ",
                        {"Non&e", "D&ot (head)", "' (&head)", "Dot (&tail)", "' (ta&il)", "No chan&ge"}, 2);
    rgSound_ = Group("rgSound", " Sound ", {"Normal", "Legato", "No change"}, 3);
    auto* accents = Column(pages_, {rgAccent_, rgStaccato_, rgSound_});
    accents->setObjectName("tsAccents");

    // Stem length
    auto* gbLengthInc = new QGroupBox(" Stem Length Adjust ", this);
    gbLengthInc->setObjectName("gbLengthInc");
    selengthinc_ = new QSpinBox(gbLengthInc);
    selengthinc_->setObjectName("selengthinc");
    // Negative amounts and 0 are real answers here, which is why "no change" needs a separate tick
    // box.
    selengthinc_->setRange(-3, 99);
    selengthinc_->setEnabled(false);
    cbnostemlenchange_ = new QCheckBox("No chan&ge", gbLengthInc);
    cbnostemlenchange_->setObjectName("cbnostemlenchange");
    cbnostemlenchange_->setChecked(true);
    auto* amountLabel = new QLabel("A&mount", gbLengthInc);
    amountLabel->setBuddy(selengthinc_);
    auto* lengthRow = new QHBoxLayout(gbLengthInc);
    lengthRow->addWidget(amountLabel);
    lengthRow->addWidget(selengthinc_);
    lengthRow->addWidget(cbnostemlenchange_);
    rgautoshorten_ = Group("rgautoshorten", " Autoshorten Stems ", {"&Yes", "&No", "N&o change"});
    auto* stems = Column(pages_, {gbLengthInc, rgautoshorten_});
    stems->setObjectName("tsStems");

    // Head shape
    rgHead_ = Group("rgHead", " Head Style ",
                    {"&Normal", "&X", "&Diamond", "&White", "N&o head", "Slash", "&Circle", "S&quare", "X &in Circle",
                     "T&riangle", "&Upside down triangle", "No chan&ge"},
                    2);
    rgfwh_ = Group("rgfwh", "H&ead colour ", {"By note length", "Always white", "No change"}, 3);
    auto* heads = Column(pages_, {rgHead_, rgfwh_});
    heads->setObjectName("tsHeads");

    // Tremolos
    auto* gbbeamtrem = new QGroupBox(" Beam Tremolos (between 2 notes) ", this);
    gbbeamtrem->setObjectName("gbbeamtrem");
    // Kept as a member because AllowBeamTremolo enables and disables the whole box later.
    gbbeamtrem_ = gbbeamtrem;
    const bool american = terminology == 1;
    rgbeamtrem_ = Group("rgbeamtrem", " Tremolo ", {"&No", "B&eam tremulo", "N&o change"});
    rgbeamtremcount_ =
        Group("rgbeamtremcount", " Number of beams ",
              american ? QStringList{"&1  8th notes", "&2  16th notes", "&3  32nd notes", "&4  64th notes"}
                       : QStringList{"&1 (Quaver)", "&2 (Semiquaver)", "&3 (Demisemiquaver)", "&4 (Hemidemisemiquaver)"});
    auto* beamTremRow = new QHBoxLayout(gbbeamtrem);
    beamTremRow->addWidget(rgbeamtrem_);
    beamTremRow->addWidget(rgbeamtremcount_);
    auto* gbstemtrem = new QGroupBox(" Single Note  ", this);
    gbstemtrem->setObjectName("gbstemtrem");
    gbstemtrem_ = gbstemtrem;
    rgStemtrem_ = Group("rgStemtrem", " T&remolo ", {"No", "Single Note", "No change"});
    rgStemtremcount_ =
        Group("rgStemtremcount", " Number o&f beams ",
              american ? QStringList{"1  &8th notes", "2  1&6th notes", "3  &32nd notes", "4  64th notes"}
                       : QStringList{"1 (Quaver)", "2 (Semiquaver)", "3 (Demisemiquaver)", "4 (Hemidemisemiquaver)"});
    auto* stemTremRow = new QHBoxLayout(gbstemtrem);
    stemTremRow->addWidget(rgStemtrem_);
    stemTremRow->addWidget(rgStemtremcount_);
    auto* tremolos = Column(pages_, {gbbeamtrem, gbstemtrem});
    tremolos->setObjectName("tsTremulos");

    pages_->addTab(standard, "&Standard");
    pages_->addTab(beams, "&Beams");
    pages_->addTab(accents, "&Accents");
    pages_->addTab(stems, "Stem &Length");
    pages_->addTab(heads, "&Head shape");
    pages_->addTab(tremolos, "&Tremolos");

    const DialogButtonRow buttons =
        MakeDialogButtonRow(this, {.ok = {"bbOK", "O&K"},
                                   .cancel = {"bbCancel", "Cancel"},
                                   .explain = {"bbHelp", "Explain", "Press this button twice for help"},
                                   .guide = {"bbguide", "Guide", "Read the notation guide on notes"},
                                   .guideType = otNote});
    bbguide_ = buttons.guide;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(buttons.layout);

    lbduration_->setWhatsThis("The note value of every selected note.");
    rgstem_->setWhatsThis("Which way the stems go; None hides them.");
    rgTie_->setWhatsThis("Ties the note to the previous note of the same pitch.");
    rgSlur_->setWhatsThis("Slurs the note to the previous note with its stem the same way.");
    gbmodifydur->setWhatsThis("Plays the notes as a tuplet: n notes in the time of m.");
    rgBeamed_->setWhatsThis("Beams the selected notes together, or breaks their beams.");
    rgHead_->setWhatsThis("The shape of the note heads.");
    gbbeamtrem->setWhatsThis("A tremolo between two beamed notes.");

    // Interlocks.
    connect(lbduration_, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { DurationClicked(lbduration_->row(item)); });
    // A note is tied or slurred to the previous one, not both: picking Overhand or Underhand here
    // sets the slur to "No Slur". Items 0 and 3 leave the slur alone. The slur group does the same
    // in the other direction.
    rgTie_->OnClick([this] {
        if (rgTie_->ItemIndex() == 1 || rgTie_->ItemIndex() == 2)
            rgSlur_->SetItemIndex(0);
    });
    rgSlur_->OnClick([this] {
        if (rgSlur_->ItemIndex() == 1 || rgSlur_->ItemIndex() == 2)
            rgTie_->SetItemIndex(0);
    });
    // Items 1 and 4 are the two tenuto accents, at the head and at the tail, and either one
    // switches the sound to Legato.
    rgAccent_->OnClick([this] {
        if (rgAccent_->ItemIndex() == 1 || rgAccent_->ItemIndex() == 4)
            rgSound_->SetItemIndex(1);
    });
    // Items 1 to 4 are the actual staccato marks and bring the sound back to Normal. "None" and
    // "No change" do not touch it.
    rgStaccato_->OnClick([this] {
        const int i = rgStaccato_->ItemIndex();
        if (i >= 1 && i <= 4)
            rgSound_->SetItemIndex(0);
    });
    // The angle of a beam can only be chosen when the notes are being beamed, which is item 1.
    rgBeamed_->OnClick([this] { rgFlatbeam_->setEnabled(rgBeamed_->ItemIndex() == 1); });
    rgHead_->OnClick([this] {
        // Items from 6 on, beginning with Circle, show the head colour. The test is by position,
        // so it also takes in "No change" at 11; inserting a shape before Circle would shift the
        // limit.
        const bool coloured = rgHead_->ItemIndex() > 5;
        rgfwh_->setVisible(coloured);
        rgfwh_->setEnabled(coloured);
    });
    // The single-note tremolo is open only while the beam tremolo stands at "No"; both "Beam
    // tremulo" and "No change" grey it out.
    rgbeamtrem_->OnClick([this] { AllowStemTremolo(rgbeamtrem_->ItemIndex() == 0); });
    rgStemtrem_->OnClick([this] { rgStemtremcount_->setEnabled(rgStemtrem_->ItemIndex() == 1); });
    // Ticking puts the amount back to 0. Unticking with an amount other than 0 turns autoshorten
    // off, since a length set by hand is then in force; at 0 autoshorten stays as it is until the
    // amount changes.
    connect(cbnostemlenchange_, &QCheckBox::toggled, this, [this](bool ticked) {
        selengthinc_->setEnabled(!ticked);
        if (ticked)
            selengthinc_->setValue(0);
        else if (selengthinc_->value() != 0)
            rgautoshorten_->SetItemIndex(1);
    });
    // Fires for changes made by code as well as by the user, so SetStemLengthAdjust can also move
    // the autoshorten group.
    connect(selengthinc_, &QSpinBox::valueChanged, this, [this] { rgautoshorten_->SetItemIndex(1); });
    connect(cbdurationmod_, &QCheckBox::toggled, this, [this](bool ticked) {
        labdurationmod_->setEnabled(ticked);
        edDurationMod_->setEnabled(ticked);
        // "Various" is a placeholder from Preset for a mixed selection, not a ratio, so it is
        // removed as soon as the user wants to enter one.
        if (ticked && edDurationMod_->text().trimmed().toUpper() == "VARIOUS")
            edDurationMod_->clear();
    });
    // textChanged also reports text set by code, so SetDurationModification and the triplet button
    // update the label through this connection.
    connect(edDurationMod_, &QLineEdit::textChanged, this, &TNoteAttForm::RatioEdited);
    connect(butmaketripet_, &QPushButton::clicked, this, [this] {
        // Ticking first runs the handler that enables the field; the new text then goes through
        // RatioEdited, which updates the label.
        cbdurationmod_->setChecked(true);
        edDurationMod_->setText("3:2");
    });

    // The head colour waits for a coloured head.
    rgfwh_->setVisible(false);
    // Item 0 is "By note length", so the colour has a definite answer even while the group is
    // hidden.
    rgfwh_->SetItemIndex(0);
    rgfwh_->setEnabled(false);
    ApplyDialogLook(this);
}

// Searches the dialog's children at all levels by object name and gives null when no group has
// that name.
TRadioGroup* TNoteAttForm::group(const char* name) const
{
    return findChild<TRadioGroup*>(name);
}

// Runs only on a mouse click in the list, because it is connected to itemClicked; setting the row
// from code does not come here, and Preset therefore calls AllowBeams itself.
void TNoteAttForm::DurationClicked(int row)
{
    lbduration_->setCurrentRow(row);
    // An acciaccatura is available for a quaver only. If it was chosen and the user now clicks a
    // crotchet or a longer value, the size moves to Small, so that the note stays small without
    // the stroke.
    sizeButtons_[2]->setEnabled(row == durQuaver);
    if (row >= 0 && row <= durCrotchet && sizeButtons_[2]->isChecked())
        sizeButtons_[1]->setChecked(true);
    // The last row, past the note values, is left out, so choosing it keeps the beam groups as
    // they were.
    if (row >= 0 && row <= durHemidemisemiquaver)
        AllowBeams(row >= durQuaver);
}

// Reads the current row of the duration list, so the duration must be set first. With beams
// allowed, row 4 opens the beam and angle groups but not the principal beam, which needs row 5 or
// higher because a single beam has no secondary ones.
void TNoteAttForm::AllowBeams(bool allow)
{
    const int d = lbduration_->currentRow();
    rgBeamed_->setEnabled(allow);
    rgprinbeam_->setEnabled(allow && d > 4);
    rgFlatbeam_->setEnabled(allow && d > 3);
}

void TNoteAttForm::AllowBeamTremolo(bool allow)
{
    gbbeamtrem_->setEnabled(allow);
    rgbeamtrem_->setEnabled(allow);
    rgbeamtremcount_->setEnabled(allow);
    // Besides greying the box, this clears the choice, so GetBeamTremolo answers 0 and the count,
    // with no item selected, also reads 0.
    if (!allow) {
        rgbeamtrem_->SetItemIndex(0);
        rgbeamtremcount_->SetItemIndex(-1);
    }
}

// Changes only what can be clicked. The selected items stay, and the getters read them whether or
// not the group is enabled.
void TNoteAttForm::AllowStemTremolo(bool allow)
{
    gbstemtrem_->setEnabled(allow);
    rgStemtrem_->setEnabled(allow);
    rgStemtremcount_->setEnabled(allow);
}

void TNoteAttForm::RatioEdited()
{
    std::uint16_t ratio = ParseRatioText(edDurationMod_->text().toStdString());
    // A bad ratio raises the message but leaves the text in the field; only the label falls back
    // to "No Modification". GetDurationModification applies the same fallback when the answers are
    // read.
    if (!InRange(ratio)) {
        ErrorBox2("Duration modification only allows values 1 to 63.", "Duration not modified.");
        ratio = kDefaultRatio;
    }
    if (ratio == kDefaultRatio)
        labdurationmod_->setText("No &Modification");
    else
        labdurationmod_->setText("&Modification: " + QString::fromStdString(TupletText(ratio)));
}

// Fills the dialog from the caller's values. The duration comes first because AllowBeams looks at
// its row, and removing the "no change" items comes after the groups have been set.
void TNoteAttForm::Preset(const attrcmd::TNotePresets& p)
{
    SetDuration(p.duration);
    SetStem(p.stem);
    SetDots(p.dots);
    SetSize(p.size);
    // "No Change" is offered as a size only when several notes are selected and their sizes
    // differ, which the caller signals with code 6.
    sizeButtons_[3]->setEnabled(p.size == 6 && p.count > 1);
    // Rests have no ties, slurs, beams, heads or stems to set, so those controls are greyed and
    // only the Standard tab stays visible. The first page is made current before the others are
    // hidden.
    if (p.allRests) {
        for (QWidget* w : {static_cast<QWidget*>(rgTie_), static_cast<QWidget*>(rgSlur_),
                           static_cast<QWidget*>(rgdottie_), static_cast<QWidget*>(rgFlattie_),
                           static_cast<QWidget*>(sizeButtons_[2])})
            w->setEnabled(false);
        pages_->setCurrentIndex(0);
        for (int page = 1; page < pages_->count(); ++page)
            pages_->setTabVisible(page, false);
    } else {
        // Has to come before the autoshorten preset below: setting an amount such as 5 fires
        // valueChanged, which puts autoshorten on "No", and the later line then restores the
        // caller's value.
        SetStemLengthAdjust(p.stemLength);
        SetHeadStyle(p.head);
        rgStaccato_->SetItemIndex(p.staccato);
        rgTie_->SetItemIndex(p.tie);
        rgSlur_->SetItemIndex(p.slur);
        rgAccent_->SetItemIndex(p.accent);
        rgfwh_->SetItemIndex(p.headColour);
        rgautoshorten_->SetItemIndex(p.autoShorten);
        // Depends on the duration set at the top, and must precede the principal beam step below,
        // which may disable that group again.
        AllowBeams(p.beamable);
        if (rgBeamed_->isEnabled())
            rgBeamed_->SetItemIndex(p.beamed);
        AllowBeamTremolo(p.beamTremoloAllowed);
        if (p.beamTremoloAllowed) {
            rgbeamtrem_->SetItemIndex(p.beamTremolo);
            // The count means something only when the tremolo is on. Otherwise 0 is passed, which
            // becomes index -1 and leaves no item selected.
            SetBeamTremoloCount(p.beamTremolo == 1 ? p.beamTremoloCount : 0);
        }
        if (!p.principalAllowed)
            rgprinbeam_->setEnabled(false);
        else
            rgprinbeam_->SetItemIndex(p.principalBeam);
        // "No change" of the principal beam only for a mixed selection.
        if (rgprinbeam_->ItemIndex() != 2)
            rgprinbeam_->MarkNoChange();
        SetFlatTie(p.flatTie);
        SetDottedTie(p.dottedTie);
        rgSound_->SetItemIndex(p.sound);
        rgBeamed_->setTitle(p.count == 1 ? " Beam to previous " : " Beam together ");
        pages_->setCurrentIndex(0);
        rgStemtrem_->SetItemIndex(p.stemTremolo);
        SetStemTremoloCount(p.stemTremolo == 1 ? p.stemTremoloCount : 0);
        // Follows the same rule as the click handler, applied here by hand: the number of beams is
        // open only for item 1, "Single Note".
        rgStemtremcount_->setEnabled(rgStemtrem_->ItemIndex() == 1);
    }
    // The common ratio, or "Various"; Modify always opens clear.
    if (p.ratioCommon)
        SetDurationModification(p.ratio);
    else
        edDurationMod_->setText("Various");
    // Comes after the ratio text has been set, so the ratio is displayed but greyed, and
    // durationModified stays false unless the user ticks the box.
    SetModifyDuration(false);
    if (p.count == 1)
        RemoveNoChangeItems();
    bbguide_->setVisible(NotationGuideAvailable());
}

// Reaches the groups on all tabs, since findChildren searches every level. The duration list, the
// size buttons and the stem length box are not radio groups and are left as they are.
void TNoteAttForm::RemoveNoChangeItems()
{
    for (TRadioGroup* g : findChildren<TRadioGroup*>())
        g->MarkNoChange();
}

// A page that is out of range or hidden, as the later tabs are for rests, is ignored and the
// current page stays.
void TNoteAttForm::SetPage(int page)
{
    if (page >= 0 && page < pages_->count() && pages_->isTabVisible(page))
        pages_->setCurrentIndex(page);
}

int TNoteAttForm::Page() const
{
    return pages_->currentIndex();
}

// With no current row the answer is 8, the same code SetDuration uses for any value outside the
// list.
int TNoteAttForm::GetDuration() const
{
    const int row = lbduration_->currentRow();
    return row < 0 ? 8 : row;
}

void TNoteAttForm::SetDuration(int d)
{
    lbduration_->setCurrentRow(d >= 0 && d <= 8 ? d : 8);
}

// Items 0 to 2 are their own codes, while item 3, "No change", answers 4. An automatic stem, shown
// with no item selected, also reads as 4, so it stays untouched unless the user picks a direction.
int TNoteAttForm::GetStem() const
{
    const int i = rgstem_->ItemIndex();
    return i >= 0 && i <= 2 ? i : 4;
}

void TNoteAttForm::SetStem(int stem)
{
    if (stem >= 0 && stem <= 2)
        rgstem_->SetItemIndex(stem);
    else if (stem == 4)
        rgstem_->SetItemIndex(3);
    else
        rgstem_->SetItemIndex(-1);   // automatic: no item
}

// "No change" is item 4 but answers -1; SetDots turns -1 back into item 4, so the value survives a
// round trip.
int TNoteAttForm::GetDots() const
{
    const int i = rgDots_->ItemIndex();
    return i >= 0 && i <= 3 ? i : -1;
}

void TNoteAttForm::SetDots(int dots)
{
    rgDots_->SetItemIndex(dots >= 0 && dots <= 3 ? dots : 4);
}

// INT_MAX lies far outside the box's range of -3 to 99, so it cannot be mistaken for an amount.
int TNoteAttForm::GetStemLengthAdjust() const
{
    return cbnostemlenchange_->isChecked() ? INT_MAX : selengthinc_->value();
}

void TNoteAttForm::SetStemLengthAdjust(int amount)
{
    if (amount == INT_MAX) {
        cbnostemlenchange_->setChecked(true);
        selengthinc_->setValue(0);
        // Set explicitly because toggled is emitted only when the tick changes; if the box was
        // already ticked, its handler does not run.
        selengthinc_->setEnabled(false);
        return;
    }
    // Unticked before the amount is written, because GetStemLengthAdjust would otherwise still
    // answer INT_MAX.
    cbnostemlenchange_->setChecked(false);
    selengthinc_->setEnabled(true);
    selengthinc_->setValue(amount);
}

// Code 15 means no change and is given when nothing is selected or when the last item is chosen
// and its caption says so. The caption is checked as well as the position, so a real shape in last
// place keeps its own index.
int TNoteAttForm::GetHeadStyle() const
{
    const int i = rgHead_->ItemIndex();
    if (i < 0)
        return 15;
    if (i == rgHead_->Count() - 1 && CaptionLetters(rgHead_->Item(i)) == "nochange")
        return 15;
    return i;
}

// Code 15 goes to the last item, which is 11 in the full list; other codes are item positions.
void TNoteAttForm::SetHeadStyle(int head)
{
    rgHead_->SetItemIndex(head == 15 ? rgHead_->Count() - 1 : head);
}

// Both "No change" and an empty selection answer 7; GetStaccato, GetTie and GetSlur work the same
// way with 5, 3 and 3.
int TNoteAttForm::GetAccent() const
{
    const int i = rgAccent_->ItemIndex();
    return i >= 0 && i <= 6 ? i : 7;
}

int TNoteAttForm::GetSize() const
{
    // Looks only at the first three buttons and translates through the table, so Acciaccatura,
    // button 2, answers 5. "No Change" or no button at all ends in 6.
    for (int i = 0; i < 3; ++i)
        if (sizeButtons_[i]->isChecked())
            return SizeCodes[i];
    return 6;
}

void TNoteAttForm::SetSize(int size)
{
    // The reverse of the table: 5 checks button 2, and a code other than 0, 1 and 5 checks "No
    // Change".
    const int button = size == 0 ? 0 : size == 1 ? 1 : size == 5 ? 2 : 3;
    sizeButtons_[button]->setChecked(true);
}

int TNoteAttForm::GetStaccato() const
{
    const int i = rgStaccato_->ItemIndex();
    return i >= 0 && i <= 4 ? i : 5;
}

int TNoteAttForm::GetTie() const
{
    const int i = rgTie_->ItemIndex();
    return i >= 0 && i <= 2 ? i : 3;
}

int TNoteAttForm::GetSlur() const
{
    const int i = rgSlur_->ItemIndex();
    return i >= 0 && i <= 2 ? i : 3;
}

namespace {

// Yes/No/No change groups: item 0 answers 1, item 1 answers 0.
int YesNo(const TRadioGroup* g)
{
    // Position and answer are swapped because "Yes" is listed first; anything but the first two
    // items, including no selection, answers 2.
    switch (g->ItemIndex()) {
    case 0: return 1;
    case 1: return 0;
    default: return 2;
    }
}

void SetYesNo(TRadioGroup* g, int value)
{
    g->SetItemIndex(value == 1 ? 0 : value == 0 ? 1 : 2);
}

// For groups whose first two positions are already the codes 0 and 1; an index of -1 counts as no
// change too.
int IndexOrNoChange(const TRadioGroup* g, int noChange)
{
    const int i = g->ItemIndex();
    return i == 0 || i == 1 ? i : noChange;
}

} // namespace

int TNoteAttForm::GetFlatTie() const { return YesNo(rgFlattie_); }
void TNoteAttForm::SetFlatTie(int value) { SetYesNo(rgFlattie_, value); }
int TNoteAttForm::GetDottedTie() const { return YesNo(rgdottie_); }
void TNoteAttForm::SetDottedTie(int value) { SetYesNo(rgdottie_, value); }
int TNoteAttForm::GetBeamed() const { return IndexOrNoChange(rgBeamed_, 2); }

// With "Not beamed" chosen the angle is answered as 0 whatever its own group shows, so a leftover
// "Force Flat" has no effect. GetPrincipalBeam does the same.
int TNoteAttForm::GetFlatBeam() const
{
    if (rgBeamed_->ItemIndex() == 0)
        return 0;
    return IndexOrNoChange(rgFlatbeam_, 2);
}

int TNoteAttForm::GetPrincipalBeam() const
{
    if (rgBeamed_->ItemIndex() == 0)
        return 0;
    return IndexOrNoChange(rgprinbeam_, 2);
}

int TNoteAttForm::GetAutoShorten() const { return IndexOrNoChange(rgautoshorten_, 2); }
int TNoteAttForm::GetHeadColour() const { return IndexOrNoChange(rgfwh_, 2); }
int TNoteAttForm::GetSound() const { return IndexOrNoChange(rgSound_, 2); }
int TNoteAttForm::GetBeamTremolo() const { return IndexOrNoChange(rgbeamtrem_, 2); }
int TNoteAttForm::GetStemTremolo() const { return IndexOrNoChange(rgStemtrem_, 2); }

// Counts start at 1 and positions at 0, so the third item means 3 beams, and no selection, index
// -1, means 0.
int TNoteAttForm::GetBeamTremoloCount() const
{
    return rgbeamtremcount_->ItemIndex() + 1;
}

void TNoteAttForm::SetBeamTremoloCount(int count)
{
    rgbeamtremcount_->SetItemIndex(count - 1);
}

int TNoteAttForm::GetStemTremoloCount() const
{
    return rgStemtremcount_->ItemIndex() + 1;
}

// A count of 0 becomes index -1 and clears the selection, the mirror of the getter above.
void TNoteAttForm::SetStemTremoloCount(int count)
{
    rgStemtremcount_->SetItemIndex(count - 1);
}

bool TNoteAttForm::DurationModified() const
{
    return cbdurationmod_->isChecked();
}

// Sets the enabled states directly, since unticking a box that is already clear sends no signal
// and the handler would leave the field as it was.
void TNoteAttForm::SetModifyDuration(bool on)
{
    cbdurationmod_->setChecked(on);
    edDurationMod_->setEnabled(on);
    labdurationmod_->setEnabled(on);
}

// Always returns a usable ratio, so a fallback cannot be told from an entered 1:1 here; whether
// the ratio is to be applied is a separate question for DurationModified.
std::uint16_t TNoteAttForm::GetDurationModification() const
{
    const std::uint16_t ratio = ParseRatioText(edDurationMod_->text().toStdString());
    return InRange(ratio) ? ratio : kDefaultRatio;
}

// A second number of 0 is no ratio and is shown as 1:1; otherwise first 3 and second 2 become
// "3:2". Changing the text also runs RatioEdited.
void TNoteAttForm::SetDurationModification(std::uint16_t ratio)
{
    if (RatioSecond(ratio) == 0)
        edDurationMod_->setText("1:1");
    else
        edDurationMod_->setText(QString("%1:%2").arg(RatioFirst(ratio)).arg(RatioSecond(ratio)));
}

// Takes a snapshot of all the controls, whichever tab is showing. The ratio is filled in even when
// Modify is clear, so the caller has to look at durationModified before using it.
attrcmd::TNoteAnswers TNoteAttForm::Answers() const
{
    attrcmd::TNoteAnswers a;
    a.duration = GetDuration();
    a.stem = GetStem();
    a.dots = GetDots();
    a.stemLength = GetStemLengthAdjust();
    a.head = GetHeadStyle();
    a.sound = GetSound();
    a.accent = GetAccent();
    a.size = GetSize();
    a.staccato = GetStaccato();
    a.autoShorten = GetAutoShorten();
    a.beamed = GetBeamed();
    a.flatBeam = GetFlatBeam();
    a.principalBeam = GetPrincipalBeam();
    a.durationModified = DurationModified();
    a.ratio = GetDurationModification();
    a.flatTie = GetFlatTie();
    a.dottedTie = GetDottedTie();
    a.headColour = GetHeadColour();
    a.stemTremolo = GetStemTremolo();
    a.beamTremolo = GetBeamTremolo();
    a.stemTremoloCount = GetStemTremoloCount();
    a.beamTremoloCount = GetBeamTremoloCount();
    a.tie = GetTie();
    a.slur = GetSlur();
    return a;
}
