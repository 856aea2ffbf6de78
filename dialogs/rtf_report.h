#pragma once

// "Report": the rich-text report window. A check writes its report into it
// paragraph by paragraph (model/rich_report.h), then shows it modally; it
// is made for each report and freed after. Print sends the report to the
// program's printer, the job titled with the caption and the date and time
// it was printed; Close closes it. The window is never smaller than 400 by
// 250 and remembers its size in the settings it is handed, for the next
// report (section RTFform). A long caption (it names the
// score's file) is shortened by the title bar, never widening the window.

#include "model/rich_report.h"

#include <QDialog>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <functional>
#include <string>

class QPrinter;
class QPushButton;
class QTextEdit;
class QtPrinterDriver;
struct FrameSettings;

class TRTFReport : public QDialog, public RichReport {
    Q_OBJECT

public:
    static constexpr int MinWidth = 400;
    static constexpr int MinHeight = 250;

    explicit TRTFReport(FrameSettings& settings, QWidget* parent = nullptr);

    void Clear() override;
    void SetDefaultFont(const RichFont& font) override;
    void SetSelFont(const RichFont& font) override;
    // A text holding line breaks ("\r", "\n" or both) makes a paragraph of
    // each line.
    void AddLine(const std::string& text) override;
    void SetAlignment(int alignment) override;
    void SetFirstIndent(int indent) override;
    void SetRightIndent(int indent) override;
    void SetCaption(const std::string& caption) override;

    // The printers the Print button prints on (the frame's); without them
    // Print says there is no printer.
    void SetPrinters(QtPrinterDriver* printers) { printers_ = printers; }
    // Prints the report after the print dialog; false when there is no
    // printer or the user cancelled.
    bool Print();
    // caption + " on " + the date and time.
    static std::string JobTitle(const std::string& caption, const std::string& when);

    // The print dialog: false for Cancel. Empty: Qt's print dialog. For tests.
    using PrintDialogRunner = std::function<bool(QPrinter& printer)>;
    static void SetPrintDialogRunner(PrintDialogRunner runner);

    QTextEdit* richEdit() const { return richEd_; }
    QPushButton* printButton() const { return bbPrint_; }

    // The remembered size, so that a window fitted to its contents before it
    // is shown keeps it.
    QSize sizeHint() const override { return remembered_; }

public slots:
    void done(int result) override;

protected:
    // The report opens at its top, whatever was written last.
    void showEvent(QShowEvent* event) override;

private:
    FrameSettings& settings_;
    QTextEdit* richEd_ = nullptr;
    QPushButton* bbPrint_ = nullptr;
    QtPrinterDriver* printers_ = nullptr;
    std::string caption_ = "Report";
    QSize remembered_;
    QTextCharFormat defaultFormat_;
    QTextCharFormat charFormat_;
    QTextBlockFormat blockFormat_;
    bool empty_ = true;
};
