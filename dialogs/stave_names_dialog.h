#pragma once

// "Stave name" ("Staff name"): the score's stave names, each once, a stave
// without a name standing as "(Unnamed)", with their number. No command of
// the program shows it, so the program's start makes none; each activation
// fills it afresh.

#include <QDialog>

#include <cstdint>

class QLabel;
class QListWidget;
struct Score;

class TformStaveName : public QDialog {
    Q_OBJECT

public:
    // Lists the stave names of `score`.
    // Its words are in the wording chosen (terminology 0 British, 1 American).
    TformStaveName(const Score& score, std::uint8_t terminology, QWidget* parent = nullptr);

    // Fills the list from the score (what activating the window does).
    void FillNames();

    QListWidget* nameList() const { return lbNames_; }
    QLabel* totalLabel() const { return labtotal_; }

protected:
    bool event(QEvent* event) override;

private:
    const Score& score_;
    QListWidget* lbNames_ = nullptr;
    QLabel* labtotal_ = nullptr;
};
