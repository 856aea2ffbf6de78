/*
 * Puts a page-fit question to the user in a modal dialog and returns pfOK or pfOther. The asker
 * builds the dialog from the question's texts over its parent, and both buttons end it with
 * done(), so that exec() hands back the answer itself. Cancelling goes through reject() and comes
 * out as pfOther.
 */
#include "dialogs/page_fit_dialog.h"

#include "widgets/dialog_look.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

constexpr Colour FormColour = 0xC0C0C0;
constexpr Colour LabelColour = 0xFFFFFF;

QLabel* WhiteLabel(const char* name, const std::string& text, QWidget* parent)
{
    auto* label = new QLabel(QString::fromStdString(text), parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    label->setAutoFillBackground(true);
    label->setMargin(6);
    SetWidgetColour(label, LabelColour);
    return label;
}

} // namespace

TLayoutconfirm4::TLayoutconfirm4(const PageFitQuestion& question, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::CustomizeWindowHint)
{
    setWindowTitle("SV Scan");
    setObjectName("TLayoutconfirm4");

    label1_ = WhiteLabel("Label1", question.label1, this);
    label2_ = WhiteLabel("Label2", question.label2, this);
    ok_ = new QPushButton(QString::fromStdString(question.okText), this);
    ok_->setObjectName("OKBtn");
    ok_->setDefault(true);
    other_ = new QPushButton(QString::fromStdString(question.otherText), this);
    other_->setObjectName("butMeDo");
    // Without auto-default, Enter gives OK even while this button has the focus.
    other_->setAutoDefault(false);
    connect(ok_, &QPushButton::clicked, this, [this] { done(pfOK); });
    connect(other_, &QPushButton::clicked, this, [this] { done(pfOther); });

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(ok_);
    buttons->addWidget(other_);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(label1_);
    layout->addWidget(label2_);
    layout->addLayout(buttons);
    ApplyDialogLook(this);
    // The dialog's own colours follow the common look, so that they have the last word.
    SetWidgetColour(this, FormColour);
    SetWidgetColour(label1_, LabelColour);
    SetWidgetColour(label2_, LabelColour);
}

// Closing the window comes through here too, so it does not return QDialog's own Rejected.
void TLayoutconfirm4::reject()
{
    done(pfOther);
}

int DialogPageFitAsker::AskPageFit(const PageFitQuestion& question)
{
    TLayoutconfirm4 dialog(question, parent_);
    return dialog.exec();
}
