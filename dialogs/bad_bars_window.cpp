/*
 * Lists the bars in the shared BadBarList and lets the user pick one to show, or print the list.
 * FillFromList writes one text line per entry, and from then on a line number is the key back into
 * BadBarList, so the text and that list have to stay in step. Clicks, keys and double clicks end
 * in ChooseLine, which keeps the stave and bar of the choice; ShowChosen hands them to the onShow
 * callback. Forget clears the choice, and UpdateButtons derives the state of the buttons from the
 * choice and the text.
 */
#include "dialogs/bad_bars_window.h"

#include "model/curve_chains.h"
#include "playback/bar_check.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/popup_help.h"
#include "widgets/window_frame.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextBlock>
#include <QTextCursor>
#include <QVBoxLayout>

Tbadbarform::Tbadbarform(QWidget* parent)
    : QDialog(parent, Qt::Tool | Qt::WindowStaysOnTopHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName("Tbadbarform");
    setWindowTitle("Possible problem bars");
    setModal(false);
    Label1_ = new QLabel(this);
    Label1_->setObjectName("Label1");
    Label2_ = new QLabel(this);
    Label2_->setObjectName("Label2");
    lab_ = new QLabel(this);
    lab_->setObjectName("lab");
    laberrorstring_ = new QLabel(this);
    laberrorstring_->setObjectName("laberrorstring");
    laberrorstring_->setAlignment(Qt::AlignCenter);
    labAborted_ = new QLabel("CHECKING PROCESS WAS ABORTED!", this);
    labAborted_->setObjectName("labAborted");
    labAborted_->setAlignment(Qt::AlignCenter);
    labAborted_->setVisible(false);
    memobarlist_ = new QPlainTextEdit(this);
    memobarlist_->setObjectName("memobarlist");
    memobarlist_->setReadOnly(true);
    memobarlist_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memobarlist_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memobarlist_->setWhatsThis("The bars whose notes do not add up to their time signature. Click a line and "
                               "choose Show to see the bar.");

    bbshow_ = NamedButton("bbshow", "&Show", this);
    bbPrint_ = NamedButton("bbPrint", "&Print list", this);
    bbcancel_ = NamedButton("bbcancel", "&Close", this);
    auto* explain = NamedButton("bbExplain", "Explain", this);
    bbshow_->setEnabled(false);
    bbPrint_->setEnabled(false);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bbshow_);
    buttons->addWidget(bbPrint_);
    buttons->addStretch();
    buttons->addWidget(bbcancel_);
    buttons->addWidget(explain);
    auto* layout = new QVBoxLayout(this);
    for (QWidget* w : {static_cast<QWidget*>(Label1_), static_cast<QWidget*>(Label2_), static_cast<QWidget*>(lab_)})
        layout->addWidget(w);
    layout->addWidget(memobarlist_, 1);
    layout->addWidget(laberrorstring_);
    layout->addWidget(labAborted_);
    layout->addLayout(buttons);

    // The caret's line is taken on every click and key, as a memo does.
    connect(memobarlist_, &QPlainTextEdit::cursorPositionChanged, this,
            [this] { ChooseLine(memobarlist_->textCursor().blockNumber()); });
    connect(memobarlist_, &QPlainTextEdit::textChanged, this, [this] { UpdateButtons(); });
    // Mouse events of a text edit go to its viewport, so the filter for double clicks has to sit
    // there and not on the edit itself.
    memobarlist_->viewport()->installEventFilter(this);
    connect(bbshow_, &QPushButton::clicked, this, [this] { ShowChosen(); });
    // The callback may be unset, in which case the button does nothing.
    connect(bbPrint_, &QPushButton::clicked, this, [this] {
        if (onPrint)
            onPrint(memobarlist_->toPlainText().split('\n', Qt::SkipEmptyParts));
    });
    connect(bbcancel_, &QPushButton::clicked, this, [this] {
        Forget();
        close();
    });
    connect(explain, &QPushButton::clicked, this, [this] { StartHelpMode(this); });
    KeepFramePlace(*this);
    ApplyDialogLook(this);
}

void Tbadbarform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (placed_)
        return;
    placed_ = true;
    PlaceFrameWhenShown(*this, ScreenTopLeft);
}

void Tbadbarform::ShowAborted(bool aborted)
{
    labAborted_->setVisible(aborted);
    update();
}

void Tbadbarform::SetErrorCount(const QString& text) { laberrorstring_->setText(text); }
void Tbadbarform::SetShowHint(const QString& text) { Label2_->setText(text); }
void Tbadbarform::SetEraseHint(const QString& text) { lab_->setText(text); }

// Besides the list this replaces the error count and the show hint, so texts of the caller's own
// have to be set after it. The "aborted" label is left alone and stays as ShowAborted last set it.
void Tbadbarform::FillFromList(const Score& score, std::uint8_t terminology)
{
    const QString bar = QString::fromStdString(BarWordLower(terminology));
    // BadBarList counts from 1 and the text lines from 0, so entry i becomes line i - 1.
    QStringList lines;
    for (int i = 1; i <= BadBarCount(); ++i)
        lines << QString::fromStdString(BadBarLine(score, BadBarList[std::size_t(i)], terminology));
    memobarlist_->setPlainText(lines.join('\n'));
    SetErrorCount(QString::fromStdString(BadBarCountText(BadBarCount())));
    Label1_->setText(QString("The following %1s had problems:").arg(bar));
    Label2_->setText(QString("To see a %1, click it and select 'Show'").arg(bar));
    // The choice of an earlier list is dropped first, so that an empty list leaves no stave and
    // bar behind and Show stays disabled.
    Forget();
    if (BadBarCount() > 0) {
        memobarlist_->setTextCursor(QTextCursor(memobarlist_->document()->findBlockByNumber(0)));
        // Called directly because the caret may already stand on the first line, and then no
        // cursor signal would come.
        ChooseLine(0);
    }
    memobarlist_->setFocus();
    UpdateButtons();
}

void Tbadbarform::ChooseLine(int line)
{
    if (line < 0 || line >= BadBarCount()) {
        Forget();
    } else {
        const TBadBarEntry& entry = BadBarList[std::size_t(line + 1)];
        stave_ = entry.stave;
        bar_ = entry.bar;
        // The whole line is selected, as the list shows its choice.
        const QTextBlock block = memobarlist_->document()->findBlockByNumber(line);
        QTextCursor cursor(block);
        cursor.movePosition(QTextCursor::EndOfBlock, QTextCursor::KeepAnchor);
        // Selecting the line moves the cursor, which would otherwise emit cursorPositionChanged
        // and enter this method again from within itself.
        const QSignalBlocker quiet(memobarlist_);
        memobarlist_->setTextCursor(cursor);
    }
    UpdateButtons();
}

// Goes by the enabled state of the button, so a double click that chose no bar does nothing.
void Tbadbarform::ShowChosen()
{
    if (bbshow_->isEnabled() && onShow)
        onShow(stave_, bar_);
}

// The choice is dropped before QDialog handles Escape by closing the window, as the Close button
// does too.
void Tbadbarform::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape)
        Forget();
    QDialog::keyPressEvent(event);
}

bool Tbadbarform::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == memobarlist_->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        ChooseLine(memobarlist_->cursorForPosition(static_cast<QMouseEvent*>(event)->pos()).blockNumber());
        ShowChosen();
        // The event stops here; passed on, the edit would select the word under the mouse in place
        // of the whole line.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void Tbadbarform::Forget()
{
    stave_ = -1;
    bar_ = -1;
    UpdateButtons();
}

// Has to run after each change of stave_ or of the text. Show needs a chosen bar, while printing
// needs only some text.
void Tbadbarform::UpdateButtons()
{
    bbPrint_->setEnabled(!memobarlist_->toPlainText().isEmpty());
    bbshow_->setEnabled(stave_ >= 0);
}
