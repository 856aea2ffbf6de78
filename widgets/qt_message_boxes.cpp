/*
 * Carries out the model's message-box calls with Qt windows, turning single-byte text into Qt text
 * on the way in and button choices into mr codes on the way out. Questions and warnings run as
 * modal boxes on the stack and return once answered. Notices, page checks and the problem list
 * reuse windows that are kept and refilled, while a print run gets a new box. Long work holds a
 * small progress handle and has to poll its Cancelled(), which is also where Qt gets to deliver
 * the clicks.
 */
#include "widgets/qt_message_boxes.h"

#include "widgets/dialog_look.h"
#include "widgets/modal_windows.h"
#include "widgets/popup_help.h"
#include "widgets/program_values.h"
#include "widgets/window_frame.h"
#include "model/strings.h"
#include "model/utilities.h"

#include <QApplication>
#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

// The way back from DisplayText for typed text. The size is passed on, so a zero byte does not cut
// the text short; line breaks stay as plain line feeds.
std::string BoxesFromDisplay(const QString& text)
{
    QByteArray bytes = text.toLatin1();
    return std::string(bytes.constData(), std::size_t(bytes.size()));
}

// The length is tested first so that the two indexes are in range. Only two letters count: "ok"
// and "Okay" both pass, "O" and "" do not.
bool BoxesBeginWithOK(const std::string& text)
{
    return text.size() >= 2 && (text[0] == 'O' || text[0] == 'o') && (text[1] == 'K' || text[1] == 'k');
}

QPixmap BoxesTickPixmap()
{
    QPixmap pixmap(32, 32);
    // A new pixmap has undefined contents, so it is cleared before the tick is drawn.
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    // The round pen of width 5 reaches 2.5 pixels beyond the path: x from 5 to 27 covers 2.5 to
    // 29.5, which stays within the 32 pixels.
    painter.setPen(QPen(QColor(0, 150, 0), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    QPainterPath path;
    path.moveTo(5, 17);
    path.lineTo(13, 25);
    path.lineTo(27, 7);
    painter.drawPath(path);
    return pixmap;
}

// Gauges take the dialog colour darkened by a half.
void BoxesTintGauge(QProgressBar* gauge, QWidget* dialog)
{
    // The colour is read from the dialog's palette at this moment, so callers run ApplyDialogLook
    // first and tint again whenever the look is applied anew.
    QPalette palette = gauge->palette();
    palette.setColor(QPalette::Highlight,
                     ToQColor(DarkenColour(FromQColor(dialog->palette().color(QPalette::Window)), 0.5)));
    gauge->setPalette(palette);
}

QPushButton* BoxesAddButton(QHBoxLayout* row, const char* caption, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromLatin1(caption), parent);
    // Push buttons in a QDialog are auto-default unless told otherwise, and would then take over
    // the Enter key when focused. Only a button given setDefault is to answer it.
    button->setAutoDefault(false);
    row->addWidget(button);
    return button;
}

} // namespace

// Built from pointer and length, so embedded zero bytes survive.
QString DisplayText(const std::string& text)
{
    QString shown = QString::fromLatin1(text.data(), qsizetype(text.size()));
    // The pair has to go before the lone carriage return: the other way round "a\r\nb" would
    // become "a\n\nb", with an empty line between.
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    shown.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return shown;
}

// Reports the press itself, not the release, and for whichever mouse button. The base class
// handles the event first, so a slot that closes the window runs last.
void ClickableLabel::mousePressEvent(QMouseEvent* event)
{
    QLabel::mousePressEvent(event);
    emit clicked();
}

// ---------------------------------------------------------------------------

Twarnbox::Twarnbox(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle("Warning");
    setModal(true);
    auto* layout = new QVBoxLayout(this);

    auto* messageRow = new QHBoxLayout;
    auto* icon = new QLabel(this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    icon->setAlignment(Qt::AlignTop);
    messageRow->addWidget(icon);
    Label2 = new QLabel(this);
    Label2->setWordWrap(true);
    Label2->setMinimumWidth(320);
    messageRow->addWidget(Label2, 1);
    layout->addLayout(messageRow);

    auto* checkRow = new QHBoxLayout;
    // A QCheckBox does not wrap its own caption, so the box has no text and a wrapping label
    // stands beside it. Clicking that label toggles the box, as a caption would.
    cbnotagain = new QCheckBox(this);
    checkRow->addWidget(cbnotagain, 0, Qt::AlignTop);
    Label1 = new ClickableLabel(
        QString::fromLatin1("I'm fed up with seeing this particular message. Don't show it to me again."), this);
    Label1->setWordWrap(true);
    checkRow->addWidget(Label1, 1);
    layout->addLayout(checkRow);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    bbOK = BoxesAddButton(buttons, "&OK", this);
    bbOK->setDefault(true);
    bbcancel = BoxesAddButton(buttons, "&Cancel", this);
    bbExplain = BoxesAddButton(buttons, "Explain", this);
    layout->addLayout(buttons);

    connect(Label1, &ClickableLabel::clicked, cbnotagain, &QCheckBox::toggle);
    // The mr code given to done() is what exec() returns to WarnOnce.
    connect(bbOK, &QPushButton::clicked, this, [this] { done(mrOK); });
    connect(bbcancel, &QPushButton::clicked, this, [this] { done(mrCancel); });
    connect(bbExplain, &QPushButton::clicked, this, [this] { StartHelpMode(this); });

    // The box opens with the keys on its default button, as a message box
    // does, not on the first control: a key typed on after the command
    // that asked (Space after Ctrl+Z) must not switch the message off.
    bbOK->setFocus();

    ApplyDialogLook(this);
    ClearDontShowAgain();
}

// Replaces the text on show with the one from the string table. A caller with its own wording
// calls SetMessage afterwards.
void Twarnbox::SetMessageId(int id)
{
    messageId_ = id;
    SetMessage(LoadStr(id));
}

void Twarnbox::SetMessage(const std::string& text)
{
    Label2->setText(DisplayText(text));
}

void Twarnbox::ShowCancel(bool show)
{
    // Kept as a flag of its own because reject() must know whether Cancel is offered.
    withCancel_ = show;
    bbcancel->setVisible(show);
}

// Any value without a case leaves the title as it is.
void Twarnbox::SetCaptionKind(int kind)
{
    switch (kind) {
    case 0:
        setWindowTitle("Warning");
        break;
    case 2:
        setWindowTitle("Information");
        break;
    case 3:
        setWindowTitle("Confirmation");
        break;
    default:
        break;
    }
}

bool Twarnbox::DontShowAgain() const
{
    return cbnotagain->isChecked();
}

void Twarnbox::ClearDontShowAgain()
{
    cbnotagain->setChecked(false);
}

// Overridden because the base class would end the box with Rejected whichever buttons it has; here
// the result is one of the mr codes.
void Twarnbox::reject()
{
    // Esc and the window's close button: Cancel when there is one, else OK.
    done(withCancel_ ? mrCancel : mrOK);
}

// ---------------------------------------------------------------------------

Tinfosimple::Tinfosimple(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle("Information");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    labmessage = new QLabel(this);
    labmessage->setWordWrap(true);
    labmessage->setMinimumWidth(260);
    layout->addWidget(labmessage);
    auto* row = new QHBoxLayout;
    labactivity = new QLabel(this);
    row->addWidget(labactivity, 1);
    Image1 = new ClickableLabel(this);
    // The tick stays hidden until SetActivity receives a text that begins with OK.
    Image1->setPixmap(BoxesTickPixmap());
    Image1->hide();
    row->addWidget(Image1, 0, Qt::AlignHCenter);
    layout->addLayout(row);

    Timer1 = new QTimer(this);
    // One timeout closes the window; ArmTimer decides for each notice whether the timer runs at
    // all.
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &QWidget::close);
    connect(Image1, &ClickableLabel::clicked, this, &QWidget::close);
    ApplyDialogLook(this);
}

void Tinfosimple::SetMessage(const std::string& text)
{
    labmessage->setText(DisplayText(text));
}

// To be called before ShowNow: the stored text decides in ArmTimer whether the window closes by
// itself, and the attribute set below matters only at the moment the window is shown.
void Tinfosimple::SetActivity(const std::string& text)
{
    activity_ = text;
    labactivity->setText(DisplayText(text));
    bool ok = BoxesBeginWithOK(text);
    // Exactly one of the two is visible: the text while something is going on, the tick once it is
    // OK.
    labactivity->setVisible(!ok);
    Image1->setVisible(ok);
    // A notice that closes itself needs no key: the keys stay where they
    // were (with the score window).
    setAttribute(Qt::WA_ShowWithoutActivating, ok);
}

// Showing a hidden window reaches ArmTimer through showEvent. A window already visible gets no new
// show event, so its timer is armed directly.
void Tinfosimple::ShowNow()
{
    if (isVisible())
        ArmTimer();
    else
        show();
    raise();
    // Painted at once, because the caller may go on working without returning to the event loop.
    repaint();
}

void Tinfosimple::ArmTimer()
{
    // Stopping first keeps an earlier countdown from closing a newer notice. With "OK" at 0 s and
    // "Printing" at 1 s the window stays open; another "OK" at 3 s closes it at 5 s.
    Timer1->stop();
    Timer1->setInterval(2000);
    if (BoxesBeginWithOK(activity_))
        Timer1->start();
}

void Tinfosimple::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ArmTimer();
}

// Whatever key is pressed closes the window. The event is not handed to QDialog, so Esc and Enter
// get no other treatment.
void Tinfosimple::keyPressEvent(QKeyEvent*)
{
    close();
}

// ---------------------------------------------------------------------------

TInfobox::TInfobox(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle(ProductName);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    Label1 = new QLabel(this);
    Label1->setWordWrap(true);
    Label1->setMinimumWidth(260);
    row->addWidget(Label1, 1);
    imalarm = new QLabel(this);
    imalarm->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(32, 32));
    imalarm->hide();
    row->addWidget(imalarm);
    layout->addLayout(row);
    Gauge = new QProgressBar(this);
    // The gauge counts in whole percent; QProgressBar ignores a value outside this range and keeps
    // the old one.
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    layout->addWidget(Gauge);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    bbCancel = BoxesAddButton(buttons, "&Cancel", this);
    layout->addLayout(buttons);
    connect(bbCancel, &QPushButton::clicked, this, [this] { CancelClicked(); });
    ApplyDialogLook(this);
    // Comes after ApplyDialogLook because the tint is taken from the dialog's own colour.
    BoxesTintGauge(Gauge, this);
}

void TInfobox::SetMessage(const std::string& text)
{
    Label1->setText(DisplayText(text));
    // Drawn immediately, so the text changes even while the work keeps the event loop waiting.
    Label1->repaint();
}

void TInfobox::SetPercent(int percent)
{
    Gauge->setValue(percent);
    RefreshGauge();
}

void TInfobox::RefreshGauge()
{
    Gauge->repaint();
}

// Each showing starts uncancelled. A cancel set before the box is shown would be lost here.
void TInfobox::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    Cancelled = false;
}

// Only records the wish and marks the box; the window stays open. The work stops when it next asks
// BoxesPrintProgress::Cancelled() and heeds the answer.
void TInfobox::CancelClicked()
{
    Cancelled = true;
    imalarm->show();
    // The red must not be painted over by the tiled texture.
    delete findChild<QObject*>("dialogLookPainter", Qt::FindDirectChildrenOnly);
    SetWidgetColour(this, 255);
    update();
}

// ---------------------------------------------------------------------------

TformProgress::TformProgress(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle("Progress");
    auto* layout = new QVBoxLayout(this);
    Labprogress = new QLabel(this);
    Labprogress->setMinimumWidth(300);
    layout->addWidget(Labprogress);
    label2 = new QLabel(this);
    layout->addWidget(label2);
    Gauge = new QProgressBar(this);
    Gauge->setRange(0, 100);
    Gauge->setValue(0);
    layout->addWidget(Gauge);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    bbAbort = BoxesAddButton(buttons, "Abort!", this);
    layout->addLayout(buttons);
    // Sets a flag and leaves the window open; the running check finds it through
    // BoxesCheckProgress::Cancelled().
    connect(bbAbort, &QPushButton::clicked, this, [this] { AbortFlag = true; });
    ApplyDialogLook(this);
    BoxesTintGauge(Gauge, this);
}

void TformProgress::SetText(const std::string& text)
{
    Labprogress->setText(DisplayText(text));
    Labprogress->repaint();
}

void TformProgress::SetPercent(int percent)
{
    Gauge->setValue(percent);
    Gauge->repaint();
}

// Unlike SetText this does not repaint at once: the new detail appears when Qt next handles
// events, for instance in Cancelled().
void TformProgress::SetDetail(const std::string& text)
{
    label2->setText(DisplayText(text));
}

void TformProgress::EnableAbort(bool enabled)
{
    bbAbort->setEnabled(enabled);
}

// The window is made once and shown again for later checks, so each showing takes up the current
// look, tints the gauge from it and drops the abort of the run before.
void TformProgress::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    ApplyDialogLook(this);
    BoxesTintGauge(Gauge, this);
    AbortFlag = false;
    unsetCursor();
}

// ---------------------------------------------------------------------------

TErrorlistForm::TErrorlistForm(QWidget* parent)
    : QDialog(parent)
{
    setWindowTitle("Possible problems");
    auto* layout = new QVBoxLayout(this);
    auto* panel = new QFrame(this);
    panel->setFrameShape(QFrame::StyledPanel);
    auto* panelLayout = new QVBoxLayout(panel);
    laberrorcount = new QLabel("Error count", panel);
    panelLayout->addWidget(laberrorcount);
    panelLayout->addWidget(new QLabel("To see an error, click it and select Show", panel));
    panelLayout->addWidget(new QLabel("To erase the error marks, press F5 (Page>Redraw)", panel));
    layout->addWidget(panel);
    Memo1 = new QPlainTextEdit(this);
    Memo1->setReadOnly(true);
    layout->addWidget(Memo1, 1);
    auto* buttons = new QHBoxLayout;
    bbShow = BoxesAddButton(buttons, "&Show", this);
    bbPrint = BoxesAddButton(buttons, "&Print list", this);
    bbExplain = BoxesAddButton(buttons, "Explain", this);
    buttons->addStretch(1);
    bbClose = BoxesAddButton(buttons, "&Close", this);
    layout->addLayout(buttons);
    connect(bbExplain, &QPushButton::clicked, this, [this] { StartHelpMode(this); });
    connect(bbClose, &QPushButton::clicked, this, &QWidget::close);
    // An explicit position also keeps QDialog from centring the window over its parent when it is
    // shown.
    move(0, 0);
    ApplyDialogLook(this);
}

// Replaces the whole list and its count; an empty list shows "Error count: 0" over an empty box. A
// problem whose text holds line breaks takes several lines but counts once.
void TErrorlistForm::SetProblems(const std::vector<std::string>& problems)
{
    laberrorcount->setText(QString("Error count: %1").arg(problems.size()));
    QStringList lines;
    for (const std::string& line : problems)
        lines << DisplayText(line);
    Memo1->setPlainText(lines.join('\n'));
}

// ---------------------------------------------------------------------------

namespace {

// The handle for one print run. Its box deletes itself when closed, which may happen before the
// run ends; the QPointer then turns null, the calls do nothing and the run counts as cancelled.
class BoxesPrintProgress : public ProgressBox {
public:
    BoxesPrintProgress(QWidget* parent, const std::string& caption)
        : box_(new TInfobox(parent))
    {
        box_->setAttribute(Qt::WA_DeleteOnClose);
        if (!caption.empty())
            box_->setWindowTitle(DisplayText(caption));
        // Modality has to be set before show(), since a change on a visible window has no effect
        // until it is hidden and shown again.
        box_->setWindowModality(Qt::ApplicationModal);
        box_->show();
    }
    ~BoxesPrintProgress() override
    {
        if (box_)
            box_->close();
    }
    void SetText(const std::string& text) override
    {
        if (box_)
            box_->SetMessage(text);
    }
    // TInfobox has no line for details, so they are dropped.
    void SetDetail(const std::string&) override {}
    void SetPercent(int percent) override
    {
        if (box_)
            box_->SetPercent(percent);
    }
    // Clicks on Cancel are delivered by processEvents, so work that does not call this regularly
    // cannot be cancelled. Other pending events run here too, so the caller's data must be in a
    // consistent state.
    bool Cancelled() override
    {
        QCoreApplication::processEvents();
        return !box_ || box_->Cancelled;
    }
    void SetCancelled(bool cancelled) override
    {
        if (box_)
            box_->Cancelled = cancelled;
    }
    void EnableCancel(bool enabled) override
    {
        if (box_)
            box_->bbCancel->setEnabled(enabled);
    }

private:
    QPointer<TInfobox> box_;
};

// The handle for one page check. It borrows the shared progress window and only hides it at the
// end, so the next check can use it again.
class BoxesCheckProgress : public ProgressBox {
public:
    BoxesCheckProgress(TformProgress* form, const std::string& caption)
        : form_(form)
    {
        // The window may still carry the title of an earlier check, so an empty caption sets the
        // standard one again.
        form_->setWindowTitle(caption.empty() ? QString("Progress") : DisplayText(caption));
        form_->setWindowModality(Qt::ApplicationModal);
        // Showing the hidden window clears its abort flag through showEvent.
        form_->show();
    }
    ~BoxesCheckProgress() override
    {
        if (form_)
            form_->hide();
    }
    void SetText(const std::string& text) override
    {
        if (form_)
            form_->SetText(text);
    }
    void SetDetail(const std::string& text) override
    {
        if (form_)
            form_->SetDetail(text);
    }
    void SetPercent(int percent) override
    {
        if (form_)
            form_->SetPercent(percent);
    }
    // Handles waiting events before reading the flag, so a click on Abort made during the last
    // stretch of work counts at once.
    bool Cancelled() override
    {
        QCoreApplication::processEvents();
        return !form_ || form_->Aborted();
    }
    void SetCancelled(bool cancelled) override
    {
        if (form_)
            form_->SetAborted(cancelled);
    }
    void EnableCancel(bool enabled) override
    {
        if (form_)
            form_->EnableAbort(enabled);
    }

private:
    QPointer<TformProgress> form_;
};

// Used to pick the default button. A code without a button gives NoButton, which is zero and so
// matches none of those shown.
QMessageBox::StandardButton BoxesButtonOf(int result)
{
    switch (result) {
    case mrOK:
        return QMessageBox::Ok;
    case mrCancel:
        return QMessageBox::Cancel;
    case mrYes:
        return QMessageBox::Yes;
    case mrNo:
        return QMessageBox::No;
    case mrAbort:
        return QMessageBox::Abort;
    default:
        return QMessageBox::NoButton;
    }
}

// Anything that is not one of the four listed buttons comes back as mrCancel, the answer that
// agrees to nothing.
int BoxesResultOf(int button)
{
    switch (button) {
    case QMessageBox::Ok:
        return mrOK;
    case QMessageBox::Yes:
        return mrYes;
    case QMessageBox::No:
        return mrNo;
    case QMessageBox::Abort:
        return mrAbort;
    default:
        return mrCancel;
    }
}

} // namespace

QtMessageBoxes::QtMessageBoxes(QWidget* frame)
    : QObject(frame)
    , frame_(frame)
{
    // Both windows are children of the frame, which deletes them. The problem window stays null
    // until ProblemList needs it.
    infosimple_ = new Tinfosimple(frame);
    formProgress_ = new TformProgress(frame);
}

QtMessageBoxes::~QtMessageBoxes()
{
    // Uninstalls itself only while it is still the one installed, so another that has taken its
    // place stays.
    if (GetMessageBoxes() == this)
        SetMessageBoxes(nullptr);
    // Without a frame the windows have no parent to delete them. The problem window may never have
    // been made; deleting null does nothing.
    if (!frame_) {
        delete infosimple_;
        delete formProgress_;
        delete errorList_;
    }
}

QWidget* QtMessageBoxes::Owner() const
{
    QWidget* owner = DialogOwner();
    return owner ? owner : frame_;
}

void QtMessageBoxes::Show(MessageKind kind, const std::string& caption, const std::string& text)
{
    // Kinds without a case below show no icon.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    if (kind == MessageKind::Error)
        icon = QMessageBox::Critical;
    else if (kind == MessageKind::Information)
        icon = QMessageBox::Information;
    else if (kind == MessageKind::Warning)
        icon = QMessageBox::Warning;
    QMessageBox box(icon, DisplayText(caption), DisplayText(text), QMessageBox::Ok, Owner());
    FitMessageBoxTitle(box);
    box.exec();
}

int QtMessageBoxes::Ask(const std::string& caption, const std::string& text, QuestionButtons buttons,
                        int defaultResult)
{
    // OK and Cancel serve for every button set not named below.
    QMessageBox::StandardButtons shown = QMessageBox::Ok | QMessageBox::Cancel;
    if (buttons == QuestionButtons::YesNo)
        shown = QMessageBox::Yes | QMessageBox::No;
    else if (buttons == QuestionButtons::YesNoCancel || buttons == QuestionButtons::YesDontCloseNo)
        shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
    else if (buttons == QuestionButtons::OKAbort)
        shown = QMessageBox::Ok | QMessageBox::Abort;
    else if (buttons == QuestionButtons::YesAbort)
        shown = QMessageBox::Yes | QMessageBox::Abort;
    else if (buttons == QuestionButtons::YesNoAbort)
        shown = QMessageBox::Yes | QMessageBox::No | QMessageBox::Abort;
    QMessageBox box(QMessageBox::Question, DisplayText(caption), DisplayText(text), shown, Owner());
    // The three standard buttons get new captions but keep their identities, so "Don't close"
    // comes back as mrCancel, and Esc gives the same answer.
    if (buttons == QuestionButtons::YesDontCloseNo) {
        box.button(QMessageBox::Yes)->setText("&Yes");
        box.button(QMessageBox::No)->setText("&No");
        box.button(QMessageBox::Cancel)->setText("&Don't close");
        box.setEscapeButton(QMessageBox::Cancel);
    }
    // The default is set only when its button is shown. Asking for mrCancel in a Yes/No box gives
    // zero here, and the choice is left to Qt.
    if (QMessageBox::StandardButton button = BoxesButtonOf(defaultResult); shown & button)
        box.setDefaultButton(button);
    FitMessageBoxTitle(box);
    return BoxesResultOf(box.exec());
}

WarnOnceAnswer QtMessageBoxes::WarnOnce(const WarnOnceRequest& request)
{
    Twarnbox box(Owner());
    box.ShowCancel(request.withCancel);
    // The id brings in the string-table text, which the request's own text then replaces; in the
    // other order the request's text would be lost.
    box.SetMessageId(request.id);
    box.SetMessage(request.text);
    box.setWindowTitle(DisplayText(request.caption));
    int result = box.exec();
    // The tick in the box is reported whichever button was pressed, so the caller may get Cancel
    // together with "don't show again".
    return {result == mrCancel ? int(mrCancel) : int(mrOK), box.DontShowAgain()};
}

bool QtMessageBoxes::InputQuery(const std::string& caption, const std::string& prompt, std::string& text)
{
    QInputDialog box(Owner());
    box.setWindowTitle(DisplayText(caption));
    box.setLabelText(DisplayText(prompt));
    box.setTextValue(DisplayText(text));
    // The box's layout sets its size from its contents: the text line is
    // what gets the room for the title.
    if (auto* edit = box.findChild<QLineEdit*>()) {
        // The layout adds its margins on both sides of the line, so they are taken off its width.
        // A title of 400 pixels with margins of 11 needs a line of 400 - 22 = 378.
        const int margins = 2 * box.style()->pixelMetric(QStyle::PM_LayoutLeftMargin);
        edit->setMinimumWidth(TitleWidth(box.windowTitle()) - margins);
    }
    if (box.exec() != QDialog::Accepted)
        return false;
    // Reached only after OK; on Cancel the caller's text is left untouched.
    text = BoxesFromDisplay(box.textValue());
    return true;
}

// One window serves all notices, so a new one replaces the last. Both texts go in before ShowNow,
// which acts on the activity.
void QtMessageBoxes::Notice(const std::string& message, const std::string& activity)
{
    infosimple_->SetMessage(message);
    infosimple_->SetActivity(activity);
    infosimple_->ShowNow();
}

// The caller owns the handle, and destroying it takes the window away. Checks share one window, so
// two such handles at a time would write into the same gauge; each other kind gets a box of its
// own.
std::unique_ptr<ProgressBox> QtMessageBoxes::OpenProgress(ProgressKind kind, const std::string& caption)
{
    if (kind == ProgressKind::Checking)
        return std::make_unique<BoxesCheckProgress>(formProgress_, caption);
    return std::make_unique<BoxesPrintProgress>(frame_, caption);
}

void QtMessageBoxes::ProblemList(const std::vector<std::string>& problems)
{
    // Its text box lays out a document with the fonts: made when first
    // needed rather than before the first page is on the screen.
    if (!errorList_)
        errorList_ = new TErrorlistForm(frame_);
    errorList_->SetProblems(problems);
    errorList_->show();
    // show() does nothing for a window already open, so it is raised as well in case others cover
    // it.
    errorList_->raise();
}
