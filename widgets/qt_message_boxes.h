#pragma once

// The program's message boxes and small windows: the model's MessageBoxes
// over Qt, and the windows behind it.

#include "model/messages.h"

#include <QDialog>
#include <QLabel>
#include <QObject>
#include <QString>
#include <QTimer>

#include <string>

class QCheckBox;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

// A model text as Qt shows it: the program's single-byte texts, with a lone
// carriage return taken as a line break.
QString DisplayText(const std::string& text);

// A label that reports clicks.
class ClickableLabel : public QLabel {
    Q_OBJECT
public:
    using QLabel::QLabel;
signals:
    void clicked();

protected:
    void mousePressEvent(QMouseEvent* event) override;
};

// The warning that the user can switch off.
class Twarnbox : public QDialog {
    Q_OBJECT
public:
    explicit Twarnbox(QWidget* parent = nullptr);

    // Stores the id and shows its string-table text.
    void SetMessageId(int id);
    int MessageId() const { return messageId_; }
    void SetMessage(const std::string& text);
    // Without Cancel, OK also answers the Esc key.
    void ShowCancel(bool show);
    // 0 "Warning", 2 "Information", 3 "Confirmation"; 1 keeps the caption.
    void SetCaptionKind(int kind);
    bool DontShowAgain() const;
    void ClearDontShowAgain();

    QLabel* Label2 = nullptr;           // the message
    QCheckBox* cbnotagain = nullptr;
    ClickableLabel* Label1 = nullptr;   // the check box's text
    QPushButton* bbOK = nullptr;
    QPushButton* bbcancel = nullptr;
    QPushButton* bbExplain = nullptr;

public slots:
    void reject() override;

private:
    int messageId_ = 0;
    bool withCancel_ = true;
};

// The small modeless information window.
class Tinfosimple : public QDialog {
    Q_OBJECT
public:
    explicit Tinfosimple(QWidget* parent = nullptr);

    void SetMessage(const std::string& text);
    // An activity beginning with "OK" (any case) shows the tick in place of
    // the text.
    void SetActivity(const std::string& text);
    std::string GetActivity() const { return activity_; }
    // Shows the window, or re-arms it for the new activity when it is
    // already shown, and paints it at once.
    void ShowNow();

    QLabel* labmessage = nullptr;
    QLabel* labactivity = nullptr;
    ClickableLabel* Image1 = nullptr;   // the tick
    QTimer* Timer1 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ArmTimer();
    std::string activity_;
};

// The progress box of one print run.
class TInfobox : public QDialog {
    Q_OBJECT
public:
    explicit TInfobox(QWidget* parent = nullptr);

    void SetMessage(const std::string& text);
    // The gauge at fraction x 100, rounded.
    void SetPercent(int percent);
    void RefreshGauge();

    bool Cancelled = false;

    QLabel* Label1 = nullptr;
    QProgressBar* Gauge = nullptr;
    QPushButton* bbCancel = nullptr;
    QLabel* imalarm = nullptr;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void CancelClicked();
};

// The progress window of the page checks.
class TformProgress : public QDialog {
    Q_OBJECT
public:
    explicit TformProgress(QWidget* parent = nullptr);

    void SetText(const std::string& text);
    void SetPercent(int percent);
    void SetDetail(const std::string& text);
    bool Aborted() const { return AbortFlag; }
    void SetAborted(bool aborted) { AbortFlag = aborted; }
    void EnableAbort(bool enabled);

    bool AbortFlag = false;

    QLabel* Labprogress = nullptr;
    QLabel* label2 = nullptr;
    QProgressBar* Gauge = nullptr;
    QPushButton* bbAbort = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
};

// The list of possible problems.
class TErrorlistForm : public QDialog {
    Q_OBJECT
public:
    explicit TErrorlistForm(QWidget* parent = nullptr);

    void SetProblems(const std::vector<std::string>& problems);

    QLabel* laberrorcount = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QPushButton* bbShow = nullptr;
    QPushButton* bbPrint = nullptr;
    QPushButton* bbExplain = nullptr;
    QPushButton* bbClose = nullptr;
};

// The model's message boxes over Qt. The frame creates it at start-up (with
// the information and progress windows; the problem window when a problem
// list is first shown) and installs it; it takes itself out again when it
// goes.
class QtMessageBoxes : public QObject, public MessageBoxes {
    Q_OBJECT
public:
    explicit QtMessageBoxes(QWidget* frame);
    ~QtMessageBoxes() override;

    void Show(MessageKind kind, const std::string& caption, const std::string& text) override;
    int Ask(const std::string& caption, const std::string& text, QuestionButtons buttons,
            int defaultResult) override;
    WarnOnceAnswer WarnOnce(const WarnOnceRequest& request) override;
    bool InputQuery(const std::string& caption, const std::string& prompt, std::string& text) override;
    void Notice(const std::string& message, const std::string& activity) override;
    std::unique_ptr<ProgressBox> OpenProgress(ProgressKind kind, const std::string& caption) override;
    void ProblemList(const std::vector<std::string>& problems) override;

    Tinfosimple* infosimple() const { return infosimple_; }
    TformProgress* formProgress() const { return formProgress_; }

private:
    // The window a box asked now belongs to: the dialog it is asked from,
    // else the frame (DialogOwner).
    QWidget* Owner() const;

    QWidget* frame_ = nullptr;
    Tinfosimple* infosimple_ = nullptr;
    TformProgress* formProgress_ = nullptr;
    TErrorlistForm* errorList_ = nullptr;
};
