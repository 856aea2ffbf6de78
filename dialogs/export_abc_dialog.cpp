/*
 * Turns the score into an ABC tune, lets the user adjust its header fields and text, and saves it
 * over, at the end of or inside a file. The constructor fills the fields with proposals; from then
 * on a change of a field runs BuildTuneText, which writes the whole memo anew from score_ and the
 * fields. Saving takes the lines from the memo through TuneLines, so hand changes are saved as
 * long as no field changes after them. SaveTune picks the file and passes the work to
 * SaveToExistingFile or SaveToNewFile.
 */
#include "dialogs/export_abc_dialog.h"

#include "files/save_score.h"
#include "interchange/abc_export.h"
#include "interchange/abc_header.h"
#include "model/cp1252.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/program_settings.h"
#include "model/score.h"
#include "widgets/dialog_buttons.h"
#include "widgets/dialog_look.h"
#include "widgets/qt_message_boxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QVBoxLayout>

#include <filesystem>

// Folder in which the save dialog opens, replaced each time a file name is chosen. Being global,
// it outlives the dialog.
std::string ABCFolder;

namespace {
namespace export_abc_detail {

// Shown while no file has been chosen, and compared with the label's text in SaveTune to tell a
// real name from this placeholder.
constexpr const char* NotYetSpecified = "<not yet specified>";

struct UnitLengthItem {
    const char* british;
    const char* american;
    const char* text;
};
// The combo box is filled in this order and UnitLengthChosen uses its index here, so box and table
// must stay parallel.
constexpr UnitLengthItem UnitLengthItems[] = {
    {"Minim", "Half note", "1/2"},
    {"Crotchet", "Quarter note", "1/4"},
    {"Quaver", "Eighth note", "1/8"},
    {"Semiquaver", "Sixteenth note", "1/16"},
    {"Demisemiquaver", "32nd note", "1/32"},
};

// The buddy makes the letter after & in the label move the focus to the field: Alt+T reaches EdT_
// through "Title &T:".
QLabel* BuddyLabel(const char* text, QWidget* buddy, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

bool AnsweredYes(const std::string& caption, const std::string& text)
{
    return AskQuestion(caption, text, QuestionButtons::YesNo, mrNo) == mrYes;
}

std::string AbcFolderOf(const std::string& fileName)
{
    return std::filesystem::path(fileName).parent_path().string();
}

} // namespace export_abc_detail
} // namespace

using namespace export_abc_detail;

// Widgets come first, then the proposals, then the connections: the fields are filled before their
// signals are connected, so filling them does not rebuild the tune once per field.
TfrmExportABC::TfrmExportABC(Score& score, const FrameSettings& settings, QWidget* parent, const EditSession& session)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint), score_(AbcSourceOfScore(score, settings, session))
    , options_(settings)
{
    setObjectName("TfrmExportABC");
    setWindowTitle("Export to ABC format");

    memoABC_ = new QPlainTextEdit(this);
    memoABC_->setObjectName("memoABC");
    memoABC_->setLineWrapMode(QPlainTextEdit::NoWrap);
    memoABC_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoABC_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    memoABC_->setMinimumSize(420, 260);
    labfilename_ = new QLabel(NotYetSpecified, this);
    labfilename_->setObjectName("labfilename");
    seX_ = new QSpinBox(this);
    seX_->setObjectName("seX");
    seX_->setRange(0, 1000000);
    EdT_ = new QLineEdit(this);
    EdT_->setObjectName("EdT");
    EdC_ = new QLineEdit(this);
    EdC_->setObjectName("EdC");
    edK_ = new QLineEdit("C", this);
    edK_->setObjectName("edK");
    cbK_ = new QComboBox(this);
    cbK_->setObjectName("cbK");
    cbMeter_ = new QComboBox(this);
    cbMeter_->setObjectName("cbMeter");
    edMeter_ = new QLineEdit(this);
    edMeter_->setObjectName("edMeter");
    edMeter_->setReadOnly(true);
    cbwithtempo_ = new QCheckBox("&Q:", this);
    cbwithtempo_->setObjectName("cbwithtempo");
    cbwithtempo_->setChecked(true);
    labLeftOut_ = new QLabel(this);
    labLeftOut_->setObjectName("labLeftOut");
    labLeftOut_->setWordWrap(true);
    auto* save = NamedButton("bbSave", "&Overwrite", this);
    auto* append = NamedButton("bbAppend", "Append to", this);
    auto* insert = NamedButton("bbInsert", "Insert into", this);

    memoABC_->setWhatsThis("The tune in ABC notation, as it will be saved. You may change it here, but a change "
                           "of any field above builds it again from the score.");
    labfilename_->setWhatsThis("The file the tune went to last.");
    seX_->setWhatsThis("The number of the tune in its tune book (the X: field). Inserting replaces the tune of "
                       "this number; appending numbers the tune after the book's last tune.");
    EdT_->setWhatsThis("The title of the tune (the T: field), proposed from the text whose role is Title, "
                       "else from the largest text above the first system.");
    EdC_->setWhatsThis("The composer (the C: field), proposed from the text whose role is Author/Composer, "
                       "else from the text above the first system that ends furthest right.");
    edK_->setWhatsThis("The key (the K: field) as it will be written, for example G, Em, ADor or HP; proposed "
                       "from the first stave with music, HP for bagpipe music.");
    cbK_->setWhatsThis("The keys that share the key signature of the key field: choose one to put it there.");
    cbMeter_->setWhatsThis("The unit note length (the L: field): the note that is written without a length.");
    edMeter_->setWhatsThis("The unit note length as it is written.");
    cbwithtempo_->setWhatsThis("Write the tempo (the Q: field) as the score plays it.");
    labLeftOut_->setWhatsThis("What of the score the tune does not hold, and how many of each: texts other than the "
                              "title, composer and chord names, lyrics, curves, lines and symbols that ABC has no "
                              "mark for.");
    save->setWhatsThis("Save the tune as the whole of a file, replacing what the file held.");
    append->setWhatsThis("Add the tune at the end of a tune book.");
    insert->setWhatsThis("Put the tune into a tune book in place of the tune of the same number (or at the top "
                         "when the book has none). A copy of the book is kept as \"Backup of\" and its name.");

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel("Going to file:", this), 0, 0);
    fields->addWidget(labfilename_, 0, 1, 1, 3);
    fields->addWidget(BuddyLabel("Tune Number &X:", seX_, this), 1, 0);
    fields->addWidget(seX_, 1, 1);
    fields->addWidget(BuddyLabel("Title &T:", EdT_, this), 2, 0);
    fields->addWidget(EdT_, 2, 1, 1, 3);
    fields->addWidget(BuddyLabel("Composer &C:", EdC_, this), 3, 0);
    fields->addWidget(EdC_, 3, 1, 1, 3);
    fields->addWidget(BuddyLabel("Key sig &K:", edK_, this), 4, 0);
    fields->addWidget(edK_, 4, 1);
    fields->addWidget(BuddyLabel("Alternati&ves:", cbK_, this), 4, 2);
    fields->addWidget(cbK_, 4, 3);
    fields->addWidget(BuddyLabel("Meter: &L:", cbMeter_, this), 5, 0);
    fields->addWidget(cbMeter_, 5, 1);
    fields->addWidget(edMeter_, 5, 2);
    fields->addWidget(new QLabel("With tempo", this), 6, 0);
    fields->addWidget(cbwithtempo_, 6, 1);
    auto* saving = new QHBoxLayout;
    saving->addWidget(save);
    saving->addWidget(append);
    saving->addWidget(insert);
    saving->addStretch(1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(BuddyLabel("A&BC code:", memoABC_, this));
    layout->addWidget(memoABC_, 1);
    layout->addWidget(labLeftOut_);
    layout->addLayout(saving);
    layout->addLayout(
        MakeDialogButtonRow(this, {.cancel = {"bbExit", "C&ancel"}, .explain = {"bbExplain", "Explain"}}).layout);
    ApplyDialogLook(this);

    // The proposals from the score, as scvtool's export takes them.
    const AbcTuneFields proposed = ProposedAbcTuneFields(score_);
    SetTuneNumber(proposed.number);
    SetTitle(proposed.title);
    SetComposer(proposed.composer);
    // Subtitles and origin have no field in the dialog, so they are kept aside for BuildTuneText.
    subtitles_ = proposed.subtitles;
    origin_ = proposed.origin;
    edK_->setText(QString::fromStdString(proposed.key));
    for (const UnitLengthItem& item : UnitLengthItems) {
        cbMeter_->addItem(options_.Terminology == 1 ? item.american : item.british);
        // A proposal of "1/8" selects the third item. When nothing matches, the box stays on its
        // first item, which Qt selects as it is added to the empty box.
        if (proposed.unitLength == item.text)
            cbMeter_->setCurrentIndex(cbMeter_->count() - 1);
    }
    UnitLengthChosen();

    const auto rebuild = [this] { BuildTuneText(); };
    connect(EdT_, &QLineEdit::textChanged, this, rebuild);
    connect(EdC_, &QLineEdit::textChanged, this, rebuild);
    connect(seX_, &QSpinBox::valueChanged, this, rebuild);
    connect(cbwithtempo_, &QCheckBox::toggled, this, rebuild);
    // Typing in the key field offers its alternatives; a key put there from
    // the alternatives leaves the list as it is.
    connect(edK_, &QLineEdit::textEdited, this, [this] { UpdateKeyAlternatives(); });
    // textChanged also fires for setText, so a key taken from the alternatives rebuilds the tune
    // too.
    connect(edK_, &QLineEdit::textChanged, this, rebuild);
    // activated comes only from the user. currentIndexChanged would also fire while
    // UpdateKeyAlternatives refills the list and would put its first name over the key being
    // typed.
    connect(cbK_, &QComboBox::activated, this, [this](int index) { ChooseKeyAlternative(index); });
    connect(cbMeter_, &QComboBox::currentIndexChanged, this, [this] { UnitLengthChosen(); });
    connect(save, &QPushButton::clicked, this, [this] { SaveTune(smOverwrite); });
    connect(append, &QPushButton::clicked, this, [this] { SaveTune(smAppend); });
    connect(insert, &QPushButton::clicked, this, [this] { bbInsertClick(); });

    UpdateKeyAlternatives();
    BuildTuneText();
}

// Each showing builds the tune again from the fields, which drops changes made by hand in the memo
// before.
void TfrmExportABC::showEvent(QShowEvent* event)
{
    UpdateKeyAlternatives();
    BuildTuneText();
    QDialog::showEvent(event);
}

// The title and composer are score texts; the boxes show the characters
// they stand for.
std::string TfrmExportABC::GetTitle() const { return Utf8ToScoreText(EdT_->text().toStdString()); }
void TfrmExportABC::SetTitle(const std::string& title)
{
    EdT_->setText(QString::fromStdString(ScoreTextToUtf8(title)));
}
std::string TfrmExportABC::GetComposer() const { return Utf8ToScoreText(EdC_->text().toStdString()); }
void TfrmExportABC::SetComposer(const std::string& composer)
{
    EdC_->setText(QString::fromStdString(ScoreTextToUtf8(composer)));
}
int TfrmExportABC::GetTuneNumber() const { return seX_->value(); }
void TfrmExportABC::SetTuneNumber(int number) { seX_->setValue(number); }
std::string TfrmExportABC::GetUnitLength() const { return edMeter_->text().toStdString(); }
// Changes only the text of edMeter_: the combo box does not follow and nothing is rebuilt, so the
// caller has to run BuildTuneText, as UnitLengthChosen does.
void TfrmExportABC::SetUnitLength(const std::string& unitLength)
{
    edMeter_->setText(QString::fromStdString(unitLength));
}

// Gathers the fields, has WriteAbcTune produce the lines and list what it leaves out, and replaces
// the memo and the label below it. Title and composer are passed as score text, the key as cp1252.
void TfrmExportABC::BuildTuneText()
{
    AbcTuneFields fields;
    fields.number = GetTuneNumber();
    fields.title = GetTitle();
    fields.composer = GetComposer();
    fields.subtitles = subtitles_;
    fields.origin = origin_;
    fields.unitLength = GetUnitLength();
    fields.key = Utf8ToCp1252(edK_->text().toStdString());
    fields.withTempo = cbwithtempo_->isChecked();
    QString text;
    AbcLeftOut leftOut;
    for (const std::string& line : WriteAbcTune(score_, fields, &leftOut))
        text += QString::fromStdString(line) + "\n";   // the writer's lines are UTF-8
    memoABC_->setPlainText(text);
    labLeftOut_->setText(leftOut.kinds.empty() ? QString("The tune holds everything of the score.")
                                               : QString::fromStdString("Not in the tune: " + leftOut.Text() + "."));
    memoABC_->verticalScrollBar()->setValue(0);
    memoABC_->horizontalScrollBar()->setValue(0);
}

// Reads the memo and not the score, so what is saved is what the user sees.
std::vector<std::string> TfrmExportABC::TuneLines() const
{
    std::vector<std::string> lines;
    QStringList text = memoABC_->toPlainText().split('\n');
    // BuildTuneText ends every line with a newline, so a tune of two lines splits into three
    // parts, the last empty. Just that one is dropped; further blank lines at the end are kept.
    if (!text.isEmpty() && text.back().isEmpty())
        text.removeLast();
    for (const QString& line : text)
        lines.push_back(line.toStdString());
    return lines;
}

// Parses the key field as if it were a K: line in a fresh header. A key that cannot be read,
// perhaps half typed, empties and disables the list; otherwise the list gets the names for the
// number that ParseAbcKey put in key.
void TfrmExportABC::UpdateKeyAlternatives()
{
    AbcHeaderState state;
    int key = 0;
    const bool read = ParseAbcKey(state, "K:" + edK_->text().toStdString(), key) == AbcFieldRead;
    cbK_->setEnabled(read);
    cbK_->clear();
    if (!read)
        return;
    for (const std::string& name : AbcKeyAlternatives(key))
        cbK_->addItem(QString::fromStdString(name));
    cbK_->setCurrentIndex(0);
}

void TfrmExportABC::ChooseKeyAlternative(int index)
{
    const QString name = cbK_->itemText(index);
    edK_->setText(name == "GHB" ? "HP" : name);
}

// Index 2 gives "1/8"; an index outside the table, such as -1 for no selection, gives an empty
// length. The rebuild is called here because edMeter_ has no connection of its own.
void TfrmExportABC::UnitLengthChosen()
{
    const int index = cbMeter_->currentIndex();
    SetUnitLength(index >= 0 && index < int(std::size(UnitLengthItems)) ? UnitLengthItems[index].text : "");
    BuildTuneText();
}

// A tune number of 0 is questioned at every user level, other numbers only below level 4. A tune
// of that number in the chosen file is confirmed separately in SaveToExistingFile, since the file
// is not known yet.
void TfrmExportABC::bbInsertClick()
{
    const int x = GetTuneNumber();
    const std::string number = std::to_string(x);
    if (x == 0) {
        if (!AnsweredYes("Confirm", "Tune number is set at 0. Do you really want to use this value?"))
            return;
    } else if (options_.UserLevel < 4) {
        if (!AnsweredYes("Confirm",
                       "Tune number is set at " + number + ". Please confirm you want to replace tune " + number))
            return;
    }
    SaveTune(smInsert);
}

void TfrmExportABC::SaveTune(SaveMode mode)
{
    // Indexed by mode, so the order has to match the values of SaveMode.
    static const char* const Titles[] = {"Append to ABC file", "Insert into ABC file", "Overwrite ABC file"};
    SaveDialogRequest request;
    request.title = Titles[mode];
    request.defaultExtension = "abc";
    request.filter = "ABC files|*.abc|Text files|*.txt|All files|*.*";
    request.initialFolder = ABCFolder;
    // An existing file is normal for appending and inserting, so the question about overwriting is
    // left to SaveToExistingFile.
    request.overwritePrompt = false;
    request.pathMustExist = true;
    const std::string shown = labfilename_->text().toStdString();
    std::error_code ignored;
    // Proposes the last chosen file while it still exists, else the title. The error_code overload
    // reports trouble as false instead of throwing.
    request.fileName = shown != NotYetSpecified && std::filesystem::is_regular_file(shown, ignored)
                           ? shown
                           : ScoreTextToUtf8(GetTitle());
    std::string f;
    if (!ChooseSaveName(request, f))
        return;
    labfilename_->setText(QString::fromStdString(f));
    ABCFolder = AbcFolderOf(f).substr(0, 144);
    // A successful save to an existing file closes the dialog; after SaveToNewFile it stays open
    // whatever the outcome.
    if (std::filesystem::exists(f, ignored)) {
        if (SaveToExistingFile(mode, f))
            accept();
    } else {
        SaveToNewFile(mode, f);
    }
}

// Answers true only when the file was written. A refused question or a failed write answers false,
// which keeps the dialog open for another try.
bool TfrmExportABC::SaveToExistingFile(SaveMode mode, const std::string& f)
{
    std::string error;
    switch (mode) {
    case smAppend: {
        const int last = LastAbcTuneNumberInFile(f);
        // Must precede TuneLines: the spin box's signal rebuilds the memo at once, so the lines
        // carry the new number. If the book's last tune is 12, the tune becomes 13.
        SetTuneNumber(last + 1);
        if (!AppendAbcTune(f, TuneLines(), error)) {
            ErrorBox(error);
            return false;
        }
        InformationBox("Tune has been appended to " + f + " as tune " + std::to_string(last + 1));
        return true;
    }
    case smInsert: {
        // The number x names the tune to replace and comes from the spin box, not from the memo.
        // The question appears only if the file has a tune of that number.
        const int x = GetTuneNumber();
        if (const std::optional<std::string> title = AbcTuneTitleInFile(f, x)) {
            if (!AnsweredYes("Warning", "Tune number " + std::to_string(x) + " exists in file \n" + f + " as\n"
                                          + *title + "\n\nOK to replace?"))
                return false;
        }
        if (!InsertAbcTune(f, x, TuneLines(), error)) {
            ErrorBox(error);
            return false;
        }
        InformationBox("File inserted into " + f);
        return true;
    }
    // The whole file is replaced, so this question is asked at every user level.
    case smOverwrite:
        if (!AnsweredYes("Confirm", "Please confirm overwriting of file " + f))
            return false;
        if (!WriteAbcTuneFile(f, TuneLines(), error)) {
            ErrorBox(error);
            return false;
        }
        InformationBox(f + " overwritten.");
        return true;
    }
    return false;
}

// Inserting needs an existing tune book and is refused. Appending asks first and then writes the
// tune with the number it has; overwriting goes straight to writing, as there is no old content to
// replace.
void TfrmExportABC::SaveToNewFile(SaveMode mode, const std::string& f)
{
    if (mode == smInsert) {
        ErrorBox("File " + f + " does not exist. Save aborted.");
        return;
    }
    if (mode == smAppend
        && !AnsweredYes("Warning", "File " + f
                                     + " does not exist. Shall I make a new file and save the single tune to that?"))
        return;
    std::string error;
    if (!WriteAbcTuneFile(f, TuneLines(), error)) {
        ErrorBox(error);
        return;
    }
    InformationBox("Tune saved as file " + f);
}
