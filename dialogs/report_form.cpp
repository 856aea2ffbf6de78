/*
 * Shows lines of plain text in a read-only memo inside a modal window. Each override that fills,
 * styles or shows the report first calls its ReportWindow counterpart and then brings the memo in
 * line, so that base and widget stay in step. ShowModal() comes last, since it returns only once
 * the window is closed.
 */
#include "dialogs/report_form.h"

#include "widgets/dialog_look.h"
#include "widgets/qt_message_boxes.h"

#include <QFont>
#include <QFrame>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr int ReportMemoFontPixels = 13;

} // namespace

TReportform::TReportform(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setWindowTitle("Reporting");
    setObjectName("TReportform");

    auto* panel = new QFrame(this);
    panel->setObjectName("Panel1");
    panel->setFrameShape(QFrame::Panel);
    panel->setFrameShadow(QFrame::Raised);
    memo_ = new QPlainTextEdit(panel);
    memo_->setObjectName("Memo");
    memo_->setReadOnly(true);
    memo_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memo_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont font("Arial");
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(ReportMemoFontPixels);
    memo_->setFont(font);

    bbOK_ = new QPushButton("&OK", panel);
    bbOK_->setObjectName("bbOK");
    bbOK_->setDefault(true);
    connect(bbOK_, &QPushButton::clicked, this, &QDialog::accept);

    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    buttonRow->addWidget(bbOK_);
    auto* panelLayout = new QVBoxLayout(panel);
    panelLayout->addWidget(memo_, 1);
    panelLayout->addLayout(buttonRow);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel);
    resize(520, 420);

    ApplyDialogLook(this);
    // Only the base needs telling here, since the memo was given its proportional Arial above.
    ReportWindow::SetFixedPitch(false);
}

void TReportform::Clear(const std::string& caption)
{
    ReportWindow::Clear(caption);
    memo_->clear();
    setWindowTitle(DisplayText(caption));
}

void TReportform::AddLine(const std::string& text)
{
    ReportWindow::AddLine(text);
    memo_->appendPlainText(DisplayText(text));
}

void TReportform::SetFontSize(int size)
{
    ReportWindow::SetFontSize(size);
    // The base still gets a size of zero or less, but the memo keeps its font, because QFont takes
    // only positive point sizes.
    if (size <= 0)
        return;
    QFont font = memo_->font();
    font.setPointSize(size);
    memo_->setFont(font);
}

void TReportform::SetFixedPitch(bool fixed)
{
    ReportWindow::SetFixedPitch(fixed);
    // By name, as the score's fonts are: the machine's monospace alias may
    // be any face at all.
    QFont font(fixed ? "Courier New" : "Arial");
    font.setStyleHint(fixed ? QFont::TypeWriter : QFont::SansSerif);
    font.setFixedPitch(fixed);
    // The size stays whatever it was.
    const QFont old = memo_->font();
    // A QFont carries either a pixel or a point size, and the unset one reads -1. The initial 13
    // pixels are carried over as pixels; after SetFontSize(10) the pixel size is -1 and 10 points
    // are carried over.
    if (old.pixelSize() > 0)
        font.setPixelSize(old.pixelSize());
    else
        font.setPointSizeF(old.pointSizeF());
    memo_->setFont(font);
}

void TReportform::ShowModal()
{
    ReportWindow::ShowModal();
    // Brings the first line into view, as appending may have scrolled the memo to its end.
    memo_->moveCursor(QTextCursor::Start);
    exec();
}

void TReportform::reject()
{
    // Esc and the window's close box close the report as OK does.
    accept();
}
