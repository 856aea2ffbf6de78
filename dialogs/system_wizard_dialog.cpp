/*
 * Runs a wizard of three pages in which the user picks a starting point, edits a system stave by
 * stave and chooses what becomes of it. The model holds the staves, and the controls show just one
 * of them, the stave of the current tab. Edits go from a control through Edited into the model and
 * on to the preview; ShowStave goes the other way, with showing_ raised so that filling the
 * controls does not count as editing. Whatever changes the number of staves must then call
 * RebuildStaveTabs. The output buttons leave through Finish, which tidies the model and records
 * the result for the caller.
 */
#include "dialogs/system_wizard_dialog.h"

#include "dialogs/instrument_picker.h"
#include "dialogs/template_select_dialog.h"
#include "files/save_score.h"
#include "files/templates.h"
#include "model/curve_chains.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/score.h"
#include "model/tempo.h"
#include "render/gui/draw_glyph.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdio>
#include <utility>

namespace {
namespace syswiz_detail {

const char* const FewerStavesQuestion = "The new system has fewer staves than the system it will replace, so one or "
                                        "more staves will be deleted\r\rIs this OK?";
const char* const ReplaceCaption = "&Replace the current system with this one";
const char* const StartingCaption = "&Use this setup as your starting system";

// The items of the clef group and the clef each gives.
const QStringList ClefItems = {"N&one", "&Treble", "Bas&s", "Treble+&8", "A&lto", "T&enor", "Ne&utral 1",
                               "Neutral &2"};
// Runs parallel to ClefItems, so both lists and ItemOfClef must change together. Items 1 and 3
// both give the treble clef; only the octave flag tells them apart.
constexpr std::uint8_t ClefOfItem[] = {ckNone, ckTreble, ckBass, ckTreble, ckAlto, ckTenor, ckPercussion1,
                                       ckPercussion2};
constexpr int OctaveItem = 3;

// The clef group's item for a clef kind.
int ItemOfClef(int clef, bool octave)
{
    // The octave flag counts for the treble clef alone: a bass clef with the flag set still shows
    // as item 2. A kind not listed shows as item 0, no clef.
    switch (clef) {
    case ckTreble: return octave ? OctaveItem : 1;
    case ckBass: return 2;
    case ckAlto: return 4;
    case ckTenor: return 5;
    case ckPercussion1: return 6;
    case ckPercussion2: return 7;
    default: return 0;
    }
}

// The ampersand makes the digit an Alt shortcut. From 10 on there is none, since \"&10\" would
// claim the same key as stave 1.
QString StaveTabCaption(int i)
{
    return i <= 9 ? QString("&%1").arg(i) : QString::number(i);
}

} // namespace syswiz_detail
} // namespace

// Score, session and settings are kept by reference and must outlive the wizard. The pages are
// built before the first SetStaveCount and SetSourceChoice, because those calls write to widgets
// on all three of them.
TSysWizform::TSysWizform(Score& score, const EditSession& session, FrameSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      score_(score), session_(session), settings_(settings), model_(settings.Terminology)
{
    setWindowTitle("System Construction Wizard");
    setObjectName("TSysWizform");

    PageControl1_ = new QTabWidget(this);
    PageControl1_->setObjectName("PageControl1");
    // A tab bar with the focus uses Left and Right to turn pages; here those keys are to step
    // through the staves (see keyReleaseEvent).
    PageControl1_->tabBar()->setFocusPolicy(Qt::NoFocus);
    auto* input = new QWidget;
    auto* construction = new QWidget;
    auto* output = new QWidget;
    BuildInputPage(input);
    BuildConstructionPage(construction);
    BuildOutputPage(output);
    // The pages are added before currentChanged is connected. The first addTab already emits that
    // signal, and PageShown would then reach for bbBack_ and bbNext_ while they are still null.
    PageControl1_->addTab(input, "Input");
    PageControl1_->addTab(construction, "Construction");
    PageControl1_->addTab(output, "Output");
    // Back, Next, a click on a tab and Ctrl+Tab all turn the page here.
    connect(PageControl1_, &QTabWidget::currentChanged, this, [this](int page) { PageShown(page); });

    bbBack_ = NamedButton("bbBack", "&Back", this);
    bbNext_ = NamedButton("bbNext", "&Next", this);
    const DialogButtonRow row = MakeDialogButtonRow(this, {{}, {}, {"bbExplain", "Explain"}});
    // Both buttons go in at position 0, so the one inserted last, Back, ends up leftmost with Next
    // beside it.
    row.layout->insertWidget(0, bbNext_);
    row.layout->insertWidget(0, bbBack_);
    connect(bbBack_, &QPushButton::clicked, this, [this] { MovePage(-1); });
    connect(bbNext_, &QPushButton::clicked, this, [this] { MovePage(+1); });

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(PageControl1_);
    layout->addLayout(row.layout);

    // Makes the first stave tab and fills the construction controls through RebuildStaveTabs and
    // ShowStave.
    SetStaveCount(1);
    SetSourceFile("");
    model_.insertionCounter = 0;
    SetSourceChoice(0);
    bbBack_->setVisible(false);
    resize(640, 560);
}

void TSysWizform::BuildInputPage(QWidget* page)
{
    using namespace syswiz_detail;
    rgsource_ = new TRadioGroup("rgsource", " Start with ",
                                {"&Empty system", "C&urrent system", "An existing &template", "An existing &file"}, 1,
                                page);
    rgsource_->OnClick([this] { rgsourceClick(); });
    bbLoad_ = NamedButton("bbLoad", "Load", page);
    connect(bbLoad_, &QPushButton::clicked, this, [this] { bbLoadClick(); });
    labstavecount_ = new QLabel(page);
    labstavecount_->setObjectName("labstavecount");
    labsourcefile_ = new QLabel(page);
    labsourcefile_->setObjectName("labsourcefile");
    rgsource_->setWhatsThis("Where the system you build starts from: nothing, the system you are in, the first "
                            "system of a template, or the first system of a score file.");

    auto* layout = new QVBoxLayout(page);
    auto* top = new QHBoxLayout;
    top->addWidget(rgsource_);
    top->addWidget(bbLoad_, 0, Qt::AlignBottom);
    top->addStretch();
    layout->addLayout(top);
    layout->addWidget(labstavecount_);
    layout->addWidget(labsourcefile_);
    layout->addStretch();
}

// The controls for the fields of a stave write to the model through Edited and take the stave from
// the tab bar at that moment, so one set of controls serves all staves.
void TSysWizform::BuildConstructionPage(QWidget* page)
{
    using namespace syswiz_detail;
    const std::string word = StaveWordCapital(settings_.Terminology);
    const std::string lower = StaveWordLower(settings_.Terminology);

    TabControl_ = new QTabBar(page);
    TabControl_->setObjectName("TabControl");
    TabControl_->setExpanding(false);
    TabControl_->setUsesScrollButtons(true);
    // Adding and removing tabs also emits this signal, so it is ignored while showing_ is set; an
    // index of -1 means that no tab is left. Tab 0 is stave 1.
    connect(TabControl_, &QTabBar::currentChanged, this, [this](int index) {
        if (!showing_ && index >= 0)
            ShowStave(index + 1);
    });

    labtitle_ = new QLabel(page);
    labtitle_->setObjectName("labtitle");
    edName_ = new QLineEdit(page);
    edName_->setObjectName("edName");
    edName_->setMaxLength(255);
    // textChanged comes from setText as well as from typing, so ShowStave sets it off too; Edited
    // drops the call then.
    connect(edName_, &QLineEdit::textChanged, this, [this](const QString& text) {
        Edited([&](int i) { model_.Definition(i).name = text.toStdString(); });
    });

    cbbracket_ = NamedCheckBox("cbbracket", "&With bracket", page);
    cbbracketdown_ = NamedCheckBox("cbbracketdown", "Brac&keting to next", page);
    cbBrace_ = NamedCheckBox("cbBrace", "Brace to Ne&xt", page);
    cbsqbrace_ = NamedCheckBox("cbsqbrace", "Square Brace", page);
    cbbarline_ = NamedCheckBox("cbbarline", "Barlines thro&ugh", page);
    numberGroup_ = new QGroupBox(QString::fromStdString(" " + std::string(settings_.Terminology == 1 ? "Measure" : "Bar")
                                                        + " Numbering "),
                                 page);
    cbNumber_ = NamedCheckBox("cbNumber", ("T&his " + lower).c_str(), numberGroup_);
    (new QVBoxLayout(numberGroup_))->addWidget(cbNumber_);

    // The other bracket box is read back from the model, not worked out here, so the pair on
    // screen shows whatever SetBracket made of the two flags.
    connect(cbbracket_, &QCheckBox::clicked, this, [this](bool on) {
        Edited([&](int i) { model_.SetBracket(i, on); });
        showing_ = true;
        cbbracketdown_->setChecked(model_.Definition(CurrentStave()).bracketToNext);
        showing_ = false;
    });
    connect(cbbracketdown_, &QCheckBox::clicked, this, [this](bool on) {
        Edited([&](int i) { model_.SetBracketToNext(i, on); });
        showing_ = true;
        cbbracket_->setChecked(model_.Definition(CurrentStave()).bracket);
        showing_ = false;
    });
    connect(cbBrace_, &QCheckBox::clicked, this, [this](bool on) {
        Edited([&](int i) { model_.SetBrace(i, on); });
        // A square brace is a form of the brace, so its box is cleared and greyed when the brace
        // goes.
        if (!on)
            cbsqbrace_->setChecked(false);
        cbsqbrace_->setEnabled(on);
    });
    connect(cbsqbrace_, &QCheckBox::clicked, this,
            [this](bool on) { Edited([&](int i) { model_.Definition(i).squareBrace = on; }); });
    connect(cbbarline_, &QCheckBox::clicked, this,
            [this](bool on) { Edited([&](int i) { model_.Definition(i).barlinesThrough = on; }); });
    connect(cbNumber_, &QCheckBox::clicked, this,
            [this](bool on) { Edited([&](int i) { model_.Definition(i).barNumbers = on; }); });

    rgClef_ = new TRadioGroup("rgClef", " Clef ", ClefItems, 2, page);
    rgClef_->OnClick([this] {
        const int item = rgClef_->ItemIndex();
        // No item chosen gives a negative index, which must not reach ClefOfItem.
        if (item < 0)
            return;
        Edited([&](int i) {
            model_.Definition(i).clef = ClefOfItem[item];
            // Set on every choice, so that going from \"Treble+8\" to another clef also clears the
            // octave.
            model_.Definition(i).clefOctave = item == OctaveItem;
        });
    });
    rgnumlines_ = new TRadioGroup("rgnumlines", QString::fromStdString(" " + word + " lines "), {"&1", "&5"}, 2, page);
    rgnumlines_->OnClick([this] {
        const int item = rgnumlines_->ItemIndex();
        if (item < 0)
            return;
        // The number is read from the caption itself, \"&5\" becoming 5, so these captions are
        // data as well as text.
        const int lines = rgnumlines_->Item(item).remove('&').toInt();
        Edited([&](int i) { model_.Definition(i).lines = std::uint8_t(lines); });
    });

    sexpose_ = new QSpinBox(page);
    sexpose_->setObjectName("sexpose");
    sexpose_->setRange(-127, 127);
    // setValue emits this signal too; Edited ignores it while ShowStave is filling the page.
    connect(sexpose_, qOverload<int>(&QSpinBox::valueChanged), this,
            [this](int value) { Edited([&](int i) { model_.Definition(i).transposition = value; }); });
    labxpose_ = new QLabel(settings_.Terminology == 1 ? "half step" : "semitone", page);
    labxpose_->setBuddy(sexpose_);

    // The captions are empty because ShowStave puts the instrument's name there. The shortcuts
    // therefore sit on the labels, whose buddies are the buttons.
    bbmidiup_ = NamedButton("bbmidiup", "", page);
    bbmididn_ = NamedButton("bbmididn", "", page);
    auto* labUp = new QLabel("&All", page);
    labUp->setBuddy(bbmidiup_);
    auto* labDown = new QLabel("Ste&ms down", page);
    labDown->setBuddy(bbmididn_);
    connect(bbmidiup_, &QPushButton::clicked, this, [this] { bbmidiupClick(); });
    connect(bbmididn_, &QPushButton::clicked, this, [this] { bbmididnClick(); });

    scrollBox_ = new QScrollArea(page);
    scrollBox_->setObjectName("ScrollBox1");
    scrollBox_->setMinimumSize(260, 220);
    scrollBox_->setBackgroundRole(QPalette::Base);
    image_ = new QLabel;
    image_->setObjectName("image");
    image_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // The label has no click signal of its own; eventFilter turns a release on it into a choice of
    // stave.
    image_->installEventFilter(this);
    scrollBox_->setWidget(image_);

    bbInsertAfter_ = NamedButton("bbInsertAfter", "A&dd " + QString::fromStdString(lower) + " below", page);
    bbInsertabove_ = NamedButton("bbInsertabove", "Add " + QString::fromStdString(lower) + " abo&ve", page);
    bbdel_ = NamedButton("bbdel", QString::fromStdString("Delete th&is " + lower), page);
    connect(bbInsertAfter_, &QPushButton::clicked, this, [this] { bbInsertAfterClick(); });
    connect(bbInsertabove_, &QPushButton::clicked, this, [this] { bbInsertaboveClick(); });
    connect(bbdel_, &QPushButton::clicked, this, [this] { bbdelClick(); });

    edName_->setWhatsThis("The instrument or stave name, shown at the start of the stave.");
    cbbracket_->setWhatsThis("A square bracket at the left of this stave.");
    cbbracketdown_->setWhatsThis("The bracket goes on down to the next stave.");
    cbBrace_->setWhatsThis("A brace joins this stave to the next, as for a piano.");
    cbbarline_->setWhatsThis("Bar lines run down through the gap to the next stave.");
    scrollBox_->setWhatsThis("The system as you have built it so far; click a stave to choose it.");

    auto* controls = new QGridLayout;
    int row = 0;
    controls->addWidget(labtitle_, row++, 0, 1, 2);
    controls->addWidget(edName_, row++, 0, 1, 2);
    // Two controls share a grid row where the first add leaves row alone and the second moves it
    // on.
    controls->addWidget(cbbracket_, row, 0);
    controls->addWidget(cbbracketdown_, row++, 1);
    controls->addWidget(cbBrace_, row, 0);
    controls->addWidget(cbsqbrace_, row++, 1);
    controls->addWidget(cbbarline_, row, 0);
    controls->addWidget(numberGroup_, row++, 1);
    controls->addWidget(rgClef_, row, 0);
    controls->addWidget(rgnumlines_, row++, 1, Qt::AlignTop);
    auto* xpose = new QHBoxLayout;
    xpose->addWidget(sexpose_);
    xpose->addWidget(labxpose_);
    xpose->addStretch();
    controls->addLayout(xpose, row++, 0, 1, 2);
    controls->addWidget(labUp, row, 0);
    controls->addWidget(bbmidiup_, row++, 1);
    controls->addWidget(labDown, row, 0);
    controls->addWidget(bbmididn_, row++, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bbInsertAfter_);
    buttons->addWidget(bbInsertabove_);
    buttons->addWidget(bbdel_);
    auto* right = new QVBoxLayout;
    right->addWidget(scrollBox_, 1);
    right->addLayout(buttons);

    auto* columns = new QHBoxLayout;
    columns->addLayout(controls);
    columns->addLayout(right, 1);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(TabControl_);
    layout->addLayout(columns, 1);
}

// The second and later buttons differ mainly in the result they hand to Finish. The replace button
// has two captions, exchanged by SetStartingMode.
void TSysWizform::BuildOutputPage(QWidget* page)
{
    using namespace syswiz_detail;
    bbSaveFile_ = NamedButton("bbSaveFile", "&Save this system as a normal score", page);
    bbcancel_ = NamedButton("bbcancel", "Nothing. &Cancel this wizard", page);
    bbOverride_ = NamedButton("bbOverride", ReplaceCaption, page);
    bbAppend_ = NamedButton("bbAppend", "&Append this system at the end of the score", page);
    bbSavetemplate_ = NamedButton("bbSavetemplate", "Save this system as a &Template", page);
    connect(bbSaveFile_, &QPushButton::clicked, this, [this] { bbSaveFileClick(); });
    connect(bbcancel_, &QPushButton::clicked, this, [this] { bbcancelClick(); });
    connect(bbOverride_, &QPushButton::clicked, this, [this] { bbOverrideClick(); });
    connect(bbAppend_, &QPushButton::clicked, this, [this] { bbAppendClick(); });
    connect(bbSavetemplate_, &QPushButton::clicked, this, [this] { bbSavetemplateClick(); });
    auto* layout = new QVBoxLayout(page);
    for (QPushButton* button : {bbSaveFile_, bbcancel_, bbOverride_, bbAppend_, bbSavetemplate_})
        layout->addWidget(button);
    layout->addStretch();
}

// ---------------------------------------------------------------------------
// Staves

int TSysWizform::CurrentStave() const
{
    // The tab bar is the only record of the current stave. Without tabs its index is -1, which
    // gives 0 and is raised to 1; the clamp needs a system of at least one stave.
    return std::clamp(TabControl_->currentIndex() + 1, 1, StaveCount());
}

// Brings the tabs in line with the model's stave count and then shows the selected stave. Tabs are
// added and removed only at the end, since a tab carries nothing but its number and the stave's
// data stays in the model.
void TSysWizform::RebuildStaveTabs(int selected)
{
    // Removing the current tab or adding the first one changes the current index, which would call
    // ShowStave halfway through the rebuilding.
    showing_ = true;
    while (TabControl_->count() > StaveCount())
        TabControl_->removeTab(TabControl_->count() - 1);
    while (TabControl_->count() < StaveCount())
        TabControl_->addTab(syswiz_detail::StaveTabCaption(TabControl_->count() + 1));
    showing_ = false;
    // The last remaining stave cannot be deleted, which keeps the count at 1 or more as
    // CurrentStave needs.
    bbdel_->setEnabled(StaveCount() > 1);
    UpdateStaveCountLabel();
    ShowStave(selected);
}

void TSysWizform::ColourStaveTabs()
{
    // An invalid QColor gives a tab back its normal text colour, so only the current tab stays
    // red.
    for (int t = 0; t < TabControl_->count(); ++t)
        TabControl_->setTabTextColor(t, t == TabControl_->currentIndex() ? Qt::red : QColor());
}

void TSysWizform::UpdateStaveCountLabel()
{
    char text[80];
    if (StaveCount() == 1)
        std::snprintf(text, sizeof text, "1 %s in system", StaveWordLower(settings_.Terminology).c_str());
    else
        std::snprintf(text, sizeof text, "%d staves in system", StaveCount());
    labstavecount_->setText(text);
}

void TSysWizform::SetStaveCount(int n)
{
    // Taken before the model changes, because CurrentStave clamps to the model's count. From stave
    // 5 of 6, a cut to 3 staves shows stave 3.
    const int selected = CurrentStave();
    model_.SetStaveCount(n);
    RebuildStaveTabs(std::min(selected, StaveCount()));
}

// Makes stave i current, loads its fields into the controls and redraws the preview. This can
// change the model too: a blank name is filled in, and showing the last stave clears its links to
// a next one.
void TSysWizform::ShowStave(int i)
{
    using namespace syswiz_detail;
    i = std::clamp(i, 1, StaveCount());
    showing_ = true;
    // The tab is set before the drawing below, as DrawPreview asks CurrentStave which stave to
    // mark.
    TabControl_->setCurrentIndex(i - 1);
    ColourStaveTabs();
    char title[80];
    std::snprintf(title, sizeof title, "%s %d of %d", StaveWordCapital(settings_.Terminology).c_str(), i, StaveCount());
    labtitle_->setText(title);

    const bool last = i == StaveCount();
    // Done before the fields are read, so the boxes show the cleared links; the boxes that join a
    // stave to the next are disabled further down.
    if (last)
        model_.ClearLastStaveLinks();
    TStaveDefinition& d = model_.Definition(i);
    if (TrimmedEmpty(d.name)) {
        char name[64];
        std::snprintf(name, sizeof name, "%s %d", StaveWordCapital(settings_.Terminology).c_str(), i);
        // Stored in the model, not just displayed, so the name goes into the finished system. For
        // stave 3 it is the word for a stave followed by 3.
        d.name = name;
    }
    edName_->setText(QString::fromStdString(d.name));
    cbbracket_->setChecked(d.bracket);
    cbbracketdown_->setChecked(d.bracketToNext);
    cbBrace_->setChecked(d.brace);
    // Shown as ticked only together with the brace, in step with the box being enabled only then.
    cbsqbrace_->setChecked(d.brace && d.squareBrace);
    cbbarline_->setChecked(d.barlinesThrough);
    cbNumber_->setChecked(d.barNumbers);
    rgClef_->SetItemIndex(ItemOfClef(d.clef, d.clefOctave));
    sexpose_->setValue(d.transposition);
    // A line count other than 1 shows as the 5-line item; the model's value is not changed by
    // that.
    rgnumlines_->SetItemIndex(d.lines == 1 ? 0 : 1);
    bbmidiup_->setText(QString::fromStdString(InstrumentCaption(d.patchUp)));
    bbmididn_->setText(QString::fromStdString(InstrumentCaption(d.patchDown)));
    cbbracketdown_->setEnabled(!last);
    cbBrace_->setEnabled(!last);
    cbbarline_->setEnabled(!last);
    cbsqbrace_->setEnabled(d.brace);
    // Lowered before drawing so that the user's edits count again. The scrolling comes last, since
    // it needs the label at the size DrawPreview gives it.
    showing_ = false;
    DrawPreview();
    ScrollToStave(i);
}

// An empty text counts as blank, as does one of spaces only; a tab or any other character does
// not.
bool TSysWizform::TrimmedEmpty(const std::string& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c == ' '; });
}

void TSysWizform::InsertStaveAfter(int i)
{
    model_.InsertStaveAfter(i);
    // The new stave is the one after i, and it becomes the current one: inserting after 2 shows 3.
    RebuildStaveTabs(i + 1);
}

void TSysWizform::bbdelClick()
{
    const int i = CurrentStave();
    model_.DeleteStave(i);
    // Shows the stave that moved up into the gap, or the new last one: deleting 4 of 4 shows 3,
    // deleting 2 of 4 shows 2 again.
    RebuildStaveTabs(std::min(i, StaveCount()));
}

// The common way in for edits made on the page. The change is given the current stave's number and
// is followed by a redraw; while showing_ is set nothing happens, as the controls are then only
// being filled from the model.
void TSysWizform::Edited(const std::function<void(int stave)>& change)
{
    if (showing_)
        return;
    change(CurrentStave());
    DrawPreview();
}

// ---------------------------------------------------------------------------
// Field setters

void TSysWizform::SetStaveName(int i, const std::string& name)
{
    // This setter and those after it take a stave number from 1 to StaveCount(). They write to the
    // model directly, and most leave the controls alone, so a change to the current stave reaches
    // its boxes at the next ShowStave.
    model_.Definition(i).name = name;
    DrawPreview();
}
void TSysWizform::SetBrace(int i, bool on)
{
    model_.SetBrace(i, on);
    DrawPreview();
}
void TSysWizform::SetSquareBrace(int i, bool on)
{
    model_.Definition(i).squareBrace = on;
    DrawPreview();
}
void TSysWizform::SetBracket(int i, bool on)
{
    model_.SetBracket(i, on);
    DrawPreview();
}
void TSysWizform::SetBracketToNext(int i, bool on)
{
    model_.SetBracketToNext(i, on);
    DrawPreview();
}
void TSysWizform::SetBarlinesThrough(int i, bool on)
{
    model_.Definition(i).barlinesThrough = on;
    DrawPreview();
}
void TSysWizform::SetBarNumbers(int i, bool on)
{
    model_.Definition(i).barNumbers = on;
    // The box belongs to the current stave, so it follows only when that is the stave being
    // changed.
    if (i == CurrentStave()) {
        showing_ = true;
        cbNumber_->setChecked(on);
        showing_ = false;
    }
    DrawPreview();
}
void TSysWizform::SetClef(int i, int clef)
{
    // Leaves the octave flag as it is; a treble clef with the octave takes SetClefOctave as well.
    model_.Definition(i).clef = std::uint8_t(clef);
    DrawPreview();
}
void TSysWizform::SetClefOctave(int i, bool on)
{
    model_.Definition(i).clefOctave = on;
    DrawPreview();
}
// Needs no redraw from here, unlike its neighbours; the spin box gets the value at the next
// ShowStave.
void TSysWizform::SetTransposition(int i, int semitones) { model_.Definition(i).transposition = semitones; }
void TSysWizform::SetPatchUp(int i, int patch)
{
    model_.Definition(i).patchUp = std::uint8_t(patch);
    // The button shows the current stave's instrument; another stave's caption is set when that
    // stave is shown.
    if (i == CurrentStave())
        bbmidiup_->setText(QString::fromStdString(InstrumentCaption(patch)));
    DrawPreview();
}
void TSysWizform::SetPatchDown(int i, int patch)
{
    model_.Definition(i).patchDown = std::uint8_t(patch);
    if (i == CurrentStave())
        bbmididn_->setText(QString::fromStdString(InstrumentCaption(patch)));
    DrawPreview();
}
void TSysWizform::SetLines(int i, int lines)
{
    model_.Definition(i).lines = std::uint8_t(lines);
    DrawPreview();
}

// Picks one instrument for both stem directions, which is why its label says \"All\".
// bbmididnClick afterwards can give the stems down a different one.
void TSysWizform::bbmidiupClick()
{
    const int i = CurrentStave();
    int patch = GetPatchUp(i);
    // A stored patch outside 1 to 129 is offered to the picker as 0.
    if (patch < 1 || patch > 129)
        patch = 0;
    // A pickInstrument function, when one is set, answers in place of the dialog. A refusal leaves
    // both patches unchanged.
    const bool chosen = pickInstrument ? pickInstrument(patch) : PickInstrument(this, settings_, patch);
    if (!chosen)
        return;
    SetPatchUp(i, patch);
    SetPatchDown(i, patch);
}

void TSysWizform::bbmididnClick()
{
    const int i = CurrentStave();
    int patch = GetPatchDown(i);
    if (patch < 1 || patch > 129)
        patch = 0;
    const bool chosen = pickInstrument ? pickInstrument(patch) : PickInstrument(this, settings_, patch);
    // Only the stems-down patch is written, so the one for stems up stays.
    if (chosen)
        SetPatchDown(i, patch);
}

// ---------------------------------------------------------------------------
// Source and pages

void TSysWizform::SetStartingMode(bool on)
{
    // showEvent reads this flag to choose the opening page, so it has to be set before the wizard
    // is shown.
    model_.startingMode = on;
    bbOverride_->setText(on ? syswiz_detail::StartingCaption : syswiz_detail::ReplaceCaption);
}

void TSysWizform::SetSourceChoice(int k)
{
    // Raised so that rgsourceClick, should the group report this change, returns at once: setting
    // the choice from code starts no system.
    showing_ = true;
    rgsource_->SetItemIndex(k);
    showing_ = false;
    model_.source = WizardSource(std::clamp(k, 0, 3));
    bbOverride_->setEnabled(k != 0);
    bbAppend_->setEnabled(k != 0);
    // Only a template (2) or a file (3) has something to load.
    bbLoad_->setEnabled(k >= 2);
}

int TSysWizform::SourceChoice() const { return std::max(rgsource_->ItemIndex(), 0); }

void TSysWizform::SetSourceFile(const std::string& name)
{
    model_.sourceFile = name;
    labsourcefile_->setText(name.empty() ? QString() : QString::fromStdString("Source filename: " + name));
}

// The empty and the current system take effect at the click; a template or file waits for the Load
// button, and the staves built so far stay until then.
void TSysWizform::rgsourceClick()
{
    if (showing_)
        return;
    const int k = SourceChoice();
    model_.source = WizardSource(k);
    // A fresh choice lets PageShown start an empty system again.
    emptyStarted_ = false;
    bbLoad_->setEnabled(k >= 2);
    bbLoad_->setText(k == 2 ? "&Load Template" : k == 3 ? "&Load File" : "Load");
    if (k == 0) {
        SetSourceFile("");
        StartEmptySystem();
    } else if (k == 1) {
        SetSourceFile("");
        // Without a current stave in the score there is nothing to take, and the model keeps what
        // it had.
        if (CurrentStaveExists()) {
            model_.TakeSystem(score_, session_.CurStave);
            RebuildStaveTabs(1);
        }
    }
}

void TSysWizform::StartEmptySystem()
{
    model_.SetStaveCount(1);
    // Cutting the count to 1 would leave the old first stave with its settings, so that stave is
    // overwritten too.
    model_.PutDefinition(1, SystemWizard::ResetDefinition(1, settings_.Terminology));
    RebuildStaveTabs(1);
    // Tells PageShown that the empty system exists, so leaving the Input page does not wipe it
    // out.
    emptyStarted_ = true;
}

// Asks for a file name in the way that suits the source, then loads it. Success moves on to the
// next page; a failed load falls back to the empty-system choice.
void TSysWizform::bbLoadClick()
{
    const int k = SourceChoice();
    std::string file;
    if (k == 2) {
        TTemplateSelect chooser(score_, session_, settings_, this);
        chooser.SetWizardButton(false);
        if (chooser.exec() == QDialog::Accepted)
            file = TemplateLineFileName(chooser.SelectedLine());
    } else if (k == 3) {
        OpenDialogRequest request;
        request.title = "Scorvane System Wizard";
        request.filter = "Scorvane files|*.SCV|Scorvane backup files|*.SVB";
        request.defaultExtension = "SCV";
        request.initialFolder = LastSaveFolder;
        // With no chooser installed the name stays empty and counts as a cancelled choice.
        if (FileNameChooser* chooser = GetFileNameChooser())
            chooser->ChooseOpenName(request, file);
    }
    SetSourceFile(file);
    // A cancelled choice has already cleared the file label; the page and the chosen source stay
    // as they are.
    if (file.empty())
        return;
    if (LoadSource(file))
        MovePage(+1);
    else
        SetSourceChoice(0);
}

bool TSysWizform::LoadSource(const std::string& fileName)
{
    if (!LoadWizardSource(score_, settings_, model_, fileName))
        return false;
    // Reached only after a successful load; the tabs must follow, since the source can have any
    // number of staves.
    RebuildStaveTabs(1);
    return true;
}

int TSysWizform::PageIndex() const { return PageControl1_->currentIndex(); }

// Turning the page emits currentChanged, which runs PageShown. At either end the clamp leaves the
// index as it was and no signal comes.
void TSysWizform::MovePage(int step)
{
    PageControl1_->setCurrentIndex(std::clamp(PageIndex() + step, 0, PageControl1_->count() - 1));
}

void TSysWizform::PageShown(int page)
{
    // The signal names only the new page, so page_ remembers the one being left.
    const int from = std::exchange(page_, page);
    // The empty system starts afresh as the Input page is first left with it
    // chosen; once started, what is built on it stays, whatever pages are
    // looked at after (Input too), until another start is chosen.
    if (from == InputPage && page != InputPage && SourceChoice() == 0 && !emptyStarted_)
        StartEmptySystem();
    if (page == OutputPage) {
        // In starting mode there is nothing to choose on the Output page: arriving there ends the
        // wizard as accepted.
        if (model_.startingMode) {
            Finish(wrStartingSystem, QDialog::Accepted);
            return;
        }
        // Coming to the page, perhaps for the second time, leaves the outcome open until a button
        // is clicked.
        model_.result = wrUndecided;
    }
    ShowStave(1);
    ShowPageButtons();
}

// In starting mode the Next button reads \"Finish\" on the Construction page. It still only turns
// the page, and PageShown does the finishing when Output comes up.
void TSysWizform::ShowPageButtons()
{
    const int page = PageIndex();
    const bool finishes = model_.startingMode && page == ConstructionPage;
    bbBack_->setVisible(page != InputPage && !finishes);
    bbNext_->setVisible(page != OutputPage);
    bbNext_->setText(finishes ? "Fi&nish" : "&Next");
}

void TSysWizform::showEvent(QShowEvent* event)
{
    ApplyDialogLook(this);
    // The wizard opens on its first page as set up, without turning to it.
    {
        const QSignalBlocker quiet(PageControl1_);
        // Set by hand because the blocked signal will not run PageShown, which otherwise keeps
        // page_ up to date.
        page_ = model_.startingMode ? ConstructionPage : InputPage;
        PageControl1_->setCurrentIndex(page_);
    }
    ShowPageButtons();
    // Fills the controls again, so that values written through the setters since construction
    // appear.
    ShowStave(CurrentStave());
    QDialog::showEvent(event);
}

// ---------------------------------------------------------------------------
// Output

void TSysWizform::Finish(int result, int modalResult)
{
    // What the callers build has nothing carried on from its last stave.
    model_.Normalise();
    model_.ClearLastStaveLinks();
    // Stored before done, so the caller finds the result in the model as soon as the dialog
    // returns.
    model_.result = result;
    done(modalResult);
}

bool TSysWizform::CurrentStaveExists() const
{
    const int current = session_.CurStave;
    // The range is tested before Staves is indexed, and the entry itself may still be null.
    return score_.NStaves > 0 && current >= 1 && current <= score_.NStaves && score_.Staves[current];
}

void TSysWizform::bbOverrideClick()
{
    // Stays 0 when there is no current system to lose, so no question is asked then.
    int current = 0;
    if (CurrentStaveExists())
        current = SystemStaveCount(score_, session_.CurStave);
    // Asks only if staves would go: 3 new for 5 old asks, 5 for 5 does not. Any answer but yes
    // leaves the wizard open.
    if (StaveCount() >= current
        || AskQuestion("Confirm", syswiz_detail::FewerStavesQuestion, QuestionButtons::YesNo, mrNo) == mrYes)
        Finish(wrReplace, mrReplace);
}

void TSysWizform::bbAppendClick() { Finish(wrAppend, mrAppend); }
void TSysWizform::bbSavetemplateClick() { Finish(wrSaveTemplate, mrSaveTemplate); }
void TSysWizform::bbSaveFileClick() { Finish(wrSaveScore, mrSaveScore); }
void TSysWizform::bbcancelClick() { Finish(wrCancelled, QDialog::Rejected); }

void TSysWizform::keyReleaseEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Escape: Finish(wrCancelled, QDialog::Rejected); return;
    case Qt::Key_PageUp:
    case Qt::Key_Left:
        // The keys stop at the first and last stave without wrapping round, and count as handled
        // even there.
        if (CurrentStave() > 1)
            ShowStave(CurrentStave() - 1);
        return;
    case Qt::Key_PageDown:
    case Qt::Key_Right:
        if (CurrentStave() < StaveCount())
            ShowStave(CurrentStave() + 1);
        return;
    default: QDialog::keyReleaseEvent(event);
    }
}

// ---------------------------------------------------------------------------
// Preview

void TSysWizform::imageMouseUp(int y)
{
    // The height is measured in the whole picture, as the event comes from the label and not the
    // viewport, so scrolling needs no correction. A result of 0 means no stave was hit.
    if (const int k = PreviewStaveAt(y, StaveCount()))
        ShowStave(k);
}

bool TSysWizform::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == image_ && event->type() == QEvent::MouseButtonRelease) {
        imageMouseUp(static_cast<QMouseEvent*>(event)->position().toPoint().y());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Has the model turned into a list of lines, texts and pictures, then paints these into a new
// image. It runs after nearly every edit and works from the model alone, so the model must be
// changed first.
void TSysWizform::DrawPreview()
{
    model_.Normalise();
    const QSize room = scrollBox_->viewport()->size();
    // Before the page is laid out the viewport can be very narrow; the preview is never planned
    // for less than 260 pixels.
    const int width = std::max(room.width(), 260);
    previewRecords_ = BuildWizardPreview(model_, CurrentStave(), width, room.height());
    const WizardPreview& p = previewRecords_;
    preview_ = QImage(p.width, p.height, QImage::Format_RGB32);
    preview_.fill(Qt::white);
    {
        // Lives in a block of its own so that it has let go of the image before the clef and other
        // pictures are drawn into it below.
        QPainter painter(&preview_);
        const QColor ink = ToQColor(settings_.InkColour);
        for (const WizardPreview::Line& line : p.lines) {
            // Flat caps end a thick line exactly at its end points, where the default square cap
            // would stick out by half its width.
            QPen pen(line.selected ? QColor(Qt::red) : ink, line.width, Qt::SolidLine, Qt::FlatCap);
            painter.setPen(pen);
            painter.drawLine(line.x1, line.y1, line.x2, line.y2);
        }
        painter.setPen(QPen(ink, 1));
        for (const WizardPreview::Span& row : p.braceRows)
            painter.drawLine(row.x1, row.y, row.x2, row.y);
        for (const WizardPreview::Text& text : p.texts) {
            QFont font(text.kind == WizardPreview::TextKind::Octave ? "Times New Roman" : "Arial");
            font.setPointSize(text.kind == WizardPreview::TextKind::Octave ? 12
                              : text.kind == WizardPreview::TextKind::Name ? 10
                                                                            : 8);
            painter.setFont(font);
            painter.drawText(QRect(text.x, text.y, p.width, 40), Qt::AlignLeft | Qt::AlignTop,
                             QString::fromStdString(text.text));
        }
    }
    for (const WizardPreview::Picture& picture : p.pictures)
        DrawBitmapSymbolByName(preview_, picture.name, picture.x, false, false, settings_.InkColour, picture.y);
    image_->setPixmap(QPixmap::fromImage(preview_));
    // The scroll area does not resize its widget, so the label takes the picture's size here;
    // ScrollToStave depends on it.
    image_->resize(preview_.size());
}

void TSysWizform::ScrollToStave(int i)
{
    // Aims 16 pixels below the stave's top and keeps 36 pixels clear on both sides: a top of 100
    // gives 116 and brings 80 to 152 into view, if the viewport is high enough.
    const int middle = PreviewStaveTop(i) + 16;
    scrollBox_->ensureVisible(0, middle, 0, 16 + 20);
}
