#pragma once

// "Possible problem bars": the list of the bars the bar-length check found,
// one line per bar ("Stave 3 bar 2 (page 1)"), in a tool window that stays
// on top without being modal. Choosing a line and "Show" (or a double
// click) asks the score window to show that bar; "Print list" prints the
// lines under a title.

#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <functional>

class QLabel;
class QPlainTextEdit;
class QPushButton;
struct Score;

class Tbadbarform : public QDialog {
    Q_OBJECT

public:
    explicit Tbadbarform(QWidget* parent = nullptr);

    void ShowAborted(bool aborted);
    void SetErrorCount(const QString& text);
    void SetShowHint(const QString& text);
    void SetEraseHint(const QString& text);
    // Fills the list from the bad-bar list and takes its first entry.
    void FillFromList(const Score& score, std::uint8_t terminology);

    // The stave and bar of the chosen line; -1, -1 when none.
    int ChosenStave() const { return stave_; }
    int ChosenBar() const { return bar_; }
    // Takes the line holding the caret, as a click on it does.
    void ChooseLine(int line);
    void ShowChosen();

    // What "Show" does with the chosen stave and bar, and what prints the
    // lines under their title; set by the score window.
    std::function<void(int stave, int bar)> onShow;
    std::function<void(const QStringList& lines)> onPrint;

    QPlainTextEdit* barList() const { return memobarlist_; }
    QPushButton* showButton() const { return bbshow_; }
    QPushButton* printButton() const { return bbPrint_; }
    QLabel* errorCountLabel() const { return laberrorstring_; }
    QLabel* abortedLabel() const { return labAborted_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // The first showing puts the window, title bar and all, at the screen's
    // top left corner; later ones bring it back where the user left it.
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Forget();
    void UpdateButtons();

    QLabel* Label1_ = nullptr;
    QLabel* Label2_ = nullptr;
    QLabel* lab_ = nullptr;
    QLabel* laberrorstring_ = nullptr;
    QLabel* labAborted_ = nullptr;
    QPlainTextEdit* memobarlist_ = nullptr;
    QPushButton* bbshow_ = nullptr;
    QPushButton* bbPrint_ = nullptr;
    QPushButton* bbcancel_ = nullptr;
    int stave_ = -1;
    int bar_ = -1;
    bool placed_ = false;
};
