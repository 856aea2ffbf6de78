#pragma once

// "Headers and Footers": whether to define the header or the footer. Only
// those for which the page record leaves a margin of 0.1 inch or more are
// offered; OK needs one of them chosen.

#include "model/colours.h"
#include "model/score.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QRadioButton;

class TchooseHF : public QDialog {
    Q_OBJECT

public:
    // units: 0 inches, 1 millimetres (MeasureUnits); formColour: the
    // program's dialog colour (DefaultformColour).
    TchooseHF(const TPageRecord& page, int units, Colour formColour, QWidget* parent = nullptr);

    bool IsHeader() const;
    bool IsFooter() const;

    // What showing the dialog does first: offers what the margins allow,
    // chooses the only one offered and tells the user when neither is.
    void Activate();

    QRadioButton* headerButton() const { return header_; }
    QRadioButton* footerButton() const { return footer_; }
    QPushButton* okButton() const { return ok_; }
    QLabel* label(const char* name) const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void UpdateOk();

    TPageRecord page_;
    QRadioButton* header_ = nullptr;
    QRadioButton* footer_ = nullptr;
    QPushButton* ok_ = nullptr;
};

// Whether the page leaves a margin wide enough for a header or a footer;
// without one the user is told (an error box) how to make one.
bool HeaderOrFooterMarginUsable(const TPageRecord& page);
void TellNoHeaderFooterMargins();

// "0.500\"" in inches, "12.70 mm" in millimetres.
std::string MarginText(double inches, int units);
