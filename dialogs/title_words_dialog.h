#pragma once

// "Report" of the title and author texts that are not marked immobile, so
// that a reflow would move them: the user selects the lines to mark (click,
// Shift+click, Ctrl+click, or Select all and None). "Mark as immobile"
// accepts, "Don't bother" rejects; the caller marks the texts of the
// selected lines.

#include <QDialog>

#include <string>
#include <vector>

class QListWidget;
class QPlainTextEdit;

class Ttitleerror : public QDialog {
    Q_OBJECT

public:
    explicit Ttitleerror(QWidget* parent = nullptr);

    // Fills the list, one line a text, none selected.
    void SetLines(const std::vector<std::string>& lines);
    int GetLineCount() const;
    // False for a line past the last.
    bool IsLineSelected(int line) const;

    QListWidget* wordList() const { return lbwords_; }
    QPlainTextEdit* memo() const { return memo_; }

private:
    QListWidget* lbwords_ = nullptr;
    QPlainTextEdit* memo_ = nullptr;
};
