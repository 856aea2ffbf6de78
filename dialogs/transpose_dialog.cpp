/*
 * Gathers the choices for a transposition, keeps them consistent while the user works, and carries
 * the transposition out from its own button. The interval list and the semitone box mirror each
 * other through signal handlers that silence the other control. Clicks in the extent and clef
 * groups pass through CheckCombination, which warns and enables the name list. DoIt checks the
 * choices, turns them into a request, has it confirmed and calls Transpose. The shared settings
 * are written only after that succeeds, so a cancelled or failed attempt leaves the presets for
 * the next opening as they were.
 */
#include "dialogs/transpose_dialog.h"

#include "model/curve_chains.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/score.h"
#include "model/utilities.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Message numbers for ShowWarningOnce: the first for a clef change reaching beyond the current
// stave, the second before stem directions are adjusted.
constexpr int AllClefsWarning = 937;
constexpr int StemsWarning = 708;

const char* const NoNamesText = "To use this option you must have given the staves names.\n\nEither give the staves "
                                "names with Stave Attributes>General or transpose one stave at a time.";
const char* const NothingToDoText = "Aw, c'mon! I positively refuse to attempt to transpose by no distance at all, "
                                    "and no clef change, and no adjustment of stem direction. Be reasonable!";
const char* const ChooseNameText = "For the \"%s\" option you must first select a stave name in the \"%s\" box.";

// Captions are quoted in an error message, where the accelerator mark would show as a stray
// character: "St&aves named ..." becomes "Staves named ...".
std::string WithoutAccelerators(const QString& caption) { return QString(caption).remove('&').toStdString(); }

} // namespace

TXposeForm::TXposeForm(Score& score, EditSession& session, FrameSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), score_(score), session_(session),
      settings_(settings)
{
    setWindowTitle("Transposing");
    setObjectName("TXposeForm");

    cbinterval_ = new QComboBox(this);
    cbinterval_->setObjectName("cbinterval");
    // The row number in this list is the one that SemitonesOfRow and IntervalRowOf work with, so
    // the items must stay in IntervalName's order with nothing inserted or sorted.
    for (int row = 0; row < IntervalCount; ++row)
        cbinterval_->addItem(IntervalName(row));
    cbinterval_->setMaxVisibleItems(12);
    auto* intervalLabel = new QLabel("&Interval", this);
    intervalLabel->setBuddy(cbinterval_);

    seDistance_ = new QSpinBox(this);
    seDistance_->setObjectName("seDistance");
    seDistance_->setRange(-MaxTransposeDistance, MaxTransposeDistance);
    auto* distanceLabel = new QLabel("Di&stance and Direction", this);
    distanceLabel->setBuddy(seDistance_);
    auto* unitLabel = new QLabel("semitones", this);

    const QString stave = QString::fromStdString(StaveWordLower(settings_.Terminology));
    rgextent_ = new TRadioGroup("rgextent", "Extent", {"C&urrent " + stave, "&Whole score", "St&aves named ..."}, 1,
                                this);
    lbstavenames_ = new QListWidget(this);
    lbstavenames_->setObjectName("lbstavenames");
    labstavename_ = new QLabel("All sta&ves named:", this);
    labstavename_->setObjectName("labstavename");
    labstavename_->setBuddy(lbstavenames_);

    rgclef_ = new TRadioGroup("rgclef", "Clef Change",
                              {"&No change", "To treble (&G) clef", "To bass (&F) clef", "To Alto (&C) clef",
                               "To &Tenor (C) clef"},
                              2, this);
    rgclef_->setToolTip("Can be used with or without an interval change");
    cbstemchange_ = new QCheckBox("Adjust ste&m directions", this);
    cbstemchange_->setObjectName("cbstemchange");
    cbstemchange_->setToolTip("Take care with this option - it works best with simple melody lines");
    cbrespace_ = new QCheckBox("&Respace notes", this);
    cbrespace_->setObjectName("cbrespace");
    cbrespace_->setChecked(true);

    cbinterval_->setWhatsThis("The interval to transpose by; the distance in semitones follows it.");
    seDistance_->setWhatsThis("How many semitones to transpose by: up when positive, down when negative.");
    rgextent_->setWhatsThis("Which staves are transposed: the current one, every stave of the score, or every "
                            "stave with the name chosen in the list.");
    lbstavenames_->setWhatsThis("The names of the staves; choose one for the third extent.");
    rgclef_->setWhatsThis("Every clef of the staves becomes this clef, the notes moving so that they sound as "
                          "before.");
    cbstemchange_->setWhatsThis("Sets the stem directions of the notes afresh after transposing.");
    cbrespace_->setWhatsThis("Spreads the bars again where the new key signatures are wider or narrower.");

    auto* grid = new QGridLayout;
    grid->addWidget(intervalLabel, 0, 0);
    grid->addWidget(cbinterval_, 0, 1, 1, 2);
    grid->addWidget(distanceLabel, 1, 0);
    grid->addWidget(seDistance_, 1, 1);
    grid->addWidget(unitLabel, 1, 2);
    grid->addWidget(rgextent_, 2, 0);
    auto* names = new QVBoxLayout;
    names->addWidget(labstavename_);
    names->addWidget(lbstavenames_);
    grid->addLayout(names, 2, 1, 1, 2);
    grid->addWidget(rgclef_, 3, 0, 1, 3);
    grid->addWidget(cbstemchange_, 4, 0);
    grid->addWidget(cbrespace_, 4, 1, 1, 2);

    DialogButtonRow row = MakeDialogButtonRow(
        this, {.ok = {"bbDoIt", "&Do it!"}, .cancel = {"BitBtn2", "Canc&el"}, .explain = {"BitBtn1", "Explain"}});
    bbDoIt_ = row.ok;
    // With accept still connected, a click would close the dialog even when DoIt refuses the
    // choices. DoIt closes it itself, with its own result.
    disconnect(bbDoIt_, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbDoIt_, &QPushButton::clicked, this, [this] { DoIt(); });
    row.explain->setToolTip("Press this button twice for help");

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(row.layout);

    // List to spin box. Row -1 means that no interval is current, and the distance is then left
    // alone. The spin box is silenced while it is set, so that its handler does not set the list
    // in turn.
    connect(cbinterval_, &QComboBox::currentIndexChanged, this, [this](int row) {
        if (row < 0)
            return;
        const QSignalBlocker quiet(seDistance_);
        seDistance_->setValue(SemitonesOfRow(row));
    });
    // Spin box to list, the mirror of the handler above. Without the blocker the list would write
    // its row's distance back into the box the user is editing.
    connect(seDistance_, &QSpinBox::valueChanged, this, [this](int semitones) {
        const QSignalBlocker quiet(cbinterval_);
        cbinterval_->setCurrentIndex(IntervalRowOf(semitones));
    });

    // The presets go in before the click handlers are attached, so restoring a clef cannot raise
    // the clef warning. The CheckCombination call further down then sets the enabled state of the
    // name list once.
    SetDistance(settings.TransposeDistance);
    // Keeps a remembered value outside the clef choices from selecting an item that does not
    // exist; anything too high becomes the last choice.
    rgclef_->SetItemIndex(std::clamp<int>(settings.TransposeClef, 0, ClefChoiceCount - 1));
    FillStaveNames();
    // Only the whole score is restored as an extent. A remembered choice by name falls back to the
    // current stave, since no stave name is remembered with it.
    rgextent_->SetItemIndex(settings.TransposeExtent == teWholeScore ? teWholeScore : teThisStave);
    rgextent_->OnClick([this] { CheckCombination(false); });
    rgclef_->OnClick([this] { CheckCombination(true); });
    CheckCombination(false);
    ApplyDialogLook(this);
}

int TXposeForm::GetDistance() const { return seDistance_->value(); }

void TXposeForm::SetDistance(int semitones)
{
    // A changed value already updates the list through valueChanged, but Qt sends no signal when
    // the value stays the same. A preset of 0 on a new form is such a case, so the list is set
    // here explicitly, from the clamped value.
    seDistance_->setValue(std::clamp(semitones, -MaxTransposeDistance, MaxTransposeDistance));
    const QSignalBlocker quiet(cbinterval_);
    cbinterval_->setCurrentIndex(IntervalRowOf(seDistance_->value()));
}

bool TXposeForm::GetRespace() const { return cbrespace_->isChecked(); }
void TXposeForm::SetRespace(bool respace) { cbrespace_->setChecked(respace); }

// Rebuilds the list from the score while keeping the user's choice. Clearing destroys the items,
// so the choice is held as text and looked up again; if that name is gone, it is not selected
// again.
void TXposeForm::FillStaveNames()
{
    const QString chosen = lbstavenames_->currentItem() ? lbstavenames_->currentItem()->text() : QString();
    lbstavenames_->clear();
    for (const std::string& name : TransposableStaveNames(score_))
        lbstavenames_->addItem(QString::fromStdString(name));
    const QList<QListWidgetItem*> again = lbstavenames_->findItems(chosen, Qt::MatchExactly);
    if (!chosen.isEmpty() && !again.isEmpty())
        lbstavenames_->setCurrentItem(again.first());
}

void TXposeForm::showEvent(QShowEvent* event)
{
    // The score may have changed since the form was built or last shown, so the names are read
    // afresh at each showing.
    FillStaveNames();
    QDialog::showEvent(event);
}

// Brings the name list into line with the chosen extent and warns about doubtful combinations.
// `clefChosen` tells a click in the clef group from other calls, so changing the extent alone does
// not bring up the clef warning.
void TXposeForm::CheckCombination(bool clefChosen)
{
    // Choosing by name is impossible without names, so the extent goes back to the current stave
    // after the warning. The warning itself is skipped when no message boxes are installed.
    if (rgextent_->ItemIndex() == teByName && lbstavenames_->count() == 0) {
        if (MessageBoxes* boxes = GetMessageBoxes())
            boxes->Show(MessageKind::Warning, "Warning", NoNamesText);
        rgextent_->SetItemIndex(teThisStave);
        return;
    }
    const bool byName = rgextent_->ItemIndex() == teByName;
    lbstavenames_->setEnabled(byName);
    labstavename_->setEnabled(byName);
    // Clef item 0 is "No change", hence the test for above 0. The current stave alone needs no
    // warning.
    if (clefChosen && rgclef_->ItemIndex() > 0 && rgextent_->ItemIndex() != teThisStave)
        ShowWarningOnce(AllClefsWarning, WarnEveryone, false);
}

// Reads the controls without checking them. A group with nothing selected counts as its first
// item: -1 becomes 0. The name is filled in whenever a list row is current, even if the extent
// does not use it.
TransposeRequest TXposeForm::Request() const
{
    TransposeRequest request;
    request.distance = GetDistance();
    request.extent = std::max(rgextent_->ItemIndex(), 0);
    if (lbstavenames_->currentItem())
        request.name = lbstavenames_->currentItem()->text().toStdString();
    request.clef = ClefKindOfChoice(std::max(rgclef_->ItemIndex(), 0));
    request.stems = cbstemchange_->isChecked();
    request.respace = GetRespace();
    return request;
}

// Asks up to two questions and closes the dialog with the answer if either is declined. The caller
// must therefore not close it again after false.
bool TXposeForm::Confirmed(const TransposeRequest& request)
{
    // Starting from mrOK lets a request through when nothing is asked: at user level 4 without
    // stem adjustment, neither question appears.
    int answer = mrOK;
    if (settings_.UserLevel != 4)
        answer = AskQuestion("Confirm", TransposeConfirmText(request), QuestionButtons::OKCancel, mrOK);
    // The stem warning follows only an accepted first question, so a user who cancels is not asked
    // twice.
    if (request.stems && answer == mrOK)
        answer = ShowWarningOnce(StemsWarning, WarnEveryone, true);
    if (answer != mrOK)
        done(answer);
    return answer == mrOK;
}

bool TXposeForm::DoIt()
{
    // Checked before the request is built, because Request would leave the name empty without
    // complaint.
    if (rgextent_->ItemIndex() == teByName && !lbstavenames_->currentItem()) {
        ErrorBox(StringPrintf(ChooseNameText, WithoutAccelerators(rgextent_->Item(teByName)).c_str(),
                              WithoutAccelerators(labstavename_->text()).c_str()));
        return false;
    }
    TransposeRequest request = Request();
    // One of the three is enough to go on: distance 0 with no clef change but the stem box ticked
    // passes.
    if (request.distance == 0 && request.clef == ckNone && !request.stems) {
        ErrorBox(NothingToDoText);
        return false;
    }
    // Respacing is dropped when there is no interval. The request was read before the box is
    // cleared, so both have to be changed.
    if (request.distance == 0) {
        SetRespace(false);
        request.respace = false;
    }
    if (!Confirmed(request))
        return false;
    // Any outcome other than Done leaves the dialog open and the settings untouched.
    if (Transpose(score_, session_, request) != TransposeOutcome::Done)
        return false;
    // Reached only after a completed transposition. The choices are stored before done() closes
    // the dialog with mrYes. The clef kind is turned back into its row in the group, the form in
    // which the constructor reads it.
    transposed_ = true;
    settings_.TransposeExtent = std::uint8_t(request.extent);
    settings_.TransposeDistance = std::int8_t(request.distance);
    settings_.TransposeClef = std::uint8_t(ClefChoiceOfKind(request.clef));
    done(mrYes);
    return true;
}
