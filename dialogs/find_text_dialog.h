#pragma once

// "Find Text": a small tool window that finds a text among the texts of the
// open score and shows each hit in the score window. It stays open while
// the user edits. The first search starts at the first stave ("&Find
// first"); after a hit the next one resumes at the stave after the current
// one ("&Find next"), so each stave gives at most its first match. Editing
// the text starts from the first stave again.

#include <QDialog>

#include <string>

class QCheckBox;
class QLineEdit;
class QPushButton;
struct EditSession;
struct Score;

class Tformfind1 : public QDialog {
    Q_OBJECT

public:
    // Searches `score`; a next search starts after the session's current
    // stave.
    Tformfind1(const Score& score, const EditSession& session, QWidget* parent = nullptr);

    void SetSearchText(const std::string& text);
    void SetFirstSearch(bool first);
    bool FirstSearch() const { return firstSearch_; }

    // One search step: the hit is made the current stave with the pointer
    // on it, or "Text not found." is told. True for a hit.
    bool butFindClick();

    QLineEdit* edText() const { return edText_; }
    QCheckBox* cbcase() const { return cbcase_; }
    QPushButton* butFind() const { return butFind_; }

private:
    const Score& score_;
    const EditSession& session_;
    QLineEdit* edText_ = nullptr;
    QCheckBox* cbcase_ = nullptr;
    QPushButton* butFind_ = nullptr;
    bool firstSearch_ = true;
};
