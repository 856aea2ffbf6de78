#pragma once

// "Change font": the redefinition of one font of the score's font table.
// The caller gives the slot and its font; "&Change this font" asks for
// another font through the font dialog, "&OK" (result 1) takes the working
// font, "&Abort" (result 3) keeps the old one. The dialog changes nothing
// by itself.

#include "model/score.h"

#include <QDialog>

#include <functional>

class QLabel;
class QPushButton;

class TChangefont : public QDialog {
    Q_OBJECT

public:
    explicit TChangefont(QWidget* parent = nullptr);

    void SetFont(int slot, const TFont& font);
    int Slot() const { return slot_; }
    const TFont& WorkingFont() const { return font_; }

    // The font dialog: starts from the font given, true with the chosen
    // font (AskFontDialog unless a test answers it).
    using FontQuestion = std::function<bool(QWidget* parent, TFont& font)>;
    void SetFontQuestion(FontQuestion question) { fontQuestion_ = std::move(question); }
    void bbfontsClick();

    QLabel* panel() const { return panel_; }

private:
    void ShowFont();

    QLabel* panel_ = nullptr;
    TFont font_;
    int slot_ = -1;
    FontQuestion fontQuestion_;
};
