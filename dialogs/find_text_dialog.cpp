/*
 * Builds the search window and runs one search step for each click. A step picks its starting
 * stave from firstSearch_ and the session's current stave, asks FindTextInScore for a hit and
 * hands that hit to GotoStaveObject. The score and the session are held by reference, so a step
 * sees edits made since the last one, and both must outlive the window.
 */
#include "dialogs/find_text_dialog.h"

#include "model/messages.h"
#include "model/score.h"
#include "model/tempo.h"
#include "playback/find_text.h"
#include "widgets/dialog_look.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

namespace {

// The help text in the constructor spells out the same 12, so the two have to change together.
constexpr int MaxSearchLength = 12;
constexpr int ScreenMargin = 20;
const char* const NotFoundText = "Text not found.";

} // namespace

Tformfind1::Tformfind1(const Score& score, const EditSession& session, QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowTitleHint | Qt::WindowCloseButtonHint), score_(score), session_(session)
{
    setObjectName("Tformfind1");
    setWindowTitle("Find Text");
    auto* group = new QGroupBox(" Find &what ", this);
    group->setObjectName("gbtext");
    edText_ = new QLineEdit(group);
    edText_->setObjectName("edText");
    edText_->setMaxLength(MaxSearchLength);
    cbcase_ = new QCheckBox("&Case sensitive", group);
    cbcase_->setObjectName("cbcase");
    auto* groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(edText_);
    groupLayout->addWidget(cbcase_);

    butFind_ = new QPushButton("&Find first", this);
    butFind_->setObjectName("butFind");
    butFind_->setDefault(true);
    auto* butAbort = new QPushButton("&Abort", this);
    butAbort->setObjectName("butAbort");
    auto* buttons = new QVBoxLayout;
    buttons->addWidget(butFind_);
    buttons->addWidget(butAbort);
    buttons->addStretch();
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(group, 1);
    layout->addLayout(buttons);

    group->setWhatsThis("The text to find among the texts of the score, at most 12 characters. Without "
                        "\"Case sensitive\" capital and small letters count as the same.");
    butFind_->setWhatsThis("Finds the first text holding the search text, then the next one on a later stave.");
    connect(butFind_, &QPushButton::clicked, this, [this] { butFindClick(); });
    connect(butAbort, &QPushButton::clicked, this, &QDialog::hide);
    // The signal comes from setText as well as from typing, so SetSearchText with a different text
    // also goes back to the first stave.
    connect(edText_, &QLineEdit::textChanged, this, [this] { SetFirstSearch(true); });
    ApplyDialogLook(this);
    adjustSize();
    // There may be no screen, in which case the window keeps its default place. The size is
    // adjusted first because the width sets the left edge: with area.right() 1919 and a width of
    // 300, x is 1919 - 20 - 300 = 1599.
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        move(area.right() - ScreenMargin - frameGeometry().width(), area.top() + ScreenMargin);
    }
}

void Tformfind1::SetSearchText(const std::string& text)
{
    edText_->setText(QString::fromStdString(text));
}

void Tformfind1::SetFirstSearch(bool first)
{
    firstSearch_ = first;
    butFind_->setText(first ? "&Find first" : "&Find next");
}

bool Tformfind1::butFindClick()
{
    // Staves count from 1. With stave 4 current a next search starts at 5; if the user has
    // meanwhile moved to stave 10, it starts at 11.
    const int start = firstSearch_ ? 1 : session_.CurStave + 1;
    const TextHit hit = FindTextInScore(score_, start, edText_->text().toStdString(), cbcase_->isChecked());
    // A miss returns before the flag is touched, so the button keeps its caption.
    if (!hit.Found()) {
        InformationBox(NotFoundText);
        return false;
    }
    GotoStaveObject(score_, session_, hit.stave, hit.object);
    SetFirstSearch(false);
    return true;
}
