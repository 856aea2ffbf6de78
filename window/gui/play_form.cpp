/*
 * Runs a modeless dialog that turns its controls into a playing choice, has MIDI bytes built from
 * the score and hands them to the player, or saves them to a file. The constructor makes and
 * connects the controls; showing loads them from the score and the frame's settings, and hiding
 * stops the music and stores the choices. Range, tempo and options go into ScoreSettings as their
 * controls change. While music plays, a 50 ms timer asks the player how far it is, turns pages and
 * ends the playing. Code that sets tempo controls itself does so with settingTempo_ on, so that
 * their signals do not write the score.
 */
#include "window/gui/play_form.h"

#include "dialogs/instrument_picker.h"
#include "dialogs/temperament_dialog.h"
#include "playback/temperament_demo.h"
#include "files/save_score.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/score.h"
#include "model/tempo.h"
#include "platform/files.h"
#include "widgets/dialog_look.h"
#include "widgets/window_frame.h"
#include "widgets/popup_help.h"
#include "widgets/radio_group.h"
#include "window/gui/score_commands.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QFont>
#include <QGridLayout>
#include <QGuiApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const char* const Caption = "Play music";

void ShowError(const std::string& text)
{
    if (MessageBoxes* boxes = GetMessageBoxes())
        boxes->Show(MessageKind::Error, Caption, text);
}

// Hands the widget back with its own type, so that making, naming and explaining it fit in one
// expression. Without an explanation no help text is set.
template <class Widget>
Widget* Named(Widget* widget, const char* name, const char* explanation = nullptr)
{
    widget->setObjectName(name);
    if (explanation)
        widget->setWhatsThis(explanation);
    return widget;
}

} // namespace

TPlayForm::TPlayForm(const CommandContext& context)
    : QDialog(context.view.DialogParent()), context_(context), settings_(context.view.ChangeSettings())
{
    // FindPlayForm looks the dialog up by this name. If the two differed, PlayFormOf would make a
    // new dialog at each call.
    setObjectName("TPlayForm");
    setWindowTitle(Caption);
    setModal(false);
    // Closed and shown again, it comes back where the user left it.
    KeepFramePlace(*this);

    auto* top = new QHBoxLayout;
    top->addWidget(MakeRangeBox());
    top->addWidget(MakeSoundBox());
    top->addWidget(MakeButtons());
    lower_ = MakeLowerPanel();
    auto* layout = new QVBoxLayout(this);
    // Holds the window at the size its contents ask for, so it shrinks and grows by itself as the
    // lower panel is hidden or StepDetails changes its height.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(top);
    layout->addWidget(lower_);

    poll_ = new QTimer(this);
    // Twenty looks a second: a page turn or the end of the music is noticed about 50 ms late at
    // most.
    poll_->setInterval(50);
    connect(poll_, &QTimer::timeout, this, [this] { Poll(); });
    expand_ = new QTimer(this);
    expand_->setInterval(10);
    connect(expand_, &QTimer::timeout, this, [this] { StepDetails(); });

    ApplyDialogLook(this);
    // Measured after the dialog look is applied, so that any change of size it brings is counted.
    // StepDetails takes this as the height of the fully open panel.
    lowerHeight_ = lower_->sizeHint().height();
    // Filled here as well as on showing, so that the remembered sound counts even when PlayScore
    // is called on a dialog that was never shown.
    ShowPickedInstrument(settings_.LastPatch);
    {
        // Showing chooses the score's range; until then nothing is written.
        const QSignalBlocker block(ranges_[0]);
        ranges_[0]->setChecked(true);
    }
    // With the signal blocked above, RangeChosen has not run, so the boxes that depend on the
    // range get their first state by hand. Showing the dialog sets them anew.
    andOn_->setEnabled(false);
    // The music as written: the ranges that can play repeats play them
    // until the user says otherwise.
    repeats_->setChecked(true);
    repeats_->setEnabled(false);
    stop_->setEnabled(false);
    // The sound font loads while the user chooses what to play.
    player_.Prepare();
}

// The controls are still alive here: Qt deletes child widgets in the base class's destructor,
// after this body. No selected item (-1) counts as the staves' own sound, like item 0.
TPlayForm::~TPlayForm()
{
    player_.Stop();
    settings_.SoundStave = instrument_->ItemIndex() <= 0;
}

QWidget* TPlayForm::MakeRangeBox()
{
    auto* range = Named(new QGroupBox(" Range ", this), "gbwhat", "What to play.");
    auto* rangeLayout = new QVBoxLayout(range);
    // The order gives the range its number: the index into ranges_ is what Range returns, what
    // SelectExtent takes and what goes into playwhat.
    const struct {
        const char* name;
        const char* caption;
    } buttons[] = {
        {"rbOnestave", "&One stave"},      {"rbbracedstaves", "&Braced staves"}, {"rbThissystem", "This S&ystem"},
        {"rbthispage", "This &page"},      {"rbWholepiece", "&Whole piece"},
    };
    for (int k = 0; k < 5; ++k) {
        ranges_[k] = Named(new QRadioButton(buttons[k].caption, range), buttons[k].name);
        rangeLayout->addWidget(ranges_[k]);
        connect(ranges_[k], &QRadioButton::toggled, this, [this](bool on) {
            // Choosing a button sends toggled twice, once from the button that goes off and once
            // from the one that comes on. Only the second counts.
            if (on)
                RangeChosen();
        });
    }
    andOn_ = Named(new QCheckBox("&& o&n", range), "cbcontinuing",
                   "Carry on from the range to the end of the score.");
    repeats_ = Named(new QCheckBox("&Repeats", range), "cbrepeats", "Play the repeats as written.");
    noMBR_ = Named(new QCheckBox("No MBR", range), "cbNoMBR");
    noMBR_->setToolTip("Treat Multiple Bar Rests as one bar");
    for (QCheckBox* box : {andOn_, repeats_, noMBR_})
        rangeLayout->addWidget(box);
    // Range and carry-on are stored together in playwhat, so a change of either writes both.
    // ApplyScoreSettings gets the range back as playwhat % 10.
    connect(andOn_, &QCheckBox::toggled, this,
            [this](bool on) { context_.score.ScoreSettings.playwhat = PlayWhat(Range(), on); });
    return range;
}

QWidget* TPlayForm::MakeSoundBox()
{
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    // The single item is a placeholder. ShowPickedInstrument replaces the whole list with the
    // entries of sounds_.
    instrument_ = new TRadioGroup("rgInstrument", " &Instrumental sound  ", {"(Defined in stave)"}, 1, box);
    instrument_->setWhatsThis("The sound every stave plays with: the instruments of the staves, or one of "
                              "your favourite instruments.");
    layout->addWidget(instrument_);
    auto* more = Named(new QPushButton("Mor&e sounds...", box), "bbMore",
                       "Choose another instrument from the General MIDI list.");
    connect(more, &QPushButton::clicked, this, [this] { MoreSounds(); });
    layout->addWidget(more);
    layout->addStretch();
    return box;
}

QWidget* TPlayForm::MakeButtons()
{
    auto* box = new QWidget(this);
    auto* layout = new QVBoxLayout(box);
    layout->setContentsMargins(0, 0, 0, 0);
    play_ = Named(new QPushButton("Play (F2)", box), "bbPlay", "Play the chosen range.");
    stop_ = Named(new QPushButton("&Stop", box), "bbstop", "Stop playing.");
    auto* close = Named(new QPushButton("&Close", box), "bbexit", "Close this window.");
    details_ = Named(new QPushButton("Less &>>", box), "bbDetails", "Show or hide the options and the tempo.");
    auto* save = Named(new QPushButton("Save &Midi", box), "bbsavemidi", "Save the chosen range as a MIDI file.");
    auto* explain = Named(new QPushButton("Explain", box), "sbexplain",
                          "Click this button, then click any part of the window to learn what it does. Esc "
                          "leaves without an explanation.");
    explain->setToolTip("Press this button twice for a full explanation of what it does.");
    for (QWidget* w : std::initializer_list<QWidget*>{play_, stop_, close, details_, save, explain})
        layout->addWidget(w);
    layout->addStretch();
    // In a dialog, push buttons are auto-default, so Enter in the tempo or proximity box would
    // press one of them. This turns that off.
    for (QPushButton* b : {play_, stop_, close, details_, save, explain})
        b->setAutoDefault(false);
    // Set after the caption, because setText replaces a button's shortcut with the one in its
    // text. It works only while the button is enabled, so F2 does not reach it during playing.
    play_->setShortcut(QKeySequence(Qt::Key_F2));
    connect(play_, &QPushButton::clicked, this, [this] { PlayScore(); });
    connect(stop_, &QPushButton::clicked, this, [this] { StopPlaying(); });
    // hide() skips closeEvent and reject, so this button ends the music and puts the window away
    // in one press.
    connect(close, &QPushButton::clicked, this, [this] { hide(); });
    connect(details_, &QPushButton::clicked, this, [this] { ShowDetails(!detailsShown_, true); });
    connect(save, &QPushButton::clicked, this, [this] { SaveMidi(); });
    connect(explain, &QPushButton::clicked, this, [this] { StartHelpMode(this); });
    return box;
}

QWidget* TPlayForm::MakeLowerPanel()
{
    auto* panel = Named(new QWidget(this), "panLower");
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* options = Named(new QGroupBox(" Options ", panel), "gbOptions");
    auto* grid = new QGridLayout(options);
    auto* proximityLabel = Named(new QLabel("Pro&ximity", options), "labgran");
    proximity_ = Named(new QSpinBox(options), "segranularity",
                       "Notes closer together than this (in pixels) sound at the same time.");
    proximityLabel->setBuddy(proximity_);
    // The same limits as the clamp in SetGranularity. They also keep the value within the byte it
    // is stored in.
    proximity_->setRange(0, 40);
    grace_ = Named(new QCheckBox("Incl&ude grace notes", options), "cbwithgrace", "Grace notes sound too.");
    auto* temper = Named(new QToolButton(options), "sbTemper",
                         "The temperament the music is tuned in. With Ctrl held: hear the difference.");
    temper->setText("Temperament...");
    temper->setToolTip("Choose temperament");
    grid->addWidget(proximityLabel, 0, 0);
    grid->addWidget(proximity_, 0, 1);
    grid->addWidget(grace_, 1, 0, 1, 2);
    grid->addWidget(temper, 2, 0, 1, 2);
    // Written at once, but without marking the score as modified. hideEvent compares the value
    // with the one first shown, so going from 10 to 15 and back to 10 is no change.
    connect(proximity_, &QSpinBox::valueChanged, this, [this](int v) { context_.score.ScoreSettings.proximity = std::uint8_t(v); });
    connect(grace_, &QCheckBox::toggled, this, [this](bool on) { context_.score.ScoreSettings.playgracenotes = on; });
    connect(temper, &QToolButton::clicked, this, [this] { ChooseTemperament(); });
    layout->addWidget(options);
    layout->addWidget(MakeTempoPanel(panel));

    // Kept hidden: the builder takes the volume but does not use it.
    auto* volumePanel = Named(new QWidget(panel), "panVolume");
    auto* volumeLayout = new QVBoxLayout(volumePanel);
    auto* volumeLabel = new QLabel("&Volume", volumePanel);
    volume_ = Named(new QSlider(Qt::Vertical, volumePanel), "tbVolume");
    // Positions, not volumes: VolumePosition and VolumeOfPosition convert between these steps and
    // the volume in the settings.
    volume_->setRange(0, 8);
    volumeLabel->setBuddy(volume_);
    volumeLayout->addWidget(volumeLabel);
    volumeLayout->addWidget(volume_);
    volumePanel->hide();
    layout->addWidget(volumePanel);
    return panel;
}

// One slider holds both the fixed tempo and the Auto factor; the type decides how its position is
// read. The spin box and the factor text merely show that position in other forms.
QWidget* TPlayForm::MakeTempoPanel(QWidget* parent)
{
    auto* panel = Named(new QWidget(parent), "panTempo");
    auto* layout = new QHBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    tempoType_ = new TRadioGroup("rgtempotype", " Tempo ", {"Fixed", "Auto"}, 1, panel);
    tempoType_->setWhatsThis("Fixed: every note at the tempo set here. Auto: the score's tempo marks, faster or "
                             "slower by the factor set here.");
    layout->addWidget(tempoType_);

    auto* sliderBox = new QWidget(panel);
    sliderBox->setFixedWidth(172);
    auto* sliderLayout = new QVBoxLayout(sliderBox);
    sliderLayout->setContentsMargins(0, 0, 0, 0);
    tempo_ = Named(new QSlider(Qt::Horizontal, sliderBox), "tbTempo", "The tempo, or the Auto factor.");
    tempo_->setRange(MinPlayTempo, MaxPlayTempo);
    // Set before valueChanged is connected: TempoMoved writes to the spin box and the factor
    // field, which do not exist yet.
    tempo_->setValue(120);
    sliderLayout->addWidget(tempo_);
    // The labels stand under their values.
    auto* labels = new QHBoxLayout;
    labels->setContentsMargins(3, 0, 0, 0);
    const int marks[] = {30, 60, 120, 240};
    for (int k = 0; k < 4; ++k) {
        auto* label = new QLabel(QString::number(marks[k]), sliderBox);
        fixedLabels_.push_back(label);
        labels->addWidget(label);
        // The free space is shared out in proportion to the steps between the marks: 30 parts from
        // 30 to 60, 60 parts from 60 to 120 and 120 parts from 120 to 240.
        if (k < 3)
            labels->addStretch(marks[k + 1] - marks[k]);
    }
    QFont bold = font();
    bold.setBold(true);
    for (const char* text : {"\u00F7 4", "x 2"}) {
        auto* label = new QLabel(QString::fromUtf8(text), sliderBox);
        label->setFont(bold);
        autoLabels_.push_back(label);
    }
    // Both sets of labels share one row, the Auto pair at its two ends. ShowTempoType shows one
    // set at a time, and hidden labels take no room.
    labels->insertWidget(0, autoLabels_[0]);
    labels->addWidget(autoLabels_[1]);
    sliderLayout->addLayout(labels);
    layout->addWidget(sliderBox);

    auto* column = new QVBoxLayout;
    tempoSpin_ = Named(new QSpinBox(panel), "setempo", "The tempo in beats a minute.");
    // The same range as the slider, so that a value copied from one to the other is never cut.
    tempoSpin_->setRange(MinPlayTempo, MaxPlayTempo);
    dotted_ = Named(new QToolButton(panel), "sbdottime");
    dotted_->setCheckable(true);
    dotted_->setText(QString::fromUtf8("\u2669"));
    dotted_->setToolTip("Press to measure tempo in dotted crotchets");
    factor_ = Named(new QLineEdit(panel), "edTempofactor", "How much faster or slower than the tempo marks.");
    factor_->setReadOnly(true);
    factor_->setMaximumWidth(60);
    timesOne_ = Named(new QPushButton("x&1", panel), "butx1", "Play the tempo marks as written.");
    timesOne_->setAutoDefault(false);
    column->addWidget(tempoSpin_);
    column->addWidget(dotted_);
    column->addWidget(factor_);
    column->addWidget(timesOne_);
    layout->addLayout(column);

    connect(tempo_, &QSlider::valueChanged, this, [this](int position) { TempoMoved(position); });
    // The spin box acts only through the slider, so each change of tempo passes through
    // TempoMoved. Setting a slider to the position it already has sends nothing, which ends the
    // exchange.
    connect(tempoSpin_, &QSpinBox::valueChanged, this, [this](int value) { tempo_->setValue(value); });
    connect(dotted_, &QToolButton::toggled, this, [this](bool down) { SetDotted(down); });
    connect(timesOne_, &QPushButton::clicked, this, [this] { tempo_->setValue(AutoTempoOne); });
    tempoType_->OnClick([this] {
        // SetTempoType and ApplyScoreSettings select the item with settingTempo_ on, so a callback
        // caused by them stops here and does not start SetTempoType again.
        if (settingTempo_)
            return;
        // Choosing Auto starts at the marks' own tempo.
        SetTempoType(tempoType_->ItemIndex() != 1);
    });
    return panel;
}

// ---------------------------------------------------------------------------
// Showing and hiding

void TPlayForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // PlayAgain asks for nothing more than this mark, so having shown the dialog is enough to
    // allow it.
    playedOnce_ = true;
    // The favourites may have changed since the last showing. ApplyScoreSettings indexes sounds_
    // by the selected item, so the list must be fresh before it runs.
    ShowPickedInstrument(settings_.LastPatch);
    ApplyScoreSettings();
}

void TPlayForm::ApplyScoreSettings()
{
    Score& score = context_.score;
    // Taken before the controls below are set, because their signals write into the same settings.
    // hideEvent compares against these values.
    shownProximity_ = score.ScoreSettings.proximity;
    shownGrace_ = score.ScoreSettings.playgracenotes;

    volume_->setValue(VolumePosition(settings_.SoundVolume));
    // The max turns "nothing selected" (-1) into item 0, the staves' own sound.
    const int sound = settings_.UseStave ? 0 : std::max(instrument_->ItemIndex(), 0);
    // The last decimal digit is the range: a playwhat of 13 selects range 3, this page.
    SelectExtent(score.ScoreSettings.playwhat % 10);
    // The program goes in by value, which matters because the call rebuilds the very list it is
    // read from.
    ShowPickedInstrument(sounds_[std::size_t(sound)].program);
    ShowDetails(settings_.FullPlayMenu, false);
    andOn_->setChecked(settings_.ContinuingPlay);
    proximity_->setValue(score.ScoreSettings.proximity);
    grace_->setChecked(score.ScoreSettings.playgracenotes);

    const TempoPanel panel = ShowScoreTempo(score);
    // From here until the flag is cleared, the signals of the tempo controls update the display
    // but leave the score alone. SetDotted then changes just its caption and does not convert the
    // position.
    settingTempo_ = true;
    tempoType_->SetItemIndex(panel.fixed ? 0 : 1);
    dotted_->setChecked(panel.dotted);
    tempo_->setValue(panel.position);
    // Called directly because setValue sends no signal when the slider already stands at this
    // position, and the factor text would then not be filled in.
    TempoMoved(tempo_->value());
    settingTempo_ = false;
    ShowTempoType();
    // Hiding tells whether the user changed the tempo: what the panel shows
    // at first is no change of the user's.
    score.ScoreSettings.tempo = TempoSetting(Tempo());
    shownTempo_ = score.ScoreSettings.tempo;
}

void TPlayForm::hideEvent(QHideEvent* event)
{
    const Score& score = context_.score;
    // Comes first so that the timer is off and a lower panel hidden for the playing is back before
    // the choices are stored.
    StopPlaying();
    settings_.UseStave = instrument_->ItemIndex() <= 0;
    settings_.LastPatch = InstrumentalSound();
    settings_.ContinuingPlay = andOn_->isChecked();
    // Compares with the values at showing, not with each step in between. The range, the sound and
    // the carry-on box do not count as changes to the score.
    if (score.ScoreSettings.tempo != shownTempo_ || score.ScoreSettings.proximity != shownProximity_
        || score.ScoreSettings.playgracenotes != shownGrace_)
        context_.view.SetModified(true);
    QDialog::hideEvent(event);
}

// Runs when the window itself is closed, not for the Close button. QDialog's handler calls reject,
// so closing while music plays just stops it, and the dialog stays open because it is still
// visible.
void TPlayForm::closeEvent(QCloseEvent* event)
{
    const Score& score = context_.score;
    settings_.SoundWhat = score.ScoreSettings.playwhat;
    QDialog::closeEvent(event);
}

void TPlayForm::reject()
{
    if (IsPlaying())
        StopPlaying();
    else
        hide();
}

// ---------------------------------------------------------------------------
// Range

void TPlayForm::SelectExtent(int range)
{
    // Numbers outside 1 to 4 fall back to button 0, one stave.
    ranges_[range >= 1 && range <= 4 ? range : 0]->setChecked(true);
    // A button that was already checked sends no signal, yet the current page or stave may have
    // changed since. Calling this a second time after a real change writes the same values again.
    RangeChosen();
}

int TPlayForm::Range() const
{
    for (int k = 0; k < 5; ++k)
        if (ranges_[k]->isChecked())
            return k;
    return 0;
}

void TPlayForm::RangeChosen()
{
    Score& score = context_.score;
    const EditSession& session = context_.session;
    const int range = Range();
    // The whole piece (4) already runs to the end, so there is nothing to carry on to.
    andOn_->setEnabled(range <= 3);
    repeats_->setEnabled(range >= 3);
    // Depends on the current page and stave as well as the range, so the state holds for the
    // moment at which it was worked out.
    noMBR_->setEnabled(PlayRangeHasBarsRest(score, session.CurrentPage(), session.CurStave, range));
    score.ScoreSettings.playwhat = PlayWhat(range, andOn_->isChecked());
}

PlayChoice TPlayForm::Choice() const
{
    PlayChoice c;
    c.range = Range();
    // A disabled box keeps its tick, so the tick alone is not enough: with the whole piece chosen,
    // a ticked box still gives false here.
    c.andOn = andOn_->isChecked() && c.range <= 3;
    c.repeats = repeats_->isChecked();
    c.graceNotes = grace_->isChecked();
    c.proximity = proximity_->value();
    c.patch = InstrumentalSound();
    c.noMBR = noMBR_->isEnabled() && noMBR_->isChecked();
    c.volume = VolumeOfPosition(volume_->value());
    return c;
}

std::int32_t TPlayForm::GetGranularity() const { return proximity_->value(); }
// Goes through the spin box, whose signal writes the value to the score. A value of 55 becomes 40,
// and -3 becomes 0.
void TPlayForm::SetGranularity(std::int32_t value) { proximity_->setValue(std::clamp(value, 0, 40)); }
bool TPlayForm::GetIncludeGrace() const { return grace_->isChecked(); }
void TPlayForm::SetIncludeGrace(bool on) { grace_->setChecked(on); }

// ---------------------------------------------------------------------------
// Instrumental sound

std::uint8_t TPlayForm::InstrumentalSound() const
{
    const int item = instrument_->ItemIndex();
    // Item 0, no selection and an index past the list all give 0, the staves' own instruments.
    return item > 0 && std::size_t(item) < sounds_.size() ? sounds_[std::size_t(item)].program : 0;
}

void TPlayForm::ShowPickedInstrument(int program)
{
    // List item i always shows sounds_[i], since both are rebuilt together here. InstrumentalSound
    // relies on that match, so neither may be changed alone.
    sounds_ = SoundChoices(settings_.FavouriteInstruments);
    while (instrument_->Count() > 0)
        instrument_->DeleteItem(instrument_->Count() - 1);
    for (std::size_t i = 0; i < sounds_.size(); ++i)
        instrument_->InsertItem(int(i), QString::fromStdString(sounds_[i].name));
    instrument_->SetItemIndex(SoundChoiceOf(sounds_, program));
}

void TPlayForm::MoreSounds()
{
    // The picker keeps the favourites the sounds are offered from.
    int program = InstrumentalSound();
    // The picker starts from the current sound and changes program on OK. After Cancel the list
    // and its selection stay as they are.
    if (!PickInstrument(this, settings_, program))
        return;
    ShowPickedInstrument(program);
}

void TPlayForm::ChooseTemperament()
{
    Score& score = context_.score;
    if (QGuiApplication::keyboardModifiers() & Qt::ControlModifier) {
        // The demonstration, with the instrumental sound.
        std::vector<std::uint8_t> midi;
        // Ends any music first, which also brings the buttons and the lower panel back to their
        // resting state before the demonstration sets them again.
        StopPlaying();
        if (!PrepareTemperamentDemo(InstrumentalSound(), midi))
            return;
        // With no staves listed, FollowMusic has nothing left of the earlier music by which to
        // turn pages.
        played_ = {};
        play_->setEnabled(false);
        player_.Play(std::move(midi));
        stop_->setEnabled(true);
        poll_->start();
        return;
    }
    std::uint8_t temperament = score.ScoreSettings.temperament;
    // The :: picks the free function that shows the dialog; without it the name would mean this
    // method. It works on a local copy, so Cancel or an unchanged choice leaves the score
    // unmodified.
    if (::ChooseTemperament(this, temperament) && temperament != score.ScoreSettings.temperament) {
        score.ScoreSettings.temperament = temperament;
        context_.view.SetModified(true);
    }
}

// ---------------------------------------------------------------------------
// Tempo

TempoPanel TPlayForm::Tempo() const
{
    // Only item 1 is Auto. Item 0 and no selection both count as fixed.
    return {tempoType_->ItemIndex() != 1, dotted_->isChecked(), tempo_->value()};
}

void TPlayForm::ShowTempoType()
{
    const bool fixed = Tempo().fixed;
    for (QLabel* label : fixedLabels_)
        label->setVisible(fixed);
    for (QLabel* label : autoLabels_)
        label->setVisible(!fixed);
    tempoSpin_->setVisible(fixed);
    dotted_->setVisible(fixed);
    factor_->setVisible(!fixed);
    timesOne_->setVisible(!fixed);
}

void TPlayForm::SetTempoType(bool fixed)
{
    settingTempo_ = true;
    tempoType_->SetItemIndex(fixed ? 0 : 1);
    settingTempo_ = false;
    ShowTempoType();
    // Changing to Auto goes to the neutral factor. Changing back to Fixed keeps the position,
    // which is then read as beats a minute.
    if (!fixed)
        tempo_->setValue(AutoTempoOne);
    // Needed even if the slider did not move: the same position means another tempo setting under
    // the other type, and without a move no signal comes.
    TempoMoved(tempo_->value());
}

void TPlayForm::SetTempoPosition(int position)
{
    tempo_->setValue(position);
}

void TPlayForm::TempoMoved(int position)
{
    Score& score = context_.score;
    {
        // Without the block the spin box would answer by setting the slider again.
        const QSignalBlocker block(tempoSpin_);
        tempoSpin_->setValue(position);
    }
    factor_->setText(QString::fromStdString(TempoFactorText(position)));
    if (settingTempo_)
        return;
    const std::int16_t tempo = TempoSetting(Tempo());
    if (tempo != score.ScoreSettings.tempo) {
        score.ScoreSettings.tempo = tempo;
        // A tempo set from code while the dialog is hidden reaches the score without marking it as
        // modified.
        if (isVisible())
            context_.view.SetModified(true);
    }
}

void TPlayForm::SetDotted(bool down)
{
    // Called both by the button's signal and by other code. If the button does not agree yet,
    // setting it sends the signal, and the second call does the work, so the position is converted
    // just once.
    if (dotted_->isChecked() != down) {
        dotted_->setChecked(down);   // comes back here
        return;
    }
    dotted_->setText(QString::fromUtf8(down ? "\u2669." : "\u2669"));
    if (settingTempo_)
        return;
    // The tempo stays; the beat it is counted in changes.
    settingTempo_ = true;
    // As music counts it, 120 crotchets a minute are 80 dotted ones. The flag keeps the move
    // itself from writing the score; the TempoMoved call below then writes once, after beat and
    // number agree again.
    tempo_->setValue(DottedPosition(tempo_->value(), down));
    settingTempo_ = false;
    TempoMoved(tempo_->value());
}

// ---------------------------------------------------------------------------
// The lower panel

void TPlayForm::ShowDetails(bool show, bool animate)
{
    // This is the state aimed at, set before the first step, so StepDetails can tell from it which
    // way to go.
    detailsShown_ = show;
    details_->setText(show ? "Less &>>" : "More &>>");
    // A panel that is merely hidden for the playing must not change the remembered choice, nor may
    // a call made before the dialog is visible.
    if (isVisible() && !hiddenForPlaying_)
        settings_.FullPlayMenu = show;
    if (!animate || settings_.ExpandSpeed <= 0) {
        expand_->stop();
        // Lifts the height limit left by the steps; otherwise the panel could stay cut off.
        lower_->setMaximumHeight(QWIDGETSIZE_MAX);
        lower_->setVisible(show);
        return;
    }
    // Opening starts from nothing, closing from the full height. A press in the middle of a
    // movement therefore starts the opposite one from its own end.
    lower_->setMaximumHeight(show ? 0 : lowerHeight_);
    lower_->setVisible(true);
    expand_->start();
}

void TPlayForm::StepDetails()
{
    // At least 1: should the speed become 0 during a movement, the height would never reach its
    // end and the timer would run on.
    const int step = std::max(settings_.ExpandSpeed, 1);
    // With a speed of 8 and a full height of 100, opening goes 8, 16 and so on to 96, and the
    // clamp makes the 13th step 100 instead of 104.
    const int height = std::clamp(lower_->maximumHeight() + (detailsShown_ ? step : -step), 0, lowerHeight_);
    lower_->setMaximumHeight(height);
    // At either end the call without animation stops the timer, lifts the height limit and, when
    // closing, really hides the panel.
    if ((detailsShown_ && height >= lowerHeight_) || (!detailsShown_ && height <= 0))
        ShowDetails(detailsShown_, false);
}

// ---------------------------------------------------------------------------
// Playing

bool TPlayForm::PlayScore()
{
    Score& score = context_.score;
    EditSession& session = context_.session;
    StopPlaying();
    playedOnce_ = true;
    // Remembers that an open panel has to come back afterwards; one that was closed stays closed.
    hiddenForPlaying_ = detailsShown_;
    if (hiddenForPlaying_) {
        expand_->stop();
        // Hidden directly and not through ShowDetails, so detailsShown_ and the remembered choice
        // keep saying that the panel is open.
        lower_->hide();
    }
    play_->setEnabled(false);

    const PlayChoice choice = Choice();
    settings_.SoundVolume = choice.volume;
    // The score must hold the panel's tempo before PlayOptions is given the score.
    score.ScoreSettings.tempo = TempoSetting(Tempo());
    std::vector<std::uint8_t> midi;
    std::string error;
    const PerformanceOptions options =
        PlayOptions(score, choice, session.CurStave, session.CurrentPage(), "", false, settings_.SoundSetting);
    if (!BuildForPlaying(score, session, options, midi, error)) {
        // Undoes the hidden panel and the disabled Play button, since no timer runs that would do
        // it later. An empty error text means there is nothing to tell the user.
        RestoreAfterPlaying();
        if (!error.empty())
            ShowError(error);
        return false;
    }
    played_ = PlayedStaves(options.repeats);
    // Real pages count from 1, so the first page the music reaches is always taken as a new one.
    musicPage_ = 0;
    player_.Play(std::move(midi));
    stop_->setEnabled(true);
    poll_->start();
    return true;
}

void TPlayForm::StopPlaying()
{
    const bool wasPlaying = player_.IsPlaying();
    player_.Stop();
    // Stop has already changed the player's state, hence wasPlaying. The timer check covers music
    // that ran out by itself between two polls. With neither there is nothing to end, so the call
    // does nothing to the controls.
    if (wasPlaying || poll_->isActive())
        PlayingEnded(false);
}

void TPlayForm::PlayAgain()
{
    // No copy of the earlier choice is kept: PlayScore reads the controls afresh, so changes made
    // since then count.
    if (!playedOnce_) {
        ShowError("This is a \"play again\" command. Please use the normal \"play\" first.");
        return;
    }
    playingAgain_ = true;
    if (!PlayScore())
        playingAgain_ = false;
}

void TPlayForm::Poll()
{
    if (player_.IsPlaying()) {
        FollowMusic();
        return;
    }
    const bool failed = player_.State() == MidiPlayer::Failed;
    const std::string error = player_.Error();
    // Comes before the message, because a box that waits for the user lets timers run on, and a
    // live poll would report the same error again.
    PlayingEnded(!failed);
    if (failed)
        ShowError(error);
}

void TPlayForm::FollowMusic()
{
    // Only when the music moves on to another page: the user may look
    // elsewhere meanwhile.
    const int page = PageAtTick(context_.score, played_, player_.CurrentTick());
    if (page < 1 || page == musicPage_)
        return;
    // Noted even if the window already shows the page. A user who leaves it is then not pulled
    // back until the music reaches the next one.
    musicPage_ = page;
    if (page != context_.session.CurrentPage())
        context_.view.GotoPage(page, true);
}

void TPlayForm::PlayingEnded(bool normally)
{
    Score& score = context_.score;
    const EditSession& session = context_.session;
    poll_->stop();
    playingAgain_ = false;
    RestoreAfterPlaying();
    // Music that was stopped or that failed gives no warning; it must have run to its end.
    if (normally && WarnsAfterPlaying(score, Range(), session.CurStave))
        ShowWarningOnce(1072, 3, false);
}

void TPlayForm::RestoreAfterPlaying()
{
    // Also used when nothing could be built, so it may not assume that the player ever started.
    stop_->setEnabled(false);
    play_->setEnabled(true);
    if (hiddenForPlaying_) {
        hiddenForPlaying_ = false;
        ShowDetails(true, false);
    }
}

void TPlayForm::SaveMidi()
{
    Score& score = context_.score;
    const EditSession& session = context_.session;
    const PlayChoice choice = Choice();
    if (!SavesWholePiece(choice)
        && AskQuestion("Confirm",
                       "You have not selected to play the whole piece with repeats. Please confirm this is your "
                       "intention. Your Midi file will not contain the whole piece.",
                       QuestionButtons::YesNo, mrYes)
               != mrYes)
        return;
    // Stored before the file name is asked for, so volume and tempo stay set even if the user then
    // cancels.
    settings_.SoundVolume = choice.volume;
    score.ScoreSettings.tempo = TempoSetting(Tempo());
    FileNameChooser* chooser = GetFileNameChooser();
    if (!chooser)
        return;
    SaveDialogRequest request;
    request.title = "Save Midi";
    request.defaultExtension = "MID";
    request.filter = "Midi|*.MID";
    request.fileName = ProposedMidiName(score.ScoreFileName);
    request.initialFolder = MidiSaveFolder(settings_.MidiDirectory, score.ScoreFileName, platform::GetTempDir());
    std::string file;
    int filterIndex = 1;
    if (!chooser->ChooseSaveName(request, file, filterIndex))
        return;
    settings_.MidiDirectory = RememberedMidiFolder(file, settings_.MidiDirectory);
    // Differs from PlayScore in passing the file name and true for saving, where playing passes an
    // empty name and false.
    BuildPerformance(score, session,
                     PlayOptions(score, choice, session.CurStave, session.CurrentPage(), file, true, settings_.SoundSetting));
}

// ---------------------------------------------------------------------------
// The window's play dialog

TPlayForm* FindPlayForm(const CommandContext& context)
{
    // TPlayForm declares no Q_OBJECT, so by type the search accepts any QDialog, and the name
    // decides. No other dialog directly under this parent may use it. Dialogs deeper down are not
    // looked at.
    return context.view.DialogParent()->findChild<TPlayForm*>("TPlayForm", Qt::FindDirectChildrenOnly);
}

TPlayForm& PlayFormOf(const CommandContext& context)
{
    if (TPlayForm* form = FindPlayForm(context))
        return *form;
    // The parent widget passed to QDialog owns the dialog and deletes it, so the reference lasts
    // no longer than that parent.
    return *new TPlayForm(context);
}
