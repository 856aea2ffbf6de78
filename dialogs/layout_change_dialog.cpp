/*
 * Lets the user decide what happens to the staves when the usable plate width changes. Three free
 * functions work out, without any widget, which choices exist, which pictures belong to a choice
 * and where the middle buttons stand. SetSituation stores the offer in offer_ and shapes the radio
 * buttons from it. The pictures and the preselection read offer_ later, so SetSituation has to run
 * before the dialog is shown.
 */
#include "dialogs/layout_change_dialog.h"

#include "dialogs/layout_pictures.h"
#include "model/curve_chains.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>

namespace {

const char* const MoreRoomText = "You have %d pixels more room on the paper available due to the reduced stave "
                                 "size or increased 'plate' width.";
const char* const LessRoomText = "You have %d pixels less room on the paper because you have reduced the 'plate' "
                                 "width or increased the stave size.";
const char* const ChoiceText = "You have therefore a choice of what action to take with the music.";
const char* const AbandonCaption = "Abandon. Do not change the plate layout or stave size.";

// Where the choices stand in their group: abandon at the top, reflow at the
// bottom, the offered middle ones evenly between.
constexpr int AbandonTop = 24;
constexpr int ReflowTop = 144;
constexpr int ChoiceLeft = 12;
constexpr int ChoiceHeight = 22;
constexpr int GroupWidth = 400;

// The pattern must hold exactly one %d, since n is the only argument passed on. A text over 255
// characters is cut off, not written past the buffer.
std::string WithNumber(const char* pattern, int n)
{
    char text[256];
    std::snprintf(text, sizeof text, pattern, n);
    return text;
}

} // namespace

// Going from 600 to 700 with music reaching 580 is wider and fits, so all five captions are
// filled. Going from 700 to 600 with that music leaves abandon and no change; with music reaching
// 650 it leaves abandon and reflow. A wider plate that still falls short of the music matches no
// branch and offers abandoning alone. Equal widths count as not wider.
LayoutChangeOffer LayoutChangeOptions(int oldWidth, int extent, int newWidth)
{
    LayoutChangeOffer offer;
    offer.wider = oldWidth < newWidth;
    offer.fits = newWidth >= extent;
    offer.captions[lcAbandon] = AbandonCaption;
    if (offer.wider && offer.fits) {
        offer.captions[lcNoChange] = "Expand plate but not the stave widths.";
        offer.captions[lcExtendStaves] = "Extend staves but not the music.";
        offer.captions[lcExtendStavesAndMusic] = "Extend staves and music to fill the plate.";
        offer.captions[lcReflow] = "Extend staves and reflow music.";
    } else if (!offer.wider && offer.fits) {
        offer.captions[lcNoChange] = "Reduce plate but keep the stave layouts.";
    } else if (!offer.wider) {
        offer.captions[lcReflow] = "Reduce staves and reflow music.";
    }
    return offer;
}

std::pair<int, int> LayoutChangePictures(int choice, bool wider, bool fits)
{
    // Abandoning changes nothing, so both images get the same picture. Numbers outside 0 to 4 land
    // here too.
    if (choice <= lcAbandon || choice > lcReflow) {
        const int picture = !fits ? 4 : wider ? 0 : 1;
        return {picture, picture};
    }
    // On a narrower plate the pair is turned round, since the wide layout is then the earlier one:
    // reflow gives 0 and 4 when wider, 4 and 0 when narrower.
    return wider ? std::pair{0, choice} : std::pair{choice, 0};
}

std::array<int, 3> MiddleChoiceTops(int abandonTop, int reflowTop, const std::array<bool, 3>& offered)
{
    int count = 0;
    for (bool on : offered)
        count += on ? 1 : 0;
    // From 24 to 144 with all three offered the step is 120 / 4 = 30 and the tops are 54, 84 and
    // 114; a single offered choice gets a step of 60 and stands at 84. The extra 1 keeps a gap
    // before the reflow button and rules out a division by zero.
    const int step = (reflowTop - abandonTop) / (1 + count);
    std::array<int, 3> tops{-1, -1, -1};
    int next = abandonTop;
    for (std::size_t i = 0; i < offered.size(); ++i)
        if (offered[i])
            tops[i] = next += step;
    return tops;
}

TLayoutchange::TLayoutchange(std::uint8_t terminology, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Layout Change");
    setObjectName("TLayoutchange");

    memoInfo_ = new QPlainTextEdit(this);
    memoInfo_->setObjectName("MemoInfo");
    memoInfo_->setReadOnly(true);
    memoInfo_->setFixedHeight(84);

    image0_ = new QLabel(this);
    image0_->setObjectName("Image0");
    image1_ = new QLabel(this);
    image1_->setObjectName("Image1");
    auto* arrow = new QLabel(QString::fromUtf8("\u2192"), this);
    auto* pictures = new QHBoxLayout;
    pictures->addStretch(1);
    pictures->addWidget(image0_);
    pictures->addWidget(arrow);
    pictures->addWidget(image1_);
    pictures->addStretch(1);

    group_ = new QGroupBox(" Layout Change Options ", this);
    group_->setObjectName("LayoutChangeOptions");
    group_->setFixedSize(GroupWidth, ReflowTop + ChoiceHeight + 8);
    const char* const names[5] = {"rbAbandon", "rbNochange", "rbExtendstave", "rbExtendstaveandmusic", "rbreflow"};
    // The common parent group_ makes the radio buttons exclude each other. The three middle ones
    // start on top of the abandon button and get their own places in SetSituation.
    for (int c = 0; c < 5; ++c) {
        auto* button = new QRadioButton(group_);
        button->setObjectName(names[c]);
        button->setGeometry(ChoiceLeft, c == lcReflow ? ReflowTop : AbandonTop, GroupWidth - 2 * ChoiceLeft,
                            ChoiceHeight);
        // setChecked does not emit clicked, so SetChoice has to call ShowPictures itself.
        connect(button, &QRadioButton::clicked, this, [this, c] { ShowPictures(c); });
        choices_[std::size_t(c)] = button;
    }
    choices_[lcAbandon]->setText(AbandonCaption);
    choices_[lcNoChange]->setText(QString::fromStdString("Change layout but no change in " + StaveWordLower(terminology) +
                                                         " widths"));
    group_->setWhatsThis("Abandon leaves the page and the stave size as they were. The other choices take the "
                         "new layout and then keep, extend or reflow the staves.");

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memoInfo_);
    layout->addLayout(pictures);
    layout->addWidget(group_, 0, Qt::AlignHCenter);
    const DialogButtonRow row =
        MakeDialogButtonRow(this, {{"bbOK", "&OK"}, {"bbCancel", "&Cancel"}, {"bbExplain", "Explain"}});
    ok_ = row.ok;
    layout->addLayout(row.layout);
    ApplyDialogLook(this);
}

void TLayoutchange::SetSituation(int oldWidth, int extent, int newWidth)
{
    offer_ = LayoutChangeOptions(oldWidth, extent, newWidth);
    // The subtraction follows the direction of the change, so the number shown is not negative;
    // equal widths read as 0 pixels less.
    const std::string room = offer_.wider ? WithNumber(MoreRoomText, newWidth - oldWidth)
                                          : WithNumber(LessRoomText, oldWidth - newWidth);
    memoInfo_->setPlainText(QString::fromStdString(room + "\n\n" + ChoiceText));

    // Abandon is left out because it is offered in every situation. The other buttons are disabled
    // as well as hidden, and SetChoice relies on the disabled state to refuse them.
    for (int c = lcNoChange; c <= lcReflow; ++c) {
        QRadioButton* button = choices_[std::size_t(c)];
        const bool offered = offer_.Offered(c);
        if (offered)
            button->setText(QString::fromStdString(offer_.captions[std::size_t(c)]));
        button->setVisible(offered);
        button->setEnabled(offered);
    }
    const std::array<int, 3> tops = MiddleChoiceTops(
        AbandonTop, ReflowTop, {offer_.Offered(lcNoChange), offer_.Offered(lcExtendStaves),
                                offer_.Offered(lcExtendStavesAndMusic)});
    // Choice 1 has its top at index 0, hence c - 1. A top of -1 belongs to a hidden button, which
    // stays where it is.
    for (int c = lcNoChange; c <= lcExtendStavesAndMusic; ++c)
        if (tops[std::size_t(c - 1)] >= 0)
            choices_[std::size_t(c)]->move(ChoiceLeft, tops[std::size_t(c - 1)]);
}

void TLayoutchange::SetChoice(int choice)
{
    if (choice < 0 || choice > lcReflow || !choices_[std::size_t(choice)]->isEnabled())
        return;
    choices_[std::size_t(choice)]->setChecked(true);
    choices_[std::size_t(choice)]->setFocus();
    ShowPictures(choice);
}

int TLayoutchange::GetChoice() const
{
    for (int c = 0; c <= lcReflow; ++c)
        if (choices_[std::size_t(c)]->isChecked())
            return c;
    return -1;
}

QRadioButton* TLayoutchange::choiceButton(int choice) const
{
    return choice >= 0 && choice <= lcReflow ? choices_[std::size_t(choice)] : nullptr;
}

// When the plate is not wider, the abandon pictures stay and nothing is switched on here. When it
// is wider, SetChoice replaces them with 0 and 1, unless the music does not fit: no change is then
// disabled and the call does nothing.
void TLayoutchange::Activate()
{
    ApplyDialogLook(this);
    ShowPictures(lcAbandon);
    if (offer_.wider)
        SetChoice(lcNoChange);
}

void TLayoutchange::ShowPictures(int choice)
{
    shown_ = LayoutChangePictures(choice, offer_.wider, offer_.fits);
    image0_->setPixmap(QPixmap::fromImage(LayoutChangePicture(shown_.first)));
    image1_->setPixmap(QPixmap::fromImage(LayoutChangePicture(shown_.second)));
}

void TLayoutchange::showEvent(QShowEvent* event)
{
    Activate();
    QDialog::showEvent(event);
}
