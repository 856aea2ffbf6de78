/*
 * Builds a read-only box of caption and value rows for one text object. The constructor makes the
 * value labels empty from one table, and the setters then fill them in whatever order the caller
 * likes, since no setter reads another's label. Strings arrive as Windows-1252 bytes and pass
 * through one helper on their way to a label, while numbers are formatted directly. A row whose
 * setter is not called stays blank.
 */
#include "dialogs/text_info_dialog.h"

#include "model/cp1252.h"
#include "model/text_objects.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// QString::fromStdString reads its input as UTF-8, so the bytes are converted first. Passed
// straight through, an accented letter, which is a single byte above 127 in Windows-1252, would
// come out garbled.
QString TextInfoText(const std::string& text)
{
    return QString::fromStdString(Cp1252ToUtf8(text));
}

} // namespace

TTextinfo::TTextinfo(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Text Information");
    setObjectName("TTextinfo");

    auto* panel1 = new QFrame(this);
    panel1->setObjectName("Panel1");
    panel1->setFrameShape(QFrame::Panel);
    auto* panel2 = new QFrame(panel1);
    panel2->setObjectName("Panel2");
    panel2->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel2);
    struct Row {
        const char* caption;
        const char* name;
        QLabel** value;
    };
    // Each row carries the address of the member that receives its label, so a new row needs a
    // member, a setter and a line here. The table's order is the order on screen, and the names
    // are what valueLabel searches for.
    const Row rows[] = {
        {"Text:", "atext", &atext_},
        {"Font name:", "afontname", &afontname_},
        {"Font size:", "fontsize", &fontsize_},
        {"Text Attributes:", "aattributes", &aattributes_},
        {"Function:", "afunction", &afunction_},
        {"Alignment:", "align", &align_},
        {"Objects needed:", "aobjectcount", &aobjectcount_},
    };
    int row = 0;
    for (const Row& r : rows) {
        auto* caption = new QLabel(r.caption, panel2);
        auto* value = new QLabel(panel2);
        value->setObjectName(r.name);
        // Without this Qt guesses the format, and a score text that looks like HTML would be
        // rendered instead of shown as it was typed.
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        *r.value = value;
        grid->addWidget(caption, row, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(value, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);
    auto* panelLayout = new QVBoxLayout(panel1);
    panelLayout->addWidget(panel2);

    const DialogButtonRow buttons =
        MakeDialogButtonRow(this, {.ok = {"bbOK", "&OK"}, .explain = {"bbExplain", "Explain"}});
    bbOK_ = buttons.ok;
    buttons.explain->setWhatsThis("Click this button, then click any part of the box to learn what it shows.");
    panel2->setWhatsThis("What the program knows of the text: its words, its font, its attributes, what it "
                         "is for, how it is aligned and how many objects it takes in its stave.");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel1);
    layout->addLayout(buttons.layout);

    setMinimumWidth(360);
    ApplyDialogLook(this);
    SetWidgetColour(panel2, 0xFFFFFF);
}

void TTextinfo::SetText(const std::string& text)
{
    // The blanks go into a copy, one byte for one byte, and before the conversion, while a hard
    // space is still the single code TextSpace.
    std::string shown = text;
    std::replace(shown.begin(), shown.end(), TextSpace, ' ');
    atext_->setText(TextInfoText(shown));
}

void TTextinfo::SetAttributes(const std::string& attributes) { aattributes_->setText(TextInfoText(attributes)); }

void TTextinfo::SetFontName(const std::string& name) { afontname_->setText(TextInfoText(name)); }

void TTextinfo::SetFontSize(int size) { fontsize_->setText(QString::number(size)); }

void TTextinfo::SetFunction(int role)
{
    // The range test guards the name table: a role of -1, or one equal to TextRoleCount, appears
    // as its bare number instead of indexing outside the names.
    afunction_->setText(role >= 0 && role < TextRoleCount ? QString(TextRoleNames[role]) : QString::number(role));
}

void TTextinfo::SetAlignment(const std::string& alignment) { align_->setText(TextInfoText(alignment)); }

void TTextinfo::SetObjectCount(int count) { aobjectcount_->setText(QString::number(count)); }

QLabel* TTextinfo::valueLabel(const char* name) const
{
    // The search goes down through the nested panels. Captions have no object name, so only a
    // value label can match, and an unknown name gives null.
    return findChild<QLabel*>(name);
}
