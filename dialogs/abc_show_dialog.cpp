/*
 * Shows one tune's ABC text for editing and collects the settings for importing it. The first show
 * loads the text from the tunebook; after that, a change of text or density proposes a new stave
 * size. The size is held in inches in staveSize_ and shown in the user's unit in edstavesz_, and
 * GetStaveSize brings the first into line with the second. active_ holds proposals back during the
 * load and afterwards marks it as done. The book file and the tune must be set before the dialog
 * is shown, since the load depends on them.
 */
#include "dialogs/abc_show_dialog.h"

#include "files/save_score.h"
#include "interchange/abc_book.h"
#include "interchange/abc_reflow.h"
#include "model/cp1252.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/strings.h"
#include "model/text_utils.h"
#include "platform/atomic_file.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/radio_group.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTextCursor>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>

namespace {
namespace abc_show_detail {

constexpr int IntroductionId = 758;
constexpr double MillimetresPerInch = 25.4;
constexpr int StartingFontSize = 10;
const char* const SaveTitle = "Save ABC tune";
const char* const SaveFilter = "ABC files|*.abc";

AbcShowRunner& Runner()
{
    static AbcShowRunner runner;
    return runner;
}

// The first choice starts selected. The getters go by position, so swapping the two captions at a
// call would reverse what its getter reports.
TRadioGroup* TwoChoices(const char* name, const char* caption, const char* first, const char* second,
                        const char* help, QWidget* parent)
{
    auto* group = new TRadioGroup(name, caption, {first, second}, 2, parent);
    group->SetItemIndex(0);
    group->setWhatsThis(help);
    return group;
}

QToolButton* FontButton(const char* name, const char* text, const char* hint, QWidget* parent)
{
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(text);
    button->setToolTip(hint);
    button->setAutoRaise(true);
    return button;
}

} // namespace abc_show_detail
} // namespace

Tabcshow::Tabcshow(const FrameSettings& settings, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint),
      millimetres_(settings.MeasureUnits != 0), page_(settings.DefaultPageRecord)
{
    using namespace abc_show_detail;
    setObjectName("Tabcshow");
    setWindowTitle("ABC import");

    auto* labtit = new QLabel(QString::fromStdString(LoadStr(IntroductionId)), this);
    labtit->setObjectName("labtit");
    labtit->setWordWrap(true);
    labname_ = new QLabel(this);
    labname_->setObjectName("labname");
    QFont bold = labname_->font();
    bold.setBold(true);
    labname_->setFont(bold);

    memosource_ = new QPlainTextEdit(this);
    memosource_->setObjectName("memosource");
    memosource_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memosource_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memosource_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(StartingFontSize);
    memosource_->setFont(fixed);
    memosource_->setWhatsThis("The ABC text of the tune. Edit it as you like: the import uses the text as it "
                              "stands when you click OK - Use this text. Every music line becomes one stave.");
    // textChanged also fires when the program sets the text, so a reflow brings a new size
    // proposal just as typing does.
    connect(memosource_, &QPlainTextEdit::textChanged, this, [this] { memosourceChange(); });

    labcompilation_ = new QLabel(this);
    labcompilation_->setObjectName("labcompilation");

    auto* labminstave = new QLabel("Stave si&ze", this);
    labminstave->setObjectName("labminstave");
    edstavesz_ = new QLineEdit(this);
    edstavesz_->setObjectName("edstavesz");
    edstavesz_->setMaximumWidth(80);
    edstavesz_->setWhatsThis("The stave size of the imported score. It is proposed so that the longest music "
                             "line just fits the width of the page; change it as you like.");
    labminstave->setBuddy(edstavesz_);
    // textEdited fires only for the user's typing, so the text SetStaveSize writes does not come
    // back through edstaveszChange.
    connect(edstavesz_, &QLineEdit::textEdited, this, [this] { edstaveszChange(); });
    labunits_ = new QLabel(millimetres_ ? "mm" : "inches", this);
    labunits_->setObjectName("labunits");
    auto* butReflow = NamedButton("butReflow", "&Reflow lines", this);
    butReflow->setWhatsThis("Breaks the music lines again so that each fits the page at the stave size and "
                            "density chosen; every line holds whole bars. The text is changed, not the tunebook.");
    connect(butReflow, &QPushButton::clicked, this, [this] { butReflowClick(); });

    rgDensity_ = new TRadioGroup("rgDensity", " Density ", {"&High", "&Low"}, 2, this);
    rgDensity_->SetItemIndex(0);
    rgDensity_->setWhatsThis("How closely the notes are set: high density fits more notes on a stave.");
    // The proposal depends on density as well as text, so both take the same route.
    rgDensity_->OnClick([this] { memosourceChange(); });
    auto* tssmaller = FontButton("tssmaller", "A-", "Make font of code window smaller", this);
    auto* tslarger = FontButton("tslarger", "A+", "Make font of code window larger", this);
    connect(tssmaller, &QToolButton::clicked, this, [this] { tssmallerClick(); });
    connect(tslarger, &QToolButton::clicked, this, [this] { tslargerClick(); });

    auto* gboptions = new QGroupBox(" Options ", this);
    gboptions->setObjectName("gboptions");
    rgtwid_ = TwoChoices("rgtwid", " ~ means ", "Turn", "Roll", "What a ~ before a note stands for.", gboptions);
    rgchords_ = TwoChoices("rgchords", " Chords ", "[", "+",
                           "The character that opens a chord: [ (closed by ]) or, in older tunes, +.", gboptions);
    rgeol_ = TwoChoices("rgeol", " Forced end line ", "*", "!",
                        "The character that forces the end of a line after a bar.", gboptions);
    rgsymbol_ = TwoChoices("rgsymbol", " Symbol char ", "+", "!",
                           "The character that encloses a decoration name.", gboptions);
    auto* options = new QGridLayout(gboptions);
    options->addWidget(rgtwid_, 0, 0);
    options->addWidget(rgchords_, 0, 1);
    options->addWidget(rgeol_, 1, 0);
    options->addWidget(rgsymbol_, 1, 1);

    auto* sizeRow = new QHBoxLayout;
    sizeRow->addWidget(labminstave);
    sizeRow->addWidget(edstavesz_);
    sizeRow->addWidget(labunits_);
    sizeRow->addWidget(butReflow);
    sizeRow->addStretch(1);
    auto* side = new QVBoxLayout;
    side->addWidget(rgDensity_);
    auto* fontRow = new QHBoxLayout;
    fontRow->addWidget(tssmaller);
    fontRow->addWidget(tslarger);
    fontRow->addStretch(1);
    side->addLayout(fontRow);
    side->addWidget(gboptions);
    side->addStretch(1);
    auto* middle = new QHBoxLayout;
    middle->addWidget(memosource_, 1);
    middle->addLayout(side);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(labtit);
    layout->addWidget(labname_);
    layout->addLayout(middle, 1);
    layout->addWidget(labcompilation_);
    layout->addLayout(sizeRow);
    const DialogButtonRow row = MakeDialogButtonRow(
        this, {{"bbUse", "OK - &Use this text"}, {"bbAbort", "&Abort"}, {"bbExplain", "Explain"}});
    bbUse_ = row.ok;
    bbUse_->setWhatsThis("Imports the tune from the text as it stands now.");
    row.cancel->setWhatsThis("Closes the box without importing.");
    auto* bbSave = NamedButton("bbSave", "&Save As", this);
    bbSave->setWhatsThis("Saves the text as it stands as an ABC file of its own.");
    connect(bbSave, &QPushButton::clicked, this, [this] { bbSaveClick(); });
    row.layout->insertWidget(1, bbSave);
    layout->addLayout(row.layout);
    resize(820, 600);
    ApplyDialogLook(this);
}

// Both setters call this, so they may come in either order. File "/music/reels.abc" and number
// "12" show as "Tunebook: reels.abc tune 12".
void Tabcshow::ShowCompilation()
{
    const std::string book = std::filesystem::path(bookFile_).filename().string();
    labcompilation_->setText(QString::fromStdString("Tunebook: " + book + " tune " + tuneNumber_));
}

void Tabcshow::SetTunebookFile(const std::string& fileName)
{
    bookFile_ = fileName;
    ShowCompilation();
}

void Tabcshow::SetTuneNumber(const std::string& number)
{
    tuneNumber_ = number;
    ShowCompilation();
}

void Tabcshow::SetTuneTitle(const std::string& title) { labname_->setText(QString::fromStdString(Cp1252ToUtf8(title))); }

// The title is read back from the label, converted to the code page that SetTuneTitle took it in.
std::string Tabcshow::GetTuneTitle() const { return Utf8ToCp1252(labname_->text().toStdString()); }

double Tabcshow::UnitFactor() const { return millimetres_ ? abc_show_detail::MillimetresPerInch : 1.0; }

// Reads the field afresh and stores the result in staveSize_ as well as returning it. The C locale
// expects a decimal point whatever the user's own locale. With millimetres, "7.62" gives 7.62 /
// 25.4 = 0.3 inches; text that is not a number, zero or a negative size gives 0.
double Tabcshow::GetStaveSize()
{
    bool number = false;
    const double value = QLocale::c().toDouble(edstavesz_->text().trimmed(), &number);
    staveSize_ = number && value > 0 ? value / UnitFactor() : 0;
    return staveSize_;
}

// Takes inches whatever unit is shown. The value is stored as given, but the next GetStaveSize
// replaces it with what the field's text says.
void Tabcshow::SetStaveSize(double inches)
{
    staveSize_ = inches;
    edstavesz_->setText(QString::fromStdString(AbcStaveSizeText(inches, millimetres_)));
}

bool Tabcshow::GetDensityHigh() const { return rgDensity_->ItemIndex() == 0; }
// For the three character options any index but 1 counts as the first choice; density tests for 0
// instead.
char Tabcshow::GetChordChar() const { return rgchords_->ItemIndex() == 1 ? '+' : '['; }
bool Tabcshow::GetTildeIsRoll() const { return rgtwid_->ItemIndex() == 1; }
char Tabcshow::GetEndLineChar() const { return rgeol_->ItemIndex() == 1 ? '!' : '*'; }

// Gives the text as it stands, edits included, in code page 1252 like the lines read from the
// book. The size proposal, the reflow and the save all start from here.
std::vector<std::string> Tabcshow::TuneLines() const
{
    return AbcBookLines(Utf8ToCp1252(memosource_->toPlainText().toStdString()));
}

void Tabcshow::SetTuneLines(const std::vector<std::string>& lines)
{
    std::string text;
    // The break goes before each line but the first, so the editor gets no empty line at the end:
    // "X:1" and "K:G" become "X:1\nK:G".
    for (std::size_t i = 0; i < lines.size(); ++i)
        text += (i ? "\n" : "") + lines[i];
    memosource_->setPlainText(QString::fromStdString(Cp1252ToUtf8(text)));
}

void Tabcshow::LoadTuneText()
{
    // Setting the text below fires textChanged; with active_ false, that makes no proposal until
    // the load is complete.
    active_ = false;
    std::string error;
    const std::optional<std::vector<std::string>> book = ReadAbcBookFile(bookFile_, error);
    std::vector<std::string> lines;
    // A tune index of 0 or more takes precedence over the number, which tells apart tunes that
    // share a number. An index past the last tune gives an empty text and does not fall back on
    // the number; an unreadable book also leaves the text empty.
    if (book && tuneIndex_ >= 0) {
        const std::vector<AbcBookTune> tunes = AbcBookTunes(*book);
        if (std::size_t(tuneIndex_) < tunes.size())
            lines = AbcBookTuneLines(*book, tunes[std::size_t(tuneIndex_)]);
    } else if (book) {
        lines = AbcTuneText(*book, tuneNumber_);
    }
    SetTuneLines(lines);
    memosource_->moveCursor(QTextCursor::Start);
    bbUse_->setFocus();
    // Must be set before the call below, which does nothing while it is false.
    active_ = true;
    memosourceChange();
}

// The proposal replaces whatever size is in the field, so a size typed by the user lasts only
// until the next change of text or density.
void Tabcshow::memosourceChange()
{
    if (active_)
        SetStaveSize(ProposeAbcStaveSize(TuneLines(), GetDensityHigh(), page_));
}

// A number stays as typed and is stored only when GetStaveSize reads it. Anything else, an emptied
// field included, beeps and gives way to the size last stored in staveSize_.
void Tabcshow::edstaveszChange()
{
    bool number = false;
    QLocale::c().toDouble(edstavesz_->text().trimmed(), &number);
    if (number)
        return;
    QApplication::beep();
    SetStaveSize(staveSize_);
}

void Tabcshow::butReflowClick()
{
    // Taken before SetTuneLines, whose change of text overwrites the field with a proposal.
    const QString kept = edstavesz_->text();
    AbcReflowOptions options;
    options.highDensity = GetDensityHigh();
    options.endLineChar = GetEndLineChar();
    options.chordChar = GetChordChar();
    options.staveSize = GetStaveSize();
    SetTuneLines(ReflowAbcLines(TuneLines(), options, page_));
    // The new text proposed a size of its own; the chosen one stays.
    edstavesz_->setText(kept);
    // Called for its side effect: the proposal also changed staveSize_, and reading the restored
    // field brings it back in line.
    GetStaveSize();
}

// True only once the file is written. With no chooser installed, or when the user cancels, it
// returns false without a message; a failed write shows the error first. The dialog stays open in
// each case.
bool Tabcshow::bbSaveClick()
{
    using namespace abc_show_detail;
    FileNameChooser* chooser = GetFileNameChooser();
    if (!chooser)
        return false;
    SaveDialogRequest request;
    request.title = SaveTitle;
    request.defaultExtension = "abc";
    request.filter = SaveFilter;
    // The title is proposed as the file name, and SanitiseName alters it in place since a title
    // may hold characters that a file name cannot.
    request.fileName = GetTuneTitle();
    SanitiseName(request.fileName);
    request.initialFolder = std::filesystem::path(bookFile_).parent_path().string();
    std::string chosen;
    int filterIndex = 0;
    if (!chooser->ChooseSaveName(request, chosen, filterIndex) || chosen.empty())
        return false;
    std::string text;
    // Here each line gets its break after it, the last one too, so the file ends with a newline,
    // unlike the text in the editor.
    for (const std::string& line : TuneLines())
        text += line + "\n";
    std::string error;
    if (!platform::WriteFileAtomically(chosen, text, error)) {
        ErrorBox(error);
        return false;
    }
    return true;
}

int Tabcshow::FontSize() const { return memosource_->font().pointSize(); }

void Tabcshow::SetFontSize(int points)
{
    QFont font = memosource_->font();
    // At either limit the font buttons leave the size as it is.
    font.setPointSize(std::clamp(points, SmallestFont, LargestFont));
    memosource_->setFont(font);
}

void Tabcshow::tssmallerClick() { SetFontSize(FontSize() - 1); }
void Tabcshow::tslargerClick() { SetFontSize(FontSize() + 1); }

// Loading here rather than in the constructor gives the caller time to set the book and tune.
// active_ is still false at the first show and true once the load is done.
void Tabcshow::showEvent(QShowEvent* event)
{
    // The text is read once: coming back from the save dialog keeps the
    // user's edits.
    if (!active_)
        LoadTuneText();
    QDialog::showEvent(event);
}

// An empty runner puts back the modal run.
void SetAbcShowRunner(AbcShowRunner runner)
{
    abc_show_detail::Runner() = std::move(runner);
}

// Hands on the runner's result in place of exec's, so callers treat both alike and then read the
// text and settings from the dialog.
int RunAbcShow(Tabcshow& dialog)
{
    const AbcShowRunner& runner = abc_show_detail::Runner();
    return runner ? runner(dialog) : dialog.exec();
}
