#pragma once

// The tip of the day and the explanation of the user levels: two small
// windows of the frame's Help and User menus.

#include "model/colours.h"

#include <QDialog>
#include <QFont>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPushButton;
class QTextBrowser;

// The program's own tips, one a line.
const std::vector<std::string>& ProgramTips();

// "Tip of the Day": a tip picked at random, "&Next Tip" for another, and
// whether tips are shown when the program starts.
class TTipsForm : public QDialog {
    Q_OBJECT
public:
    explicit TTipsForm(QWidget* parent = nullptr);
    void SetTips(const std::vector<std::string>& tips);
    // Shows another tip at random (it may be the same one again).
    void NextTip();

    QLabel* Heading() const { return label1_; }
    QLabel* Tip() const { return tip_; }
    QCheckBox* StartupBox() const { return xboxStartup_; }
    QPushButton* NextButton() const { return button2_; }
    QPushButton* OkButton() const { return button1_; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    std::vector<std::string> tips_;
    QWidget* pnlTips_ = nullptr;
    QLabel* label1_ = nullptr;
    QLabel* tip_ = nullptr;
    QPushButton* button1_ = nullptr;
    QPushButton* button2_ = nullptr;
    QCheckBox* xboxStartup_ = nullptr;
};

// How the tips dialog is shown: modally unless another way was set (the
// tests answer it without showing it). Answers the way it replaced.
using TipsFormRunner = std::function<void(TTipsForm&)>;
TipsFormRunner SetTipsFormRunner(TipsFormRunner runner);

// What the tips dialog shows and what it reports back.
class TTipOfTheDay {
public:
    std::string Caption = "Tip of the Day";
    std::vector<std::string> Tips;
    QFont DialogFont;
    Colour DialogColor = 0;  // 0: the desktop's button colour
    Colour TipsBackgroundColor = 0xECFFFF;
    std::string TipsTitle = "Did you know...";
    QFont TipsFont;
    bool AllowShowTipsOnStartup = true;
    bool ShowTipsOnStartup = true;

    TTipOfTheDay();
    // The dialog, filled from the values above, not yet shown.
    TTipsForm* MakeForm(QWidget* parent) const;
    // Shows the dialog and keeps its check box in ShowTipsOnStartup.
    bool Execute(QWidget* parent);
};

// "User options": what the four user levels mean.
class TUserExplainform : public QDialog {
    Q_OBJECT
public:
    explicit TUserExplainform(QWidget* parent = nullptr);
    QTextBrowser* Text() const { return richEdit1_; }

private:
    QTextBrowser* richEdit1_ = nullptr;
};
