#pragma once

// The row of closing buttons at the foot of a dialog: OK, Cancel, Explain
// and the notation guide, right-aligned, each with the object name and
// caption its dialog gives it. OK is the default button and accepts, Cancel
// rejects, Explain starts the "what's this" mode; the guide shows only while
// the notation guide is present and its dialog connects it. A button whose
// name is left null is not made.

#include <cstdint>
#include <span>

class QCheckBox;
class QDialog;
class QString;
class QWidget;
class QHBoxLayout;
class QPushButton;

struct DialogButton {
    const char* name = nullptr;
    const char* caption = nullptr;
    const char* hint = nullptr;
};

struct DialogButtons {
    DialogButton ok{};
    DialogButton cancel{};
    DialogButton explain{};
    DialogButton guide{};
    // The object type whose topic of the notation guide the guide button
    // opens (model/help.h); -1: the dialog connects it itself.
    int guideType = -1;
};

struct DialogButtonRow {
    QHBoxLayout* layout = nullptr;
    QPushButton* ok = nullptr;
    QPushButton* cancel = nullptr;
    QPushButton* explain = nullptr;
    QPushButton* guide = nullptr;
};

DialogButtonRow MakeDialogButtonRow(QDialog* dialog, const DialogButtons& buttons);

// A button or check box of a dialog's page with its object name; the button
// is never the default one.
QPushButton* NamedButton(const char* name, const QString& caption, QWidget* parent);
QCheckBox* NamedCheckBox(const char* name, const QString& caption, QWidget* parent);
// A row of check boxes read and set as bits: bit k stands for box k.
std::int32_t CheckedBits(std::span<QCheckBox* const> boxes);
void SetCheckedBits(std::span<QCheckBox* const> boxes, std::int32_t bits);
