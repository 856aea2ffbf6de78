#pragma once

// "Layout Change": the usable width of the plate changed (new margins or
// paper, or a new stave size), so the staves no longer match it. The user
// chooses to abandon, to keep the stave widths, to extend the staves, to
// extend staves and music, or to reflow. Which of these are offered, and
// with which words, depends on whether the plate got wider and whether the
// music still fits it (LayoutChangeOptions); the two pictures show the
// layout before and after the choice (LayoutChangePictures). The caller
// reads the choice and carries it out.

#include <QDialog>

#include <cstdint>

#include <array>
#include <string>
#include <utility>

class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

// The choices, as GetChoice answers them.
enum LayoutChangeChoice : int {
    lcAbandon = 0,
    lcNoChange = 1,
    lcExtendStaves = 2,
    lcExtendStavesAndMusic = 3,
    lcReflow = 4,
};

// The situation and what it offers: the captions of choices 0..4, empty
// for a choice that is not offered (abandoning always is).
struct LayoutChangeOffer {
    bool wider = false;   // the new usable width is larger than the old
    bool fits = false;    // the new usable width reaches the music's extent
    std::array<std::string, 5> captions;

    bool Offered(int choice) const
    {
        return choice >= 0 && choice < 5 && !captions[std::size_t(choice)].empty();
    }
};
// Widths in page-image pixels: the old usable width, the rightmost extent of
// the music and the new usable width.
LayoutChangeOffer LayoutChangeOptions(int oldWidth, int extent, int newWidth);

// The pictures (LayoutChangePicture numbers) of the before and after images
// for a choice.
std::pair<int, int> LayoutChangePictures(int choice, bool wider, bool fits);

// The tops of the three middle choices, spaced evenly between the abandon
// and the reflow buttons in the order they come; a choice not offered
// keeps -1.
std::array<int, 3> MiddleChoiceTops(int abandonTop, int reflowTop, const std::array<bool, 3>& offered);

class TLayoutchange : public QDialog {
    Q_OBJECT

public:
    // Its words are in the wording chosen (terminology 0 British, 1 American).
    explicit TLayoutchange(std::uint8_t terminology, QWidget* parent = nullptr);

    // Fills the text and offers the choices the situation allows.
    void SetSituation(int oldWidth, int extent, int newWidth);
    // Switches the choice on (0..4) and gives it the focus; any other value
    // or a choice not offered does nothing.
    void SetChoice(int choice);
    // 0..4; -1 when none is on.
    int GetChoice() const;

    // What opening the dialog does: the abandon pictures, and on a wider
    // plate the first middle choice switched on. Showing the dialog runs it.
    void Activate();

    // The pictures shown in the before and after images.
    std::pair<int, int> ShownPictures() const { return shown_; }
    const LayoutChangeOffer& Offer() const { return offer_; }
    QRadioButton* choiceButton(int choice) const;
    QPlainTextEdit* infoMemo() const { return memoInfo_; }
    QLabel* image(int index) const { return index == 0 ? image0_ : image1_; }
    QPushButton* okButton() const { return ok_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void ShowPictures(int choice);

    QPlainTextEdit* memoInfo_ = nullptr;
    QGroupBox* group_ = nullptr;
    std::array<QRadioButton*, 5> choices_{};
    QLabel* image0_ = nullptr;
    QLabel* image1_ = nullptr;
    QPushButton* ok_ = nullptr;
    LayoutChangeOffer offer_;
    std::pair<int, int> shown_{-1, -1};
};
