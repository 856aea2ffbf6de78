/*
 * Builds a dialog in which the user turns page numbers on or off and picks their place, style,
 * font and first number. The widgets hold the only copy of the settings: the setters check buttons
 * and fill boxes, and the getters read them straight back, so a caller sets values, shows the
 * dialog and then asks for them. Each radio group answers with button ids, which are used directly
 * as values except for the position, whose ids are translated through a table both ways. Turning
 * numbering off only greys the other controls, so their values survive and can still be read.
 */
#include "dialogs/page_numbering_dialog.h"

#include "layout/page_fields.h"
#include "model/score.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <array>
#include <initializer_list>

namespace {
namespace page_numbering_detail {

// The position items run column by column; the code is row x 3 + column.
constexpr std::array<int, 6> PositionCodes = {0, 3, 1, 4, 2, 5};

int PositionItem(int code)
{
    // Searches the table in reverse: code 3 is found at item 1, the Bottom Left button. An unknown
    // code gives -1, which SetPosition takes as "leave the choice alone".
    for (int item = 0; item < int(PositionCodes.size()); ++item)
        if (PositionCodes[std::size_t(item)] == code)
            return item;
    return -1;
}

QString StyleExample(int style, int currentPage, int pageCount)
{
    QString text = PageNumberStyles[style];
    text.replace('$', QString::number(currentPage));
    text.replace('*', QString::number(pageCount));
    return text;
}

} // namespace page_numbering_detail
} // namespace


TFormPageNum::TFormPageNum(int currentPage, int pageCount, std::uint8_t terminology, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    using namespace page_numbering_detail;
    setWindowTitle("Page Numbering");
    setObjectName("TFormPageNum");

    QGroupBox* onOffBox = RadioButtonBox(this, "rgONOFF", " Page Numbering ", onOff_, {"O&N", "O&FF"});

    locationBox_ = RadioButtonBox(this, "rgStyle", " Location of Page Number ", location_,
                                  {"&Same on each page", "Alternating si&des"}, Qt::Vertical);
    // One button is checked from the start so that the exclusive group has an answer even if the
    // caller sets nothing.
    location_->button(0)->setChecked(true);

    positionBox_ = new QGroupBox(" Position ", this);
    positionBox_->setObjectName("rgposition");
    position_ = new QButtonGroup(this);
    auto* positionGrid = new QGridLayout(positionBox_);
    const QString centre = terminology == 1 ? "Center" : "Centre";
    // The captions stand in item order, down each column and then across, matching PositionCodes.
    // Cutting the first letter off the centre word lets the shortcut mark fall on its "e" in
    // either spelling.
    const QString positionCaptions[] = {"&Top Left", "&Bottom Left", "To&p " + centre,
                                        "Bottom C&" + centre.mid(1), "Top &Right", "Botto&m Right"};
    // Item 3 goes to row 1, column 1, and its code is 1 x 3 + 1 = 4, bottom centre.
    for (int item = 0; item < 6; ++item)
        positionGrid->addWidget(AddRadioButton(position_, positionBox_, positionCaptions[item], item), item % 2,
                                item / 2);
    position_->button(3)->setChecked(true);

    auto* firstNumberLabel = new QLabel("First page N&umber", this);
    firstNumberLabel_ = firstNumberLabel;
    firstNumber_ = new QSpinBox(this);
    firstNumber_->setObjectName("sefirstpageN");
    // The number is kept in 16 bits.
    firstNumber_->setRange(0, 65535);
    // The range must be set first, because a spin box clamps its value to the range in force.
    firstNumber_->setValue(1);
    // A label cannot take the focus itself, so its shortcut passes it to the spin box.
    firstNumberLabel->setBuddy(firstNumber_);
    onFirstPage_ = new QCheckBox("Page number on first pa&ge", this);
    onFirstPage_->setObjectName("cbonpage1");

    styleBox_ = new QGroupBox(" St&yle ", this);
    styleBox_->setObjectName("rgtype");
    style_ = new QButtonGroup(this);
    auto* styleColumn = new QVBoxLayout(styleBox_);
    for (int style = 0; style < PageNumberStyleCount; ++style)
        styleColumn->addWidget(AddRadioButton(style_, styleBox_, StyleExample(style, currentPage, pageCount), style));
    style_->button(0)->setChecked(true);
    bold_ = new QCheckBox("Bold font", this);
    bold_->setObjectName("cbbold");
    italic_ = new QCheckBox("Italic font", this);
    italic_->setObjectName("cbItalic");

    const DialogButtonRow buttons = MakeDialogButtonRow(
        this, {.ok = {"bbOK", "&OK"}, .cancel = {"bbCancel", "&Cancel"}, .explain = {"bbExplain", "Explain"}});

    auto* firstRow = new QHBoxLayout;
    firstRow->addWidget(firstNumberLabel);
    firstRow->addWidget(firstNumber_);
    auto* leftColumn = new QVBoxLayout;
    leftColumn->addWidget(onOffBox);
    leftColumn->addWidget(locationBox_);
    leftColumn->addWidget(positionBox_);
    leftColumn->addLayout(firstRow);
    leftColumn->addWidget(onFirstPage_);
    auto* rightColumn = new QVBoxLayout;
    rightColumn->addWidget(styleBox_);
    rightColumn->addWidget(bold_);
    rightColumn->addWidget(italic_);
    rightColumn->addStretch(1);
    auto* columns = new QHBoxLayout;
    columns->addLayout(leftColumn);
    columns->addLayout(rightColumn);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addLayout(buttons.layout);

    locationBox_->setWhatsThis("Alternating sides puts the number of every even page on the other side, as a "
                               "book opens: the position then names the first page's place.");
    styleBox_->setWhatsThis("How the number reads; the examples show the page now shown.");
    firstNumber_->setWhatsThis("The number the first page counts as.");

    // idClicked comes only from the user's clicks, not from setChecked. SetNumberingOn and
    // SetAlternating therefore update the controls and the title themselves.
    connect(onOff_, &QButtonGroup::idClicked, this, [this](int id) { EnableControls(id == 0); });
    connect(location_, &QButtonGroup::idClicked, this, [this](int id) {
        positionBox_->setTitle(id == 1 ? " Position on first page " : " Position ");
    });
    // toggled also fires when code changes the box, so SetFontFlags restyles the examples without
    // a call of its own.
    connect(bold_, &QCheckBox::toggled, this, [this] { ShowFontStyle(); });
    connect(italic_, &QCheckBox::toggled, this, [this] { ShowFontStyle(); });

    ApplyDialogLook(this);
    // Has to come after every control is created, since it enables or disables them all through
    // their pointers. It also gives the on/off group its first checked button.
    SetNumberingOn(false);
}

void TFormPageNum::EnableControls(bool on)
{
    // The on/off buttons are left out, or numbering could not be switched on again.
    for (QWidget* control : std::initializer_list<QWidget*>{firstNumber_, firstNumberLabel_, onFirstPage_,
                                                           locationBox_, positionBox_, styleBox_, bold_, italic_})
        control->setEnabled(on);
}

void TFormPageNum::ShowFontStyle()
{
    // Starts from the group box's font each time and sets both attributes outright, so clearing a
    // box removes its effect. Only the example buttons get the result; the box's own title keeps
    // its font.
    QFont font = styleBox_->font();
    font.setBold(bold_->isChecked());
    font.setItalic(italic_->isChecked());
    for (QAbstractButton* button : style_->buttons())
        button->setFont(font);
}

void TFormPageNum::SetNumberingOn(bool on)
{
    onOff_->button(on ? 0 : 1)->setChecked(true);
    EnableControls(on);
}

bool TFormPageNum::GetNumberingOn() const { return onOff_->checkedId() == 0; }

void TFormPageNum::SetPosition(int code)
{
    using namespace page_numbering_detail;
    if (const int item = PositionItem(code); item >= 0)
        position_->button(item)->setChecked(true);
}

int TFormPageNum::GetPosition() const
{
    using namespace page_numbering_detail;
    const int item = position_->checkedId();
    // With no button checked, the answer is bottom centre, the same place the constructor
    // preselects.
    return item >= 0 ? PositionCodes[std::size_t(item)] : 4;
}

// Numbers outside 0 to 65535 are clamped by the spin box: 70000 becomes 65535.
void TFormPageNum::SetFirstNumber(int number) { firstNumber_->setValue(number); }

int TFormPageNum::GetFirstNumber() const { return firstNumber_->value(); }

void TFormPageNum::SetOnFirstPage(bool on) { onFirstPage_->setChecked(on); }

bool TFormPageNum::GetOnFirstPage() const { return onFirstPage_->isChecked(); }

void TFormPageNum::SetAlternating(bool alternating)
{
    location_->button(alternating ? 1 : 0)->setChecked(true);
    positionBox_->setTitle(alternating ? " Position on first page " : " Position ");
}

bool TFormPageNum::GetAlternating() const { return location_->checkedId() == 1; }

void TFormPageNum::SetStyle(int style)
{
    // A style outside the table is ignored and the present choice stays, as button() would return
    // null for it.
    if (style >= 0 && style < PageNumberStyleCount)
        style_->button(style)->setChecked(true);
}

// checkedId is -1 when nothing is checked, which becomes style 0 so that the result can always
// index the styles.
int TFormPageNum::GetStyle() const { return std::max(0, style_->checkedId()); }

void TFormPageNum::SetFontFlags(std::uint8_t flags)
{
    // Bit 0 is bold and bit 1 italic, so 3 checks both. Higher bits are not kept: 6 comes back
    // from GetFontFlags as 2.
    bold_->setChecked((flags & 1) != 0);
    italic_->setChecked((flags & 2) != 0);
}

std::uint8_t TFormPageNum::GetFontFlags() const
{
    return std::uint8_t((bold_->isChecked() ? 1 : 0) | (italic_->isChecked() ? 2 : 0));
}

QRadioButton* TFormPageNum::onOffButton(bool on) const
{
    return qobject_cast<QRadioButton*>(onOff_->button(on ? 0 : 1));
}

QRadioButton* TFormPageNum::locationButton(int item) const
{
    // An item without a button gives null, which qobject_cast passes on, so callers must keep to
    // ids 0 and 1.
    return qobject_cast<QRadioButton*>(location_->button(item));
}

QRadioButton* TFormPageNum::positionButton(int item) const
{
    return qobject_cast<QRadioButton*>(position_->button(item));
}

QRadioButton* TFormPageNum::styleButton(int item) const
{
    return qobject_cast<QRadioButton*>(style_->button(item));
}
