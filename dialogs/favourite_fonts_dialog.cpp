/*
 * Edits and picks from the sixteen fonts held in the settings, with one dialog class serving two
 * modes. The labels are only a view: changes go straight into the settings array and Refresh
 * repaints the labels from it. Mouse releases on the labels arrive through the event filter and
 * letter keys through keyReleaseEvent. In choosing mode a click closes the dialog and leaves the
 * slot and its font for the caller to read; in editing mode it leads to the font dialog and, if
 * the user agrees, to a replacement in the score. The two free functions at the end wrap the
 * dialog for callers.
 */
#include "dialogs/favourite_fonts_dialog.h"
#include "platform/ascii.h"

#include "dialogs/text_attributes_dialog.h"
#include "model/cp1252.h"
#include "model/font_text.h"
#include "model/fonts.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/strings.h"
#include "widgets/dialog_look.h"
#include "widgets/popup_help.h"
#include "widgets/modal_windows.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int TitleLength = 32;
constexpr int DescriptionOfUseId = 212;
constexpr int ReplaceFontQuestionId = 1055;
constexpr const char* Letters = "ABCDEFGHJKLMNPQR";

// Strips spaces only; tabs and other white space stay. Text of nothing but spaces comes back
// empty, which RenameSlot relies on.
std::string Trimmed(const std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

// SetMode and Refresh write to the labels and OK, so they can run only after these have been
// created.
Tfavfontform::Tfavfontform(Score& score, EditSession& session, FrameSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      score_(score), session_(session), settings_(settings), fontQuestion_(AskFontDialog)
{
    setWindowTitle("Favourite Fonts");
    setObjectName("Tfavfontform");

    label1_ = new QLabel(this);
    label1_->setObjectName("Label1");
    QFont headingFont = label1_->font();
    headingFont.setBold(true);
    headingFont.setPointSize(headingFont.pointSize() + 2);
    label1_->setFont(headingFont);
    label2_ = new QLabel(this);
    label2_->setObjectName("Label2");

    // Two columns of eight slots.
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    for (int slot = 1; slot <= 16; ++slot) {
        const std::size_t k = std::size_t(slot - 1);
        auto* letter = new QLabel(QString("&") + Letters[k], this);
        // Label1 and Label2 are the heading and the instruction, so slot 1 gets Label3 and slot 16
        // gets Label18.
        letter->setObjectName("Label" + QString::number(slot + 2));
        // The slot number travels with the widget as a property; eventFilter reads it back to
        // learn which slot was clicked.
        letter->setProperty("slot", slot);
        auto* text = new QLabel(this);
        text->setObjectName("font" + QString::number(slot));
        text->setProperty("slot", slot);
        // Titles are typed by the user, so anything in them that looks like markup is shown as it
        // stands.
        text->setTextFormat(Qt::PlainText);
        text->setMinimumWidth(180);
        text->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal, so the dialog watches the mouse events of both labels
        // itself.
        letter->installEventFilter(this);
        text->installEventFilter(this);
        letter->setBuddy(text);   // shows the letter underlined, not "&A"; keys are read by eventFilter
        letters_[k] = letter;
        fonts_[k] = text;
        // Slots 1 to 8 fill the left pair of grid columns and 9 to 16 the right pair: slot 9 lands
        // in column 2, row 0.
        const int column = slot <= 8 ? 0 : 2;
        const int row = (slot - 1) % 8;
        grid->addWidget(letter, row, column, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(text, row, column + 1);
    }
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(3, 1);

    bbOK_ = new QPushButton("OK", this);
    bbOK_->setObjectName("bbOK");
    auto* bbAbort = new QPushButton("Ab&ort", this);
    bbAbort->setObjectName("bbAbort");
    auto* bbExplain = new QPushButton("Explain", this);
    bbExplain->setObjectName("bbExplain");
    bbExplain->setWhatsThis("Click this button, then click any part of the box to learn what it does.");
    setWhatsThis("Sixteen fonts kept for the whole program, each under the title of what it is for.");
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(bbOK_);
    buttons->addWidget(bbAbort);
    buttons->addWidget(bbExplain);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1_);
    layout->addWidget(label2_);
    layout->addLayout(grid);
    layout->addLayout(buttons);

    connect(bbOK_, &QPushButton::clicked, this, &QDialog::accept);
    connect(bbAbort, &QPushButton::clicked, this, &QDialog::reject);
    connect(bbExplain, &QPushButton::clicked, this, [this] { StartHelpMode(this); });

    ApplyDialogLook(this);
    SetMode(ChooseMode);
    Refresh();
}

// A value other than EditMode counts as choosing. OK is hidden there because the click on a font
// already accepts the dialog.
void Tfavfontform::SetMode(int mode)
{
    mode_ = mode == EditMode ? EditMode : ChooseMode;
    const bool american = settings_.Terminology == 1;
    const char* heading = mode_ == EditMode ? (american ? "Edit Favorite font" : "Edit Favourite font")
                                            : (american ? "Select Favorite font" : "Select Favourite font");
    label1_->setText(heading);
    label2_->setText(mode_ == EditMode ? "Click a font title to edit, right-click to change its title"
                                       : "Click a font to select");
    bbOK_->setVisible(mode_ == EditMode);
}

// Must follow each change to a title or font, since the labels keep their own copies of the text
// and font.
void Tfavfontform::Refresh()
{
    for (int slot = 1; slot <= 16; ++slot) {
        const TFavouriteFont& favourite = settings_.FavouriteFonts[std::size_t(slot - 1)];
        QLabel* text = slotText(slot);
        text->setText(QString::fromStdString(Cp1252ToUtf8(favourite.usedFor)));
        text->setFont(ToDialogFont(favourite.font));
        text->setToolTip(QString::fromStdString(Cp1252ToUtf8(FontDescription(favourite.font, true))));
    }
}

void Tfavfontform::ClickSlot(int slot)
{
    if (slot < 1 || slot > 16)
        return;
    const TFavouriteFont& favourite = settings_.FavouriteFonts[std::size_t(slot - 1)];
    // Both results are stored before accept, because ChooseFavouriteFont reads them once exec has
    // returned.
    workFont_ = favourite.font;
    chosenSlot_ = slot;
    if (mode_ == ChooseMode) {
        accept();
        return;
    }
    EditSlotFont(slot);
}

void Tfavfontform::RenameSlot(int slot)
{
    if (slot < 1 || slot > 16)
        return;
    TFavouriteFont& favourite = settings_.FavouriteFonts[std::size_t(slot - 1)];
    std::string title = favourite.usedFor;
    if (!InputQuery("Favourite font " + std::to_string(slot), LoadStr(DescriptionOfUseId), title))
        return;
    // The cut comes before the trim, so leading blanks use up part of the 32: three blanks and 32
    // letters leave 29 letters.
    title = Trimmed(title.substr(0, TitleLength));
    if (title.empty())
        title = "No name given";
    favourite.usedFor = title;
    Refresh();
}

void Tfavfontform::EditSlotFont(int slot)
{
    if (mode_ != EditMode || slot < 1 || slot > 16)
        return;
    // A reference into the settings: assigning to it below is what changes the favourite. The
    // dialog works on a separate copy, so a refused font dialog changes nothing.
    TFont& font = settings_.FavouriteFonts[std::size_t(slot - 1)].font;
    // Copied before the slot is overwritten; ReplaceFontInScore needs the former font to find the
    // texts to change.
    const TFont old = font;
    TFont chosen = font;
    if (!fontQuestion_ || !fontQuestion_(this, chosen))
        return;
    font = chosen;
    Refresh();
    if (settings_.ScoreWindowExists
        && AskQuestion(ProductName, LoadStr(ReplaceFontQuestionId), QuestionButtons::YesNo, mrYes) == mrYes)
        ReplaceFontInScore(score_, session_, settings_, old, chosen);
}

// Lower case works as well: 'j' becomes 'J', found at position 8, and gives 9.
int Tfavfontform::SlotOfLetter(char letter)
{
    const char upper = AsciiUpper(letter);
    for (int k = 0; Letters[k]; ++k)
        if (Letters[k] == upper)
            return k + 1;
    return 0;
}

bool Tfavfontform::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonRelease) {
        // A widget without the property yields 0, and its events pass on to QDialog.
        const int slot = watched->property("slot").toInt();
        const auto button = static_cast<QMouseEvent*>(event)->button();
        if (slot >= 1 && button == Qt::LeftButton) {
            ClickSlot(slot);
            return true;
        }
        // A left click counts on the letter too, but renaming is offered on the font text alone.
        if (slot >= 1 && button == Qt::RightButton && watched == slotText(slot)) {
            RenameSlot(slot);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// EditSlotFont returns at once outside editing mode, so the letters have no effect while choosing.
// Text must be a single ASCII character before it is narrowed to char; until a letter has named a
// slot, keySlot_ is 0 and nothing is edited.
void Tfavfontform::keyReleaseEvent(QKeyEvent* event)
{
    const QString text = event->text();
    if (text.size() == 1 && text[0].unicode() < 128) {
        if (const int slot = SlotOfLetter(char(text[0].unicode())))
            keySlot_ = slot;
    }
    // Any other key repeats the slot named last.
    if (keySlot_ != 0)
        EditSlotFont(keySlot_);
    QDialog::keyReleaseEvent(event);
}

bool ChooseFavouriteFont(Score& score, EditSession& session, FrameSettings& settings, QWidget* parent, TFont& font)
{
    Tfavfontform dialog(score, session, settings, parent ? parent : DialogOwner());
    dialog.SetMode(Tfavfontform::ChooseMode);
    // An accepted dialog without a chosen slot counts as no choice, and the caller's font is left
    // untouched.
    if (dialog.exec() != QDialog::Accepted || dialog.ChosenSlot() < 1)
        return false;
    font = dialog.WorkFont();
    return true;
}

// The result of exec is not needed: each edit is already in the settings when the window closes.
void EditFavouriteFonts(Score& score, EditSession& session, FrameSettings& settings, QWidget* parent)
{
    Tfavfontform dialog(score, session, settings, parent ? parent : DialogOwner());
    dialog.SetMode(Tfavfontform::EditMode);
    dialog.exec();
}
