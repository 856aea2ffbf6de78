/*
 * Edits one tempo mark, with the widgets themselves holding its state. GetTempo reads them into a
 * TTempoData, SetTempo writes such a record back, and Refresh does both in turn, so that each
 * change shows the box that belongs to the type and redraws the picture. SetTempo raises
 * refreshing_ while it writes, which keeps the widgets' own signals from starting another round.
 * The check for a zero tempo waits until the dialog is closed with OK.
 */
#include "dialogs/tempo_dialog.h"

#include "model/frame.h"
#include "model/messages.h"
#include "model/symbols.h"
#include "render/gui/draw_texts.h"
#include "render/gui/surface.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QSpinBox>
#include <QStackedLayout>
#include <QVBoxLayout>

namespace {

QListWidget* NoteList(const char* name, std::uint8_t terminology, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->setMinimumWidth(150);
    // Items are added in the order of the duration numbers, so a row is itself the duration value
    // that GetTempo stores.
    for (int d = 0; d < DurationCount; ++d)
        list->addItem(DurationName(d, terminology));
    return list;
}

QListWidget* DotList(const char* name, QWidget* parent)
{
    auto* list = new QListWidget(parent);
    list->setObjectName(name);
    list->addItems({"0", "1", "2"});
    list->setMaximumWidth(50);
    list->setMinimumHeight(60);
    return list;
}

std::uint8_t Row(const QListWidget* list)
{
    const int row = list->currentRow();
    // 255 stands for no choice. Choose turns it back into no row, as no list here is that long, so
    // an unchosen list survives the round trip through Refresh.
    return row < 0 ? 255 : std::uint8_t(row);
}

void Choose(QListWidget* list, int row)
{
    list->setCurrentRow(row >= 0 && row < list->count() ? row : -1);
}

} // namespace

// The settings are kept by reference and read at each drawing of the preview, so they must outlive
// the dialog.
Ttempodialog::Ttempodialog(const FrameSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint), settings_(settings)
{
    setWindowTitle("Tempo dialog");
    setObjectName("Ttempodialog");
    rbType_ = new TRadioGroup("rbType", " Type ", {"Absol&ute", "&Relative"}, 1, this);
    auto* gbnote1 = new QGroupBox(" Base note ", this);
    gbnote1->setObjectName("gbnote1");
    lbduration1_ = NoteList("lbduration1", settings.Terminology, gbnote1);
    lbdots1_ = DotList("lbdots1", gbnote1);
    auto* note1 = new QGridLayout(gbnote1);
    auto* length1 = new QLabel("&Note Length", gbnote1);
    length1->setBuddy(lbduration1_);
    auto* dots1 = new QLabel("&Dots", gbnote1);
    dots1->setBuddy(lbdots1_);
    note1->addWidget(length1, 0, 0);
    note1->addWidget(dots1, 0, 1);
    note1->addWidget(lbduration1_, 1, 0);
    note1->addWidget(lbdots1_, 1, 1);
    gbBPM_ = new QGroupBox(" Tempo ", this);
    gbBPM_->setObjectName("gbBPM");
    seBPM_ = new QSpinBox(gbBPM_);
    seBPM_->setObjectName("seBPM");
    // Zero can be entered here; done refuses it for an absolute tempo.
    seBPM_->setRange(0, 1000);
    seBPM_->setValue(120);
    auto* bpm = new QHBoxLayout(gbBPM_);
    auto* bpmLabel = new QLabel("&Beats/min", gbBPM_);
    bpmLabel->setBuddy(seBPM_);
    bpm->addWidget(bpmLabel);
    bpm->addWidget(seBPM_);
    gbNote2_ = new QGroupBox(" Continuing note ", this);
    gbNote2_->setObjectName("gbNote2");
    lbduration2_ = NoteList("Lbduration2", settings.Terminology, gbNote2_);
    lbdots2_ = DotList("lbdots2", gbNote2_);
    auto* note2 = new QGridLayout(gbNote2_);
    auto* length2 = new QLabel("No&te Length", gbNote2_);
    length2->setBuddy(lbduration2_);
    auto* dots2 = new QLabel("Dot&s", gbNote2_);
    dots2->setBuddy(lbdots2_);
    note2->addWidget(length2, 0, 0);
    note2->addWidget(dots2, 0, 1);
    note2->addWidget(lbduration2_, 1, 0);
    note2->addWidget(lbdots2_, 1, 1);
    // One place for the tempo and the continuing note: only one shows.
    auto* second = new QWidget(this);
    auto* stack = new QStackedLayout(second);
    // StackAll stops the layout from hiding the box that is not current. Which of the two shows is
    // then left to SetTempo, which sets their visibility by the type.
    stack->setStackingMode(QStackedLayout::StackAll);
    stack->addWidget(gbNote2_);
    stack->addWidget(gbBPM_);
    auto* gbshow = new QGroupBox(this);
    gbshow->setObjectName("gbshow");
    impic_ = new QLabel(gbshow);
    impic_->setObjectName("impic");
    picture_ = QImage(160, 60, QImage::Format_RGB32);
    cbInvisible_ = new QCheckBox("In&visible", gbshow);
    cbInvisible_->setObjectName("cbInvisible");
    auto* show = new QHBoxLayout(gbshow);
    show->addWidget(impic_);
    show->addWidget(cbInvisible_);
    rbType_->setWhatsThis("An absolute tempo gives beats per minute; a relative one sets one note equal to another.");
    seBPM_->setWhatsThis("How many of the base notes go in a minute.");

    const DialogButtonRow buttons = MakeDialogButtonRow(
        this, {.ok = {"bbOK", "&OK"}, .cancel = {"bbAbort", "&Abort"}, .explain = {"bbExplain", "Explain"}});
    auto* grid = new QGridLayout;
    grid->addWidget(rbType_, 0, 0);
    grid->addWidget(gbnote1, 0, 1);
    grid->addWidget(second, 0, 2);
    grid->addWidget(gbshow, 1, 0, 1, 3);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.layout);

    rbType_->OnClick([this] {
        if (refreshing_)
            return;
        // Choosing the absolute type with 0 in the box, as after SetTempo with a zero tempo,
        // starts from 120 instead.
        if (rbType_->ItemIndex() == 0 && seBPM_->value() == 0)
            seBPM_->setValue(120);
        // A relative tempo needs a second note, so lists without a choice get a crotchet with no
        // dots. Choices made earlier are kept.
        if (rbType_->ItemIndex() == 1) {
            if (lbdots2_->currentRow() < 0)
                lbdots2_->setCurrentRow(0);
            if (lbduration2_->currentRow() < 0)
                lbduration2_->setCurrentRow(durCrotchet);
        }
        Refresh();
    });
    // setCurrentRow does not emit itemClicked, so the rows SetTempo writes start no Refresh and
    // these connections need no guard.
    for (QListWidget* list : {lbduration1_, lbdots1_, lbduration2_, lbdots2_})
        connect(list, &QListWidget::itemClicked, this, [this] { Refresh(); });
    connect(seBPM_, &QSpinBox::valueChanged, this, [this] {
        // setValue does emit valueChanged when the number changes, so without the guard SetTempo
        // would start a second SetTempo before the first had finished.
        if (!refreshing_)
            Refresh();
    });
    // The tick changes only the colour of the mark, so a redraw is enough.
    connect(cbInvisible_, &QCheckBox::toggled, this, [this] { DrawPreview(); });

    rbType_->SetItemIndex(0);
    ApplyDialogLook(this);
    // Hides the continuing note, as the type is absolute, and draws the first picture. That is
    // bare paper, since no base note is chosen yet.
    Refresh();
}

QListWidget* Ttempodialog::list(const char* name) const
{
    // The names must match exactly, capitals included: the second length list is "Lbduration2" but
    // its dots are "lbdots2". An unknown name gives null.
    return findChild<QListWidget*>(name);
}

void Ttempodialog::Refresh()
{
    SetTempo(GetTempo());
}

TTempoData Ttempodialog::GetTempo() const
{
    // Starts from zeros, and only the fields of the chosen type are filled after that: a relative
    // tempo has tbpm 0, an absolute one tdur2 and tdots2 0.
    TTempoData t{};
    t.trel = rbType_->ItemIndex() == 1;
    t.tdur = Row(lbduration1_);
    t.tdots = Row(lbdots1_);
    if (t.trel) {
        t.tdur2 = Row(lbduration2_);
        t.tdots2 = Row(lbdots2_);
    } else {
        t.tbpm = seBPM_->value();
    }
    return t;
}

void Ttempodialog::SetTempo(const TTempoData& t)
{
    refreshing_ = true;
    rbType_->SetItemIndex(t.trel ? 1 : 0);
    Choose(lbduration1_, t.tdur);
    Choose(lbdots1_, t.tdots);
    gbBPM_->setVisible(!t.trel);
    gbNote2_->setVisible(t.trel);
    // Only the widgets of the record's own type are written. With 96 in the tempo box, a change to
    // relative and back still finds 96 there.
    if (t.trel) {
        Choose(lbduration2_, t.tdur2);
        Choose(lbdots2_, t.tdots2);
    } else {
        seBPM_->setValue(t.tbpm);
    }
    refreshing_ = false;
    DrawPreview();
}

bool Ttempodialog::GetInvisible() const { return cbInvisible_->isChecked(); }
void Ttempodialog::SetInvisible(bool on) { cbInvisible_->setChecked(on); }

void Ttempodialog::DrawPreview()
{
    picture_.fill(ToQColor(settings_.PaperColour));
    const TTempoData t = GetTempo();
    // An unchosen base note arrives as 255 and fails this test, which leaves the paper just filled
    // in without a mark.
    if (t.tdur < DurationCount) {
        const DrawSurface surface = DrawSurface::Page(settings_, &picture_, false);
        // In the picture of 160 by 60 the mark is placed at 60, 30: 20 pixels left of the middle,
        // at half the height.
        DrawTempoMark(surface, t, picture_.width() / 2 - 20, picture_.height() / 2, true,
                      GetInvisible() ? settings_.InvisibleColour : settings_.InkColour);
    }
    impic_->setPixmap(QPixmap::fromImage(picture_));
}

void Ttempodialog::done(int result)
{
    // QDialog::accept ends in done, so OK passes through here. Returning without calling the base
    // keeps the dialog open with its entries; a relative tempo and a cancel are not tested.
    if (result == QDialog::Accepted && rbType_->ItemIndex() == 0 && seBPM_->value() <= 0) {
        ErrorBox("A tempo of zero makes for a really long performance. Please change or abort!");
        return;
    }
    QDialog::done(result);
}
