#pragma once

// "Part Extraction Wizard": turns the open score into one score file per
// instrumental part, in six pages changed only by Back and Next:
// introduction, checks (bar lengths, stave names), how to extract each
// stave of system 1, the folder for the parts, the run with its progress,
// and the closing words. The choices and the run are PartExtraction's
// (interchange/part_extraction.h); the form maps its controls onto them.
// Whatever closes it, the two-file choices are stored in the score.

#include "interchange/part_extraction.h"

#include <QDialog>

#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QSpinBox;
class QStackedWidget;
class QtPrinterDriver;
class TRadioGroup;
class TShellTree;
struct FrameSettings;

class TPartExForm : public QDialog {
    Q_OBJECT

public:
    enum Page { IntroPage, ChecksPage, PartsPage, LocationPage, ProgressPage, FinishedPage, PageCount };

    // Extracts the parts of `score`; `settings` gives the folder it starts
    // in and the version its report names, and keeps the report window's
    // size.
    TPartExForm(Score& score, EditSession& session, FrameSettings& settings, QWidget* parent = nullptr);

    PartExtraction& Model() { return model_; }
    // The printers "Print reports" prints on.
    void SetPrinters(QtPrinterDriver* printers) { printers_ = printers; }

    int PageIndex() const;
    // Back (-1), Next and Finished (+1): clamped to the six pages.
    void MovePage(int step);

    // The construction page shows system-1 stave i (clamped).
    void ShowStave(int i);
    int CurrentStave() const { return current_; }

    // The handlers of the controls, callable as the user's clicks.
    void bbbarchkClick();
    void bbstavecheckClick();
    void bbprintClick();
    void rg2partsClick();
    void cbextract2Click();
    void cbSkipClick();
    void butrenameClick();
    void labCreateClick();
    void bbStartClick();

    QString Folder() const;
    void SetFolder(const QString& folder);

    QStackedWidget* pages() const { return pages_; }
    QPlainTextEdit* summaryMemo() const { return memoParts_; }
    QPlainTextEdit* barLengthMemo() const { return memobarlen_; }
    QPlainTextEdit* staveNameMemo() const { return memostavenames_; }
    QPlainTextEdit* progressMemo() const { return memoprogress_; }
    QProgressBar* gauge() const { return gprogress_; }
    QPushButton* printButton() const { return bbprint_; }
    QPushButton* finishedButton() const { return bbFinished_; }
    QPushButton* backButton() const { return bbbackwards_; }
    QPushButton* nextButton() const { return bbforwards_; }
    TRadioGroup* twoPartsGroup() const { return rg2parts_; }
    QCheckBox* withNextBox() const { return cbextract2_; }
    QCheckBox* skipBox() const { return cbSkip_; }
    QLabel* staveLabel() const { return labstavenum_; }
    QLabel* nameLabel() const { return labname_; }
    QLabel* freeSpaceLabel() const { return labdiskfree_; }
    QSpinBox* separationBox() const { return seseparation_; }

protected:
    void showEvent(QShowEvent* event) override;

public slots:
    void done(int result) override;

private:
    void ShowSummary();
    void ShowPageButtons();
    void ReportsChanged();
    void ShowProgress(const std::string& line, int position, int total);
    void ShowFolder(const QString& folder);

    Score& score_;
    FrameSettings& settings_;
    PartExtraction model_;
    QtPrinterDriver* printers_ = nullptr;
    int current_ = 1;
    bool shown2001_ = false;

    QStackedWidget* pages_ = nullptr;
    QPlainTextEdit* memointro_ = nullptr;
    QPlainTextEdit* memobarlen_ = nullptr;
    QPlainTextEdit* memostavenames_ = nullptr;
    QPushButton* bbprint_ = nullptr;
    QPlainTextEdit* memoParts_ = nullptr;
    QLabel* labstavenum_ = nullptr;
    QLabel* labname_ = nullptr;
    QLabel* labmultiple_ = nullptr;
    QLabel* labbrace_ = nullptr;
    QLabel* Labbarline_ = nullptr;
    TRadioGroup* rg2parts_ = nullptr;
    QCheckBox* cbextract2_ = nullptr;
    QCheckBox* cbSkip_ = nullptr;
    QPushButton* bbPrevstave_ = nullptr;
    QPushButton* bbNextstave_ = nullptr;
    TShellTree* ShellTree_ = nullptr;
    QLabel* Labfolder_ = nullptr;
    QLabel* labdiskfree_ = nullptr;
    QProgressBar* gprogress_ = nullptr;
    QPlainTextEdit* memoprogress_ = nullptr;
    QSpinBox* seseparation_ = nullptr;
    QPushButton* bbFinished_ = nullptr;
    QPlainTextEdit* MemoFinished_ = nullptr;
    QPushButton* bbbackwards_ = nullptr;
    QPushButton* bbforwards_ = nullptr;
};
