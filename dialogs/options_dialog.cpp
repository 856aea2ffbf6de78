/*
 * Builds the tabbed options form, carries its values in and out through getters and setters, and
 * brings what it shows up to date at each showing. The constructor makes the widgets and connects
 * their reactions; the caller then loads values through the setters, showEvent runs Prepare, and
 * the getters are read afterwards. Colours are edited in WorkColours, while the background scheme
 * lives in newColour_ and is mirrored by the hue and saturation bars. OptionsChanged is cleared
 * late in Prepare, so setters called before the showing don't count as changes. Several reactions
 * also run when code changes a widget, which is why some steps are guarded or have their signals
 * blocked.
 */
#include "dialogs/options_dialog.h"
#include "dialogs/folders_page.h"

#include "dialogs/score_information_dialog.h"
#include "dialogs/score_options_frame.h"
#include "model/debug_options.h"
#include "model/frame.h"
#include "model/messages.h"
#include "render/gui/text_metrics.h"
#include "render/gui/text_printing.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/program_values.h"
#include "widgets/radio_group.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

// Indexed by colour type, in the order of the rows that BuildColoursPage puts in its list: entry 0
// is Paper, entry 10 Warnings, entry 11 Cursor. A new type needs an entry here and a row there at
// the same position.
const std::array<Colour, ColourTypeCount> DefaultWorkColours = {
    0xFFFFFF, 0x808080, 0xFF00FF, 0x0000FF, 0xFF0000, 0xC00000,
    0x368C1E, 0x008000, 0x1A16A0, 0xFF8080, 0x0080FF, 0xFF0000,
};
// In the order of the first eight items of rgSchemes_, because Prepare uses the index found here
// as the item index. The ninth item, the random scheme, has no colour here.
const std::array<Colour, 8> SchemeColours = {0xA3685C, 0xBEBB41, 0x43BCBC, 0x5B78A4,
                                            0x76A45B, 0x55AA7B, 0x4542BD, 0xA45B95};

namespace {
namespace options_dialog_detail {

// The upper limit of the spin box. The refusal message reads its limits from the box itself, so it
// follows a change made here.
constexpr int LargestBackupMinutes = 60;

struct PageText {
    const char* name;
    const char* caption;
};
// The order must follow the Page enumeration: the constructor stores page i in page_[i], and the
// builders are then handed pages by enumerator. The two pages captioned Cosmetic are different
// ones, and the first of them is hidden.
constexpr std::array<PageText, TOptionForm2::PageCount> Pages = {{
    {"tsDesktop", "&Desktop"},
    {"tsMusic", "&Music"},
    {"tsDocument", "&Score"},
    {"tsLanguage", "&Language"},
    {"tsfolders", "&Folders"},
    {"tsPrinter", "&Printer"},
    {"tsSystem", "S&ystem"},
    {"tsCosmetic", "&Cosmetic"},
    {"tsToolbars", "&Toolbars"},
    {"tsColours", "&Colours"},
    {"tsbackcolours", "Cosme&tic"},
}};

// Like the helpers below, sets an object name so that the widget can be found by name later, as
// Prepare does with Panel5.
QCheckBox* CheckBox(const char* name, const char* caption, QWidget* parent)
{
    auto* box = new QCheckBox(QString::fromUtf8(caption), parent);
    box->setObjectName(name);
    return box;
}

// The range also limits values set from code: QSpinBox moves a value outside it to the nearest
// limit, so a scroll speed of 100 in the box for 5 to 90 becomes 90.
QSpinBox* SpinBox(const char* name, int low, int high, QWidget* parent)
{
    auto* box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(low, high);
    return box;
}

QPushButton* Button(const char* name, const char* caption, QWidget* parent)
{
    auto* button = new QPushButton(QString::fromUtf8(caption), parent);
    button->setObjectName(name);
    return button;
}

QLabel* Label(const char* name, const QString& caption, QWidget* parent)
{
    auto* label = new QLabel(caption, parent);
    label->setObjectName(name);
    return label;
}

QGroupBox* Group(const char* name, const char* caption, QWidget* parent)
{
    auto* group = new QGroupBox(caption, parent);
    group->setObjectName(name);
    return group;
}

QLineEdit* ReadOnlyEdit(const char* name, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setReadOnly(true);
    return edit;
}

QPlainTextEdit* Memo(const char* name, QWidget* parent)
{
    auto* memo = new QPlainTextEdit(parent);
    memo->setObjectName(name);
    memo->setReadOnly(true);
    return memo;
}

// "Colour" or "Color" by the wording.
QString ColourWord(std::uint8_t terminology)
{
    // Any value other than 1 gives the British spelling.
    return terminology == 1 ? "color" : "colour";
}

// A caption written upwards in 10-point Arial, centred in a picture of that
// size, for the side of a vertical bar.
QPixmap UpwardCaption(QSize size, const QString& text)
{
    QPixmap picture(size);
    // A new QPixmap has undefined contents, so it must be filled before the text is drawn over it.
    picture.fill(Qt::transparent);
    QPainter canvas(&picture);
    // The measurements must come from the font that TextOutRotated is given below, or the caption
    // would sit off centre.
    const QFontMetrics metrics(QtTextMetrics::ToQFont(TFont{"Arial", 10, 0}));
    // The text is turned a quarter, so its height counts across the picture: a font 16 high in a
    // picture 18 wide starts at x = 1.
    const int x = (size.width() - metrics.height()) / 2;
    // The text starts at the bottom and runs up. In a picture 160 high, a caption 60 long starts
    // at y = 110 and ends at 50, which leaves 50 free at both ends.
    const int y = (size.height() + metrics.horizontalAdvance(text)) / 2;
    TextOutRotated(canvas, x, y, 90, text, 0, 10, "Arial");
    return picture;
}

} // namespace options_dialog_detail
} // namespace

TOptionForm2::TOptionForm2(Score& score, EditSession& session, FrameSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      score_(&score), session_(&session), settings_(settings)
{
    using namespace options_dialog_detail;
    setObjectName("TOptionForm2");
    PageLayoutChanged = false;
    setWindowTitle("Scorvane 6 Options");
    WorkColours = DefaultWorkColours;

    pages_ = new QTabWidget(this);
    // Every page's tab shows: the dialog is as wide as its tabs.
    pages_->setUsesScrollButtons(false);
    pages_->setObjectName("PageControl1");
    // The pages must exist before the builders run, since those use them as parents and lay out
    // widgets on them.
    for (int i = 0; i < PageCount; ++i) {
        auto* page = new QWidget(pages_);
        page->setObjectName(Pages[std::size_t(i)].name);
        pages_->addTab(page, Pages[std::size_t(i)].caption);
        page_[std::size_t(i)] = page;
    }
    BuildDesktopPage(page_[tsDesktop]);
    BuildMusicPage(page_[tsMusic]);
    frScoreOpt_ = new TFrameScoreOpts(page_[tsDocument]);
    connect(frScoreOpt_->pageLayoutButton(), &QPushButton::clicked, this, [this] { ScorePageLayoutClick(); });
    auto* information = Group("gbInformation", " Information ", page_[tsDocument]);
    auto* informationRow = new QHBoxLayout(information);
    // Pairs a button with the tab of the score information dialog that it opens.
    const struct {
        QPushButton* button;
        int tab;
    } informationButtons[] = {{Button("bbFontsInfo", "F&onts Information", information), TInfoForm::tabFonts},
                              {Button("bbDocStats", "Docum&ent Statistics", information), TInfoForm::tabDocument}};
    for (const auto& entry : informationButtons) {
        informationRow->addWidget(entry.button);
        // The tab number is captured by value, because the array it comes from is gone by the time
        // a click arrives.
        connect(entry.button, &QPushButton::clicked, this, [this, tab = entry.tab] { ShowScoreInformation(tab); });
    }
    auto* scoreColumn = new QVBoxLayout(page_[tsDocument]);
    scoreColumn->addWidget(frScoreOpt_);
    scoreColumn->addWidget(information);
    BuildLanguagePage(page_[tsLanguage]);
    BuildFoldersPage(page_[tsfolders]);
    BuildPrinterPage(page_[tsPrinter]);
    BuildSystemPage(page_[tsSystem]);
    // This page is hidden further down, but the group still holds the value behind GetStartPicture
    // and SetStartPicture, with the item index as the stored number.
    rgInitPic_ = new TRadioGroup("rgInitPic", " &Initial Picture ",
                                 {"Piano keyboard", "Flugelhorn", "Conductor's Score", "Strings", "Reeds",
                                  "Grand Piano strings", "Violin", "Trombone", "Chamber Organ",
                                  "Quorvan Software Logo", "Random instrument", "Each instrument in turn"},
                                 2, page_[tsCosmetic]);
    (new QVBoxLayout(page_[tsCosmetic]))->addWidget(rgInitPic_);
    BuildColoursPage(page_[tsColours]);
    BuildCosmeticPage(page_[tsbackcolours]);
    // Hiding a tab keeps its index, so the later pages still match the Page enumeration. Removing
    // the tabs instead would shift those indices.
    for (Page hidden : {tsCosmetic, tsToolbars}) {
        pages_->setTabVisible(hidden, false);
        pages_->setTabEnabled(hidden, false);
    }
    // Replaces the caption from the table by one in the chosen wording, "&Colors" or "&Colours".
    pages_->setTabText(tsColours, "&" + QString(settings_.Terminology == 1 ? "Color" : "Colour") + "s");

    DialogButtons buttons;
    buttons.ok = {"bbOK", "OK"};
    buttons.cancel = {"bbCancel", "Cancel"};
    buttons.explain = {"bbExplain", "Explain"};
    const DialogButtonRow row = MakeDialogButtonRow(this, buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(pages_);
    layout->addLayout(row.layout);

    // Connected after the tabs are added, because adding the first tab already changes the current
    // page and this reaction draws on widgets from several pages.
    connect(pages_, &QTabWidget::currentChanged, this, [this](int index) {
        // shownPage_ still holds the page being left, so it must be read before the new index is
        // stored. Leaving the printer page refreshes its figures.
        if (shownPage_ == tsPrinter)
            ShowPrinterMetrics();
        shownPage_ = index;
        if (index == tsColours)
            DrawColourIllustration();
    });

    ApplyDialogLook(this);
    // Comes after ApplyDialogLook so that the white background asked for by debug option 3 is laid
    // over the usual look.
    if (IniDebugOptions().find('3') != std::string::npos)
        SetWidgetColour(this, 0xFFFFFF);
    // Needs the finished Colours page. It starts the list on Paper, so that there is a selected
    // type for the swatch and the Reset button to work on.
    SelectColourType(ctPaper);
    DrawColourIllustration();
    pages_->setCurrentIndex(tsDesktop);
}

void TOptionForm2::SetPrinters(QtPrinterDriver* printers, Tpagedata* metrics)
{
    // The pointers are kept, not the objects, so the caller must keep both alive while the dialog
    // uses them. PrinterChosen then runs as it does after a choice in the printer list.
    printers_ = printers;
    metrics_ = metrics;
    PrinterChosen();
}

// ---------------------------------------------------------------------------
// Building the pages

void TOptionForm2::BuildDesktopPage(QWidget* page)
{
    using namespace options_dialog_detail;
    // The item index is the user level less one; see GetUserLevel.
    rgUser_ = new TRadioGroup("rgUser", " User Level",
                              {"&1 Beginner", "&2 Standard", "&3 Advanced", "&4 Without tooltips"}, 1, page);
    // Hidden, but still the group that GetCursorType reads. The user picks the shape in
    // rgcursorshape6_ on the Colours page, and SetCursorType keeps the two alike.
    rgCursor_ = new TRadioGroup("rgCursor", " Cursor shape ", {"&I-bar", "&Box", "&X"}, 1, page);
    rgCursor_->hide();

    auto* other = Group("gbOther", " Other ", page);
    cbBackup_ = CheckBox("cbBackup", "Keep backup file o&n save", other);
    cbAutobackup_ = CheckBox("cbAutobackup", "A&utomatic Save", other);
    sebackupmins_ = SpinBox("sebackupmins", 1, LargestBackupMinutes, other);
    labevery_ = Label("labevery", "e&very", other);
    // The buddy gives the label's shortcut a target: Alt+V moves the focus to the spin box.
    labevery_->setBuddy(sebackupmins_);
    labminutes_ = Label("labminutes", "minutes", other);
    cbScrollbars_ = CheckBox("cbScrollbars", "&With scrollbars", other);
    cbRulers_ = CheckBox("cbRulers", "With &Rulers (F4)", other);
    // With steps of 5 the arrows run 5, 10, 15 and so on, and meet the upper limit of 90 exactly.
    seScrollSpeed_ = SpinBox("seScrollSpeed", 5, 90, other);
    seScrollSpeed_->setSingleStep(5);
    auto* speedLabel = Label("labScrollSpeed", "Scroll sp&eed", other);
    speedLabel->setBuddy(seScrollSpeed_);
    // A tick means that objects start unlocked, as the caption says and GetObjectsUnlocked
    // returns, the opposite of what the widget's name suggests.
    cbStartLocked_ = CheckBox("cbStartLocked", "Wit&h objects unlocked", other);
    cbNotemplates_ = CheckBox("cbNotemplates", "W&ithout templates", other);
    cbAnnotation_ = CheckBox("cbAnnotation", "With Annotation", other);
    cbABC_ = CheckBox("cbABC", "All&ow ABC", other);
    cbABC_->setToolTip("Enable export and import of ABC format files.");

    auto* grid = new QGridLayout(other);
    grid->addWidget(cbBackup_, 0, 0, 1, 4);
    grid->addWidget(cbAutobackup_, 1, 0);
    grid->addWidget(labevery_, 1, 1);
    grid->addWidget(sebackupmins_, 1, 2);
    grid->addWidget(labminutes_, 1, 3);
    grid->addWidget(cbScrollbars_, 2, 0, 1, 4);
    grid->addWidget(cbRulers_, 3, 0, 1, 4);
    grid->addWidget(speedLabel, 4, 0);
    grid->addWidget(seScrollSpeed_, 4, 1, 1, 2);
    grid->addWidget(cbStartLocked_, 5, 0, 1, 4);
    grid->addWidget(cbNotemplates_, 6, 0, 1, 4);
    grid->addWidget(cbAnnotation_, 7, 0, 1, 4);
    grid->addWidget(cbABC_, 8, 0, 1, 4);

    auto* defaultPage = Button("bbDefPage", "Startup Pa&ge Layout", page);
    auto* boreMe = Button("bbBoreMe", "Reinstate warnings", page);
    boreMe->setToolTip("All warnings reinstated.");

    auto* left = new QVBoxLayout;
    left->addWidget(rgUser_);
    left->addWidget(defaultPage);
    left->addWidget(boreMe);
    left->addStretch(1);
    auto* row = new QHBoxLayout(page);
    row->addLayout(left);
    row->addWidget(other, 1);

    // The step size depends on the value, so it is chosen again after each change.
    connect(sebackupmins_, &QSpinBox::valueChanged, this, [this] { AdjustBackupIncrement(); });
    // The spin box keeps its last valid value when an impossible number is typed, so its value
    // alone can't tell that something was refused. The inner line edit is watched for the text
    // itself; textEdited is sent for typing, not for text set by code.
    if (auto* typed = sebackupmins_->findChild<QLineEdit*>()) {
        connect(typed, &QLineEdit::textEdited, this, [this](const QString& text) {
            bool number = false;
            const int minutes = text.trimmed().toInt(&number);
            // With limits 1 and 60, a typed 0 is a number outside the range and is remembered. A
            // typed 5 is inside, and an empty text is no number; both clear what was remembered,
            // so a corrected entry gives no message.
            const bool outside = number && (minutes < sebackupmins_->minimum() || minutes > sebackupmins_->maximum());
            outOfRangeMinutes_ = outside ? text.trimmed() : QString();
        });
    }
    connect(sebackupmins_, &QSpinBox::editingFinished, this, [this] {
        // Sent after Enter or loss of focus, also when nothing was wrong; an empty text means
        // there is nothing to report.
        if (outOfRangeMinutes_.isEmpty())
            return;
        // The text is copied and cleared before the message opens. The message takes the focus,
        // which can end the editing a second time, and that second call then returns at once
        // instead of showing another message.
        const std::string typed = outOfRangeMinutes_.toStdString();
        outOfRangeMinutes_.clear();
        // accept reads this flag. It is raised before the message so that an OK arriving while the
        // message is open, or straight after it, is already refused.
        intervalRefused_ = true;
        ErrorBox("The automatic save interval must be from " + std::to_string(sebackupmins_->minimum()) + " to "
                 + std::to_string(sebackupmins_->maximum()) + " minutes; " + typed
                 + " is not possible.\n\nThe interval stays at " + std::to_string(sebackupmins_->value())
                 + " minutes.");
        // Only the OK that ended the typing is refused (Enter, or the click
        // that took the focus away, which the message may have swallowed).
        QTimer::singleShot(0, this, [this] { intervalRefused_ = false; });
    });
    // toggled is also sent when code changes the tick, so SetAutoSave brings the interval controls
    // into line as well.
    connect(cbAutobackup_, &QCheckBox::toggled, this, [this](bool on) { EnableAutoSaveControls(on); });
    connect(defaultPage, &QPushButton::clicked, this, [this] { StartupPageLayoutClick(); });
    // The list is cleared in settings_ on the click itself, without waiting for OK.
    connect(boreMe, &QPushButton::clicked, this, [this] { settings_.CancelledWarnings.clear(); });
}

void TOptionForm2::BuildMusicPage(QWidget* page)
{
    using namespace options_dialog_detail;
    auto* heading = Label("labMusicHeading", "Initial settings which apply on all files", page);
    auto* shortcuts = Group("gbShortcuts", " Shortcuts ", page);
    cbTenor_ = CheckBox("cbTenor", "Clefs: &include all", shortcuts);
    cbDot_ = CheckBox("cbDot", "D&ots: include double and triple", shortcuts);
    auto* shortcutColumn = new QVBoxLayout(shortcuts);
    shortcutColumn->addWidget(cbTenor_);
    shortcutColumn->addWidget(cbDot_);

    auto* lines = Group("gbLines", " Lines and curves ", page);
    seLine_ = SpinBox("seLine", 0, 5, lines);
    seCurve_ = SpinBox("seCurve", 0, 5, lines);
    auto* lineLabel = Label("labLine", "Default Line &Width", lines);
    lineLabel->setBuddy(seLine_);
    auto* curveLabel = Label("labCurve", "Default Cur&ve Width", lines);
    curveLabel->setBuddy(seCurve_);
    auto* lineGrid = new QGridLayout(lines);
    lineGrid->addWidget(lineLabel, 0, 0);
    lineGrid->addWidget(seLine_, 0, 1);
    lineGrid->addWidget(curveLabel, 1, 0);
    lineGrid->addWidget(seCurve_, 1, 1);

    auto* text = Group("gbTextMode", " Text Mode ", page);
    cbhardspace_ = CheckBox("cbhardspace", "Always use hard space", text);
    (new QVBoxLayout(text))->addWidget(cbhardspace_);

    // Both read-only fields on this page get their text from code: Prepare refreshes them through
    // ShowDefaultSound and ShowBarNumberFont, and the user changes them by way of the buttons
    // beside them.
    edDefaultSound_ = ReadOnlyEdit("edDefaultSound", page);
    auto* changeSound = Button("bbChangesound", "C&hange...", page);
    edbarnumberfont_ = ReadOnlyEdit("edbarnumberfont", page);
    auto* changeFont = Button("bbbarnumberfont", "Change...", page);

    auto* grid = new QGridLayout(page);
    grid->addWidget(heading, 0, 0, 1, 3);
    grid->addWidget(shortcuts, 1, 0, 1, 3);
    grid->addWidget(lines, 2, 0, 1, 3);
    grid->addWidget(text, 3, 0, 1, 3);
    grid->addWidget(Label("labDefaultSound", "Default instrument sound:", page), 4, 0);
    grid->addWidget(edDefaultSound_, 4, 1);
    grid->addWidget(changeSound, 4, 2);
    grid->addWidget(Label("labBarNumberFont", "Default bar number font", page), 5, 0);
    grid->addWidget(edbarnumberfont_, 5, 1);
    grid->addWidget(changeFont, 5, 2);
    // Row 6 is empty and takes the spare height, which keeps the rows above it together at the
    // top.
    grid->setRowStretch(6, 1);

    connect(changeSound, &QPushButton::clicked, this, [this] { ChangeSoundClick(); });
    connect(changeFont, &QPushButton::clicked, this, [this] { BarNumberFontClick(); });
}

void TOptionForm2::BuildLanguagePage(QWidget* page)
{
    using namespace options_dialog_detail;
    rgMeasure_ = new TRadioGroup("rgMeasure", " Units of measurement ", {"&Inches", "Millim&etres"}, 1, page);
    auto* terms = Group("gbMusicalTerms", " Musical Terms ", page);
    rbUK_ = new QRadioButton("&British", terms);
    rbUK_->setObjectName("rbUK");
    rbUS_ = new QRadioButton("Ame&rican", terms);
    rbUS_->setObjectName("rbUS");
    // One of the two is ticked from the start, so GetBritish has a definite answer before
    // SetBritish is called.
    rbUK_->setChecked(true);
    auto* termColumn = new QVBoxLayout(terms);
    termColumn->addWidget(rbUK_);
    termColumn->addWidget(rbUS_);
    auto* column = new QVBoxLayout(page);
    column->addWidget(rgMeasure_);
    column->addWidget(terms);
    column->addStretch(1);
    // clicked is sent for the user's clicks and not for setChecked, so SetBritish has to pass the
    // wording on to the score page itself.
    for (QRadioButton* button : {rbUK_, rbUS_})
        connect(button, &QRadioButton::clicked, this, [this] { SetScoreTerminology(GetBritish()); });
}

void TOptionForm2::BuildPrinterPage(QWidget* page)
{
    using namespace options_dialog_detail;
    // Starts without items. SetPrinterName can select a name only once the list holds it.
    cbPrinter_ = new QComboBox(page);
    cbPrinter_->setObjectName("cbPrinter");
    auto* setup = Button("bbPrinterSetup", "Printer Set&up", page);

    auto* panel = new QFrame(page);
    panel->setObjectName("Panel5");
    panel->setFrameShape(QFrame::Panel);
    panel->setProperty("tag", 1);
    // Both arrays run parallel to printerFigures_ and need an entry for each of its labels. The
    // first two are paper sizes, the other four margins, which is what the colour test in the loop
    // relies on.
    const char* figureNames[] = {"LabPght", "LabPgWid", "LabLM", "LabTM", "LABBM", "LabRM"};
    const char* figureCaptions[] = {"Paper height", "Paper width", "Left offset", "Top offset",
                                    "Bottom margin", "Right margin"};
    auto* figures = new QGridLayout(panel);
    figures->addWidget(Label("labPrintableArea", "Printable area", panel), 0, 0, 1, 2);
    for (std::size_t i = 0; i < printerFigures_.size(); ++i) {
        printerFigures_[i] = Label(figureNames[i], {}, panel);
        // The paper is the largest possible (red), the margins the smallest.
        printerFigures_[i]->setStyleSheet(i < 2 ? "color: red" : "color: blue");
        // Row 0 holds the heading, so figure i goes to row i + 1: the left offset, i = 2, is in
        // row 3.
        figures->addWidget(new QLabel(figureCaptions[i], panel), int(i) + 1, 0);
        figures->addWidget(printerFigures_[i], int(i) + 1, 1);
    }
    labunitsare_ = Label("labunitsare", {}, page);
    labresolution_ = Label("labresolution", {}, page);

    auto* trouble = Group("gbTroubleshooting", " Troubleshooting ", page);
    cbprintalgo2_ = CheckBox("cbprintalgo2", "Print method 2", trouble);
    cbDIB_ = CheckBox("cbDIB", "Graphics format 2", trouble);
    cbWithresets_ = CheckBox("cbWithresets", "With printer resets", trouble);
    cbBLockoutline_ = CheckBox("cbBLockoutline", "Block mode outline", trouble);
    auto* troubleColumn = new QVBoxLayout(trouble);
    for (QCheckBox* box : {cbprintalgo2_, cbDIB_, cbWithresets_, cbBLockoutline_})
        troubleColumn->addWidget(box);

    auto* grid = new QGridLayout(page);
    grid->addWidget(Label("labPrinter", "Default printer for this program", page), 0, 0);
    grid->addWidget(cbPrinter_, 1, 0);
    grid->addWidget(setup, 1, 1);
    grid->addWidget(panel, 2, 0);
    grid->addWidget(trouble, 2, 1);
    grid->addWidget(labunitsare_, 3, 0);
    grid->addWidget(labresolution_, 4, 0);
    grid->addWidget(Label("labRed", "Red dimensions are largest possible", page), 5, 0);
    grid->addWidget(Label("labBlue", "Other dimensions are smallest possible", page), 6, 0);
    grid->setRowStretch(7, 1);

    // activated is sent for the user's choice and not for setCurrentIndex, so SetPrinterName
    // doesn't run PrinterChosen.
    connect(cbPrinter_, &QComboBox::activated, this, [this] { PrinterChosen(); });
    connect(setup, &QPushButton::clicked, this, [this] { PrinterSetupClick(); });
}

void TOptionForm2::BuildSystemPage(QWidget* page)
{
    using namespace options_dialog_detail;
    // The three fields start empty; Prepare has them filled at each showing.
    memoWinInfo_ = Memo("MemoWinInfo", page);
    memoProgInfo_ = Memo("MemoProgInfo", page);
    memoScreenInfo_ = Memo("MemoScreenInfo", page);
    auto* column = new QVBoxLayout(page);
    column->addWidget(memoProgInfo_);
    column->addWidget(memoWinInfo_);
    column->addWidget(memoScreenInfo_);
}

void TOptionForm2::BuildColoursPage(QWidget* page)
{
    using namespace options_dialog_detail;
    lbcolourtype_ = new QListWidget(page);
    lbcolourtype_->setObjectName("lbcolourtype");
    // The row order is that of the colour types, and so of DefaultWorkColours.
    lbcolourtype_->addItems({"Paper", "Provisional object", "Non-printing object", "Focus object (Editing)",
                             "Multi-selected object", "Global object", "Auto-replicate object",
                             "Transposable Text", "Immobile Text", "Note with length modified", "Warnings",
                             "Cursor"});
    imcolour_ = Label("imcolour", {}, page);
    imcolour_->setFixedSize(48, 32);
    // Labels have no click signal, so events on the swatch, and on the illustration below, pass
    // through the dialog's event filter.
    imcolour_->installEventFilter(this);
    imcolours_ = Label("Imcolours", {}, page);
    illustration_ = QImage(420, 140, QImage::Format_RGB32);
    // The label takes its size from the image, so a point in the label is the same point in the
    // picture.
    imcolours_->setFixedSize(illustration_.size());
    imcolours_->installEventFilter(this);
    rgcursorthick_ = new TRadioGroup("rgcursorthick", " Cursor Thickness ", {"&1", "&2", "&3"}, 3, page);
    // The items must keep the order of rgCursor_, because indices are copied between the two
    // groups.
    rgcursorshape6_ = new TRadioGroup("rgcursorshape6", " Cursor Shape ", {"&I-bar", "&Box", "&X"}, 3, page);
    auto* change = Button("bbChangeColour", "", page);
    // The caption is set here, not in the call above, because its last word depends on the wording
    // chosen.
    change->setText("C&hange " + ColourWord(settings_.Terminology));
    auto* reset = Button("bbReset", "&Reset", page);
    auto* resetAll = Button("bbResetAll", "R&eset All", page);
    auto* edit = Button("bbcolours", "Edit Colour", page);
    edit->hide();
    edit->setEnabled(false);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(Label("labColourOf", "Colour of:", page));
    buttons->addWidget(imcolour_);
    buttons->addWidget(change);
    buttons->addWidget(reset);
    buttons->addWidget(resetAll);
    buttons->addStretch(1);
    auto* grid = new QGridLayout(page);
    grid->addWidget(lbcolourtype_, 0, 0);
    grid->addLayout(buttons, 0, 1);
    grid->addWidget(imcolours_, 1, 0, 1, 2);
    grid->addWidget(rgcursorthick_, 2, 0);
    grid->addWidget(rgcursorshape6_, 2, 1);

    connect(lbcolourtype_, &QListWidget::currentRowChanged, this, [this] { ShowColourSwatch(); });
    connect(lbcolourtype_, &QListWidget::itemDoubleClicked, this, [this] { ChangeColour(); });
    connect(change, &QPushButton::clicked, this, [this] { ChangeColour(); });
    // Restores the selected type alone: with type 10 selected, entry 10 returns to 0x0080FF and
    // the other eleven keep their edits. The illustration and the swatch are both redrawn, since
    // both show the colour.
    connect(reset, &QPushButton::clicked, this, [this] {
        const int type = SelectedColourType();
        WorkColours[std::size_t(type)] = DefaultWorkColours[std::size_t(type)];
        DrawColourIllustration();
        ShowColourSwatch();
    });
    // Replaces the whole table, edits to types that aren't selected included.
    connect(resetAll, &QPushButton::clicked, this, [this] {
        WorkColours = DefaultWorkColours;
        DrawColourIllustration();
        ShowColourSwatch();
    });
    rgcursorthick_->OnClick([this] { DrawColourIllustration(); });
    rgcursorshape6_->OnClick([this] {
        // The comparison stops an endless round. If the user picks Box (1) while rgCursor_ holds
        // 0, SetCursorType(1) sets rgCursor_ first and then this group; should that run the
        // reaction again, both are 1 and it merely redraws. An index of -1, no choice, is not
        // passed on.
        if (rgcursorshape6_->ItemIndex() >= 0 && rgcursorshape6_->ItemIndex() != rgCursor_->ItemIndex())
            SetCursorType(rgcursorshape6_->ItemIndex());
        DrawColourIllustration();
    });
}

void TOptionForm2::BuildCosmeticPage(QWidget* page)
{
    using namespace options_dialog_detail;
    auto* heading = Label("labcolscheme", "Dialog forms background " + ColourWord(settings_.Terminology) + " scheme", page);
    auto* later = Label("labRestart", "Changes will take place after next the next restart", page);
    hueBar_ = new QSlider(Qt::Horizontal, page);
    hueBar_->setObjectName("tbHue");
    // The range is that of the hue in HLS240, so the bar's position is the hue itself.
    hueBar_->setRange(0, 239);
    hueBar_->setPageStep(20);
    hueBar_->setTickInterval(30);
    hueBar_->setTickPosition(QSlider::TicksBelow);
    // As wide as the gradient strip placed above it, so that the strip lines up with the bar.
    hueBar_->setFixedWidth(240);
    // Runs against the saturation: position = 239 - saturation. A saturation of 200 stands at 39,
    // and code that sets or reads the bar must convert.
    saturationBar_ = new QSlider(Qt::Vertical, page);
    saturationBar_->setObjectName("tbSaturation");
    saturationBar_->setRange(0, 239);
    // Position 0 (full saturation) at the top.
    saturationBar_->setInvertedAppearance(true);
    saturationBar_->setFixedHeight(160);
    imcolourgradient_ = Label("imcolourgradient", {}, page);
    imcolourgradient_->setFixedSize(240, 16);
    imsatgradient_ = Label("imsatgradient", {}, page);
    imsatgradient_->setFixedSize(16, 160);
    imverttext_ = Label("imverttext", {}, page);
    imverttext_->setFixedSize(18, 160);
    // The caption is drawn to the label's own size, so that size must be fixed first.
    imverttext_->setPixmap(options_dialog_detail::UpwardCaption(imverttext_->size(), "Saturation"));
    shNewColour_ = new QFrame(page);
    shNewColour_->setObjectName("shNewColour");
    shNewColour_->setFixedSize(60, 40);
    shNewColour_->setFrameShape(QFrame::Box);
    shNewColour_->setProperty("tag", 1);
    shCurrent_ = new QFrame(page);
    shCurrent_->setObjectName("shCurrent");
    shCurrent_->setFixedSize(60, 40);
    shCurrent_->setFrameShape(QFrame::Box);
    shCurrent_->setProperty("tag", 1);
    labnewcol_ = Label("labnewcol", "New " + ColourWord(settings_.Terminology), page);
    // The random scheme must stay last, as GetRandomScheme and SetRandomScheme find it at Count()
    // - 1. A new prepared scheme goes before it, with its colour at the same index in
    // SchemeColours.
    rgSchemes_ = new TRadioGroup("rgSchemes", " Prepared Schemes ",
                                 {"Cornflo&wer", "Tur&quoise", "&Gamboge", "D&eer", "Eme&rald", "F&orest",
                                  "Cornel&ian", "Amet&hyst", "Ra&ndom each run"},
                                 1, page);
    auto* reset = Button("bbResetScheme", "Re&set", page);
    auto* random = Button("sbrandcol", "?", page);

    auto* grid = new QGridLayout(page);
    grid->addWidget(heading, 0, 0, 1, 4);
    grid->addWidget(imverttext_, 1, 0);
    grid->addWidget(saturationBar_, 1, 1);
    grid->addWidget(imsatgradient_, 1, 2);
    grid->addWidget(rgSchemes_, 1, 4, 3, 1);
    grid->addWidget(imcolourgradient_, 2, 3);
    grid->addWidget(hueBar_, 3, 3);
    auto* shapes = new QGridLayout;
    shapes->addWidget(Label("labCurrent", "Current", page), 0, 0);
    shapes->addWidget(shCurrent_, 1, 0);
    shapes->addWidget(labnewcol_, 0, 1);
    shapes->addWidget(shNewColour_, 1, 1);
    shapes->addWidget(reset, 2, 0);
    shapes->addWidget(random, 2, 1);
    grid->addLayout(shapes, 1, 3);
    grid->addWidget(later, 4, 0, 1, 5);

    // Sent for changes made by code too. Prepare therefore blocks the bars' signals while loading,
    // whereas the two buttons below rely on them to update the colour.
    connect(hueBar_, &QSlider::valueChanged, this, [this] {
        DrawGradients();
        ApplyNewColour();
    });
    connect(saturationBar_, &QSlider::valueChanged, this, [this] {
        DrawGradients();
        ApplyNewColour();
    });
    rgSchemes_->OnClick([this] { SchemeChosen(); });
    // Goes back to the colour Prepare recorded at the showing, not to a built-in one. A bar that
    // already stands at its value sends no signal.
    connect(reset, &QPushButton::clicked, this, [this] {
        hueBar_->setValue(currentHue_);
        saturationBar_->setValue(239 - currentSaturation_);
    });
    // The remainder is 0 to 239, the full range of the hue bar; the saturation stays as it is.
    connect(random, &QPushButton::clicked, this, [this] { hueBar_->setValue(std::rand() % 240); });
}

// ---------------------------------------------------------------------------
// Getters and setters

int TOptionForm2::GetUserLevel() const { return rgUser_->ItemIndex() + 1; }
// Levels count from 1 and items from 0, so level 3 selects item 2. With no item chosen the getter
// returns -1 + 1 = 0.
void TOptionForm2::SetUserLevel(int level) { rgUser_->SetItemIndex(level - 1); }

int TOptionForm2::GetCursorType() const { return rgCursor_->ItemIndex(); }
// The hidden group is set before the visible one. The click reaction of the visible group compares
// the two, and in this order it finds them equal and doesn't call back here.
void TOptionForm2::SetCursorType(int shape)
{
    rgCursor_->SetItemIndex(shape);
    rgcursorshape6_->SetItemIndex(shape);
    // Also set when the caller loads a value. Prepare clears it at the showing, so loading belongs
    // before that.
    OptionsChanged = true;
}

bool TOptionForm2::GetBackups() const { return cbBackup_->isChecked(); }
void TOptionForm2::SetBackups(bool on) { cbBackup_->setChecked(on); }

// Refuses one OK after an impossible interval and selects the box for retyping. The flag is
// dropped here, so the next OK closes the dialog with the value the box holds.
void TOptionForm2::accept()
{
    if (intervalRefused_) {
        intervalRefused_ = false;
        sebackupmins_->setFocus();
        sebackupmins_->selectAll();
        return;
    }
    QDialog::accept();
}

// A disabled box counts as off, whatever its tick.
bool TOptionForm2::GetAutoSave() const { return cbAutobackup_->isChecked() && cbAutobackup_->isEnabled(); }
// Ignored once Prepare has disabled the box for a folder that can't be written to.
void TOptionForm2::SetAutoSave(bool on)
{
    if (cbAutobackup_->isEnabled())
        cbAutobackup_->setChecked(on);
}

int TOptionForm2::GetBackupMinutes() const { return sebackupmins_->value(); }
void TOptionForm2::SetBackupMinutes(int minutes)
{
    sebackupmins_->setValue(minutes);
    // Called directly because setValue sends no signal when the box already holds that number.
    AdjustBackupIncrement();
}

bool TOptionForm2::GetScrollbars() const { return cbScrollbars_->isChecked(); }
void TOptionForm2::SetScrollbars(bool on) { cbScrollbars_->setChecked(on); }
bool TOptionForm2::GetRulers() const { return cbRulers_->isChecked(); }
void TOptionForm2::SetRulers(bool on) { cbRulers_->setChecked(on); }
int TOptionForm2::GetScrollSpeed() const { return seScrollSpeed_->value(); }
void TOptionForm2::SetScrollSpeed(int speed) { seScrollSpeed_->setValue(speed); }
bool TOptionForm2::GetObjectsUnlocked() const { return cbStartLocked_->isChecked(); }
void TOptionForm2::SetObjectsUnlocked(bool on) { cbStartLocked_->setChecked(on); }
bool TOptionForm2::GetNoTemplates() const { return cbNotemplates_->isChecked(); }
void TOptionForm2::SetNoTemplates(bool on) { cbNotemplates_->setChecked(on); }
bool TOptionForm2::GetAnnotation() const { return cbAnnotation_->isChecked(); }
// Any flag that is set ticks the box, and GetAnnotation gives back just yes or no, so the separate
// flags can't be recovered from the dialog.
void TOptionForm2::SetAnnotation(int flags) { cbAnnotation_->setChecked(flags != 0); }
bool TOptionForm2::GetAllowABC() const { return cbABC_->isChecked(); }
void TOptionForm2::SetAllowABC(bool on) { cbABC_->setChecked(on); }

bool TOptionForm2::GetAllClefs() const { return cbTenor_->isChecked(); }
void TOptionForm2::SetAllClefs(bool on) { cbTenor_->setChecked(on); }
bool TOptionForm2::GetAllDots() const { return cbDot_->isChecked(); }
void TOptionForm2::SetAllDots(bool on) { cbDot_->setChecked(on); }
int TOptionForm2::GetLineWidth() const { return seLine_->value(); }
void TOptionForm2::SetLineWidth(int width) { seLine_->setValue(width); }
int TOptionForm2::GetCurveWidth() const { return seCurve_->value(); }
void TOptionForm2::SetCurveWidth(int width) { seCurve_->setValue(width); }
bool TOptionForm2::GetHardSpace() const { return cbhardspace_->isChecked(); }
void TOptionForm2::SetHardSpace(bool on) { cbhardspace_->setChecked(on); }

// The pulse counts from 1 and the frame's index from 0: pulse 3 is index 2.
int TOptionForm2::GetPulse() const { return frScoreOpt_->GetPulseIndex() + 1; }
void TOptionForm2::SetPulse(int pulse) { frScoreOpt_->SetPulseIndex(pulse - 1); }
int TOptionForm2::GetSpacing() const { return frScoreOpt_->GetSpacing(); }
void TOptionForm2::SetSpacing(int spacing) { frScoreOpt_->SetSpacing(spacing); }
int TOptionForm2::GetFirstPageNumber() const { return frScoreOpt_->GetFirstPageNumber(); }
void TOptionForm2::SetFirstPageNumber(int number) { frScoreOpt_->SetFirstPageNumber(number); }
int TOptionForm2::GetFirstBarNumber() const { return frScoreOpt_->GetFirstBarNumber(); }
void TOptionForm2::SetFirstBarNumber(int number) { frScoreOpt_->SetFirstBarNumber(number); }
int TOptionForm2::GetBagpipeMusic() const { return frScoreOpt_->GetBagpipeMusic() ? 1 : 0; }
// Just the value 1 ticks the box; a 2 would come back from the getter as 0.
void TOptionForm2::SetBagpipeMusic(int value) { frScoreOpt_->SetBagpipeMusic(value == 1); }
bool TOptionForm2::GetQuarterTones() const { return frScoreOpt_->GetQuarterTones(); }
void TOptionForm2::SetQuarterTones(bool on) { frScoreOpt_->SetQuarterTones(on); }
bool TOptionForm2::GetWithNaturals() const { return frScoreOpt_->GetWithNaturals(); }
void TOptionForm2::SetWithNaturals(bool on)
{
    frScoreOpt_->SetWithNaturals(on);
    OptionsChanged = true;
}
// Returns 1 for the group's first item; another item, or none, gives 0.
int TOptionForm2::GetFullBarRestSemibreve() const
{
    return frScoreOpt_->fullBarRestGroup()->ItemIndex() == 0 ? 1 : 0;
}
void TOptionForm2::SetFullBarRestSemibreve(int semibreve) { frScoreOpt_->SetFullBarRest(semibreve); }
void TOptionForm2::SetScoreTerminology(bool british) { frScoreOpt_->SetTerminology(british); }
// Only the tab is shown or hidden. The frame and its values stay, so the score getters still
// answer.
void TOptionForm2::SetScorePageVisible(bool visible) { pages_->setTabVisible(tsDocument, visible); }

bool TOptionForm2::GetInches() const { return rgMeasure_->ItemIndex() == 0; }
void TOptionForm2::SetInches(bool inches) { rgMeasure_->SetItemIndex(inches ? 0 : 1); }
bool TOptionForm2::GetBritish() const { return rbUK_->isChecked(); }
void TOptionForm2::SetBritish(bool british)
{
    (british ? rbUK_ : rbUS_)->setChecked(true);
    // setChecked sends no clicked signal, so the score page must be told here.
    SetScoreTerminology(british);
}

std::string TOptionForm2::GetPrinterName() const { return cbPrinter_->currentText().toStdString(); }
void TOptionForm2::SetPrinterName(const std::string& name)
{
    // findText looks for the exact name, capitals included. A printer that isn't in the list
    // leaves the current choice alone.
    const int index = cbPrinter_->findText(QString::fromStdString(name));
    if (index >= 0)
        cbPrinter_->setCurrentIndex(index);
}
bool TOptionForm2::GetPrintMethod2() const { return cbprintalgo2_->isChecked(); }
void TOptionForm2::SetPrintMethod2(bool on) { cbprintalgo2_->setChecked(on); }
bool TOptionForm2::GetGraphicsFormat2() const { return cbDIB_->isChecked(); }
void TOptionForm2::SetGraphicsFormat2(bool on) { cbDIB_->setChecked(on); }
bool TOptionForm2::GetPrinterResets() const { return cbWithresets_->isChecked(); }
void TOptionForm2::SetPrinterResets(bool on) { cbWithresets_->setChecked(on); }
bool TOptionForm2::GetBlockOutline() const { return cbBLockoutline_->isChecked(); }
void TOptionForm2::SetBlockOutline(bool on) { cbBLockoutline_->setChecked(on); }

int TOptionForm2::GetStartPicture() const { return rgInitPic_->ItemIndex(); }
void TOptionForm2::SetStartPicture(int choice) { rgInitPic_->SetItemIndex(choice); }

// Thickness 1 to 3 is item 0 to 2.
int TOptionForm2::GetCursorThickness() const { return rgcursorthick_->ItemIndex() + 1; }
void TOptionForm2::SetCursorThickness(int thickness) { rgcursorthick_->SetItemIndex(thickness - 1); }

// Stores the colour and nothing more. The bars and sample squares take it up in Prepare, so it has
// to be set before the dialog is shown.
void TOptionForm2::SetSchemeColour(Colour colour) { newColour_ = colour; }
bool TOptionForm2::GetRandomScheme() const { return rgSchemes_->ItemIndex() == rgSchemes_->Count() - 1; }
void TOptionForm2::SetRandomScheme(bool on)
{
    // Remembered apart from the group, because Prepare chooses the item afresh at each showing and
    // goes by this flag.
    randomScheme_ = on;
    if (on)
        rgSchemes_->SetItemIndex(rgSchemes_->Count() - 1);
    else if (GetRandomScheme())
        rgSchemes_->SetItemIndex(-1);
}

// ---------------------------------------------------------------------------
// Showing

void TOptionForm2::showEvent(QShowEvent* event)
{
    // Comes before the base class handles the event, and on every showing, so a dialog that is
    // shown again starts from its current values.
    Prepare();
    QDialog::showEvent(event);
}

// The order counts: the folder check precedes the auto-save controls, the common look precedes the
// white panel, and OptionsChanged is cleared before the remaining refreshes, which are not the
// user's changes.
void TOptionForm2::Prepare()
{
    using namespace options_dialog_detail;
    // The bars show the colour as loaded; it changes only when the user
    // moves them, so confirming the dialog leaves the stored colour exact.
    const Colour loaded = newColour_;
    const HLS240 current = RGBToHLS240(loaded);
    // Kept for the Reset button on this page, which returns the bars to them.
    currentHue_ = current.hue;
    currentSaturation_ = current.saturation;
    SetWidgetColour(shCurrent_, loaded);
    SetWidgetColour(shNewColour_, loaded);
    {
        // Without the blockers, setting the bars would run ApplyNewColour and replace the loaded
        // colour by one worked out from rounded bar positions. The gradients are drawn by hand
        // further down for the same reason.
        const QSignalBlocker quietHue(hueBar_);
        const QSignalBlocker quietSaturation(saturationBar_);
        hueBar_->setValue(currentHue_);
        saturationBar_->setValue(239 - currentSaturation_);
    }
    // The label was first written in the constructor; the wording in settings_ may have changed
    // since.
    labnewcol_->setText("New " + ColourWord(settings_.Terminology));
    {
        // Raised while code picks the item, since the group's reaction can run for that as well as
        // for a click, and dropped once the item is set.
        choosingScheme_ = true;
        if (randomScheme_) {
            rgSchemes_->SetItemIndex(rgSchemes_->Count() - 1);
        } else {
            // Cleared first, so a colour near none of the prepared ones leaves no scheme selected.
            rgSchemes_->SetItemIndex(-1);
            for (std::size_t i = 0; i < SchemeColours.size(); ++i)
                if (ColoursClose(SchemeColours[i], loaded, 5)) {
                    // The first colour within the tolerance of 5 wins: a loaded 0xA3685C equals
                    // entry 0 and selects Cornflower.
                    rgSchemes_->SetItemIndex(int(i));
                    break;
                }
        }
        choosingScheme_ = false;
    }
    // Automatic saving is switched off and its box locked when the folder can't be written to.
    // From then on GetAutoSave returns false.
    if (settings_.FolderNotWritable) {
        cbAutobackup_->setChecked(false);
        cbAutobackup_->setEnabled(false);
    }
    // Called outright because toggled is sent only on a change; a box whose tick stayed the same
    // would otherwise leave its controls as they were.
    EnableAutoSaveControls(GetAutoSave());
    ApplyDialogLook(this, true);
    // Laid over the common look, which therefore has to be applied first.
    for (QFrame* white : {findChild<QFrame*>("Panel5")})
        SetWidgetColour(white, 0xFFFFFF);
    ShowPrinterMetrics();
    ShowProgramInfo();
    ShowScreenInfo();
    // Drops the marks left by setters called while loading. The cursor shape set below doesn't
    // raise it again: both groups then hold the same index, so the reaction skips SetCursorType.
    OptionsChanged = false;
    ShowDefaultSound();
    foldersPage_->ShowFolderKind();
    ShowBarNumberFont();
    DrawGradients();
    rgcursorshape6_->SetItemIndex(GetCursorType());
    // Chooses the selected type again, so the type picked at an earlier showing is kept.
    SelectColourType(SelectedColourType());
    DrawColourIllustration();
}

// Gives fine steps for short intervals and coarse ones for long: 9 steps by 1, 10 and 25 by 5, 26
// by 10. Going up from 10 with the arrows gives 15, 20, 25, 30, 40, 50, 60.
int TOptionForm2::BackupIncrement(int minutes)
{
    if (minutes <= 9)
        return 1;
    return minutes <= 25 ? 5 : 10;
}

void TOptionForm2::AdjustBackupIncrement()
{
    // Works from the value after the change, so the new step applies to the next press: going from
    // 25 to 30 still uses 5, and 30 then goes to 40.
    sebackupmins_->setSingleStep(BackupIncrement(sebackupmins_->value()));
}

void TOptionForm2::EnableAutoSaveControls(bool on)
{
    // The interval can be edited only if automatic saving is on and its box isn't locked; the two
    // labels are greyed along with it.
    for (QWidget* control : std::initializer_list<QWidget*>{labevery_, sebackupmins_, labminutes_})
        control->setEnabled(on && cbAutobackup_->isEnabled());
}
