/*
 * Asks what to do with a marked block and hands the answer back as a number. One table supplies
 * the name, caption, hint and result of the action buttons, and the constructor turns each row
 * into a button whose click ends in done(). Esc and the close box reach the same done() through
 * reject(), so a visible dialog saves its place and pauses before closing whichever way it is
 * left. RunBlockModeAction places the dialog from the saved settings and returns what exec()
 * answers.
 */
#include "dialogs/block_mode_action_dialog.h"

#include "widgets/dialog_look.h"
#include "model/frame.h"
#include "widgets/popup_help.h"
#include "widgets/modal_windows.h"

#include <QApplication>
#include <QEventLoop>
#include <QGridLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

#include <cstring>

// Row k belongs to buttons_[k], and the constructor takes buttons_.back() for the bottom row, so
// Cancel has to stay the last entry. The names are also the keys that button() searches for.
const std::array<BlockModeButton, 10> BlockModeButtons = {{
    {"bbcopy1", "&Copy Once", "Copy marked block to one other position", bmrCopyOnce},
    {"bbcopymany", "Copy &Many", "Copy marked block to more than one position", bmrCopyMany},
    {"bbMove", "Mo&ve", "Move the marked block", bmrMove},
    {"bbDelete", "&Delete", "Delete the marked block", bmrDelete},
    {"bbattributes", "Alt&er Attributes", "Change attributes of objects in the block", bmrAlterAttributes},
    {"bbAlignH", "Al&ign in a column", "Align to same horizontal position", bmrAlignHorizontal},
    {"bbAlighV", "Alig&n in a row", "Align to same vertical position", bmrAlignVertical},
    {"bbExport", "&Picture File", "Copy the contents of the picture area to a graphics file", bmrPictureFile},
    {"bbClipbrd", "Pic to Clip&board", "Copy the contents of the picture area to the clipboard",
     bmrPictureToClipboard},
    {"bbCancel", "C&ancel", "Cancel block mode", bmrCancel},
}};

namespace {

constexpr int BlockModeCloseWaitMs = 250;

bool BlockModeSwitchesHintsOff(int result)
{
    return result == bmrPictureFile || result == bmrPictureToClipboard || result == bmrAlterAttributes;
}

} // namespace

Tblockmodeaction::Tblockmodeaction(FrameSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings)
{
    setObjectName("blockmodeaction");
    setWindowTitle("Block Mode Action");
    setWindowFlags((windowFlags() | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
                   & ~Qt::WindowContextHelpButtonHint);

    heading_ = new QLabel("Specify action on marked block", this);
    heading_->setObjectName("Label1");

    auto* grid = new QGridLayout;
    for (std::size_t k = 0; k < BlockModeButtons.size(); ++k) {
        const BlockModeButton& b = BlockModeButtons[k];
        auto* button = new QPushButton(QString::fromUtf8(b.caption), this);
        button->setObjectName(b.name);
        button->setToolTip(QString::fromUtf8(b.hint));
        button->setWhatsThis(QString::fromUtf8(b.hint));
        // Auto-default buttons answer Enter in a QDialog; with this off, a stray Enter does not
        // set off an action such as Delete.
        button->setAutoDefault(false);
        buttons_[k] = button;
        const int result = b.result;
        connect(button, &QPushButton::clicked, this, [this, result] {
            // The hints go before done(), because done() keeps the window up with events running
            // and a tooltip could still appear meanwhile.
            if (BlockModeSwitchesHintsOff(result))
                HintsOff();
            done(result);
        });
        // Two columns filled row by row: k = 7 lands in row 3, column 1, and k = 8 alone in row 4.
        // Cancel joins Explain in the bottom row instead.
        if (result != bmrCancel)
            grid->addWidget(button, int(k / 2), int(k % 2));
    }

    bbHelp_ = new QPushButton("Explain", this);
    bbHelp_->setObjectName("bbHelp");
    bbHelp_->setToolTip("Press this button twice for help");
    bbHelp_->setAutoDefault(false);
    connect(bbHelp_, &QPushButton::clicked, this, [this] { StartHelpMode(this); });

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(bbHelp_);
    bottom->addStretch();
    bottom->addWidget(buttons_.back());

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(heading_);
    layout->addLayout(grid);
    layout->addLayout(bottom);

    ApplyDialogLook(this);
}

QPushButton* Tblockmodeaction::button(const char* name) const
{
    if (std::strcmp(name, "bbHelp") == 0)
        return bbHelp_;
    for (std::size_t k = 0; k < BlockModeButtons.size(); ++k)
        if (std::strcmp(name, BlockModeButtons[k].name) == 0)
            return buttons_[k];
    return nullptr;
}

void Tblockmodeaction::HintsOff()
{
    hintsShown_ = false;
    for (QPushButton* b : buttons_)
        b->setToolTip(QString());
    bbHelp_->setToolTip(QString());
}

void Tblockmodeaction::done(int result)
{
    // Clicks that arrive while the window waits to go are not a second
    // answer.
    if (closing_)
        return;
    closing_ = true;
    if (isVisible()) {
        // x() and y() include the window frame, as move() does, so the place does not drift from
        // one showing to the next.
        settings_.BlockModeLeft = x();
        settings_.BlockModeTop = y();
        // A local event loop instead of a sleep, so that paint events are still handled during the
        // pause.
        QEventLoop wait;
        QTimer::singleShot(BlockModeCloseWaitMs, &wait, &QEventLoop::quit);
        wait.exec();
    }
    QDialog::done(result);
    closing_ = false;
}

void Tblockmodeaction::reject()
{
    // QDialog's own reject() would answer 0, which is none of the block mode results.
    done(bmrCancel);
}

int RunBlockModeAction(QWidget* parent, FrameSettings& settings)
{
    Tblockmodeaction dialog(settings, parent);
    // Settles the size before the window is shown; the centring below needs the real width and
    // height.
    dialog.adjustSize();
    // Where the user left it last, while that is still on a screen; else
    // centred on the window.
    const QPoint kept(settings.BlockModeLeft, settings.BlockModeTop);
    QWidget* over = DialogOwner(&dialog);
    if (settings.BlockModeLeft >= 0 && settings.BlockModeTop >= 0 && QGuiApplication::screenAt(kept)) {
        dialog.move(kept);
    } else if (over) {
        const QPoint centre = over->mapToGlobal(over->rect().center());
        dialog.move(centre - QPoint(dialog.width() / 2, dialog.height() / 2));
    }
    return dialog.exec();
}
