/*
 * Lets the user pick a run of systems and shows the staves at which it begins and ends. The first
 * showing calls FormActivate, which limits both spin boxes to the systems of the score and sets
 * them to the current one. After that each change of a spin box refreshes its stave box, and a
 * change of the start can also push the end up. accept() checks the order of the two numbers
 * before the dialog may close, and ChooseSystemsToSave passes them on only after OK.
 */
#include "dialogs/choose_part_dialog.h"

#include "widgets/dialog_look.h"
#include "layout/vertical_queries.h"
#include "model/groups.h"
#include "model/messages.h"
#include "model/score.h"
#include "widgets/popup_help.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {
namespace choosepart_detail {

// 969
const char* const StartAfterEndText = "Start system number must not be greater than end system number.";

QSpinBox* SystemSpin(QWidget* parent, const char* name, const char* hint)
{
    auto* spin = new QSpinBox(parent);
    spin->setObjectName(name);
    // The upper limit is provisional; FormActivate lowers it to the number of systems in the
    // score.
    spin->setRange(1, 999);
    spin->setToolTip(hint);
    return spin;
}

QLineEdit* StaveBox(QWidget* parent, const char* name)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    // The box only displays a number, so Tab passes it by and moves between the controls that can
    // be changed.
    edit->setFocusPolicy(Qt::NoFocus);
    return edit;
}

// The last stave of system k, 0 when the score has no such system.
int SystemLastStave(const Score& score, int k)
{
    const int first = SystemFirstStave(score, k);
    // A first stave beyond NStaves is how a missing system is recognised. With 12 staves, a system
    // whose group runs from 9 to 12 gives 12.
    return k >= 1 && first <= score.NStaves ? GetStaveGroup(score, first).last : 0;
}

} // namespace choosepart_detail
} // namespace


Tchooseform::Tchooseform(const Score& score, const EditSession& session, QWidget* parent)
    : QDialog(parent), score_(score), session_(session)
{
    setObjectName("Tchooseform");
    setWindowTitle("Save Part of Score");

    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameShape(QFrame::Panel);
    panel->setAutoFillBackground(true);
    QPalette white = panel->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel->setPalette(white);
    // The white panel keeps its colour under the dialog look.
    panel->setProperty("tag", 1);

    sestartsys_ = choosepart_detail::SystemSpin(panel, "sestartsys", "The first system number you want to save");
    seendsys_ = choosepart_detail::SystemSpin(panel, "seendsys", "The last system number you  want to save");
    edStartstave_ = choosepart_detail::StaveBox(panel, "edStartstave");
    edEndstave_ = choosepart_detail::StaveBox(panel, "EdEndstave");
    auto* startLabel = new QLabel("&Start at", panel);
    startLabel->setBuddy(sestartsys_);
    auto* endLabel = new QLabel("&End at", panel);
    endLabel->setBuddy(seendsys_);
    auto* grid = new QGridLayout(panel);
    grid->addWidget(new QLabel("System Number", panel), 0, 1);
    grid->addWidget(new QLabel("Stave number", panel), 0, 2);
    grid->addWidget(startLabel, 1, 0);
    grid->addWidget(sestartsys_, 1, 1);
    grid->addWidget(edStartstave_, 1, 2);
    grid->addWidget(endLabel, 2, 0);
    grid->addWidget(seendsys_, 2, 1);
    grid->addWidget(edEndstave_, 2, 2);

    bbok_ = new QPushButton("&OK", this);
    bbok_->setObjectName("bbok");
    bbok_->setDefault(true);
    bbcancel_ = new QPushButton("C&ancel", this);
    bbcancel_->setObjectName("bbcancel");
    bbexplain_ = new QPushButton("Explain", this);
    bbexplain_->setObjectName("bbexplain");
    bbexplain_->setToolTip("Press this button twice to find its function!");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bbok_);
    buttons->addWidget(bbcancel_);
    buttons->addWidget(bbexplain_);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(buttons);

    connect(bbok_, &QPushButton::clicked, this, &Tchooseform::accept);
    connect(bbcancel_, &QPushButton::clicked, this, &Tchooseform::reject);
    connect(bbexplain_, &QPushButton::clicked, this, [this] { StartHelpMode(this); });
    connect(sestartsys_, &QSpinBox::valueChanged, this, [this] { sestartsysChange(); });
    connect(seendsys_, &QSpinBox::valueChanged, this, [this] { seendsysChange(); });

    ApplyDialogLook(this, true);
}

int Tchooseform::StartSystem() const { return sestartsys_->value(); }
int Tchooseform::EndSystem() const { return seendsys_->value(); }

void Tchooseform::showEvent(QShowEvent* event)
{
    // Only the first showing presets the values; a dialog hidden and shown again keeps what the
    // user chose.
    if (!activated_)
        FormActivate();
    QDialog::showEvent(event);
}

void Tchooseform::FormActivate()
{
    activated_ = true;
    const int nStaves = score_.NStaves;
    // A current stave outside 1..NStaves falls back to stave 1, so the lookup below gets a valid
    // stave whenever the score has any.
    const int stave = session_.CurStave >= 1 && session_.CurStave <= nStaves ? session_.CurStave : 1;
    // The system number of the last stave serves as the number of systems. An empty score counts
    // as one system, which keeps the maximum from falling below the minimum of 1.
    const int systems = nStaves > 0 ? SystemNumberOfStave(score_, nStaves) : 1;
    const int current = nStaves > 0 ? SystemNumberOfStave(score_, stave) : 1;
    // The maxima come before the values, because a spin box clamps a value to the range it has at
    // that moment.
    sestartsys_->setMaximum(systems);
    seendsys_->setMaximum(systems);
    sestartsys_->setValue(current);
    seendsys_->setValue(current);
    // Called directly because valueChanged is not sent when the value stays the same: a spin box
    // already at 1 and set to 1 would leave its stave box empty.
    sestartsysChange();
    seendsysChange();
}

void Tchooseform::sestartsysChange()
{
    const int start = sestartsys_->value();
    const int first = SystemFirstStave(score_, start);
    edStartstave_->setText(start <= 0 || first > score_.NStaves ? QString("?") : QString::number(first));
    // The end follows a start that passes it: with 3 as the end, a start of 5 makes the end 5, and
    // that change refreshes the end stave through its own signal. Lowering the end does not move
    // the start, so accept() still has to compare them.
    if (seendsys_->value() < start)
        seendsys_->setValue(start);
}

void Tchooseform::seendsysChange()
{
    const int last = choosepart_detail::SystemLastStave(score_, seendsys_->value());
    edEndstave_->setText(last > 0 ? QString::number(last) : QString("?"));
}

void Tchooseform::accept()
{
    // Reached when the end was lowered below the start, such as start 4 and end 2. Returning
    // without QDialog::accept() leaves the dialog open with both numbers kept.
    if (StartSystem() <= 0 || EndSystem() < StartSystem()) {
        ErrorBox(choosepart_detail::StartAfterEndText);
        return;
    }
    QDialog::accept();
}

bool ChooseSystemsToSave(const Score& score, const EditSession& session, QWidget* parent, int& firstSystem,
                         int& lastSystem)
{
    Tchooseform dialog(score, session, parent);
    // On any other result the two output numbers keep the values the caller gave them.
    if (dialog.exec() != QDialog::Accepted)
        return false;
    firstSystem = dialog.StartSystem();
    lastSystem = dialog.EndSystem();
    return true;
}
