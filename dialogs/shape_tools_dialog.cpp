/*
 * Lets the user pick a shape and a colour, and keeps both as small codes for the caller to read. A
 * click on a shape button stores the two codes and accepts the dialog. The codes start at 0, which
 * is also a valid answer (black rectangle), so they mean a choice only when the dialog was
 * accepted.
 */
#include "dialogs/shape_tools_dialog.h"

#include "widgets/dialog_look.h"
#include "widgets/popup_help.h"
#include "widgets/radio_group.h"

#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct ShapeButtonText {
    const char* name;
    const char* caption;
};

// By shape code.
constexpr ShapeButtonText ShapeButtons[8] = {
    {"bbrect", "&Rectangle"},     {"bbrectsolid", "S&olid Rectangle"}, {"bbcirc", "&Circle"},
    {"bbcircsolid", "Solid C&ircle"}, {"bbEllipse", "&Ellipse"},        {"bbellipsesolid", "Solid E&llipse"},
    {"bbsquare", "&Square"},      {"bbsquaresolid", "Solid S&quare"},
};

} // namespace

TToolsform::TToolsform(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Miscellaneous shapes");
    setObjectName("TToolsform");
    auto* panel = new QFrame(this);
    panel->setObjectName("panShapes");
    panel->setFrameShape(QFrame::Panel);
    panel->setProperty("tag", 1);
    SetWidgetColour(panel, 0xFFFFFF);
    auto* grid = new QGridLayout(panel);
    // The code is the index into both ShapeButtons and buttons_, and it sets the place in a
    // two-column grid: code 5 goes to row 2, column 1. Outline shapes therefore fill the left
    // column and solid ones the right.
    for (int code = 0; code < 8; ++code) {
        buttons_[code] = new QPushButton(ShapeButtons[code].caption, panel);
        buttons_[code]->setObjectName(ShapeButtons[code].name);
        grid->addWidget(buttons_[code], code / 2, code % 2);
        // Both codes are stored before accept() so that they are ready when the caller regains
        // control.
        connect(buttons_[code], &QPushButton::clicked, this, [this, code] {
            shape_ = std::uint8_t(code);
            // With no colour chosen the index is -1, which max turns into 0, black.
            colour_ = std::uint8_t(std::max(rgcolour_->ItemIndex(), 0));
            accept();
        });
    }
    rgcolour_ = new TRadioGroup("rgcolour", "Colour", {"&Black", "&White (erase)"}, 1, this);
    // Black leaves all the shapes available, so the buttons need no update at this point.
    rgcolour_->SetItemIndex(0);
    rgcolour_->OnClick([this] { ColourChanged(); });
    auto* cancel = new QPushButton("C&ancel", this);
    cancel->setObjectName("bbabort");
    auto* explain = new QPushButton("Explain", this);
    explain->setObjectName("BitBtn1");
    explain->setToolTip("Press this button twice for help");
    rgcolour_->setWhatsThis("White shapes rub out what lies under them; they are always solid.");
    panel->setWhatsThis("Choose the shape to draw next; then drag it out on the page.");
    auto* side = new QVBoxLayout;
    side->addWidget(rgcolour_);
    side->addStretch(1);
    side->addWidget(cancel);
    side->addWidget(explain);
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(panel);
    layout->addLayout(side);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(explain, &QPushButton::clicked, this, [this] { StartHelpMode(this); });
    ApplyDialogLook(this, true);
    // Set after ApplyDialogLook, so that white is the last colour given to the group.
    SetWidgetColour(rgcolour_, 0xFFFFFF);
}

void TToolsform::ColourChanged()
{
    const bool black = rgcolour_->ItemIndex() == 0;
    // The even codes are the outline shapes. They are switched back on when black is chosen again.
    for (int code : {0, 2, 4, 6})
        buttons_[code]->setEnabled(black);
}
