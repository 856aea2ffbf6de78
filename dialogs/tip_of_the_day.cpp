/*
 * Shows a randomly chosen tip in a small dialog and remembers whether tips should appear at
 * startup; a second dialog explains the user levels. TTipOfTheDay holds the settings: Execute has
 * MakeForm build a form from them, runs it, and copies the startup box back before deleting it.
 * The form draws its own tip whenever it is shown, so the list must be set before that. A
 * replaceable runner can take the place of the modal loop, which lets a caller drive the form
 * without a user.
 */
#include "dialogs/tip_of_the_day.h"

#include "widgets/dialog_help.h"
#include "widgets/dialog_look.h"

#include <QApplication>
#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPalette>
#include <QPushButton>
#include <QTextBrowser>
#include <QVBoxLayout>

#include <random>

namespace {

// Cut to this height the dialog loses its check box.
constexpr int HeightWithoutStartupBox = 218;

// Neighbouring literals join into one string, so each piece that breaks off inside a sentence ends
// with its own space. The text is HTML, hence the &quot; for a quotation mark.
const char* const UserLevelsText =
    "<h3>User competence levels</h3>"
    "<p>Scorvane 6 adapts itself to how well you know it. Choose a level from the User menu; "
    "you can change it at any time, and the options dialog shows it too.</p>"
    "<p><b>Level 1 - Beginner.</b> Every menu item shows only when it is likely to be useful, "
    "hints appear on the page as you work, and every warning is given. Opening the tutorial "
    "raises the level to Standard.</p>"
    "<p><b>Level 2 - Standard.</b> All the everyday commands are there and the warnings that "
    "protect your work are given; the beginner's hints are not.</p>"
    "<p><b>Level 3 - Advanced.</b> Every command is shown, and warnings meant for newer users "
    "are no longer given.</p>"
    "<p><b>Level 4 - Advanced without tooltips.</b> As level 3, and the small explanations that "
    "appear when the pointer rests on a button are switched off.</p>"
    "<p>A warning you have switched off with its &quot;don't show again&quot; box can be brought "
    "back from the options.</p>";

// The runner is created on first use, so it exists however early SetTipsFormRunner is called.
// While it is empty, Execute runs the dialog itself.
TipsFormRunner& Runner()
{
    static TipsFormRunner runner;
    return runner;
}

} // namespace

TipsFormRunner SetTipsFormRunner(TipsFormRunner runner)
{
    // The old runner is moved out before the new one takes its place, and is returned so that the
    // caller can restore it later. Setting an empty runner brings back the ordinary modal dialog.
    TipsFormRunner previous = std::move(Runner());
    Runner() = std::move(runner);
    return previous;
}

const std::vector<std::string>& ProgramTips()
{
    // The list is built at the first call and lives until the program ends, so the returned
    // reference stays valid. NextTip reads the entries as UTF-8, and their order does not matter
    // because tips are drawn at random.
    static const std::vector<std::string> tips = {
        "F7 returns to music mode from any other mode.",
        "F3 starts block mode: drag across the music to select it, then act on the whole block.",
        "F9 starts text mode; Ctrl+F9 types lyrics and Shift+F9 chord names.",
        "F11 draws lines, F12 curves and Ctrl+F11 hairpins.",
        "Ctrl+F12 opens the symbols: pick one and place it like a note.",
        "Ctrl+F10 draws shapes such as boxes and ellipses on the page.",
        "F10 locks the score against accidental changes, and unlocks it again.",
        "F4 shows or hides the rulers.",
        "Ctrl+F5 repaginates the score and draws it again; Ctrl+Shift+F5 repaginates it from scratch.",
        "Alt+PgDown and Alt+PgUp go to the next and the previous page; Shift+Ctrl+PgUp and Shift+Ctrl+PgDown "
        "go to the first and the last page (Page - Top and Page - End).",
        "Ctrl+E adds a tempo mark at the insertion point.",
        "Alt+F5 (File - Preview) shows the page as it will print before you print it with Ctrl+P.",
        "Ctrl+F6 neatens the spacing of the whole score.",
        "Ctrl+F7 reflows the music into systems again, for example after a change of stave size.",
        "Alt+Backspace undoes the last change; several steps can be undone one after another.",
        "Ctrl+S saves the score. With backups on, the previous version is kept beside it.",
        "The program saves your work automatically at the interval set in the options; after a crash it "
        "offers to recover it at the next start.",
        "Right-click an object for a menu of what can be done with it.",
        "Space or Enter places the object in hand; a double-click does the same.",
        "Drag an object with the left button to move it; the status line shows where it is going.",
        "Templates start a new score with its staves, clefs and page already set up.",
        "The system construction wizard builds the staves of a system for a band or a choir in one go.",
        "The page layout sets the paper size, the margins and the stave size of the whole score.",
        "A score marked as Great Highland bagpipe music uses the pipe conventions for stems, beams and "
        "the key signature.",
        "British or American wording (stave or staff, bar or measure) is chosen in the options.",
        "The user level decides how many menu items, hints and warnings you see: see \"Please explain "
        "this!\" in the User menu.",
        "The Explain button of a dialog, and then a click on any control, tells you what that control does.",
        "The history at the foot of the File menu reopens the scores you worked on last.",
        "Fonts you use often can be kept as favourites under Fonts, Edit Favourites.",
        "The tutorial pane at the foot of the window walks you through your first score.",
        "Bar numbers follow the score as you add and remove bars; the first bar's number can be set in the "
        "options.",
        "Header and footer texts can hold the page number, the title and the date on every page.",
    };
    return tips;
}

TTipsForm::TTipsForm(QWidget* parent) : QDialog(parent)
{
    setObjectName("TipsForm");
    auto* layout = new QVBoxLayout(this);
    pnlTips_ = new QFrame(this);
    pnlTips_->setObjectName("pnlTips");
    static_cast<QFrame*>(pnlTips_)->setFrameShape(QFrame::StyledPanel);
    // The panel has to paint its own background for the colour MakeForm gives it to show.
    pnlTips_->setAutoFillBackground(true);
    auto* panel = new QVBoxLayout(pnlTips_);
    label1_ = new QLabel(pnlTips_);
    label1_->setObjectName("Label1");
    QFont heading = label1_->font();
    heading.setBold(true);
    // Weight and size are set on the label itself, so the heading keeps both when MakeForm later
    // gives the whole form another font.
    heading.setPointSize(heading.pointSize() + 4);
    label1_->setFont(heading);
    tip_ = new QLabel(pnlTips_);
    tip_->setObjectName("tip");
    tip_->setWordWrap(true);
    tip_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Room is reserved for several wrapped lines, so that the dialog need not change size between
    // short tips and longer ones.
    tip_->setMinimumSize(360, 90);
    panel->addWidget(label1_);
    panel->addWidget(tip_, 1);
    layout->addWidget(pnlTips_, 1);

    auto* buttons = new QHBoxLayout;
    button2_ = new QPushButton("&Next Tip", this);
    button2_->setObjectName("Button2");
    connect(button2_, &QPushButton::clicked, this, &TTipsForm::NextTip);
    button1_ = new QPushButton("Ok", this);
    button1_->setObjectName("Button1");
    // Enter closes the dialog unless the focus is on another button.
    button1_->setDefault(true);
    connect(button1_, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addStretch();
    buttons->addWidget(button2_);
    buttons->addWidget(button1_);
    layout->addLayout(buttons);
    xboxStartup_ = new QCheckBox(" &Show Tips at Startup", this);
    xboxStartup_->setObjectName("xboxStartup");
    layout->addWidget(xboxStartup_);
    // The tips keep their own colours; F1 still opens their page.
    InstallDialogHelpKey(this);
}

void TTipsForm::SetTips(const std::vector<std::string>& tips)
{
    // The form keeps its own copy. The tip on display does not change until the next draw, by the
    // button or by showing the form.
    tips_ = tips;
}

void TTipsForm::NextTip()
{
    // This test must come first: with an empty list, size() - 1 would wrap round to a huge number
    // and the index would point at nothing.
    if (tips_.empty()) {
        tip_->clear();
        return;
    }
    // One generator, seeded at the first draw, serves all forms for the rest of the run.
    static std::mt19937 random{std::random_device{}()};
    // Both bounds are inclusive, so three tips give an index from 0 to 2. Draws do not remember
    // the last one, and the same tip can come up twice running.
    const std::size_t index = std::uniform_int_distribution<std::size_t>(0, tips_.size() - 1)(random);
    tip_->setText(QString::fromStdString(tips_[index]));
}

void TTipsForm::showEvent(QShowEvent* event)
{
    // Drawing here means a form needs no first tip from its maker, and a form shown again starts
    // with a fresh draw.
    QDialog::showEvent(event);
    NextTip();
}

TTipOfTheDay::TTipOfTheDay() : Tips(ProgramTips())
{
    // The fonts are copied from the application when this object is built, so a later change of
    // the application's font does not reach them. Callers may alter either font before Execute.
    DialogFont = QApplication::font();
    DialogFont.setBold(true);
    TipsFont = QApplication::font();
    TipsFont.setBold(false);
}

TTipsForm* TTipOfTheDay::MakeForm(QWidget* parent) const
{
    // The caller owns the form returned; Execute deletes it, and otherwise it lives as long as its
    // parent.
    auto* form = new TTipsForm(parent);
    form->setWindowTitle(QString::fromStdString(Caption));
    form->SetTips(Tips);
    // Child widgets inherit this font, bold unless changed, which is why the tip label is given
    // TipsFont of its own below.
    form->setFont(DialogFont);
    // A DialogColor of 0 means that the form keeps the colour it has.
    if (DialogColor != 0)
        SetWidgetColour(form, DialogColor);
    // The tip's parent is the panel, so the colour lies behind the heading as well as the tip.
    SetWidgetColour(form->Tip()->parentWidget(), TipsBackgroundColor);
    form->Heading()->setText(QString::fromStdString(TipsTitle));
    form->Tip()->setFont(TipsFont);
    form->StartupBox()->setChecked(ShowTipsOnStartup);
    // The box is hidden but keeps the check mark set above, so Execute reads back the same
    // ShowTipsOnStartup and the setting is unchanged.
    if (!AllowShowTipsOnStartup) {
        form->StartupBox()->hide();
        form->setFixedHeight(HeightWithoutStartupBox);
    }
    return form;
}

bool TTipOfTheDay::Execute(QWidget* parent)
{
    TTipsForm* form = MakeForm(parent);
    // The runner receives the finished form and decides whether to show it. It must not delete the
    // form, which is still read and deleted below.
    if (Runner())
        Runner()(*form);
    else
        form->exec();
    // The box is read however the dialog was closed, since the result of exec is not consulted;
    // even closing the window keeps a changed tick. The reading has to come before the delete.
    ShowTipsOnStartup = form->StartupBox()->isChecked();
    delete form;
    return true;
}

// Shows the fixed text on user levels with a single button. It takes no input and changes no
// setting; a text browser is used because it renders the HTML and scrolls when the text outgrows
// its box.
TUserExplainform::TUserExplainform(QWidget* parent) : QDialog(parent)
{
    setObjectName("UserExplainform");
    setWindowTitle("User options");
    auto* layout = new QVBoxLayout(this);
    richEdit1_ = new QTextBrowser(this);
    richEdit1_->setObjectName("RichEdit1");
    richEdit1_->setHtml(UserLevelsText);
    richEdit1_->setMinimumSize(460, 340);
    layout->addWidget(richEdit1_);
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("bbOK");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    // The alignment keeps the button at its natural width; without it the layout would stretch it
    // across the dialog.
    layout->addWidget(ok, 0, Qt::AlignHCenter);
    ApplyDialogLook(this);
}
