/*
 * Builds the box that asks for the kind of re-spacing and, once it is accepted, runs the respacing
 * as a single edit. The two radio buttons sit in a button group whose ids are the SpaceType
 * values, so the choice is read back from the checked id. OK and Cancel only close the box; the
 * score is touched later, when the caller runs Apply, which looks at the result the box closed
 * with.
 */
#include "dialogs/vertical_spacing_dialog.h"

#include "widgets/dialog_look.h"
#include "model/edit_transaction.h"
#include "widgets/popup_help.h"

#include <QButtonGroup>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

QFrame* MakeSpacingPanel(QWidget* parent)
{
    auto* panel = new QFrame(parent);
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    return panel;
}

} // namespace

TVertJust::TVertJust(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle("Vertical Spacing");
    setObjectName("TVertJust");

    auto* heading = new QLabel("Adjustment of vertical spacing of systems on the current page", this);

    auto* group = new QGroupBox(" Type of re-spacing ", this);
    group->setObjectName("rgSpacetype");
    equalSystems_ = new QRadioButton("Equal spaced &systems", group);
    equalGaps_ = new QRadioButton("Equal sized &gaps", group);
    equalSystems_->setWhatsThis("Moves the systems between the top and the bottom system of the page so that "
                                "their tops are the same distance apart.");
    equalGaps_->setWhatsThis("Moves the systems between the top and the bottom system of the page so that "
                             "the white space between one system and the next is the same everywhere.");
    // These ids are what spaceType compares checkedId with. A button added without one would get a
    // negative id and read back as EqualSizedGaps, whichever button it was.
    spaceType_ = new QButtonGroup(this);
    spaceType_->addButton(equalSystems_, EqualSpacedSystems);
    spaceType_->addButton(equalGaps_, EqualSizedGaps);
    auto* columns = new QGridLayout(group);
    columns->addWidget(equalSystems_, 0, 0);
    columns->addWidget(equalGaps_, 0, 1);

    auto* askPanel = MakeSpacingPanel(this);
    auto* ask = new QLabel("Respace now?", askPanel);
    okButton_ = new QPushButton("&OK", askPanel);
    cancelButton_ = new QPushButton("&Cancel", askPanel);
    // Enter presses OK unless another push button has the focus.
    okButton_->setDefault(true);
    okButton_->setWhatsThis("Respaces the systems of the page now.");
    cancelButton_->setWhatsThis("Closes this box and leaves the page as it is.");
    auto* askRow = new QHBoxLayout(askPanel);
    askRow->addWidget(ask);
    askRow->addStretch();
    askRow->addWidget(okButton_);
    askRow->addWidget(cancelButton_);

    explainButton_ = new QPushButton("Explain", this);
    explainButton_->setWhatsThis("Click this button, then click any part of the box to learn what it does.");

    auto* explanationPanel = MakeSpacingPanel(this);
    auto* explanation = new QLabel("Choosing Yes will move all your systems on this page equidistant between the "
                                   "top and the bottom systems.\n\nYou should move your top and bottom systems to "
                                   "the required positions before performing this operation.",
                                   explanationPanel);
    explanation->setWordWrap(true);
    auto* explanationLayout = new QVBoxLayout(explanationPanel);
    explanationLayout->addWidget(explanation);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading);
    layout->addWidget(group);
    layout->addWidget(askPanel);
    auto* explainRow = new QHBoxLayout;
    explainRow->addStretch();
    explainRow->addWidget(explainButton_);
    layout->addLayout(explainRow);
    layout->addWidget(explanationPanel);

    connect(okButton_, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancelButton_, &QPushButton::clicked, this, &QDialog::reject);
    connect(explainButton_, &QPushButton::clicked, this, [this] { StartHelpMode(this); });

    // Makes a choice from the start, so that neither opening nor accepting the box finds both
    // buttons unchecked. It goes through the button pointers, so both must exist by now.
    setSpaceType(EqualSizedGaps);
    ApplyDialogLook(this);
}

TVertJust::SpaceType TVertJust::spaceType() const
{
    // With nothing checked the id is -1, which falls to EqualSizedGaps just as id 1 does.
    return spaceType_->checkedId() == EqualSpacedSystems ? EqualSpacedSystems : EqualSizedGaps;
}

void TVertJust::setSpaceType(SpaceType type)
{
    (type == EqualSpacedSystems ? equalSystems_ : equalGaps_)->setChecked(true);
}

bool TVertJust::Apply(Score& score, EditSession& session, std::uint16_t page, const Respace& respace) const
{
    // A box that was never run has the result 0, which is Rejected, so it changes nothing, as
    // after Cancel.
    if (result() != QDialog::Accepted)
        return false;
    // The respacing is one edit, which marks the score modified.
    EditTransaction edit(score, session, UndoScope::None());
    // The edit lasts to the end of the method, so the routine's changes fall inside it. Calling an
    // empty std::function would throw, hence the test.
    if (respace)
        respace(page, equalSystems());
    return true;
}

