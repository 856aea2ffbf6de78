/*
 * Runs the form that shows and edits one stave's attributes: its name, its join to the next stave,
 * its sound and its bar numbers. Preset fills the controls, showing the form calls Activate, and
 * Answers collects the controls into a new StaveAttributes. Activate reads some ticks and texts
 * afresh from the score, session and settings, so it can override what Preset set. Click handlers
 * keep linked controls consistent, and edits to the name, transposition or instruments press the
 * Replicate button. The score and session are held const; changes leave the form only through
 * Answers.
 */
#include "dialogs/stave_attributes_dialog.h"

#include "dialogs/instrument_picker.h"
#include "dialogs/system_wizard_dialog.h"
#include "layout/bar_numbers.h"
#include "model/curve_chains.h"
#include "model/frame.h"
#include "model/help.h"
#include "model/messages.h"
#include "model/score.h"
#include "model/strings.h"
#include "model/tempo.h"
#include "model/utilities.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <bitset>

namespace {
namespace bindform_detail {

// Numbers of message texts fetched with LoadStr; each text is filled in with an instrument's name.
constexpr int sidOnlyOnePart = 1053;
constexpr int sidStemsDownUnallocated = 1054;

// Builds the set on the first call and keeps it for later ones. Both ranges include their ends, so
// 90 and 104 belong to the set.
const std::bitset<256>& UniformVolumeInstruments()
{
    static const std::bitset<256> set = [] {
        std::bitset<256> s;
        for (int n : {11, 17, 20, 21, 23, 110})
            s.set(std::size_t(n));
        for (int n = 90; n <= 104; ++n)
            s.set(std::size_t(n));
        for (int n = 122; n <= 129; ++n)
            s.set(std::size_t(n));
        return s;
    }();
    return set;
}

// The instrument's name without its number, as a button shows it.
QString InstrumentButtonText(int instrument)
{
    // Zero means no instrument, so InstrumentCaption is asked only for positive numbers.
    if (instrument <= 0)
        return "(Not allocated)";
    QString text = QString::fromStdString(InstrumentCaption(instrument));
    // Qt takes a single & in a button's text as a shortcut mark. Doubling it shows the character
    // itself: "A & B" becomes "A && B...".
    return text.replace("&", "&&") + "...";
}

// The ordinal of a bar-numbering interval: "" for every bar, "5th" for 0.
std::string IntervalOrdinal(int interval)
{
    if (interval == 1)
        return "";
    // Since 1 has already returned, only 2 and 3 need special endings: 2 gives "2nd", 3 gives
    // "3rd" and 15 gives "15th". The caller passes at most 15, so 21 and its like do not arise.
    const int n = interval == 0 ? 5 : interval;
    const char* suffix = n == 2 ? "nd" : n == 3 ? "rd" : "th";
    return std::to_string(n) + suffix;
}

// Puts a in place of the first %s and b in place of the next, and stops early if no mark is left.
// If b is omitted, a second %s is replaced by nothing. The search for b starts again from the
// beginning, so a must not contain %s itself.
std::string Substitute(std::string text, const std::string& a, const std::string& b = {})
{
    for (const std::string* value : {&a, &b}) {
        const std::size_t at = text.find("%s");
        if (at == std::string::npos)
            break;
        text.replace(at, 2, *value);
    }
    return text;
}

} // namespace bindform_detail
} // namespace

using namespace bindform_detail;

bool PlaysAtUniformVolume(int instrument)
{
    // The range is checked first because bitset::test throws for a position outside the set, and a
    // negative number would turn into a huge position.
    return instrument >= 0 && instrument < 256 && UniformVolumeInstruments().test(std::size_t(instrument));
}

// Builds the four pages, then the button row, and connects the handlers last. The score, session
// and settings are kept as references and must outlive the form. Preset should follow before the
// form is shown, as the controls do not hold the stave's values yet.
Tbindform::Tbindform(const Score& score, const EditSession& session, FrameSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      score_(score), session_(session), settings_(settings)
{
    setObjectName("Tbindform");
    // Used only for texts that are fixed here; Activate sets the others from the same setting each
    // time the form is shown.
    const bool american = settings_.Terminology == 1;
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl");
    pages_->tabBar()->setExpanding(false);

    // General
    tsGeneral_ = new QWidget;
    tsGeneral_->setObjectName("tsGeneral");
    labStaveName_ = new QLabel("Instrument/sta&ve Name", tsGeneral_);
    labStaveName_->setObjectName("Labstavename");
    edStavename_ = new QLineEdit(tsGeneral_);
    edStavename_->setObjectName("edStavename");
    edStavename_->setMaxLength(255);
    labStaveName_->setBuddy(edStavename_);
    rgConn_ = new TRadioGroup("rgConn", " Current Stave ", {"&Do not join to next", "&Join to next"}, 1, tsGeneral_);
    auto* binding = new QGroupBox(" Type of binding ", tsGeneral_);
    binding->setObjectName("gbBinding");
    cbcurly_ = NamedCheckBox("cbcurly", "W&ith brace", binding);
    cbsqbrace_ = NamedCheckBox("cbsqbrace", "Square brace", binding);
    // A square brace is a variant of the brace, so this box stays disabled until SetBrace turns it
    // on.
    cbsqbrace_->setEnabled(false);
    cbBarline_ = NamedCheckBox("cbBarline", "Barlin&e through", binding);
    cbBracket_ = NamedCheckBox("cbBracket", "&With bracket", binding);
    cbbrackdown_ = NamedCheckBox("cbbrackdown", "Br&acket with next", binding);
    auto* bindingLayout = new QGridLayout(binding);
    bindingLayout->addWidget(cbcurly_, 0, 0);
    bindingLayout->addWidget(cbsqbrace_, 0, 1);
    bindingLayout->addWidget(cbBarline_, 1, 0);
    bindingLayout->addWidget(cbBracket_, 2, 0);
    bindingLayout->addWidget(cbbrackdown_, 2, 1);
    cbpagebreak_ = NamedCheckBox("cbpagebreak", american ? " Page break a&fter staff" : " Page break a&fter stave",
                            tsGeneral_);
    cbpagebreak_->setToolTip("Tick to make a forced page break after this stave");
    // SetStaveLines and GetStaveLines rely on this order: item 0 is five lines and item 1 is one
    // line.
    rgstavelines_ = new TRadioGroup("rgstavelines", american ? " Staff lines " : " Stave lines ", {"&5", "&1"}, 2,
                                    tsGeneral_);
    rgstavelines_->SetItemIndex(0);
    rgstavesize_ = new TRadioGroup("rgstavesize", american ? " Staff size " : " Stave size ",
                                   {"Nor&mal", "Sma&ll"}, 2, tsGeneral_);
    rgstavesize_->SetItemIndex(0);
    cbinvisible_ = NamedCheckBox("cbinvisible", "Invisi&ble", tsGeneral_);
    auto* general = new QGridLayout(tsGeneral_);
    auto* nameRow = new QHBoxLayout;
    nameRow->addWidget(labStaveName_);
    nameRow->addWidget(edStavename_, 1);
    general->addLayout(nameRow, 0, 0, 1, 2);
    general->addWidget(rgConn_, 1, 0);
    general->addWidget(binding, 1, 1);
    general->addWidget(rgstavelines_, 2, 0);
    general->addWidget(rgstavesize_, 2, 1);
    general->addWidget(cbpagebreak_, 3, 0);
    general->addWidget(cbinvisible_, 3, 1);
    general->setRowStretch(4, 1);
    // The page was made without a parent; addTab hands it to the tab widget, which then owns it.
    pages_->addTab(tsGeneral_, "&General");

    // Sound
    tsSound_ = new QWidget;
    tsSound_->setObjectName("tsSound");
    auto* labTranspose = new QLabel("&Transpose by", tsSound_);
    seTranspose_ = new QSpinBox(tsSound_);
    seTranspose_->setObjectName("seTranspose");
    // Two octaves each way. The spin box pulls values beyond this back to the nearest end.
    seTranspose_->setRange(-24, 24);
    labTranspose->setBuddy(seTranspose_);
    labSemi_ = new QLabel(american ? "half steps" : "semitones", tsSound_);
    labSemi_->setObjectName("Labsemi");
    auto* octUp = NamedButton("butOctup", "Octa&ve Up", tsSound_);
    auto* octDown = NamedButton("butoctdown", "Octave &Down", tsSound_);
    // A temporary caption, replaced as soon as SetInstrumentUp is called.
    bbInstrumentUp_ = NamedButton("bbInstrumentUp", "Non&e Allocated...", tsSound_);
    bbInstrumentDn_ = NamedButton("bbInstrumentDn", "None &Allocated...", tsSound_);
    cbUniVol_ = NamedCheckBox("cbUniVol", "&Uniform Volume", tsSound_);
    auto* sound = new QGridLayout(tsSound_);
    sound->addWidget(labTranspose, 0, 0);
    sound->addWidget(seTranspose_, 0, 1);
    sound->addWidget(labSemi_, 0, 2);
    sound->addWidget(octUp, 1, 1);
    sound->addWidget(octDown, 1, 2);
    sound->addWidget(new QLabel("All", tsSound_), 2, 0);
    sound->addWidget(bbInstrumentUp_, 2, 1, 1, 2);
    sound->addWidget(new QLabel("Stems Down only", tsSound_), 3, 0);
    sound->addWidget(bbInstrumentDn_, 3, 1, 1, 2);
    sound->addWidget(cbUniVol_, 4, 1, 1, 2);
    sound->setRowStretch(5, 1);
    pages_->addTab(tsSound_, "&Sound");

    // Bar numbering
    tsBarNum_ = new QWidget;
    tsBarNum_->setObjectName("tsBarNum");
    cbbarnums_ = NamedCheckBox("cbbarnums", "", tsBarNum_);
    cbbarnums_->setText(QString::fromStdString(Substitute("&With %s numbers", BarWord(false, settings_.Terminology))));
    labbarnumtype_ = new QLabel(tsBarNum_);
    labbarnumtype_->setObjectName("labbarnumtype");
    label4_ = new QLabel(tsBarNum_);
    label4_->setObjectName("Label4");
    auto* barNum = new QVBoxLayout(tsBarNum_);
    barNum->addWidget(cbbarnums_);
    barNum->addWidget(labbarnumtype_);
    barNum->addWidget(label4_);
    barNum->addStretch(1);
    // The title is left empty because Activate sets it in the user's terminology.
    pages_->addTab(tsBarNum_, "");

    // Drum kit: kept for the stave, never offered.
    tsDrumKit_ = new QWidget;
    tsDrumKit_->setObjectName("tsDrumKit");
    labPerc_ = new QLabel(tsDrumKit_);
    labPerc_->setObjectName("labPerc");
    (new QVBoxLayout(tsDrumKit_))->addWidget(labPerc_);
    pages_->addTab(tsDrumKit_, "Drum kit");

    sbreplicate_ = NamedButton("sbreplicate", "&Replicate attributes", this);
    // Works as a switch that stays down. Answers reports its state as replicate.
    sbreplicate_->setCheckable(true);
    sbreplicate_->setWhatsThis("Down: the corresponding staves of the other systems take these attributes too");
    const DialogButtonRow buttons =
        MakeDialogButtonRow(this, {.ok = {"bbOK", "&OK"},
                                   .cancel = {"BitBtn2", "&Cancel"},
                                   .explain = {"bbwhatis", "Explain", "Press this button twice for help"},
                                   .guide = {"bbGuide", "G&uide", "Access the good notation guide"}});
    bbGuide_ = buttons.guide;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_, 1);
    auto* below = new QHBoxLayout;
    below->addWidget(sbreplicate_);
    below->addStretch(1);
    layout->addLayout(below);
    layout->addLayout(buttons.layout);

    rgConn_->OnClick([this] { ConnClick(); });
    // The check box handlers use clicked, which Qt sends for the user's clicks but not for
    // setChecked. Preset and the handlers can therefore tick boxes without setting off these
    // rules.
    connect(cbcurly_, &QCheckBox::clicked, this, [this] { SetBrace(cbcurly_->isChecked()); });
    connect(cbBracket_, &QCheckBox::clicked, this, [this] { BracketClick(); });
    connect(cbbrackdown_, &QCheckBox::clicked, this, [this] { BracketDownClick(); });
    connect(cbpagebreak_, &QCheckBox::clicked, this, [this] {
        UpdateConnEnabled();
        // Asking for a page break releases Replicate, so the attributes are not passed on to the
        // other systems unless the user presses it again.
        if (cbpagebreak_->isChecked())
            sbreplicate_->setChecked(false);
    });
    connect(cbinvisible_, &QCheckBox::clicked, this, [this] { UpdateConnEnabled(); });
    rgstavelines_->OnClick([this] { StaveLinesClick(); });
    connect(octUp, &QPushButton::clicked, this, [this] {
        // Sets the transposition to exactly an octave and does not add to the present value.
        // SetTranspose holds back the valueChanged handler, so Replicate has to be pressed
        // separately.
        SetTranspose(12);
        sbreplicate_->setChecked(true);
    });
    connect(octDown, &QPushButton::clicked, this, [this] {
        SetTranspose(-12);
        sbreplicate_->setChecked(true);
    });
    // valueChanged is sent for changes made by code as well as by the user; presetting_ tells the
    // two apart.
    connect(seTranspose_, &QSpinBox::valueChanged, this, [this] {
        if (!presetting_)
            sbreplicate_->setChecked(true);
    });
    // textEdited is sent only when the user types, so SetStaveName needs no such flag.
    connect(edStavename_, &QLineEdit::textEdited, this, [this] { sbreplicate_->setChecked(true); });
    connect(bbInstrumentUp_, &QPushButton::clicked, this, [this] { InstrumentUpClick(); });
    connect(bbInstrumentDn_, &QPushButton::clicked, this, [this] { InstrumentDownClick(); });

    joinAtCreation_ = GetJoinToNext();
    ApplyDialogLook(this);
}

// Copies the attributes into the controls, in an order that matters. The brace comes before the
// square brace because SetBrace(false) clears the latter, and the join is dealt with after the
// marks that depend on it. Replicate is not touched.
void Tbindform::Preset(const StaveAttributes& a, bool lastStave)
{
    SetStaveName(a.name);
    SetBracket(a.bracket);
    SetUniformVolume(a.uniformVolume);
    SetTranspose(a.transpose);
    SetBarlineThrough(a.barlineThrough);
    SetBrace(a.brace);
    SetSquareBrace(a.squareBrace);
    SetInstrumentUp(a.instrumentUp);
    SetInstrumentDown(a.instrumentDown);
    SetBracketWithNext(a.bracketWithNext);
    SetInvisible(a.invisible);
    SetStaveLines(a.lines);
    SetPageBreak(a.pageBreak);
    SetBarNumbers(a.barNumbers);
    cbbarnums_->setEnabled(true);
    SetJoinToNext(a.join);
    if (!a.join) {
        // These marks reach down to the next stave, so they are dropped when the two are not
        // joined. SetBrace(false) takes the square brace with it.
        SetBracketWithNext(false);
        SetBrace(false);
        SetBarlineThrough(false);
    }
    // An ossia stave asks for a third item: the last, small.
    SetStaveSize(a.sizeItem);
    // The last stave has no next one to join. Activate works this out again from the session when
    // the form is shown.
    SetJoinEnabled(!lastStave);
}

// Reads the controls through the getters and changes nothing, so it can be called more than once.
StaveAttributes Tbindform::Answers() const
{
    StaveAttributes a;
    a.name = GetStaveName();
    a.join = GetJoinToNext();
    a.brace = GetBrace();
    a.squareBrace = GetSquareBrace();
    a.barlineThrough = GetBarlineThrough();
    a.bracket = GetBracket();
    a.bracketWithNext = GetBracketWithNext();
    a.pageBreak = GetPageBreak();
    a.invisible = GetInvisible();
    a.lines = GetStaveLines();
    a.sizeItem = GetStaveSize();
    a.transpose = GetTranspose();
    a.instrumentUp = GetInstrumentUp();
    a.instrumentDown = GetInstrumentDown();
    a.uniformVolume = GetUniformVolume();
    a.barNumbers = GetBarNumbers();
    a.replicate = GetReplicate();
    return a;
}

void Tbindform::SetStaveName(const std::string& name) { edStavename_->setText(QString::fromStdString(name)); }
std::string Tbindform::GetStaveName() const { return edStavename_->text().toStdString(); }
void Tbindform::SetJoinToNext(bool join) { rgConn_->SetItemIndex(join ? 1 : 0); }
bool Tbindform::GetJoinToNext() const { return rgConn_->ItemIndex() == 1; }

// Sets the brace and keeps the square brace in step: it can be ticked only while there is a brace,
// and removing the brace unticks it. The click handler of the brace box uses this too.
void Tbindform::SetBrace(bool brace)
{
    cbcurly_->setChecked(brace);
    cbsqbrace_->setEnabled(brace);
    if (!brace)
        cbsqbrace_->setChecked(false);
}

bool Tbindform::GetBrace() const { return cbcurly_->isChecked(); }
void Tbindform::SetSquareBrace(bool on) { cbsqbrace_->setChecked(on); }
// Both boxes must be ticked, since SetSquareBrace by itself does not check for a brace.
bool Tbindform::GetSquareBrace() const { return cbsqbrace_->isChecked() && cbcurly_->isChecked(); }
void Tbindform::SetBarlineThrough(bool on) { cbBarline_->setChecked(on); }
bool Tbindform::GetBarlineThrough() const { return cbBarline_->isChecked(); }
void Tbindform::SetBracket(bool on) { cbBracket_->setChecked(on); }
bool Tbindform::GetBracket() const { return cbBracket_->isChecked(); }
void Tbindform::SetBracketWithNext(bool on) { cbbrackdown_->setChecked(on); }
bool Tbindform::GetBracketWithNext() const { return cbbrackdown_->isChecked(); }
void Tbindform::SetPageBreak(bool on) { cbpagebreak_->setChecked(on); }
bool Tbindform::GetPageBreak() const { return cbpagebreak_->isChecked(); }
void Tbindform::SetInvisible(bool on) { cbinvisible_->setChecked(on); }
bool Tbindform::GetInvisible() const { return cbinvisible_->isChecked(); }

// Knows only 5 and 1; any other count leaves the choice as it was.
void Tbindform::SetStaveLines(int lines)
{
    if (lines == 5)
        rgstavelines_->SetItemIndex(0);
    else if (lines == 1)
        rgstavelines_->SetItemIndex(1);
}

int Tbindform::GetStaveLines() const
{
    switch (rgstavelines_->ItemIndex()) {
    case 0: return 5;
    case 1: return 1;
    // Reached when no item is chosen.
    default: return 0;
    }
}

void Tbindform::SetStaveSize(int index)
{
    // With the two items made in the constructor, 2 becomes 1 and -1 becomes 0.
    rgstavesize_->SetItemIndex(std::clamp(index, 0, rgstavesize_->Count() - 1));
}

int Tbindform::GetStaveSize() const { return rgstavesize_->ItemIndex(); }

// Sets the value without pressing Replicate. The flag must be up during setValue, because
// valueChanged is sent from inside that call.
void Tbindform::SetTranspose(int semitones)
{
    presetting_ = true;
    seTranspose_->setValue(semitones);
    presetting_ = false;
}

int Tbindform::GetTranspose() const { return seTranspose_->value(); }

void Tbindform::SetInstrumentUp(int instrument)
{
    // 0 stands for no instrument and 129 is the highest number. The number is kept here because
    // the button shows only the name.
    instrumentUp_ = std::clamp(instrument, 0, 129);
    bbInstrumentUp_->setText(InstrumentButtonText(instrumentUp_));
}

void Tbindform::SetInstrumentDown(int instrument)
{
    instrumentDown_ = std::clamp(instrument, 0, 129);
    bbInstrumentDn_->setText(InstrumentButtonText(instrumentDown_));
}

void Tbindform::SetUniformVolume(bool on) { cbUniVol_->setChecked(on); }
bool Tbindform::GetUniformVolume() const { return cbUniVol_->isChecked(); }
void Tbindform::SetBarNumbers(bool on) { cbbarnums_->setChecked(on); }
bool Tbindform::GetBarNumbers() const { return cbbarnums_->isChecked(); }
void Tbindform::SetReplicate(bool down) { sbreplicate_->setChecked(down); }
bool Tbindform::GetReplicate() const { return sbreplicate_->isChecked(); }
void Tbindform::SetJoinEnabled(bool enabled) { rgConn_->setEnabled(enabled); }

bool Tbindform::DrumKitPageShown() const { return pages_->isTabVisible(pages_->indexOf(tsDrumKit_)); }

// Brings the form into line with the current stave and terminology each time it is shown. It sets
// the page break and invisible ticks from the score, so values given to Preset for these last only
// if they agree with it.
void Tbindform::Activate()
{
    ApplyDialogLook(this);
    const bool american = settings_.Terminology == 1;
    // A tab's position is looked up from its page, so these calls still work if the tabs are
    // reordered.
    pages_->setTabVisible(pages_->indexOf(tsBarNum_), true);
    pages_->setTabVisible(pages_->indexOf(tsDrumKit_), false);
    edStavename_->show();
    labStaveName_->show();

    const int current = session_.CurStave;
    // Staves count from 1. Outside 1 to NStaves there is no stave to read, and the && tests below
    // then skip the score.
    const bool exists = current >= 1 && current <= score_.NStaves;
    const bool joined = exists && score_.Stave(current).join;
    // A stave joined to the next cannot have a page break after it.
    cbpagebreak_->setEnabled(!joined);
    if (exists && !joined)
        cbpagebreak_->setChecked(score_.Stave(current).pagebreak);
    if (exists)
        cbinvisible_->setChecked(score_.Stave(current).invisible);
    // Must follow the ticks above, since it reads both boxes.
    UpdateConnEnabled();
    bbGuide_->setVisible(NotationGuideAvailable());

    setWindowTitle(american ? "Staff Attributes and System Construction" : "Stave Attributes and System Construction");
    labPerc_->setText(QString::fromStdString(Substitute("Drum kit allocations on this %s", StaveWordLower(settings_.Terminology))));
    pages_->setTabText(pages_->indexOf(tsBarNum_), QString::fromStdString(BarWord(true, settings_.Terminology) + " &numbering"));

    const std::string bar = BarWord(false, settings_.Terminology);
    const std::string stave = StaveWordLower(settings_.Terminology);
    std::string description;
    switch (score_.ScoreSettings.barnumtype) {
    case 0: description = Substitute("No %s numbers to be shown", bar); break;
    case 1: description = Substitute("%s numbers to be shown above %s on the left", bar, stave); break;
    case 2: description = Substitute("%s numbers to be shown at left of %s", bar, stave); break;
    case 3: {
        // Only the low four bits hold the interval: 0x12 gives 2 and so "2nd". An interval of 0 is
        // worded as "5th".
        const std::string ordinal = IntervalOrdinal(score_.ScoreSettings.barnumfreq & 0x0F);
        // For every barline the ordinal is empty. The first wording has no space before its second
        // %s, which avoids a double space in "every barline".
        description = Substitute(ordinal.empty() ? "%s numbers are shown over every%s barline"
                                                 : "%s numbers are shown over every %s barline",
                                 bar, ordinal);
        break;
    }
    // For other types the description stays empty and the label is blank.
    default: break;
    }
    labbarnumtype_->setText(QString::fromStdString(description));
    label4_->setText(
        QString::fromStdString(Substitute(" - This value is set by using Tools>%s Maintenance.", BarWord(true, settings_.Terminology))));

    // The form opens on the General page whichever page was last in view.
    pages_->setCurrentWidget(tsGeneral_);
    activated_ = true;
}

void Tbindform::showEvent(QShowEvent* event)
{
    // Runs before the base class handles the event, so the texts and ticks are up to date when the
    // form appears.
    Activate();
    QDialog::showEvent(event);
}

// Joining is possible only when a stave follows, no page break comes between and this stave is
// visible. It is called after either box is clicked, and by Activate.
void Tbindform::UpdateConnEnabled()
{
    const bool last = session_.CurStave >= score_.NStaves;
    rgConn_->setEnabled(!cbpagebreak_->isChecked() && !last && !cbinvisible_->isChecked());
}

// The brace, the barline through and the bracket with next connect two staves, so they are
// available only when joined. A page break is the opposite and is available only when not joined.
void Tbindform::ConnClick()
{
    const bool join = GetJoinToNext();
    cbcurly_->setEnabled(join);
    cbBarline_->setEnabled(join);
    cbbrackdown_->setEnabled(join);
    cbpagebreak_->setEnabled(!join);
    if (!join) {
        cbbrackdown_->setChecked(false);
        // SetBrace is used so that the square brace is unticked and disabled as well.
        SetBrace(false);
    }
}

// A bracket that reaches the next stave needs a bracket here, so removing this one removes both.
// On a one-line stave the two always go together, so ticking this one ticks the other.
void Tbindform::BracketClick()
{
    if (!cbBracket_->isChecked())
        cbbrackdown_->setChecked(false);
    else if (GetStaveLines() == 1)
        cbbrackdown_->setChecked(true);
}

// The other half of the rule in BracketClick. On a five-line stave, unticking this box leaves the
// bracket on this stave alone; on a one-line stave it removes the bracket too.
void Tbindform::BracketDownClick()
{
    if (cbbrackdown_->isChecked())
        cbBracket_->setChecked(true);
    else if (GetStaveLines() == 1)
        cbBracket_->setChecked(false);
}

void Tbindform::StaveLinesClick()
{
    const bool oneLine = GetStaveLines() == 1;
    // A one-line stave starts with normal size and no brackets. The size group is then disabled,
    // which holds the size at item 0; the brackets can be ticked again.
    if (oneLine) {
        rgstavesize_->SetItemIndex(0);
        cbBracket_->setChecked(false);
        cbbrackdown_->setChecked(false);
    }
    rgstavesize_->setEnabled(!oneLine);
    SetDrumKit(oneLine);
}

bool Tbindform::PickInstrument(int& instrument)
{
    // The picker receives either a number from 1 to 129 or 0. This changes the caller's variable
    // even if the user then cancels, which is why the click handlers pass a copy.
    if (instrument < 1 || instrument > 129)
        instrument = 0;
    // If the pickInstrument callback is set, it takes the place of the real picker. The :: is
    // needed because this method has the same name as the free function and would hide it.
    return pickInstrument ? pickInstrument(instrument) : ::PickInstrument(this, settings_, instrument);
}

// This button covers the whole stave, so the choice goes to the stems-down part too, replacing any
// separate instrument set there.
void Tbindform::InstrumentUpClick()
{
    int chosen = instrumentUp_;
    if (PickInstrument(chosen)) {
        SetInstrumentUp(chosen);
        SetInstrumentDown(chosen);
    }
    // Suggests the volume setting that suits the current instrument; the user can still change the
    // tick afterwards.
    cbUniVol_->setChecked(PlaysAtUniformVolume(instrumentUp_));
    sbreplicate_->setChecked(true);
}

// Gives the stems-down part its own instrument. That makes sense only when the stave holds two
// parts, so otherwise the user is asked first, with No as the default answer.
void Tbindform::InstrumentDownClick()
{
    int chosen = instrumentDown_;
    if (PickInstrument(chosen)) {
        // If the staveHasTwoParts callback is not set, the stave counts as having one part.
        const bool twoParts = staveHasTwoParts && staveHasTwoParts();
        // Choosing the same instrument as the upper part needs no question, since it makes no
        // difference between the parts.
        if (twoParts || chosen == instrumentUp_)
            SetInstrumentDown(chosen);
        else if (AskQuestion("Confirm",
                             StringPrintf(LoadStr(sidOnlyOnePart).c_str(), InstrumentCaption(chosen).c_str()),
                             QuestionButtons::YesNo, mrNo)
                 == mrYes)
            SetInstrumentDown(chosen);
        // The stems-down part may not be without an instrument while the upper part has one. For
        // example, 0 chosen below 41 is set back to 41.
        if (instrumentDown_ == 0 && instrumentUp_ != 0) {
            // The warning is shown only if a message box service exists; the instrument is
            // corrected in either case.
            if (MessageBoxes* boxes = GetMessageBoxes())
                boxes->Show(MessageKind::Warning, "Warning",
                            StringPrintf(LoadStr(sidStemsDownUnallocated).c_str(),
                                         InstrumentCaption(instrumentUp_).c_str()));
            SetInstrumentDown(instrumentUp_);
        }
    }
    sbreplicate_->setChecked(true);
}
