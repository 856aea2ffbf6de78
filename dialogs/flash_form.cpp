/*
 * Shows a message in a window that does not block its caller, then hides it by a single-shot
 * timer. Flash sets the text and shows the window, and the resulting show event starts the
 * countdown. No timer call stands in Flash itself, which is why a second message leaves a running
 * countdown alone.
 */
#include "dialogs/flash_form.h"

#include "widgets/dialog_look.h"
#include "widgets/qt_message_boxes.h"

#include <QFrame>
#include <QLabel>
#include <QShowEvent>
#include <QTimer>
#include <QVBoxLayout>

TFlashform::TFlashform(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint)
{
    setWindowTitle("Information");
    setObjectName("TFlashform");
    setModal(false);

    paninfo_ = new QFrame(this);
    paninfo_->setObjectName("paninfo");
    paninfo_->setFrameShape(QFrame::Panel);
    paninfo_->setFrameShadow(QFrame::Sunken);
    labinfo_ = new QLabel(paninfo_);
    labinfo_->setObjectName("labinfo");
    labinfo_->setAlignment(Qt::AlignCenter);
    labinfo_->setWordWrap(true);
    auto* panelLayout = new QVBoxLayout(paninfo_);
    panelLayout->addWidget(labinfo_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(paninfo_);
    resize(320, 120);

    timer1_ = new QTimer(this);
    timer1_->setObjectName("Timer1");
    timer1_->setSingleShot(true);
    timer1_->setInterval(ShowMs);
    // Hiding rather than deleting keeps the window ready for the next message.
    connect(timer1_, &QTimer::timeout, this, &QWidget::hide);

    ApplyDialogLook(this);
    SetWidgetColour(paninfo_, 0xFFFFFF);
}

void TFlashform::SetMessage(const std::string& text)
{
    labinfo_->setText(DisplayText(text));
}

void TFlashform::Flash(const std::string& text)
{
    FlashWindow::Flash(text);
    SetMessage(text);
    show();
    // show() does nothing for a window already visible, so raise() is what brings it to the front
    // then.
    raise();
}

void TFlashform::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Only a real showing counts: a window that is already up keeps its time.
    if (!event->spontaneous())
        timer1_->start();
}
