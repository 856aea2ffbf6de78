#pragma once

// "Reporting": the plain-text report window. One lives for the whole run;
// callers empty it with a caption, add lines, choose the font and show it
// modally. OK and Esc both close it with OK.

#include "model/report_window.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;

class TReportform : public QDialog, public ReportWindow {
    Q_OBJECT

public:
    explicit TReportform(QWidget* parent = nullptr);

    void Clear(const std::string& caption) override;
    void AddLine(const std::string& text) override;
    void SetFontSize(int size) override;
    void SetFixedPitch(bool fixed) override;
    void ShowModal() override;

    QPlainTextEdit* memo() const { return memo_; }
    QPushButton* okButton() const { return bbOK_; }

public slots:
    void reject() override;

private:
    QPlainTextEdit* memo_ = nullptr;
    QPushButton* bbOK_ = nullptr;
};
