#pragma once

// "Block Mode Action": asks what to do with the block the user has just
// marked in the score window. Each action button closes the dialog with its
// own result code; the score window acts on the code. The dialog itself
// changes nothing in the score.

#include <QDialog>

#include <array>

class QLabel;
class QPushButton;
struct FrameSettings;

// The results the score window acts on (besides Cancel, 2).
enum TBlockModeResult : int {
    bmrCancel = 2,
    bmrCopyOnce = 6,
    bmrMove = 7,
    bmrPictureFile = 900,
    bmrPictureToClipboard = 901,
    bmrAlterAttributes = 910,
    bmrAlignHorizontal = 920,
    bmrAlignVertical = 930,
    bmrCopyMany = 940,
    bmrDelete = 999,
};

struct BlockModeButton {
    const char* name;
    const char* caption;
    const char* hint;
    int result;
};

// The action buttons in the order the dialog shows them; Cancel last.
extern const std::array<BlockModeButton, 10> BlockModeButtons;

class Tblockmodeaction : public QDialog {
    Q_OBJECT

public:
    // The place the dialog is closed at is kept in `settings`.
    explicit Tblockmodeaction(FrameSettings& settings, QWidget* parent = nullptr);

    // The action button of that name ("bbcopy1", "bbMove" ...), or the
    // Explain button "bbHelp"; null for any other name.
    QPushButton* button(const char* name) const;
    QLabel* heading() const { return heading_; }
    // False once a picture or attribute button has switched the hints off.
    bool HintsShown() const { return hintsShown_; }

    // Closes with the result; a shown dialog keeps its place for next time
    // (BlockModeLeft, BlockModeTop) and lets the window behind it repaint
    // for a quarter of a second before it goes.
    void done(int result) override;
    // The close box and Esc answer Cancel (2).
    void reject() override;

private:
    void HintsOff();

    FrameSettings& settings_;
    QLabel* heading_ = nullptr;
    QPushButton* bbHelp_ = nullptr;
    std::array<QPushButton*, 10> buttons_{};
    bool hintsShown_ = true;
    bool closing_ = false;
};

// Shows the dialog modally where it was last closed (BlockModeLeft,
// BlockModeTop of `settings`) while that point lies on a screen, else
// centred on the parent (or the active window), and answers its result.
int RunBlockModeAction(QWidget* parent, FrameSettings& settings);
