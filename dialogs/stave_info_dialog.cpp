/*
 * Lays out eight facts about a stave as a two-column grid, captions on the left and values on the
 * right. The constructor builds the value labels empty and gives each an object name;
 * FillStaveInfo later obtains the facts as ready-made strings and writes each one into the label
 * found by that name. The names are therefore the only link between the two steps and must agree
 * in both tables.
 */
#include "dialogs/stave_info_dialog.h"

#include "model/cp1252.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "window/stave_information.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <string>
#include <utility>

namespace {

// Score text is in code page 1252 while QString::fromStdString expects UTF-8, so an é stored as
// the single byte E9 has to become C3 A9 first.
QString FromScoreText(const std::string& text)
{
    return QString::fromStdString(Cp1252ToUtf8(text));
}

} // namespace

TStaveInfo::TStaveInfo(std::uint8_t terminology, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      terminology_(terminology)
{
    setWindowTitle(QString::fromStdString(StaveInfoCaption(terminology)));
    setObjectName("TStaveInfo");

    auto* panel2 = new QFrame(this);
    panel2->setObjectName("Panel2");
    panel2->setFrameShape(QFrame::StyledPanel);
    auto* grid = new QGridLayout(panel2);
    struct Row {
        const char* captionName;   // the caption label's name, when it has one
        std::string caption;
        const char* name;
    };
    // Array order is the order on screen, since the loop below numbers the grid rows as it goes.
    const Row rows[] = {
        {"labstavenum", StaveNumberLabel(terminology), "anum"},
        {"", "Name:", "aname"},
        {"", "Instrument(s):", "labinstruments"},
        {"", "Uniform volume?:", "auniformvolume"},
        {"", "Transpose by:", "axposedist"},
        {"labbarnums", BarNumbersLabel(terminology), "barnums"},
        {"", "Objects:", "aobjectcount"},
        {"", "Density:", "adensity"},
    };
    int row = 0;
    for (const Row& r : rows) {
        auto* caption = new QLabel(QString::fromStdString(r.caption), panel2);
        caption->setObjectName(r.captionName);
        auto* value = new QLabel(panel2);
        value->setObjectName(r.name);
        // Without this, QLabel guesses the format, and a stave name that looks like markup would
        // be rendered instead of shown as written.
        value->setTextFormat(Qt::PlainText);
        value->setTextInteractionFlags(Qt::TextSelectableByMouse);
        grid->addWidget(caption, row, 0, Qt::AlignRight | Qt::AlignTop);
        grid->addWidget(value, row, 1);
        ++row;
    }
    grid->setColumnStretch(1, 1);

    // OK and Esc both close it.
    const DialogButtonRow buttons =
        MakeDialogButtonRow(this, {.ok = {"bbOK", "&OK"}, .explain = {"bbExplain", "Explain"}});
    buttons.explain->setWhatsThis("Click this button, then click any part of the box to learn what it shows.");
    panel2->setWhatsThis("What the program knows of the stave: its name, the instruments that play it, "
                         "its transposition, whether its bar numbers show, how many objects it holds "
                         "and how much of its length its music fills.");
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel2);
    layout->addLayout(buttons.layout);

    setMinimumWidth(340);
    ApplyDialogLook(this);
    SetWidgetColour(panel2, 0xFFFFFF);
}

void TStaveInfo::FillStaveInfo(Score& score, int pageWidth, int n)
{
    const TStaveFacts facts = StaveFacts(score, pageWidth, n, terminology_);
    // The pointers refer to members of the local facts, so this table must not outlive the call.
    const std::pair<const char*, const std::string*> values[] = {
        {"anum", &facts.number},
        {"aname", &facts.name},
        {"labinstruments", &facts.instruments},
        {"auniformvolume", &facts.uniformVolume},
        {"axposedist", &facts.transpose},
        {"barnums", &facts.barNumbers},
        {"aobjectcount", &facts.objects},
        {"adensity", &facts.density},
    };
    // Every value label is rewritten on each call, so nothing of a previously shown stave remains.
    for (const auto& [name, value] : values)
        label(name)->setText(FromScoreText(*value));
}

// The search is recursive, which it needs to be because the labels belong to Panel2 and not to the
// dialog itself. A name that no label carries gives null.
QLabel* TStaveInfo::label(const char* name) const
{
    return findChild<QLabel*>(name);
}
