/*
 * Builds two Qt dialogs, one describing the program and the machine and one reporting an
 * unexpected error, along with the text they show. The About box is filled in its constructor from
 * the frame settings, strings loaded by number and the platform's system and memory queries, so
 * its figures are those of the moment it was made. The error form starts with blank labels and
 * gets its text through SetMessage, which reads the settings again on each call. Both look labels
 * up by object name, so those names are part of how the code works.
 */
#include "dialogs/information_windows.h"

#include "dialogs/programmer_info.h"
#include "model/frame.h"
#include "model/number_utils.h"
#include "model/strings.h"
#include "platform/memory_status.h"
#include "platform/system_info.h"
#include "widgets/dialog_look.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>
#include <QWhatsThis>

#include <cmath>
#include <cstdio>

namespace {

const char* const ProgramTitle = "Scorvane 6";
constexpr int VersionFormatId = 1;   // "version %s"
constexpr int CompiledOnId = 2;      // "Compiled on %s"
constexpr int CopyrightId = 3;       // "Please ensure that all music printed with %s is free ..."
constexpr int ProgramNameId = 7;     // "Program name :"
constexpr int VersionLineId = 8;     // "\nVersion : "
constexpr int CompiledLineId = 9;    // "\nCompilation date : "

// Fills value into the loaded string with that id. The string may hold one %s and no other
// conversion, because exactly one argument is passed. The buffer is then large enough: the value
// replaces the two characters of %s, and the extra byte takes the terminating zero.
std::string Formatted(int id, const std::string& value)
{
    const std::string format = LoadStr(id);
    std::vector<char> text(format.size() + value.size() + 1);
    std::snprintf(text.data(), text.size(), format.c_str(), value.c_str());
    return text.data();
}

// The object name is what the dialogs' Label() searches for, so a label made here can be reached
// later without a member of its own. The parent owns the label.
QLabel* NamedLabel(QWidget* parent, const char* name, const QString& text)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setWordWrap(true);
    return label;
}

} // namespace

std::string MegabytesText(std::uint64_t bytes)
{
    const double megabytes = double(bytes) / 1048576.0;
    // Rounding to whole tenths before splitting lets a carry reach the whole part: 1.96 MB becomes
    // 20 tenths and reads "2 MB", while 1,572,864 bytes become 15 tenths and read "1.5 MB". A zero
    // tenth is left out.
    const std::int64_t tenths = std::llround(megabytes * 10.0);
    std::string text = Int64ToCommaStr(0, tenths / 10);
    if (tenths % 10 != 0)
        text += "." + std::to_string(tenths % 10);
    return text + " MB";
}

std::vector<std::string> AboutInfoLines(const FrameSettings& settings, const std::string& editionCaption,
                                        bool enginePresent)
{
    std::vector<std::string> lines{std::string(ProgramTitle) + " " + editionCaption,
                                   Formatted(CompiledOnId, ProgramBuildDate()), settings.InternalVersionText};
    // The result has three lines without the engine and five with it; the About box decides on its
    // scroll bar by that count.
    if (enginePresent) {
        lines.push_back(settings.EngineVersionText);
        lines.push_back(settings.LearnedFileText);
    }
    return lines;
}

TAboutBox::TAboutBox(const FrameSettings& settings, const std::string& editionCaption, bool enginePresent,
                     QWidget* parent)
    : QDialog(parent)
{
    setObjectName("AboutBox");
    setWindowTitle("About");
    auto* layout = new QVBoxLayout(this);
    pages_ = new QTabWidget(this);
    pages_->setObjectName("PageControl1");
    layout->addWidget(pages_);

    auto* general = new QWidget(pages_);
    general->setObjectName("tsGeneral");
    auto* panel = new QFrame(general);
    panel->setObjectName("AboutPanel");
    panel->setFrameShape(QFrame::StyledPanel);
    auto* panelLayout = new QVBoxLayout(panel);
    QLabel* name = NamedLabel(panel, "ProgName", ProgramTitle);
    QFont big = name->font();
    big.setPointSize(big.pointSize() * 2);
    big.setBold(true);
    name->setFont(big);
    panelLayout->addWidget(name);
    versionLabel_ = NamedLabel(panel, "versionlabel", QString::fromStdString(Formatted(VersionFormatId, settings.VersionText)));
    // A QLabel has no clicked signal, so the box watches the label's events and handles the mouse
    // release in eventFilter.
    versionLabel_->installEventFilter(this);
    panelLayout->addWidget(versionLabel_);
    panelLayout->addWidget(NamedLabel(panel, "labtarget", "for Linux desktops and whatever comes out next..."));
    panelLayout->addWidget(
        NamedLabel(panel, "Comments", QString::fromStdString(Formatted(CopyrightId, ProgramTitle))));

    memoInfo_ = new QPlainTextEdit(panel);
    memoInfo_->setObjectName("memoInfo");
    memoInfo_->setReadOnly(true);
    const std::vector<std::string> lines = AboutInfoLines(settings, editionCaption, enginePresent);
    for (const std::string& line : lines)
        memoInfo_->appendPlainText(QString::fromStdString(line));
    // The memo is five text lines high, plus a margin. Three lines fit without a scroll bar; the
    // five lines listed with the engine may wrap and need more room, so the bar is then always
    // shown.
    memoInfo_->setVerticalScrollBarPolicy(lines.size() < 5 ? Qt::ScrollBarAlwaysOff : Qt::ScrollBarAlwaysOn);
    memoInfo_->setFixedHeight(memoInfo_->fontMetrics().lineSpacing() * 5 + 12);
    panelLayout->addWidget(memoInfo_);

    const platform::MemoryStatus memory = platform::MemoryStatusInfo();
    panelLayout->addWidget(NamedLabel(panel, "WinLabel",
                                      QString::fromStdString(platform::WindowsVersionText() + "\n\n" +
                                                             platform::WindowsBuildText())));
    auto* memoryRow = new QHBoxLayout;
    memoryRow->addWidget(new QLabel("Physical memory:", panel));
    memoryRow->addWidget(NamedLabel(panel, "labPhysmem", QString::fromStdString(MegabytesText(memory.totalPhysical))));
    memoryRow->addWidget(new QLabel("Available:", panel));
    memoryRow->addWidget(
        NamedLabel(panel, "Labavailmem", QString::fromStdString(MegabytesText(memory.availablePhysical))));
    panelLayout->addLayout(memoryRow);
    auto* generalLayout = new QVBoxLayout(general);
    generalLayout->addWidget(panel);
    pages_->addTab(general, "&Program");

    auto* buttons = new QHBoxLayout;
    auto* explain = new QPushButton("Explain", this);
    explain->setObjectName("bbExplain");
    // In this mode the next click on a widget shows its "What's This" help instead of operating
    // it.
    connect(explain, &QPushButton::clicked, this, [] { QWhatsThis::enterWhatsThisMode(); });
    auto* ok = new QPushButton("OK", this);
    ok->setObjectName("OKButton");
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addStretch();
    buttons->addWidget(explain);
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    ApplyDialogLook(this);
    SetWidgetColour(this, settings.DefaultformColour);
    // The panel is coloured apart from the box: the box takes the settings' colour as it stands,
    // the panel the one DialogColour derives from it.
    SetWidgetColour(panel, DialogColour(settings.DefaultformColour));
}

// Searches all descendants, so labels nested inside the panel are found too. Returns nullptr when
// no label has the name.
QLabel* TAboutBox::Label(const char* name) const
{
    return findChild<QLabel*>(name);
}

// A mouse release on the version label replaces its text with the file version. The event is still
// handed to the base class, so the label goes on to process it as usual.
bool TAboutBox::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == versionLabel_ && event->type() == QEvent::MouseButtonRelease)
        versionLabel_->setText("File version " + QString::number(601));
    return QDialog::eventFilter(watched, event);
}

// Keeps a reference to the settings rather than reading them here, which is why they must outlive
// the form. Label3 and Label7 are left empty as places for SetMessage to fill.
TExceptionForm::TExceptionForm(const FrameSettings& settings, QWidget* parent) : QDialog(parent), settings_(settings)
{
    setObjectName("ExceptionForm");
    setWindowTitle("Bad news");
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    QLabel* drat = NamedLabel(this, "Label1", "O drat...");
    QFont big = drat->font();
    // Multiplying before dividing matters in whole numbers: 9 points give 27 / 2 = 13, whereas 3 /
    // 2 taken first would be 1 and leave the size unchanged.
    big.setPointSize(big.pointSize() * 3 / 2);
    big.setBold(true);
    drat->setFont(big);
    layout->addWidget(drat);
    layout->addWidget(NamedLabel(this, "Label2", "This application just caused an unexpected error..."));
    layout->addWidget(NamedLabel(this, "Label3", ""));
    layout->addWidget(NamedLabel(this, "Label4", "Please contact Quorvan Software with these details:"));
    layout->addWidget(NamedLabel(this, "Label5", "... or something ..."));
    layout->addWidget(NamedLabel(this, "Label7", ""));
    auto* button = new QPushButton("&Press to continue", this);
    button->setObjectName("BitBtn1");
    // Closing only hides the form, since it is not set to delete itself on close; the same object
    // can take another message and be shown again.
    connect(button, &QPushButton::clicked, this, &QDialog::close);
    layout->addWidget(button, 0, Qt::AlignHCenter);
    ApplyDialogLook(this);
}

// Can be called again for each new error, as both texts are replaced as a whole. It relies on the
// constructor having made Label3 and Label7: the lookups are used without a null check, so
// renaming either label means changing it here too.
void TExceptionForm::SetMessage(const std::string& text)
{
    Label("Label3")->setText(QString::fromStdString(text));
    // The version is known only once the frame has read it.
    const std::string details = LoadStr(ProgramNameId) + ProgramTitle + LoadStr(VersionLineId) + settings_.VersionText +
                                LoadStr(CompiledLineId) + ProgramBuildDate();
    Label("Label7")->setText(QString::fromStdString(details));
}

QLabel* TExceptionForm::Label(const char* name) const
{
    return findChild<QLabel*>(name);
}
