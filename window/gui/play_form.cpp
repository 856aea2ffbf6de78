#include "window/gui/play_form.h"

#include "model/frame.h"
#include "model/messages.h"
#include "model/score.h"
#include "window/gui/score_commands.h"
#include "window/gui/score_window.h"
#include "platform/files.h"

#include <QCheckBox>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>

#include <cstdio>
#include <filesystem>

namespace {

void ShowError(const std::string& text)
{
    if (MessageBoxes* boxes = GetMessageBoxes())
        boxes->Show(MessageKind::Error, "Play music", text);
}

} // namespace

TPlayForm::TPlayForm(TMDIChild& window) : QDialog(&window), window_(window)
{
    setObjectName("PlayForm");
    setWindowTitle("Play music");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    auto* range = new QGroupBox(" Range ", this);
    auto* rangeLayout = new QVBoxLayout(range);
    const char* captions[] = {"&One stave", "&Braced staves", "This S&ystem", "This &page", "&Whole piece"};
    for (int k = 0; k < 5; ++k) {
        ranges_[k] = new QRadioButton(captions[k], range);
        rangeLayout->addWidget(ranges_[k]);
        connect(ranges_[k], &QRadioButton::toggled, this, [this] { UpdateEnabled(); });
    }
    andOn_ = new QCheckBox("&& o&n", range);
    repeats_ = new QCheckBox("&Repeats", range);
    rangeLayout->addWidget(andOn_);
    rangeLayout->addWidget(repeats_);
    layout->addWidget(range);

    auto* options = new QGroupBox(" Options ", this);
    auto* optionsLayout = new QHBoxLayout(options);
    auto* proximityLabel = new QLabel("Pro&ximity", options);
    optionsLayout->addWidget(proximityLabel);
    proximity_ = new QSpinBox(options);
    proximityLabel->setBuddy(proximity_);
    proximity_->setRange(0, 40);
    optionsLayout->addWidget(proximity_);
    grace_ = new QCheckBox("Incl&ude grace notes", options);
    optionsLayout->addWidget(grace_);
    layout->addWidget(options);

    auto* buttons = new QHBoxLayout;
    play_ = new QPushButton("Play (F2)", this);
    stop_ = new QPushButton("&Stop", this);
    auto* save = new QPushButton("Save &Midi", this);
    auto* close = new QPushButton("&Close", this);
    for (QPushButton* b : {play_, stop_, save, close})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    play_->setShortcut(QKeySequence(Qt::Key_F2));
    connect(play_, &QPushButton::clicked, this, [this] { PlayScore(); });
    connect(stop_, &QPushButton::clicked, this, [this] { StopPlaying(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveMidi(); });
    connect(close, &QPushButton::clicked, this, [this] { hide(); });
    connect(proximity_, &QSpinBox::valueChanged, this, [](int v) { ScoreSettings.proximity = v; });
    connect(grace_, &QCheckBox::toggled, this, [](bool on) { ScoreSettings.playgracenotes = on; });

    poll_ = new QTimer(this);
    poll_->setInterval(50);
    connect(poll_, &QTimer::timeout, this, [this] { Poll(); });

    SelectExtent(ScoreSettings.playwhat % 10);
    andOn_->setChecked(ScoreSettings.playwhat >= 10);
    proximity_->setValue(ScoreSettings.proximity);
    grace_->setChecked(ScoreSettings.playgracenotes);
    stop_->setEnabled(false);
}

void TPlayForm::SelectExtent(int range)
{
    ranges_[range >= 1 && range <= 4 ? range : 0]->setChecked(true);
    UpdateEnabled();
}

PlayChoice TPlayForm::Choice() const
{
    PlayChoice c;
    for (int k = 0; k < 5; ++k)
        if (ranges_[k]->isChecked())
            c.range = k;
    c.andOn = andOn_->isChecked() && c.range <= 3;
    c.repeats = repeats_->isChecked();
    c.graceNotes = grace_->isChecked();
    c.proximity = proximity_->value();
    return c;
}

void TPlayForm::UpdateEnabled()
{
    int range = 0;
    for (int k = 0; k < 5; ++k)
        if (ranges_[k] && ranges_[k]->isChecked())
            range = k;
    if (andOn_)
        andOn_->setEnabled(range <= 3);
    if (repeats_)
        repeats_->setEnabled(range >= 3);
    if (andOn_)
        ScoreSettings.playwhat = std::uint8_t(range + (andOn_->isChecked() ? 10 : 0));
}

bool TPlayForm::PlayScore()
{
    StopPlaying();
    // The performance is built into a temporary file of its own, read back
    // and removed: the synthesiser plays it from memory.
    std::string name = platform::MakeTempFileName("SVP");
    if (name.empty()) {
        ShowError("No temporary file can be made to play the score.");
        return false;
    }
    const std::string midiName = std::filesystem::path(name).replace_extension(".MID").string();
    const bool built = BuildPerformance(PlayOptions(Choice(), CurStave, Frame().CurrentPage(), midiName, false));
    std::vector<std::uint8_t> midi;
    const bool read = built && ReadFileBytes(midiName, midi);
    std::error_code ec;
    std::filesystem::remove(midiName, ec);
    std::filesystem::remove(name, ec);
    if (!read)
        return false;
    player_.Play(std::move(midi));
    play_->setEnabled(false);
    stop_->setEnabled(true);
    poll_->start();
    return true;
}

void TPlayForm::StopPlaying()
{
    player_.Stop();
    poll_->stop();
    play_->setEnabled(true);
    stop_->setEnabled(false);
}

void TPlayForm::hideEvent(QHideEvent* event)
{
    StopPlaying();
    QDialog::hideEvent(event);
}

void TPlayForm::Poll()
{
    if (player_.IsPlaying())
        return;
    const bool failed = player_.State() == MidiPlayer::Failed;
    const std::string error = player_.Error();
    StopPlaying();
    if (failed)
        ShowError(error);
}

void TPlayForm::SaveMidi()
{
    const PlayChoice choice = Choice();
    if (!SavesWholePiece(choice)) {
        MessageBoxes* boxes = GetMessageBoxes();
        if (!boxes
            || boxes->Ask("Confirm",
                          "You have not selected to play the whole piece with repeats. Please confirm this is your "
                          "intention. Your Midi file will not contain the whole piece.",
                          QuestionButtons::YesNo, mrYes)
                   != mrYes)
            return;
    }
    const QString file = QFileDialog::getSaveFileName(this, "Save Midi", "NoName.MID", "Midi (*.MID *.mid)");
    if (file.isEmpty())
        return;
    BuildPerformance(PlayOptions(choice, CurStave, Frame().CurrentPage(), file.toStdString(), true));
}

TPlayForm* FindPlayForm(TMDIChild& window)
{
    return window.findChild<TPlayForm*>("PlayForm", Qt::FindDirectChildrenOnly);
}

TPlayForm& PlayFormOf(TMDIChild& window)
{
    if (TPlayForm* form = FindPlayForm(window))
        return *form;
    return *new TPlayForm(window);
}

void InstallPlayCommands(ScoreCommands& commands)
{
    commands.Add(MakeScoreCommand(
        "acsound", "Play", "F2", "P&lay",
        [](TMDIChild& window) {
            TPlayForm& form = PlayFormOf(window);
            if (!form.isVisible()) {
                // At the top right of the screen.
                form.adjustSize();
                if (const QScreen* screen = form.screen())
                    form.move(screen->availableGeometry().right() - form.frameGeometry().width(),
                              screen->availableGeometry().top());
                form.show();
            }
            else if (form.IsPlaying())
                form.StopPlaying();
            else
                form.PlayScore();
        },
        "Play the score, or stop playing"));
    const struct {
        const char* name;
        const char* caption;
        int range;
    } plays[] = {
        {"acPlaystave", "Play this stave", 0},
        {"acPlaysystem", "Play System", 2},
        {"acPageplay", "Play this page", 3},
        {"acPlayAll", "Play whole score", 4},
    };
    for (const auto& p : plays)
        commands.Add(MakeScoreCommand(p.name, p.caption, "", "P&lay", [range = p.range](TMDIChild& window) {
            TPlayForm& form = PlayFormOf(window);
            form.SelectExtent(range);
            form.PlayScore();
        }));
}
