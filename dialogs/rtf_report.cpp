/*
 * Builds a formatted report in a read-only editor, shows it and prints it. The setters for font,
 * alignment and indents keep current formats, which AddLine() gives to the paragraphs it writes,
 * so they have to be called before the text they are meant for. The window's size comes from the
 * frame settings at construction and goes back to them in done(). Print() works on the printer
 * obtained through SetPrinters() and names the job from the last caption.
 */
#include "dialogs/rtf_report.h"

#include "model/frame.h"
#include "model/messages.h"
#include "model/time_text.h"
#include "render/gui/printer_metrics.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/qt_message_boxes.h"
#include "widgets/window_frame.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>

namespace {
namespace rtf_detail {

const char* const NoPrinterText = "There is no printer driver defined on this computer.\n\nUnable to print.";

TRTFReport::PrintDialogRunner g_printDialog;

QTextCharFormat FormatOf(const RichFont& font)
{
    QTextCharFormat format;
    format.setFontFamilies({QString::fromStdString(font.name)});
    // A size of zero or less becomes 1, so the format always holds a positive point size.
    format.setFontPointSize(std::max(font.size, 1));
    format.setFontWeight(font.style & rsBold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(font.style & rsItalic);
    format.setFontUnderline(font.style & rsUnderline);
    format.setForeground(ToQColor(font.colour));
    return format;
}

} // namespace rtf_detail
} // namespace

TRTFReport::TRTFReport(FrameSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      settings_(settings)
{
    setWindowTitle("Report");
    setObjectName("TRTFReport");

    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Sunken);
    richEd_ = new QTextEdit(panel);
    richEd_->setObjectName("RichEd");
    richEd_->setReadOnly(true);
    richEd_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(2, 2, 2, 2);
    panelLayout->addWidget(richEd_);

    // Reports are printed, not exported: Export stays disabled.
    auto* exportButton = NamedButton("bbExport", "&Export", this);
    exportButton->setEnabled(false);
    bbPrint_ = NamedButton("bbPrint", "&Print", this);
    auto* close = NamedButton("BitBtn3", "&Close", this);
    close->setDefault(true);
    connect(bbPrint_, &QPushButton::clicked, this, [this] { Print(); });
    // Close leads through reject() to done(), which is where the window's size is saved.
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    richEd_->setWhatsThis("The report. Scroll through it here, or print it.");
    bbPrint_->setWhatsThis("Prints the report on the printer chosen for the score.");

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(exportButton);
    buttons->addWidget(bbPrint_);
    buttons->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);

    setMinimumSize(MinWidth, MinHeight);
    // The caption names the score's file and may be as long as its path:
    // the title bar shortens it, the window keeps its own size.
    LeaveTitleToTitleBar(*this);
    // Each side is raised to its minimum on its own: a stored 300 by 600 opens as 400 by 600.
    remembered_ = QSize(std::max(settings.RtfFormWidth, MinWidth), std::max(settings.RtfFormHeight, MinHeight));
    resize(remembered_);
    // Both formats start out equal; SetDefaultFont() takes a difference between them to mean that
    // a font was selected.
    defaultFormat_ = rtf_detail::FormatOf(RichFont{});
    charFormat_ = defaultFormat_;
    ApplyDialogLook(this);
}

// Drops the selected font, alignment and indents along with the text, but keeps the default font
// and the caption.
void TRTFReport::Clear()
{
    richEd_->clear();
    charFormat_ = defaultFormat_;
    blockFormat_ = QTextBlockFormat();
    empty_ = true;
}

void TRTFReport::SetDefaultFont(const RichFont& font)
{
    // Must be worked out before the default is replaced. Text still using the old default follows
    // the new one, while a different font set by SetSelFont() stays.
    const bool own = charFormat_ != defaultFormat_;
    defaultFormat_ = rtf_detail::FormatOf(font);
    richEd_->document()->setDefaultFont(defaultFormat_.font());
    if (!own)
        charFormat_ = defaultFormat_;
}

void TRTFReport::SetSelFont(const RichFont& font) { charFormat_ = rtf_detail::FormatOf(font); }

void TRTFReport::AddLine(const std::string& text)
{
    QString lines = DisplayText(text);
    // The pair goes first, or "\r\n" would turn into two breaks. "a\r\nb\r" becomes "a\nb\n",
    // loses its last break and gives two paragraphs.
    lines.replace("\r\n", "\n");
    lines.replace('\r', '\n');
    // Only one closing break is dropped, so "a\n\n" still ends in an empty paragraph. An empty
    // text also gives one empty paragraph.
    if (lines.endsWith('\n'))
        lines.chop(1);
    QTextCursor cursor(richEd_->document());
    cursor.movePosition(QTextCursor::End);
    for (const QString& line : lines.split('\n')) {
        // A QTextDocument has one block even when empty. The first line formats that block, as
        // inserting another would leave a blank paragraph on top.
        if (empty_) {
            cursor.setBlockFormat(blockFormat_);
            cursor.setBlockCharFormat(charFormat_);
            empty_ = false;
        } else {
            cursor.insertBlock(blockFormat_, charFormat_);
        }
        cursor.insertText(line, charFormat_);
    }
}

void TRTFReport::SetAlignment(int alignment)
{
    // Any value other than raRight and raCentre aligns left.
    blockFormat_.setAlignment(alignment == raRight    ? Qt::AlignRight
                              : alignment == raCentre ? Qt::AlignHCenter
                                                      : Qt::AlignLeft);
}

void TRTFReport::SetFirstIndent(int indent)
{
    blockFormat_.setTextIndent(indent);
    // Without a left margin only the first line is indented; wrapped lines start at the edge.
    blockFormat_.setLeftMargin(0);
}

void TRTFReport::SetRightIndent(int indent) { blockFormat_.setRightMargin(indent); }

void TRTFReport::SetCaption(const std::string& caption)
{
    caption_ = caption;
    setWindowTitle(DisplayText(caption));
}

std::string TRTFReport::JobTitle(const std::string& caption, const std::string& when)
{
    return caption + " on " + when;
}

void TRTFReport::SetPrintDialogRunner(PrintDialogRunner runner) { rtf_detail::g_printDialog = std::move(runner); }

bool TRTFReport::Print()
{
    QPrinter* printer = printers_ ? printers_->Printer() : nullptr;
    // A non-null printer implies that printers_ is set, so the second test can use it.
    if (!printer || !printers_->PrinterInstalled()) {
        ErrorBox(rtf_detail::NoPrinterText);
        return false;
    }
    if (rtf_detail::g_printDialog) {
        if (!rtf_detail::g_printDialog(*printer))
            return false;
    } else {
        QPrintDialog dialog(printer, this);
        if (dialog.exec() != QDialog::Accepted)
            return false;
    }
    // Set after the dialog closes, so time spent in the dialog does not make the job's title out
    // of date.
    printer->setDocName(QString::fromStdString(JobTitle(caption_, DateTimeText())));
    richEd_->document()->print(printer);
    return true;
}

void TRTFReport::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // The cursor moves first, because moving it can itself scroll the view.
    richEd_->moveCursor(QTextCursor::Start);
    richEd_->verticalScrollBar()->setValue(0);
}

// accept() and reject() both end here, so the size is stored however the dialog is closed.
void TRTFReport::done(int result)
{
    settings_.RtfFormWidth = width();
    settings_.RtfFormHeight = height();
    QDialog::done(result);
}
