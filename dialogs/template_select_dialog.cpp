/*
 * Offers the starting points for a new score and reports the choice through the dialog result and
 * the selected line. The list box shows only descriptions; the full lines stay in the shared
 * settings_.TemplateList, and a row number is an index into it. Showing the dialog or deleting a
 * template therefore goes through FillList, which sorts that list and refills the box together.
 * The wizard path builds the score itself and then closes with the same result as "No template".
 */
#include "dialogs/template_select_dialog.h"

#include "dialogs/system_wizard_dialog.h"
#include "files/system_wizard.h"
#include "files/templates.h"
#include "model/curve_chains.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/score_window.h"
#include "model/strings.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace {
namespace template_select_detail {

constexpr int sidDeleteTemplate = 832;
const char* const ChocolateText = "Milk chocolate or plain, filled or empty?";
const char* const CannotDeleteText = " cannot be deleted. Maybe it is marked Read Only or in use by another user?";

// The picture beside the list: a page of music, 80 by 100 pixels.
QPixmap TemplatePicture(const QColor& background)
{
    QPixmap picture(80, 100);
    picture.fill(background);
    QPainter painter(&picture);
    // The page leaves a margin of the background colour, 10 pixels at the sides and 5 at the top.
    painter.fillRect(10, 5, 60, 90, Qt::white);
    painter.setPen(QPen(Qt::black, 1));
    painter.drawRect(10, 5, 60, 90);
    for (int stave = 0; stave < 4; ++stave)
        for (int line = 0; line < 5; ++line) {
            const int y = 15 + stave * 20 + line * 2;
            painter.drawLine(16, y, 64, y);
        }
    return picture;
}

QPushButton* Button(const char* name, const char* caption, QWidget* parent)
{
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    // Qt makes push buttons in a dialog auto-default, so Enter would press whichever of them has
    // the focus, Delete included. With this off, Enter goes to the default button, which is OK.
    button->setAutoDefault(false);
    return button;
}

} // namespace template_select_detail
} // namespace

// The score, session and settings are held by reference and must outlive the dialog. The list
// stays empty until showEvent fills it.
TTemplateSelect::TTemplateSelect(Score& score, const EditSession& session, FrameSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      score_(score), session_(session), settings_(settings)
{
    using namespace template_select_detail;
    setWindowTitle("Scorvane Template Selection");
    setObjectName("TTemplateSelect");
    auto* label = new QLabel("Available templates", this);
    label->setObjectName("Label1");
    lbdescription_ = new QListWidget(this);
    lbdescription_->setObjectName("lbdescription");
    label->setBuddy(lbdescription_);
    // The double click has already made its row the current one, so accepting here gives the same
    // result as selecting the line and pressing OK.
    connect(lbdescription_, &QListWidget::itemDoubleClicked, this, [this] { accept(); });
    Image2_ = new QLabel(this);
    Image2_->setObjectName("Image2");
    Image2_->setFixedSize(80, 100);
    // QLabel has no double click signal, so eventFilter catches the event for the picture.
    Image2_->installEventFilter(this);

    bbOK_ = Button("bbOK", "&OK", this);
    bbOK_->setDefault(true);
    bbdelete_ = Button("bbdelete", "&Delete", this);
    bbnotemplate_ = Button("bbnotemplate", "&No template", this);
    bbWizard_ = Button("bbWizard", "Build &Wizard", this);
    connect(bbOK_, &QPushButton::clicked, this, [this] { accept(); });
    connect(bbdelete_, &QPushButton::clicked, this, [this] { bbdeleteClick(); });
    connect(bbnotemplate_, &QPushButton::clicked, this, [this] { bbnotemplateClick(); });
    connect(bbWizard_, &QPushButton::clicked, this, [this] { bbWizardClick(); });
    lbdescription_->setWhatsThis("The templates you can start a new score from. Each holds the staves, names, "
                                 "clefs and instruments of a kind of score.");
    bbWizard_->setWhatsThis("Build the first system of the new score yourself, stave by stave.");
    bbnotemplate_->setWhatsThis("Start with one empty stave.");

    // The first entry is left empty because OK is made above, to stand before Delete, No template
    // and the wizard button.
    const DialogButtonRow row = MakeDialogButtonRow(this, {{}, {"bbCancel", "Cancel"}, {"bbexplain", "Explain"}});
    bbCancel_ = row.cancel;
    bbCancel_->setWhatsThis("Start no new score after all.");
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(bbOK_);
    buttons->addWidget(bbdelete_);
    buttons->addWidget(bbnotemplate_);
    buttons->addWidget(bbWizard_);
    buttons->addLayout(row.layout);

    auto* panel = new QWidget(this);
    panel->setObjectName("Panel1");
    auto* panelLayout = new QHBoxLayout(panel);
    panelLayout->addWidget(Image2_, 0, Qt::AlignTop);
    auto* list = new QVBoxLayout;
    list->addWidget(label);
    list->addWidget(lbdescription_);
    panelLayout->addLayout(list, 1);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(panel, 1);
    layout->addLayout(buttons);
    setMinimumSize(551, 421);
    resize(600, 440);
    SetWizardButton(true);
}

void TTemplateSelect::SetWizardButton(bool on)
{
    bbWizard_->setVisible(on);
    bbWizard_->setEnabled(on);
}

int TTemplateSelect::SelectedIndex() const
{
    return lbdescription_->currentRow();
}

std::string TTemplateSelect::SelectedLine() const
{
    const int row = SelectedIndex();
    // Tests both ends: the row is -1 when nothing is selected, and TemplateList belongs to the
    // shared settings, so its length may differ from that of the box.
    if (row < 0 || std::size_t(row) >= settings_.TemplateList.size())
        return {};
    return settings_.TemplateList[std::size_t(row)];
}

void TTemplateSelect::FillList()
{
    // Sorts the shared list itself, not a copy, which is what keeps row n of the box equal to
    // entry n. The order is that of the whole lines, not of the descriptions shown.
    std::sort(settings_.TemplateList.begin(), settings_.TemplateList.end());
    lbdescription_->clear();
    for (const std::string& line : settings_.TemplateList)
        lbdescription_->addItem(QString::fromStdString(TemplateLineDescription(line)));
    // An empty list leaves no current row, so SelectedIndex gives -1 and SelectedLine an empty
    // string.
    if (lbdescription_->count() > 0)
        lbdescription_->setCurrentRow(0);
}

void TTemplateSelect::showEvent(QShowEvent* event)
{
    // The look is applied first so that the picture's margin is filled from the palette then in
    // force. Each showing also refills the list and puts the selection back on its first line.
    ApplyDialogLook(this);
    Image2_->setPixmap(template_select_detail::TemplatePicture(palette().color(QPalette::Window)));
    FillList();
    QDialog::showEvent(event);
}

void TTemplateSelect::bbdeleteClick()
{
    using namespace template_select_detail;
    const int row = SelectedIndex();
    if (row < 0 || std::size_t(row) >= settings_.TemplateList.size())
        return;
    const std::string line = settings_.TemplateList[std::size_t(row)];
    const std::string description = TemplateLineDescription(line);
    const std::string question = LoadStr(sidDeleteTemplate) + "\"" + description + "\". Are you sure?";
    // Any answer but Yes leaves the file and the list alone.
    if (AskQuestion("Confirm", question, QuestionButtons::YesNo, mrNo) != mrYes)
        return;
    const std::string fileName = TemplateLineFileName(line);
    std::error_code ec;
    // remove returns false without an error for a file that does not exist, so a missing file gets
    // the same message as a locked one. The list is then left as it was.
    if (!std::filesystem::remove(fileName, ec) || ec) {
        ShowPlainMessage("File \"" + fileName + CannotDeleteText);
        return;
    }
    // TemplateList is renewed before the box is filled from it; in the other order the rows would
    // no longer match the entries. The selection goes back to the first line.
    ListTemplates(settings_);
    FillList();
}

void TTemplateSelect::bbWizardClick()
{
    TSysWizform wizard(score_, session_, settings_, this);
    wizard.SetStartingMode(true);
    wizard.SetSourceChoice(0);
    TStaveDefinition first;
    // The name is cut to seven characters: a five-letter stave word, a space and the digit just
    // fit.
    first.name = (StaveWordCapital(settings_.Terminology) + " 1").substr(0, 7);
    first.barNumbers = true;
    wizard.PutDefinition(1, first);
    wizard.ShowStave(1);
    wizard.exec();
    // The wizard's own result decides, not the value exec returns. With any other result no system
    // is built here and the chooser stays open for another choice.
    if (wizard.Result() != wrStartingSystem)
        return;
    BuildStartingSystem(score_, settings_, wizard.Model(), session_.Window().PageImageWidth());
    // The window flags are set before done, which ends the dialog and hands control back to its
    // caller.
    session_.Window().wizard = true;
    session_.Window().newScore = false;
    done(NoTemplateResult);
}

void TTemplateSelect::Image2DblClick() { ShowPlainMessage(template_select_detail::ChocolateText); }

bool TTemplateSelect::eventFilter(QObject* watched, QEvent* event)
{
    // Returning true ends the handling of the double click here; other events go on to QDialog.
    if (watched == Image2_ && event->type() == QEvent::MouseButtonDblClick) {
        Image2DblClick();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
