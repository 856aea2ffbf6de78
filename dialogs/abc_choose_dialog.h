#pragma once

// "Choose tune from ABC file": the tunes of a tune book, one line each
// (number, ": ", title), for the user to pick the one to import. OK or a
// double click takes the chosen line apart into the tune's number and
// title.

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QListWidget;
class QPushButton;

class TABCchoose : public QDialog {
    Q_OBJECT

public:
    explicit TABCchoose(QWidget* parent = nullptr);

    // Lists the book's tunes and forgets any earlier choice; a book without
    // titles lists the one entry "0:" and its file name (the whole book).
    // The book is only read. False when it cannot be read, with the reason
    // in `error`.
    bool LoadTunes(const std::string& fileName, std::string& error);
    int TuneCount() const;
    std::string Entry(int index) const;
    // Makes the entry the chosen one, as OK does with the selected line.
    void ChooseEntry(int index);

    // Set by OK or a double click, cleared by LoadTunes. The title keeps
    // the blank after the colon.
    const std::string& ChosenNumber() const { return number_; }
    const std::string& ChosenTitle() const { return title_; }
    // The chosen tune's place among the book's tunes (AbcBookTunes); -1 for
    // an entry that stands for the whole book.
    int ChosenTune() const { return tune_; }

    // OK: the selected entry is chosen and the dialog closes; with none
    // selected the user is asked to choose one and it stays open.
    void bbOKClick();
    // A double click chooses the selected entry without asking.
    void lbtunesDblClick();

    QListWidget* tuneList() const { return lbtunes_; }
    QPushButton* okButton() const { return ok_; }

private:
    QListWidget* lbtunes_ = nullptr;
    QPushButton* ok_ = nullptr;
    std::string number_;
    std::string title_;
    int tune_ = -1;
    // The tune of each entry.
    std::vector<int> tunes_;
};

// An entry split at its first colon into the tune number and the title.
void SplitAbcTuneEntry(const std::string& entry, std::string& number, std::string& title);

// Runs the dialog modally (tests answer it in its place; nullptr puts back
// the modal run).
using AbcChooseRunner = std::function<int(TABCchoose&)>;
void SetAbcChooseRunner(AbcChooseRunner runner);
int RunAbcChoose(TABCchoose& dialog);
