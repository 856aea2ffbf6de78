/*
 * Edits the words, attributes, function, alignment and font of the selected texts together. Preset
 * loads the widgets and Answers collects them; the font alone is held outside the widgets, in
 * font_. Score texts are code page bytes with accidentals as codes 27 to 29, so ToMemoText and
 * FromMemoText translate on the way in and out, and accept refuses what cannot be translated. Line
 * n of the memo stands for text n, which is why Return and Enter are swallowed there.
 */
#include "dialogs/text_attributes_dialog.h"

#include "model/cp1252.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/text_objects.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "window/text_commands.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QFontDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

// The position in these arrays is the group number that TriState and SetTriState take: 0
// transposable, 1 immobile, 2 boxed, 3 global. A change of order must be made in both arrays and
// in the getters and setters.
constexpr const char* GroupNames[4] = {"rgTranspose", "rgImmobile", "rgboxed", "rgGlobal"};
constexpr const char* GroupCaptions[4] = {" &Transposable ", " &Immobile ", " &Boxed ", " &Global "};
// The position is also the button's id, which is not the attribute's value: Yes has id 0 but value
// 1, and No has id 1 but value 0.
constexpr const char* TriStateItems[3] = {"Yes", "No", "No change"};

// Inline accidentals of score texts and the characters the memo shows for
// them.
constexpr char32_t SharpSign = 0x266F;
constexpr char32_t NaturalSign = 0x266E;
constexpr char32_t FlatSign = 0x266D;

QString ToMemoText(const std::string& text)
{
    QString shown;
    // Read as unsigned, since bytes above 127 could otherwise come out negative and miss their
    // place in the code page.
    for (unsigned char c : text) {
        char32_t u = 0;
        switch (c) {
        case 27: u = SharpSign; break;
        case 28: u = NaturalSign; break;
        case 29: u = FlatSign; break;
        case TextSpace: u = U' '; break;
        default: u = Cp1252ToUnicode(c); break;
        }
        shown += QString::fromUcs4(&u, 1);
    }
    return shown;
}

// The score text of a memo line; false (and the first character that has
// no place in a score text) when the code page lacks one.
bool FromMemoText(const QString& line, std::string& text, QString& refused)
{
    // Only text is cleared here. The result is judged by refused being empty, so the caller must
    // pass in an empty string.
    text.clear();
    // Goes by whole code points, so a character that takes two UTF-16 units is refused once, as
    // one character.
    for (char32_t u : line.toUcs4()) {
        int byte = -1;
        switch (u) {
        case SharpSign: byte = 27; break;
        case NaturalSign: byte = 28; break;
        case FlatSign: byte = 29; break;
        default: byte = UnicodeToCp1252(u); break;
        }
        // Below 32 only the three accidental codes belong in a score text. A tab, for example,
        // ends up as -1 and is refused.
        if (byte < 32 && byte != 27 && byte != 28 && byte != 29)
            byte = -1;
        if (byte < 0) {
            refused = QString::fromUcs4(&u, 1);
            // A question mark keeps the place of the refused character: a letter a, a Chinese
            // character and a letter b give "a?b" and false.
            text.push_back('?');
            continue;
        }
        text.push_back(char(byte));
    }
    return refused.isEmpty();
}

QString AlignmentCaption(int align, std::uint8_t terminology)
{
    return QString::fromStdString(textcmd::AlignmentName(align, terminology));
}

// The list item whose value is `value`; -1 when none.
int RowOf(const QListWidget* list, int value)
{
    for (int row = 0; row < list->count(); ++row)
        if (list->item(row)->data(Qt::UserRole).toInt() == value)
            return row;
    return -1;
}

int ValueOf(const QListWidget* list, int none)
{
    // With no current item the caller's own value for "none" is returned.
    const QListWidgetItem* item = list->currentItem();
    return item ? item->data(Qt::UserRole).toInt() : none;
}

} // namespace

// A count of exactly 1 makes the dialog single, which removes the "No change" buttons.
// fontQuestion_ starts as AskFontDialog, the question that ChangeFont puts.
TTextAttDialog::TTextAttDialog(int selectedCount, std::uint8_t terminology, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      single_(selectedCount == 1), fontQuestion_(AskFontDialog)
{
    setWindowTitle("Text Attributes and font");
    setObjectName("TTextAttDialog");

    memo1_ = new QPlainTextEdit(this);
    memo1_->setObjectName("Memo1");
    memo1_->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Tab moves on to the next control instead of typing a character that accept would refuse.
    memo1_->setTabChangesFocus(true);
    memo1_->installEventFilter(this);

    auto* groupBox1 = new QGroupBox("Text Attributes", this);
    groupBox1->setObjectName("GroupBox1");
    auto* groupColumn = new QVBoxLayout(groupBox1);
    for (int g = 0; g < 4; ++g) {
        auto* box = new QGroupBox(GroupCaptions[g], groupBox1);
        box->setObjectName(GroupNames[g]);
        groupBoxes_[g] = box;
        groups_[g] = new QButtonGroup(box);
        auto* row = new QHBoxLayout(box);
        // One text has no "No change".
        const int items = single_ ? 2 : 3;
        for (int item = 0; item < items; ++item) {
            auto* button = new QRadioButton(TriStateItems[item], box);
            // The item number becomes the button's id, which TriState reads back through
            // checkedId.
            groups_[g]->addButton(button, item);
            row->addWidget(button);
        }
        // The last button starts checked: "No" for one text, "No change" for several.
        groups_[g]->button(items - 1)->setChecked(true);
        groupColumn->addWidget(box);
    }

    cbMakefontchange_ = new QCheckBox("Alter font on &exit", this);
    cbMakefontchange_->setObjectName("cbMakefontchange");
    auto* bbFont = new QPushButton("Change &Font", this);
    bbFont->setObjectName("bbFont");

    auto* gbstyles = new QGroupBox(" Text styles ", this);
    gbstyles->setObjectName("gbstyles");
    lbtype_ = new QListWidget(gbstyles);
    lbtype_->setObjectName("lbtype");
    for (int role = 0; role < TextRoleCount; ++role) {
        auto* item = new QListWidgetItem(TextRoleNames[role], lbtype_);
        // The value is stored with the item, so RowOf and ValueOf search by value and do not
        // depend on the order of the rows.
        item->setData(Qt::UserRole, role);
    }
    lbalign_ = new QListWidget(gbstyles);
    lbalign_->setObjectName("lbalign");
    for (int align = 0; align <= textcmd::AlignNothing; ++align) {
        auto* item = new QListWidgetItem(AlignmentCaption(align, terminology), lbalign_);
        item->setData(Qt::UserRole, align);
    }
    auto* styles = new QGridLayout(gbstyles);
    styles->addWidget(new QLabel("Function", gbstyles), 0, 0);
    styles->addWidget(new QLabel("Text alignment", gbstyles), 0, 1);
    styles->addWidget(lbtype_, 1, 0);
    styles->addWidget(lbalign_, 1, 1);
    // Both lists start at no change, so that without a Preset they ask for no alteration.
    SetTextFunction(trNoChange);
    SetAlignment(textcmd::AlignNoChange);

    const DialogButtonRow buttons = MakeDialogButtonRow(
        this, {.ok = {"OKBtn", "&OK"},
               .cancel = {"CancelBtn", "&Cancel"},
               .explain = {"HelpBtn", "Explain", "Press this button twice to find out what it does"},
               .guide = {"bbGuide", "&Guide", "Access Good notation Guide for lyrics"},
               .guideType = otPageText});
    okBtn_ = buttons.ok;
    memo1_->setWhatsThis("The words of the selected texts, one line each. Edit them here.");
    groupBox1->setWhatsThis("Yes or No sets the attribute on every selected text; No change leaves each as it is.");
    gbstyles->setWhatsThis("What the texts are for and how they are aligned; No change leaves each as it is.");
    cbMakefontchange_->setWhatsThis("When ticked, every selected text takes the font shown in the box above.");

    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(cbMakefontchange_);
    fontRow->addStretch(1);
    fontRow->addWidget(bbFont);
    auto* lower = new QHBoxLayout;
    lower->addWidget(groupBox1);
    lower->addWidget(gbstyles);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(memo1_, 1);
    layout->addLayout(lower);
    layout->addLayout(fontRow);
    layout->addLayout(buttons.layout);

    connect(bbFont, &QPushButton::clicked, this, &TTextAttDialog::ChangeFont);

    ApplyDialogLook(this);
    resize(520, 420);
}

void TTextAttDialog::Preset(const textcmd::TTextAttributePresets& presets)
{
    // The setters accept values without a matching item: an unknown role or alignment shows as no
    // change, and a single text shows No where it has no third button.
    SetGlobal(presets.global);
    SetImmobile(presets.immobile);
    SetTransposable(presets.transposable);
    SetBoxed(presets.boxed);
    SetTextFunction(presets.role);
    SetAlignment(presets.align);
    QStringList lines;
    for (const std::string& line : presets.lines)
        lines << ToMemoText(line);
    // One line for each text, in the order of presets.lines; GetLines returns them in the same
    // order.
    memo1_->setPlainText(lines.join('\n'));
    // One text scrolls sideways only.
    memo1_->setVerticalScrollBarPolicy(presets.lines.size() > 1 ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    // Presets without a font leave font_ as it was, and the memo is then shown in that one.
    if (presets.font)
        font_ = *presets.font;
    ShowFont(font_);
}

std::vector<std::string> TTextAttDialog::GetLines() const
{
    std::vector<std::string> lines;
    // split keeps empty parts, so an empty text holds its place: three lines with a blank one in
    // the middle give three strings. An empty memo gives one empty string.
    for (const QString& line : memo1_->toPlainText().split('\n')) {
        std::string text;
        QString refused;
        // The result is not tested here, so a character without a place comes back as a question
        // mark. After OK none is left, because accept has already turned such lines away.
        FromMemoText(line, text, refused);
        lines.push_back(text);
    }
    return lines;
}

int TTextAttDialog::TriState(int index) const
{
    // Turns button ids into attribute values: Yes, id 0, gives 1; No, id 1, gives 0; anything
    // else, a group with nothing checked included, gives 2 for no change.
    switch (groups_[index]->checkedId()) {
    case 0: return 1;
    case 1: return 0;
    default: return 2;
    }
}

void TTextAttDialog::SetTriState(int index, int value)
{
    int item = value == 1 ? 0 : value == 0 ? 1 : 2;
    // A single text has no button with id 2, and button(2) would be null, so no change falls back
    // to No.
    if (single_ && item == 2)
        item = 1;
    groups_[index]->button(item)->setChecked(true);
}

int TTextAttDialog::GetTransposable() const { return TriState(0); }
int TTextAttDialog::GetImmobile() const { return TriState(1); }
int TTextAttDialog::GetBoxed() const { return TriState(2); }
int TTextAttDialog::GetGlobal() const { return TriState(3); }
void TTextAttDialog::SetTransposable(int value) { SetTriState(0, value); }
void TTextAttDialog::SetImmobile(int value) { SetTriState(1, value); }
void TTextAttDialog::SetBoxed(int value) { SetTriState(2, value); }
void TTextAttDialog::SetGlobal(int value) { SetTriState(3, value); }

int TTextAttDialog::GetTextFunction() const { return ValueOf(lbtype_, trNoChange); }
int TTextAttDialog::GetAlignment() const { return ValueOf(lbalign_, textcmd::AlignNoChange); }

void TTextAttDialog::SetTextFunction(int role)
{
    const int row = RowOf(lbtype_, role);
    // A value the list does not hold selects no change, so it cannot turn into an alteration of
    // the texts.
    lbtype_->setCurrentRow(row >= 0 ? row : RowOf(lbtype_, trNoChange));
}

void TTextAttDialog::SetAlignment(int align)
{
    const int row = RowOf(lbalign_, align);
    lbalign_->setCurrentRow(row >= 0 ? row : RowOf(lbalign_, textcmd::AlignNoChange));
}

bool TTextAttDialog::AlterFontOnExit() const { return cbMakefontchange_->isChecked(); }
std::string TTextAttDialog::GetFontName() const { return font_.name; }
int TTextAttDialog::GetFontSize() const { return font_.size; }
std::uint8_t TTextAttDialog::GetFontStyle() const { return font_.style; }
std::uint8_t TTextAttDialog::GetCharset() const { return font_.charset; }

textcmd::TTextAttributeAnswers TTextAttDialog::Answers() const
{
    textcmd::TTextAttributeAnswers answers;
    answers.lines = GetLines();
    answers.transposable = GetTransposable();
    answers.immobile = GetImmobile();
    answers.boxed = GetBoxed();
    answers.global = GetGlobal();
    answers.role = GetTextFunction();
    answers.align = GetAlignment();
    // Without the tick the answers carry no font from the dialog, even if one was chosen and is
    // shown in the memo.
    if (AlterFontOnExit())
        answers.font = font_;
    return answers;
}

void TTextAttDialog::ChangeFont()
{
    // Ticked before the question, so the tick stays on even when the font choice is cancelled;
    // font_ then keeps its former value.
    cbMakefontchange_->setChecked(true);
    // The question works on a copy, and font_ changes only when it is answered. An empty
    // fontQuestion_ counts as cancelled.
    TFont font = font_;
    if (!fontQuestion_ || !fontQuestion_(this, font))
        return;
    font_ = font;
    ShowFont(font_);
}

bool TTextAttDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == memo1_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Only the key is looked at, so Shift or Ctrl with Return is swallowed too. An added line
        // would move every later text one place down from the text it belongs to.
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

QGroupBox* TTextAttDialog::group(const char* name) const { return findChild<QGroupBox*>(name); }

void TTextAttDialog::accept()
{
    for (const QString& line : memo1_->toPlainText().split('\n')) {
        std::string text;
        QString refused;
        // Tests the lines in order and stops at the first that fails. Returning without the base
        // accept keeps the dialog open, so the user can replace the character.
        if (!FromMemoText(line, text, refused)) {
            ErrorBox("The character \"" + refused.toStdString()
                     + "\" cannot be kept in a score text. Please replace it.");
            return;
        }
    }
    QDialog::accept();
}

void TTextAttDialog::ShowFont(const TFont& font)
{
    // The memo has one font for all its lines, so several texts are shown alike whatever fonts
    // they have themselves.
    memo1_->setFont(ToDialogFont(font));
}

bool AskFontDialog(QWidget* parent, TFont& font)
{
    bool ok = false;
    const QFont chosen = QFontDialog::getFont(&ok, ToDialogFont(font), parent);
    // A cancel returns before the caller's font is written.
    if (!ok)
        return false;
    font = FromDialogFont(chosen);
    return true;
}

QFont ToDialogFont(const TFont& font)
{
    // Font names are kept in the code page like the texts, while Qt takes Unicode; FromDialogFont
    // converts them back.
    QFont qfont(QString::fromStdString(Cp1252ToUtf8(font.name)));
    // setPointSize needs a size above zero, so for 0 or less Qt's default size stays.
    if (font.size > 0)
        qfont.setPointSize(font.size);
    qfont.setBold(font.style & fsBold);
    qfont.setItalic(font.style & fsItalic);
    qfont.setUnderline(font.style & fsUnderline);
    qfont.setStrikeOut(font.style & fsStrikeout);
    return qfont;
}

TFont FromDialogFont(const QFont& font)
{
    TFont result;
    result.name = Utf8ToCp1252(font.family().toStdString());
    // pointSize gives -1 for a font whose size was set in pixels; 12 is taken then.
    result.size = font.pointSize() > 0 ? font.pointSize() : 12;
    // The four flags are joined into one byte, the same bits ToDialogFont tests one by one, so the
    // style survives the way there and back.
    result.style = std::uint8_t((font.bold() ? fsBold : 0) | (font.italic() ? fsItalic : 0)
                                | (font.underline() ? fsUnderline : 0) | (font.strikeOut() ? fsStrikeout : 0));
    // The character set is always 1, so a font that has been through the dialog loses the one it
    // had before.
    result.charset = 1;
    return result;
}
