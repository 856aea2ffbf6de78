#pragma once

// "Object type selection": which kind of object to change when a block
// holds several. Each kind present has its button enabled; a button closes
// the dialog with OK and sets the chosen type. Cancel leaves type 8
// (Nothing), which changes nothing.

#include <QDialog>

#include <cstdint>

class QPushButton;

class Ttypeselect : public QDialog {
    Q_OBJECT

public:
    // present: bit t set when an object of type t is selected.
    explicit Ttypeselect(std::uint32_t present, QWidget* parent = nullptr);

    int ChosenType() const { return chosenType_; }
    QPushButton* button(const char* name) const;

private:
    int chosenType_ = 8;
};
