/*
 * Shows one font as a line of text and lets the user swap it for another before accepting. SetFont
 * loads the working copy and fills the panel, so it has to run before the dialog is shown. The
 * change button passes through bbfontsClick, which replaces the copy only when the font question
 * says yes. The caller reads the outcome from the result code and WorkingFont().
 */
#include "dialogs/change_font_dialog.h"

#include "dialogs/text_attributes_dialog.h"
#include "model/font_text.h"
#include "model/cp1252.h"
#include "widgets/dialog_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Differs from the 0 that Esc gives through QDialog::reject, so 1 is the only result that takes
// the font.
constexpr int AbortResult = 3;

} // namespace

TChangefont::TChangefont(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), fontQuestion_(AskFontDialog)
{
    setObjectName("TChangefont");
    setWindowTitle("Change font");
    panel_ = new QLabel(this);
    panel_->setObjectName("Panel1");
    panel_->setAutoFillBackground(true);
    panel_->setFrameShape(QFrame::Panel);
    panel_->setMargin(12);
    panel_->setWhatsThis("The font being changed, as it is now defined.");
    auto* bbfonts = new QPushButton("&Change this font", this);
    bbfonts->setObjectName("bbfonts");
    bbfonts->setWhatsThis("Choose another font, size or style for this font of the score.");
    auto* ok = new QPushButton("&OK", this);
    ok->setObjectName("BitBtn1");
    ok->setDefault(true);
    auto* abort = new QPushButton("&Abort", this);
    abort->setObjectName("bbabort");
    connect(bbfonts, &QPushButton::clicked, this, &TChangefont::bbfontsClick);
    connect(ok, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(abort, &QPushButton::clicked, this, [this] { done(AbortResult); });
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bbfonts);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(abort);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel_);
    layout->addLayout(buttons);
    ApplyDialogLook(this);
    // Set after ApplyDialogLook so that the look cannot replace the white; the label paints it
    // because its background is filled automatically.
    QPalette white = panel_->palette();
    white.setColor(QPalette::Window, Qt::white);
    panel_->setPalette(white);
}

void TChangefont::SetFont(int slot, const TFont& font)
{
    slot_ = slot;
    font_ = font;
    ShowFont();
}

void TChangefont::bbfontsClick()
{
    // The question works on a copy, so a cancelled choice leaves font_ as it was even if the copy
    // was altered. An empty question is tested first because calling an empty std::function
    // throws.
    TFont chosen = font_;
    if (!fontQuestion_ || !fontQuestion_(this, chosen))
        return;
    font_ = chosen;
    ShowFont();
}

void TChangefont::ShowFont()
{
    // The text is put together in Windows-1252 and converted as a whole. Slot 3 with Arial at 12
    // reads "Font 3: Arial, size 12, " and then the style names.
    panel_->setText(QString::fromStdString(Cp1252ToUtf8("Font " + std::to_string(slot_) + ": " + font_.name +
                                                        ", size " + std::to_string(font_.size) + ", " +
                                                        FontStyleNames(font_.style))));
}
