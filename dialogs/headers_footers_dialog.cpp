/*
 * Lets the user pick whether to define the header or the footer, offering those whose margin is at
 * least SmallestMargin. The constructor copies the page record and builds the controls with
 * nothing chosen. Showing the dialog runs Activate, which enables the choices and picks a lone
 * one; from then on the toggled signals of the radio buttons keep OK in step through UpdateOk. The
 * answer is read from IsHeader and IsFooter.
 */
#include "dialogs/headers_footers_dialog.h"

#include "model/frame.h"
#include "model/messages.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cstdio>
#include <string>

namespace {

// A margin narrower than this leaves no room to write in.
constexpr double SmallestMargin = 0.1;

} // namespace

bool HeaderOrFooterMarginUsable(const TPageRecord& page)
{
    return page.headerMargin >= SmallestMargin || page.footerMargin >= SmallestMargin;
}

void TellNoHeaderFooterMargins()
{
    ErrorBox2("There are no (or no appreciable) header or footer margins to work with!",
              "At the main screen select Page, Page Layout to create at least a header or footer margin "
              "over 0.1\" (2.5mm)");
}

// Any units value but 1 gives inches. The number is padded to five characters: 0.25 inch fills
// them as 0.250, while 0.25 * 25.4 = 6.35 mm gets a leading space.
std::string MarginText(double inches, int units)
{
    char text[40];
    if (units == 1)
        std::snprintf(text, sizeof text, "%5.2f mm", inches * 25.4);
    else
        std::snprintf(text, sizeof text, "%5.3f\"", inches);
    return text;
}

TchooseHF::TchooseHF(const TPageRecord& page, int units, Colour formColour, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      page_(page)
{
    setWindowTitle("Headers and Footers");
    setObjectName("TchooseHF");

    auto* box = new QGroupBox(" Define ", this);
    box->setObjectName("GroupBox1");
    auto* grid = new QGridLayout(box);
    header_ = new QRadioButton("Define &Header", box);
    header_->setObjectName("rbHeader");
    footer_ = new QRadioButton("Define &Footer", box);
    footer_->setObjectName("rbFooter");
    auto* headerSize = new QLabel(QString::fromStdString(MarginText(page.headerMargin, units)), box);
    headerSize->setObjectName("labHeadersize");
    auto* footerSize = new QLabel(QString::fromStdString(MarginText(page.footerMargin, units)), box);
    footerSize->setObjectName("labFootersize");
    grid->addWidget(header_, 0, 0);
    grid->addWidget(headerSize, 0, 1);
    grid->addWidget(footer_, 1, 0);
    grid->addWidget(footerSize, 1, 1);
    box->setWhatsThis("The header is written in the top margin of every printed page, the footer in the "
                      "bottom margin. The sizes are the margins the page layout gives them.");

    const DialogButtonRow buttons = MakeDialogButtonRow(
        this, {.ok = {"bbOK", "&OK"}, .cancel = {"bbCancel", "&Cancel"}, .explain = {"bbExplain", "Explain"}});
    ok_ = buttons.ok;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(box);
    layout->addLayout(buttons.layout);

    connect(header_, &QRadioButton::toggled, this, [this] { UpdateOk(); });
    connect(footer_, &QRadioButton::toggled, this, [this] { UpdateOk(); });

    ApplyDialogLook(this);
    SetWidgetColour(this, formColour);
    UpdateOk();
}

// A button can stay checked while it is disabled, so both states are tested; a margin that is too
// narrow cannot be the answer.
bool TchooseHF::IsHeader() const { return header_->isEnabled() && header_->isChecked(); }

bool TchooseHF::IsFooter() const { return footer_->isEnabled() && footer_->isChecked(); }

void TchooseHF::Activate()
{
    const bool header = page_.headerMargin >= SmallestMargin;
    const bool footer = page_.footerMargin >= SmallestMargin;
    header_->setEnabled(header);
    footer_->setEnabled(footer);
    // With margins of 0.5 and 0.05 just the header is offered, and it is checked at once. With
    // both usable no choice is made here and OK waits for the user.
    if (!header && !footer)
        TellNoHeaderFooterMargins();
    else if (header != footer)
        (header ? header_ : footer_)->setChecked(true);
    // Enabling or disabling a button sends no toggled signal, so OK is brought up to date here.
    UpdateOk();
}

void TchooseHF::UpdateOk() { ok_->setEnabled(IsHeader() || IsFooter()); }

QLabel* TchooseHF::label(const char* name) const
{
    return findChild<QLabel*>(name);
}

void TchooseHF::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Activate();
}
