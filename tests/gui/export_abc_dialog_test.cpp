// "Export to ABC format": what it proposes from the score, the tune text
// rebuilt on every change of a field, the key alternatives, and the three
// ways of saving the tune into a tune book with their questions. Also the
// score window's command that opens it.
#include "gui/score_window_fixture.h"
#include "gui/small_score.h"

#include "dialogs/export_abc_dialog.h"
#include "files/save_score.h"
#include "model/frame_settings.h"
#include "model/horizontal_measures.h"
#include "model/program_settings.h"
#include "model/stave_bytes.h"
#include "model/text_objects.h"
#include "support/file_size_limit.h"
#include "support/run_program.h"
#include "widgets/dialog_help.h"
#include "window/gui/export_abc_command.h"
#include "window/gui/score_commands.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Save dialogs answered with a name the test gives (cancelled when empty),
// the requests kept.
class ChoosingFile : public FileNameChooser {
public:
    // Registers the object as the chooser in use for as long as it lives. The destructor sets none
    // rather than the one before, so two of these must not overlap.
    ChoosingFile() { SetFileNameChooser(this); }
    ~ChoosingFile() override { SetFileNameChooser(nullptr); }
    bool ChooseSaveName(const SaveDialogRequest& request, std::string& chosen, int& filterIndex) override
    {
        // Kept before the answer is looked at, so a cancelled request is counted as well. On a
        // cancel, chosen and filterIndex are left untouched.
        requests.push_back(request);
        if (answer.empty())
            return false;
        chosen = answer;
        filterIndex = 1;
        return true;
    }
    std::string answer;
    std::vector<SaveDialogRequest> requests;
};

// Gives each test a score, settings, recorded message boxes and a folder of its own. A test queues
// its answers first, then calls the dialog, which asks and finishes within that call, and then
// compares the recorded texts and the files.
class ExportAbcDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // A save sets this program-wide folder, so it is put back in TearDown; otherwise one
        // test's temporary folder would be proposed in the next.
        savedFolder_ = ABCFolder;
        // The process number keeps test programs running side by side apart. Clearing the folder
        // first removes what an interrupted run with the same number may have left.
        folder_ = fs::temp_directory_path() / ("export_abc_dialog_test_" + std::to_string(::getpid()));
        fs::remove_all(folder_);
        fs::create_directories(folder_);
        BuildScore(-1, 2);
    }
    void TearDown() override
    {
        ABCFolder = savedFolder_;
        fs::remove_all(folder_);
    }

    TScoreObject& Append(TObjectType type, int x)
    {
        // The count is raised before it is used as the index, so objects are numbered from 1 and
        // nobj is the index of the last one. The slot is cleared because it may still hold an
        // object from before nobj was set back.
        TStave& s = score.Stave(1);
        TScoreObject& o = s.objects[++s.nobj];
        ClearObject(o);
        o.typ = type;
        o.x = std::int16_t(x);
        return o;
    }
    // A text above the stave.
    void Text(int x, int font, const char* words)
    {
        TScoreObject& o = Append(otPageText, x);
        o.y = 100;
        o.piece.font = std::uint8_t(font);
        o.piece.text = words;
    }
    // One stave (its middle line at y 200): above it "Allegro" small at the
    // left, the title large, the composer at the right; a key signature, a
    // time signature of top/4 and a bar of crotchets and a quaver pair; a
    // tempo mark of 90.
    void BuildScore(int key, int top)
    {
        // Starting from a reset lets a test call this again with another key and time without
        // keeping the old objects. The objects then get fixed numbers: texts 1 to 3, clef 4, key
        // signature 5, time signature 6, tempo 7, and the notes from 8.
        ResetScore(score);
        AllocateStave(score, 0);
        AllocateStave(score, 1);
        score.NStaves = 1;
        score.Stave(1).sy = 200;
        // The sizes matter to the proposals: at 24 the text in font 2 is the largest and is
        // proposed as the title, while font 1 at 10 gives a text that is neither title nor
        // composer.
        score.FontTable[1] = TFont{"Arial", 10, 0, 1};
        score.FontTable[2] = TFont{"Arial", 24, 0, 1};
        score.FontTable[3] = TFont{"Arial", 12, 0, 1};
        Text(20, 1, "Allegro");
        Text(200, 2, "Morning");
        Text(600, 3, "J. Fiddler");
        Append(otClef, 40).clef.clef = ckTreble;
        Append(otKeysig, 60).keysig.ks = std::int8_t(key);
        TScoreObject& time = Append(otTimesig, 80);
        time.timesig.top = std::uint8_t(top);
        time.timesig.bot = 4;
        TScoreObject& tempo = Append(otTempo, 90);
        tempo.tempo.tdur = durCrotchet;
        tempo.tempo.tbpm = 90;
        // Makes as many crotchets as the top figure, 40 apart. For top 2 they are at x 100 and 140
        // with p -1 and 0, which the tune writes as A and B, and the barline falls at 180.
        for (int k = 0; k < top; ++k) {
            TScoreObject& n = Append(otNote, 100 + 40 * k);
            n.note.d = durCrotchet;
            n.note.p = std::int8_t(k - 1);
            n.note.dm = 257;
        }
        Append(otBarline, 100 + 40 * top).barline.btyp = blFinal;
    }

    std::string Write(const std::string& name, const std::string& text)
    {
        const std::string file = (folder_ / name).string();
        // The stream is a temporary that closes at the end of this statement, so the text is in
        // the file before its name is returned. Binary mode keeps the line ends as given, which
        // the exact comparisons need.
        std::ofstream(file, std::ios::binary) << text;
        return file;
    }
    static std::string Read(const std::string& file)
    {
        // A file that cannot be opened reads as an empty string, so tests that care whether a file
        // is there ask fs::exists.
        std::ifstream in(file, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static std::string Book(int first, int last)
    {
        // Each tune ends with a blank line, so books can be joined: Book(1, 2) followed by Book(4,
        // 5) is Book(1, 5) without tune 3. With first above last the result is empty.
        std::string text;
        for (int x = first; x <= last; ++x)
            text += "X:" + std::to_string(x) + "\nT:Tune " + std::to_string(x) + "\nK:G\nGABc|\n\n";
        return text;
    }
    static std::vector<std::string> MemoLines(const TfrmExportABC& form) { return form.TuneLines(); }
    static bool HasLine(const TfrmExportABC& form, const std::string& line)
    {
        // Compares whole lines, so "K:G" would not be found in "K:GDor".
        const std::vector<std::string> lines = form.TuneLines();
        return std::find(lines.begin(), lines.end(), line) != lines.end();
    }
    static std::string Joined(const std::vector<std::string>& lines)
    {
        // Puts a newline after the last line too, which is how a tune saved to a new file ends.
        std::string text;
        for (const std::string& line : lines)
            text += line + "\n";
        return text;
    }

    // The dialogs keep working on this score and these settings, so a test's dialogs, being locals
    // of its body, are gone before these members are destroyed.
    Score score;
    FrameSettings settings_;
    fs::path folder_;
    RecordingMessageBoxes boxes_;
    ChoosingFile chooser_;
    std::string savedFolder_;
};

TEST_F(ExportAbcDialogTest, TheFieldsAreProposedFromTheScore)
{
    struct Case {
        // Sharps are positive and flats negative: -1 gives F and 3 gives A.
        int key;
        int top;
        std::uint8_t terminology;
        const char* keyName;
        // Position in the list of unit lengths, where 2 is 1/8 and 3 is 1/16. The proposal follows
        // the ABC rule for the metre: 2/4 is 0.5, below 0.75, and gives 1/16, while 3/4 and 4/4
        // give 1/8.
        int unitIndex;
        const char* unitName;
        const char* unit;
        // The keys and modes that share the signature, major first. With no sharps or flats an
        // eighth entry, GHB, is added for bagpipe music.
        QStringList alternatives;
    } cases[] = {
        {-1, 2, 0, "F", 3, "Semiquaver", "1/16", {"F", "Dm", "CMix", "GDor", "APhr", "BbLyd", "ELoc"}},
        {0, 4, 1, "C", 2, "Eighth note", "1/8", {"C", "Am", "GMix", "DDor", "EPhr", "FLyd", "BLoc", "GHB"}},
        {3, 3, 0, "A", 2, "Quaver", "1/8", {"A", "F#m", "EMix", "BDor", "C#Phr", "DLyd", "G#Loc"}},
    };
    for (const Case& c : cases) {
        settings_.Terminology = c.terminology;
        BuildScore(c.key, c.top);
        TfrmExportABC form(score, settings_);
        EXPECT_EQ(form.windowTitle(), "Export to ABC format");
        EXPECT_EQ(form.GetTitle(), "Morning");
        EXPECT_EQ(form.GetComposer(), "J. Fiddler");
        EXPECT_EQ(form.GetTuneNumber(), 1);
        EXPECT_EQ(form.keyEdit()->text(), c.keyName);
        EXPECT_EQ(form.unitLengths()->currentIndex(), c.unitIndex);
        EXPECT_EQ(form.unitLengths()->currentText(), c.unitName);
        EXPECT_EQ(form.GetUnitLength(), c.unit);
        QStringList alternatives;
        for (int k = 0; k < form.keyAlternatives()->count(); ++k)
            alternatives << form.keyAlternatives()->itemText(k);
        EXPECT_EQ(alternatives, c.alternatives) << c.key;
        EXPECT_TRUE(form.keyAlternatives()->isEnabled());
        EXPECT_EQ(form.fileLabel()->text(), "<not yet specified>");
        EXPECT_TRUE(form.withTempo()->isChecked());
        const std::vector<std::string> lines = MemoLines(form);
        // Stops the test here when lines are missing, since begin() + 6 below would otherwise run
        // past the end.
        ASSERT_GE(lines.size(), 6u);
        // There is no L: line between these, because the proposed unit is the one the metre
        // implies.
        EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 6),
                  (std::vector<std::string>{"X:1", "T:Morning", "C:J. Fiddler",
                                            "M:" + std::to_string(c.top) + "/4", "Q:1/4=90",
                                            std::string("K:") + c.keyName}));
    }
    EXPECT_NE(DialogTopicOf("TfrmExportABC"), 0);
}

// A lead sheet typed in the program: a style text in a larger font than the
// title, the title and composer given their roles, chord names typed over
// the notes (full texts centred on them) and lyrics under them. The dialog
// proposes the Title and Author/Composer texts and writes the chord names as
// chord symbols; marked as bagpipe music, the score is proposed in HP.
TEST_F(ExportAbcDialogTest, ALeadSheetsTitleComposerAndChordNamesAndABagpipeScoresKey)
{
    BuildScore(-2, 4);
    TStave& stave = score.Stave(1);
    // Drops the objects BuildScore made but keeps its allocated stave, position and font table, so
    // that the texts can be laid out afresh.
    stave.nobj = 0;
    const auto fullText = [this](int x, int y, int font, std::uint8_t role, const char* words) {
        TScoreObject& o = Append(otFulltext, x);
        o.y = std::int16_t(y);
        o.role = role;
        o.fulltext.ffnt = std::uint8_t(font);
        o.fulltext.fstr = words;
        if (role == trChordName)
            o.fulltext.fatt = std::uint8_t(1u << tfTransposable);
    };
    // Set in the 24 point font while the title gets the 12 point one, so choosing by size alone
    // would propose this text. The roles have to decide.
    fullText(20, 120, 2, trNotAllocated, "Medium swing");
    fullText(300, 80, 3, trTitle, "Late Train");
    fullText(600, 130, 1, trAuthor, "C. Penn");
    Append(otClef, 40).clef.clef = ckTreble;
    Append(otKeysig, 60).keysig.ks = -2;
    TScoreObject& time = Append(otTimesig, 80);
    time.timesig.top = 4;
    time.timesig.bot = 4;
    const char* chords[] = {"Bb6", "", "Cm7", "F7"};
    const char* words[] = {"A", "long", "way", "home"};
    for (int k = 0; k < 4; ++k) {
        const int x = 120 + 40 * k;
        // An empty string marks a note without a chord, here the second, so the tune must leave it
        // bare.
        if (*chords[k])
            fullText(x - 10, 150, 1, trChordName, chords[k]);
        TScoreObject& n = Append(otNote, x);
        n.note.d = durCrotchet;
        n.note.p = std::int8_t(k - 1);
        n.note.dm = 257;
        // The first word has no role, and "A" could also be read as a chord name. The line
        // expected below has just "Bb6" before the first note, so the word must not turn up there.
        fullText(x - 8, 240, 1, k ? trLyrics : trNotAllocated, words[k]);
    }
    Append(otBarline, 280).barline.btyp = blFinal;

    TfrmExportABC form(score, settings_);
    EXPECT_EQ(form.GetTitle(), "Late Train");
    EXPECT_EQ(form.GetComposer(), "C. Penn");
    EXPECT_EQ(form.keyEdit()->text(), "Bb");
    // In 4/4 the unit is a quaver, so each crotchet is written with a 2; p from -1 to 2 gives A,
    // B, c and d.
    EXPECT_TRUE(HasLine(form, "\"Bb6\"A2 B2 \"Cm7\"c2 \"F7\"d2 |]")) << Joined(MemoLines(form));

    // The two flats are still in the score, so the second dialog shows that the bagpipe setting
    // wins over the key signature, which gave Bb above.
    score.ScoreSettings.bagpipe = true;
    TfrmExportABC pipes(score, settings_);
    EXPECT_EQ(pipes.keyEdit()->text(), "HP");
    EXPECT_TRUE(HasLine(pipes, "K:HP")) << Joined(MemoLines(pipes));
}

// The line under the tune says what of the score it leaves out: here the
// small text "Allegro" (neither title nor composer), a lyric and a curve;
// the fermata and the staccato dot are in the tune.
TEST_F(ExportAbcDialogTest, TheDialogSaysWhatTheTuneLeavesOut)
{
    TfrmExportABC plain(score, settings_);
    EXPECT_EQ(plain.leftOut()->text(), "Not in the tune: 1 text.");

    score.Stave(1).objects[8].note.stac = 1;   // the first note
    // Appended after the final barline, like the curve and fermata below, so they come last in the
    // list whatever their x.
    TScoreObject& lyric = Append(otFulltext, 100);
    lyric.y = 260;
    lyric.role = trLyrics;
    lyric.fulltext.fstr = "Sing";
    Append(otCurve, 110).y = 180;
    // Subtracting the symbol's own centre puts its middle at x 140, exactly over the second note.
    // The tune then has the fermata before B although the object stands after the barline in the
    // list, so it is x that ties it to its note.
    TScoreObject& fermata = Append(otSymbolRow, 140 - SymbolCentre(65).x);
    fermata.sy = 65;
    fermata.y = 150;
    TfrmExportABC form(score, settings_);
    EXPECT_EQ(form.leftOut()->text(), "Not in the tune: 1 text, 1 lyric, 1 curve.");
    EXPECT_TRUE(HasLine(form, ".A4 !fermata!B4 |]")) << Joined(MemoLines(form));

    // Allegro leaves the count by becoming the title and Morning joins it, so the number stays at
    // 1.
    form.titleEdit()->setText("Allegro");
    EXPECT_EQ(form.leftOut()->text(), "Not in the tune: 1 text, 1 lyric, 1 curve.") << "Morning is not the title now";
}

TEST_F(ExportAbcDialogTest, EveryChangeOfAFieldRebuildsTheTune)
{
    TfrmExportABC form(score, settings_);
    ASSERT_TRUE(HasLine(form, "K:F"));
    ASSERT_TRUE(HasLine(form, "A4 B4 |]")) << Joined(MemoLines(form));
    // Text typed into the memo lasts until the next change of a field, which writes the whole tune
    // again.
    form.memo()->setPlainText("hand edited");
    form.titleEdit()->setText("Evening Song");
    EXPECT_TRUE(HasLine(form, "T:Evening Song"));
    EXPECT_FALSE(HasLine(form, "hand edited"));
    form.composerEdit()->setText("");
    // An empty composer gives no C: line at all rather than an empty one, so M: moves up from
    // index 3 to index 2.
    EXPECT_EQ(MemoLines(form)[2], "M:2/4");
    form.tuneNumber()->setValue(12);
    EXPECT_EQ(MemoLines(form)[0], "X:12");
    form.withTempo()->setChecked(false);
    EXPECT_FALSE(HasLine(form, "Q:1/4=90"));
    // Quavers as the unit in 2/4 need an L: field; the notes are written
    // in the new unit.
    form.unitLengths()->setCurrentIndex(2);
    EXPECT_EQ(form.GetUnitLength(), "1/8");
    EXPECT_TRUE(HasLine(form, "L:1/8"));
    // A crotchet is four semiquavers but two quavers, so A4 becomes A2 when the unit goes from
    // 1/16 to 1/8.
    EXPECT_TRUE(HasLine(form, "A2 B2 |]")) << Joined(MemoLines(form));

    // Typing a key offers its alternatives; one that cannot be read
    // offers none but is written as typed; choosing "GHB" puts "HP" there.
    form.keyEdit()->clear();
    // The keys are sent one at a time, so the tune and the list are rebuilt for "E" before "Em". E
    // minor has one sharp, which puts G first in the list.
    QTest::keyClicks(form.keyEdit(), "Em");
    EXPECT_EQ(form.keyAlternatives()->itemText(0), "G");
    EXPECT_TRUE(HasLine(form, "K:Em"));
    form.keyEdit()->clear();
    QTest::keyClicks(form.keyEdit(), "Q");
    EXPECT_FALSE(form.keyAlternatives()->isEnabled());
    EXPECT_EQ(form.keyAlternatives()->count(), 0);
    EXPECT_TRUE(HasLine(form, "K:Q"));
    form.keyEdit()->clear();
    QTest::keyClicks(form.keyEdit(), "Am");
    // A minor has no sharps or flats, so its list has the eighth entry, at index 7.
    ASSERT_EQ(form.keyAlternatives()->itemText(7), "GHB");
    // Qt sends activated when the user picks an entry, not when the index is set from code, so the
    // test sends the signal itself.
    emit form.keyAlternatives()->activated(7);
    EXPECT_EQ(form.keyEdit()->text(), "HP");
    EXPECT_TRUE(HasLine(form, "K:HP"));
    EXPECT_EQ(form.keyAlternatives()->count(), 8) << "a key put there from the list keeps the list";
}

TEST_F(ExportAbcDialogTest, AppendingNumbersTheTuneAfterTheBooksLastAndCloses)
{
    TfrmExportABC form(score, settings_);
    // A number that does not fit the book, to show that appending replaces it: the last tune is 7,
    // so this one becomes 8.
    form.SetTuneNumber(2);
    const std::string book = Write("book.abc", Book(5, 7));
    chooser_.answer = book;
    form.SaveTune(TfrmExportABC::smAppend);
    ASSERT_EQ(chooser_.requests.size(), 1u);
    EXPECT_EQ(chooser_.requests[0].title, "Append to ABC file");
    EXPECT_EQ(chooser_.requests[0].fileName, "Morning");
    EXPECT_EQ(chooser_.requests[0].filter, "ABC files|*.abc|Text files|*.txt|All files|*.*");
    EXPECT_EQ(chooser_.requests[0].defaultExtension, "abc");
    EXPECT_EQ(form.GetTuneNumber(), 8);
    // The old tunes stay byte for byte and the new one is followed by a blank line, like those
    // before it. The memo is read after the save, when its X: line already has the new number.
    EXPECT_EQ(Read(book), Book(5, 7) + Joined(MemoLines(form)) + "\n");
    EXPECT_EQ(MemoLines(form)[0], "X:8");
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Tune has been appended to " + book + " as tune 8"});
    EXPECT_EQ(form.result(), QDialog::Accepted);
    EXPECT_EQ(form.fileLabel()->text().toStdString(), book);
    EXPECT_EQ(ABCFolder, folder_.string());

    // The next save starts from that file; a book without tunes gets tune 1.
    TfrmExportABC again(score, settings_);
    // The label is where the dialog keeps the file of the last save, so setting it has the effect
    // of an earlier save. The next request then proposes that full path instead of the title.
    again.fileLabel()->setText(QString::fromStdString(book));
    const std::string plain = Write("plain.abc", "% no tunes yet\n");
    chooser_.answer = plain;
    again.SaveTune(TfrmExportABC::smAppend);
    EXPECT_EQ(chooser_.requests.back().fileName, book);
    EXPECT_EQ(chooser_.requests.back().initialFolder, folder_.string());
    EXPECT_EQ(again.GetTuneNumber(), 1);
}

TEST_F(ExportAbcDialogTest, AppendingToAFileThatIsNotThereAsksToMakeIt)
{
    TfrmExportABC form(score, settings_);
    const std::string file = (folder_ / "new.abc").string();
    chooser_.answer = file;
    // Queued before the call, because SaveTune asks its question and acts on the answer before it
    // returns.
    boxes_.Answer(mrNo);
    form.SaveTune(TfrmExportABC::smAppend);
    EXPECT_FALSE(fs::exists(file));
    boxes_.Answer(mrYes);
    form.SaveTune(TfrmExportABC::smAppend);
    // A new file holds the tune's lines alone, without the blank line that follows a tune appended
    // to an existing book.
    EXPECT_EQ(Read(file), Joined(MemoLines(form)));
    const std::string question =
        "File " + file + " does not exist. Shall I make a new file and save the single tune to that?";
    EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{question, question, "Tune saved as file " + file}));
    EXPECT_NE(form.result(), QDialog::Accepted) << "the dialog stays open after making a new file";
}

TEST_F(ExportAbcDialogTest, InsertingReplacesTheTuneOfTheSameNumberAfterTheQuestions)
{
    struct Case {
        // At level 3 the number itself has to be confirmed before the question about the tune in
        // the file; at level 4 that first question is left out. The number 0 is questioned at
        // level 4 as well.
        std::uint8_t level;
        int number;
        // One answer for each question. The closing "File inserted" text is a plain message, so a
        // case that replaces the tune has one text more than it has answers.
        std::vector<int> answers;
        std::vector<std::string> questions;
        bool replaced;
    } cases[] = {
        {3, 3, {mrYes, mrYes},
         {"Tune number is set at 3. Please confirm you want to replace tune 3",
          "Tune number 3 exists in file \nBOOK as\n Tune 3\n\nOK to replace?", "File inserted into BOOK"},
         true},
        {4, 3, {mrYes}, {"Tune number 3 exists in file \nBOOK as\n Tune 3\n\nOK to replace?", "File inserted into BOOK"},
         true},
        {3, 3, {mrNo}, {"Tune number is set at 3. Please confirm you want to replace tune 3"}, false},
        {4, 3, {mrNo}, {"Tune number 3 exists in file \nBOOK as\n Tune 3\n\nOK to replace?"}, false},
        {4, 0, {mrNo}, {"Tune number is set at 0. Do you really want to use this value?"}, false},
    };
    for (const Case& c : cases) {
        settings_.UserLevel = c.level;
        const std::string book = Write("book.abc", Book(1, 5));
        // An earlier case may have made this backup, and the cases answered with No check that
        // none is there.
        fs::remove(folder_ / "Backup of book.abc");
        chooser_.answer = book;
        boxes_.clear();
        for (int answer : c.answers)
            boxes_.Answer(answer);
        TfrmExportABC form(score, settings_);
        form.SetTuneNumber(c.number);
        form.bbInsertClick();
        std::vector<std::string> questions;
        for (std::string text : c.questions) {
            // The search starts again from the front after each replacement, so the path put in
            // must not contain the word BOOK itself.
            for (std::size_t at = text.find("BOOK"); at != std::string::npos; at = text.find("BOOK"))
                text.replace(at, 4, book);
            questions.push_back(text);
        }
        EXPECT_EQ(boxes_.texts(), questions) << int(c.level) << " " << c.number;
        if (c.replaced) {
            // Tune 3 is cut out and the new text takes its place, followed by two newlines; the
            // tunes on both sides are unchanged.
            EXPECT_EQ(Read(book), Book(1, 2) + Joined(MemoLines(form)) + "\n\n" + Book(4, 5));
            EXPECT_EQ(Read((folder_ / "Backup of book.abc").string()), Book(1, 5));
            EXPECT_EQ(form.result(), QDialog::Accepted);
        } else {
            // A refusal leaves no trace: the backup is made once the questions have been answered
            // with Yes, not before.
            EXPECT_EQ(Read(book), Book(1, 5));
            EXPECT_FALSE(fs::exists(folder_ / "Backup of book.abc"));
        }
    }
}

TEST_F(ExportAbcDialogTest, InsertingIntoAFileThatIsNotThereIsRefused)
{
    // Level 4 with a number other than 0 avoids the questions about the number, so the refusal is
    // the one text recorded. Appending offers to make a missing file and overwriting makes it
    // without asking, but inserting needs a book to insert into.
    settings_.UserLevel = 4;
    TfrmExportABC form(score, settings_);
    form.SetTuneNumber(4);
    const std::string file = (folder_ / "missing.abc").string();
    chooser_.answer = file;
    form.bbInsertClick();
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"File " + file + " does not exist. Save aborted."});
    EXPECT_FALSE(fs::exists(file));
}

TEST_F(ExportAbcDialogTest, OverwritingAsksFirstAndACancelledSaveDialogDoesNothing)
{
    TfrmExportABC form(score, settings_);
    const std::string file = Write("old.abc", Book(1, 2));
    chooser_.answer = file;
    boxes_.Answer(mrNo);
    form.SaveTune(TfrmExportABC::smOverwrite);
    EXPECT_EQ(Read(file), Book(1, 2));
    boxes_.Answer(mrYes);
    form.SaveTune(TfrmExportABC::smOverwrite);
    // The whole file is replaced, so both tunes of the old book are gone and the single tune
    // remains.
    EXPECT_EQ(Read(file), Joined(MemoLines(form)));
    EXPECT_EQ(boxes_.texts(), (std::vector<std::string>{"Please confirm overwriting of file " + file,
                                                        "Please confirm overwriting of file " + file,
                                                        file + " overwritten."}));
    EXPECT_EQ(chooser_.requests.back().title, "Overwrite ABC file");

    // A new file is written without a question.
    TfrmExportABC fresh(score, settings_);
    const std::string created = (folder_ / "created.abc").string();
    chooser_.answer = created;
    boxes_.clear();
    fresh.SaveTune(TfrmExportABC::smOverwrite);
    EXPECT_EQ(Read(created), Joined(MemoLines(fresh)));
    EXPECT_EQ(boxes_.texts(), std::vector<std::string>{"Tune saved as file " + created});

    // With an empty answer the chooser reports a cancel. No message may follow, and the remembered
    // folder must stay as the last real save left it.
    chooser_.answer.clear();
    boxes_.clear();
    const std::string folderBefore = ABCFolder;
    fresh.SaveTune(TfrmExportABC::smInsert);
    EXPECT_TRUE(boxes_.texts().empty());
    EXPECT_EQ(ABCFolder, folderBefore);
}

TEST_F(ExportAbcDialogTest, AFailedAppendIsReportedAndTheBookKept)
{
    TfrmExportABC form(score, settings_);
    const std::string original = Book(1, 3);
    const std::string book = Write("book.abc", original);
    chooser_.answer = book;
    {
        // Leaves room for the old book and four bytes more, which is the length of "X:4" with its
        // newline, so the tune cannot be written in full. The inner block ends the limit before
        // the book is read back.
        FileSizeLimit limit(original.size() + 4);
        form.SaveTune(TfrmExportABC::smAppend);
    }
    EXPECT_EQ(Read(book), original);
    // One error that names the file, and the dialog stays open so that the tune can be saved
    // elsewhere.
    ASSERT_EQ(boxes_.texts(MessageKind::Error).size(), 1u);
    EXPECT_NE(boxes_.texts(MessageKind::Error)[0].find(book), std::string::npos);
    EXPECT_NE(form.result(), QDialog::Accepted);
}

// The Tools menu's command: shown while ABC is allowed, and the dialog
// leaves the score as it was.
class ExportAbcCommandTest : public ScoreWindowFileTest {
protected:
    ExportAbcCommandTest() : ScoreWindowFileTest("export_abc_command_test", 2) {}
};

TEST_F(ExportAbcCommandTest, TheToolsMenuOffersTheExportWhileABCIsAllowed)
{
    const std::string file = WriteScore("export.scv", 1);
    window_ = OpenScoreWindow(nullptr, settings_, file, file, {});
    // Loading goes on after OpenScoreWindow returns, so the window's score and commands are used
    // after this wait.
    ASSERT_TRUE(WaitFor([this] { return window_.isNull() || window_->Loaded(); }));
    TMDIChild& window = *window_;
    // Cleared here so that the check at the end can be blamed on the dialog and not on the
    // loading.
    window.SetModified(false);
    const ScoreCommand* command = window.Commands().Find("acExportABC");
    ASSERT_NE(command, nullptr);
    EXPECT_EQ(command->caption, "&Export as ABC");
    EXPECT_EQ(command->menu, "&Tools");
    // The order leaves ABC switched on for the export below.
    for (bool on : {false, true}) {
        window.ChangeSettings().ABCOn = on;
        window.UpdateMenus();
        EXPECT_EQ(window.Commands().Action("acExportABC")->isVisible(), on);
    }
    const ScoreImage before = TakeScoreImage(window.EditedScore());
    // Set inside the callback. Without it the test would pass even if no dialog had been made,
    // since the checks in the callback would simply not run.
    bool shown = false;
    // The callback gets the dialog in place of a user, and its return value counts as the dialog's
    // result; Rejected closes it without a save.
    ExportAsAbc(window.Context(), [&](QDialog& dialog) {
        shown = dialog.objectName() == "TfrmExportABC";
        const auto& form = static_cast<TfrmExportABC&>(dialog);
        EXPECT_EQ(form.TuneLines().front(), "X:1");
        return int(QDialog::Rejected);
    });
    EXPECT_TRUE(shown);
    EXPECT_EQ(TakeScoreImage(window.EditedScore()), before);
    EXPECT_FALSE(window.Modified());
}

std::string FileText(const std::string& file)
{
    // Binary mode, so the comparison with the tool's output covers the line ends too.
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// A title and composer typed in the program hold its text codes: a hard
// space for each blank typed, the in-text flat. The window's export shows
// and writes the characters they stand for, numbers the tune 1, and is the
// tune scvtool writes of the same score.
TEST_F(ExportAbcCommandTest, TheExportWritesTheTextsCharactersAndIsTheToolsExport)
{
    Score score;
    EditSession session;
    small_score::Build(score, session, 1);
    score.FontTable[2] = TFont{"Arial", 24, 0, 1};
    score.FontTable[3] = TFont{"Arial", 12, 0, 1};
    // Adds to the local score, as the fixture here has no Append of its own. Font 2 makes the text
    // the title by its size and font 3 serves the composer.
    const auto text = [&score](int x, int font, const char* words) {
        TStave& stave = score.Stave(1);
        TScoreObject& o = stave.objects[++stave.nobj];
        ClearObject(o);
        o.typ = otPageText;
        o.x = std::int16_t(x);
        o.y = 40;
        o.piece.font = std::uint8_t(font);
        o.piece.text = words;
    };
    // A hex escape takes in all the hex digits that follow it. W, and T in the next text, are not
    // hex digits, so the escapes end where they should; a word starting with A to F would be
    // swallowed into the code.
    text(200, 2, "B\x1D\x1EWaltz");
    text(600, 3, "A.\x1ETester");
    TMDIChild& window = OpenScoreInMemory(score, session, "texts.scv");
    window.ChangeSettings().ABCOn = true;
    window.UpdateMenus();
    ASSERT_TRUE(window.Commands().Action("acExportABC")->isVisible());
    std::vector<std::string> shown;
    ExportAsAbc(window.Context(), [&](QDialog& dialog) {
        const auto& form = static_cast<TfrmExportABC&>(dialog);
        EXPECT_EQ(form.tuneNumber()->value(), 1);
        EXPECT_EQ(form.titleEdit()->text(), QString::fromUtf8("B\u266D Waltz"));
        EXPECT_EQ(form.composerEdit()->text(), "A. Tester");
        shown = form.TuneLines();
        return int(QDialog::Rejected);
    });
    ASSERT_GE(shown.size(), 4u);
    // The flat sign is not ASCII, so the tune declares its character set right after X:. The plain
    // titles in the tests above get no such line.
    EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 4),
              (std::vector<std::string>{"X:1", "%%abc-charset utf-8", "T:B\u266D Waltz", "C:A. Tester"}));
    for (const std::string& line : shown)
        EXPECT_TRUE(std::none_of(line.begin(), line.end(), [](char c) { return c >= 0 && c < ' '; })) << line;

    const std::string tool = (folder_ / "tool.abc").string();
    const ProgramRun run = RunProgram({SCVTOOL_PATH, "abc-export", window.Files()->FileName(), tool});
    // Shows the tool's own output on failure and stops, since there would be no file worth
    // comparing.
    ASSERT_EQ(run.exitCode, 0) << run.output;
    std::string lines;
    for (const std::string& line : shown)
        lines += line + "\n";
    // Compared as a whole, so the tool must propose the same fields as the dialog and end the file
    // with one newline after the last line.
    EXPECT_EQ(FileText(tool), lines);
}

} // namespace
