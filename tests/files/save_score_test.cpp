/*
 * Checks what saving leaves on disk: which name a score gets, what its backup holds and who may
 * read it, and what remains when a save fails. A typical test puts known content in the fixture's
 * folder, runs a backup or save, then reads the files back and counts them, so stray files show as
 * well as wrong bytes. A scripted chooser stands in for the save dialog, and the messages shown
 * are recorded and compared. Backups are taken before the save that replaces the file, because
 * afterwards the old version is gone from the score's own name.
 */
#include "files/save_score.h"

#include "model/frame.h"
#include "model/strings.h"
#include "model/text_utils.h"

#include "save_test_doubles.h"
#include "score_file_fixture.h"

#include <algorithm>

#include <sys/stat.h>
#include <unistd.h>

namespace scorefile_test {
namespace {

// Gives each test a score of two staves with four crotchets each, backups and templates turned on,
// and a chooser whose answer the test sets. A test that needs one of these settings off changes it
// itself.
class SaveScore : public ScoreFileTest {
protected:
    void SetUp() override
    {
        ScoreFileTest::SetUp();
        settings.BackupsOn = true;
        settings.TemplatesOn = true;
        // Registered by address, and the chooser dies with the fixture, so TearDown has to
        // unregister it.
        SetFileNameChooser(&chooser);
        MakeStaves(score, 2);
        // Notes stand at x = 100, 130, 160 and 190, on y = 100 for the first stave and 200 for the
        // second.
        for (int s = 1; s <= 2; ++s)
            for (int k = 0; k < 4; ++k)
                Add(score, s, otNote, 100 + 30 * k, 100 * s).note.d = durCrotchet;
    }
    void TearDown() override
    {
        SetFileNameChooser(nullptr);
        score.ScoreFileName.clear();
        ScoreFileTest::TearDown();
    }

    // Writes the content under the folder and returns the full path, ready to pass to a save. The
    // name may hold a subfolder, as in "library/tune.scv", which the test creates first.
    std::string Existing(const char* name, const std::string& content)
    {
        WriteWholeFile(folder / name, content);
        return PathOf(name);
    }

    ScriptedChooser chooser;
    FrameSettings settings;   // the frame's settings the saves go by
};

TEST(BackupNames, BackupLiesBesideTheScoreWithItsOwnExtension)
{
    struct Case {
        const char* score;
        const char* backup;
    };
    // Only a final .scv, in any letter case, gives way to .SVB. Other dots belong to the name:
    // "op.12.scv" becomes "Backup of op.12.SVB".
    const Case cases[] = {
        {"/music/Song.SCV", "/music/Backup of Song.SVB"},
        {"/music/Song.scv", "/music/Backup of Song.SVB"},
        {"/music/Song", "/music/Backup of Song.SVB"},
        {"/music/op.12.scv", "/music/Backup of op.12.SVB"},
        {"Song.SCV", "Backup of Song.SVB"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BackupFileName(c.score), c.backup) << c.score;
    for (const char* name : {"a.SCV", "a.scv", "a.sCv", "/x.y/a.Scv"})
        EXPECT_TRUE(HasScoreExtension(name)) << name;
    // The extension has to match whole and with its dot: "a.SCVX" is too long, and a bare "scv" is
    // a name without extension.
    for (const char* name : {"a.SCVX", "a.svb", "scv", "a.SVT"})
        EXPECT_FALSE(HasScoreExtension(name)) << name;
}

TEST_F(SaveScore, ScoreNamesKeepAnExtensionThatReadsScvInAnyCase)
{
    // Files already in the folder: a name differing from them only in
    // letter case means them.
    Existing("old.scv", "x");
    Existing("Backup of kept.svb", "x");
    struct Case {
        std::string name;
        std::string saved;
        std::string backup;
    };
    // A foreign extension is replaced, not added to, so "op.12" loses its "12" and becomes
    // "op.SCV". "old" takes the letters of the "old.scv" on disk instead of the default capitals,
    // and the backup of "kept.scv" likewise finds the existing "Backup of kept.svb".
    const Case cases[] = {
        {PathOf("a.scv"), PathOf("a.scv"), PathOf("Backup of a.SVB")},
        {PathOf("b.SCV"), PathOf("b.SCV"), PathOf("Backup of b.SVB")},
        {PathOf("c.ScV"), PathOf("c.ScV"), PathOf("Backup of c.SVB")},
        {PathOf("d"), PathOf("d.SCV"), PathOf("Backup of d.SVB")},
        {PathOf("e.txt"), PathOf("e.SCV"), PathOf("Backup of e.SVB")},
        {PathOf("op.12"), PathOf("op.SCV"), PathOf("Backup of op.SVB")},
        {PathOf("old"), PathOf("old.scv"), PathOf("Backup of old.SVB")},
        {PathOf("kept.scv"), PathOf("kept.scv"), PathOf("Backup of kept.svb")},
        {"NoName", "NoName.SCV", "Backup of NoName.SVB"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WithScoreExtension(c.name), c.saved) << c.name;
        EXPECT_EQ(BackupFileName(WithScoreExtension(c.name)), c.backup) << c.name;
    }

    // Saving "kept.scv" replaces its one backup, whatever its letters.
    const std::string kept = Existing("kept.scv", "before");
    EXPECT_EQ(MakeBackup(settings, kept).result, BackupOutcome::Result::Made);
    EXPECT_EQ(ReadWholeFile(PathOf("Backup of kept.svb")), "before");
    // Means something only where the file system tells letter case apart; elsewhere this name
    // would find the .svb file.
    EXPECT_FALSE(fs::exists(PathOf("Backup of kept.SVB")));
}

TEST_F(SaveScore, BackupCopiesThePreviousVersion)
{
    const std::string file = Existing("tune.scv", "first");
    const std::string backup = BackupFileName(file);

    // Tried before a backup exists, so that the missing file proves nothing was copied.
    settings.BackupsOn = false;
    EXPECT_EQ(MakeBackup(settings, file).result, BackupOutcome::Result::NotWanted);
    EXPECT_FALSE(fs::exists(backup));

    settings.BackupsOn = true;
    EXPECT_EQ(MakeBackup(settings, file).result, BackupOutcome::Result::Made);
    EXPECT_EQ(ReadWholeFile(backup), "first");
    EXPECT_EQ(ReadWholeFile(file), "first");   // the score file stays

    // Saving twice leaves one backup, of the version before the second save.
    ASSERT_TRUE(SaveScoreText(score, session, settings, file, 0, score.NStaves, -1, 1, false, false));
    // What the first save wrote. The backup taken next must hold this text even after the second
    // save has replaced the file.
    const std::string second = ReadWholeFile(file);
    EXPECT_EQ(MakeBackup(settings, file).result, BackupOutcome::Result::Made);
    ASSERT_TRUE(SaveScoreText(score, session, settings, file, 0, score.NStaves, -1, 1, false, false));
    EXPECT_EQ(ReadWholeFile(backup), second);
    // Each match adds 1, so a second backup under a numbered or otherwise changed name would give
    // 2.
    int backups = 0;
    for (const auto& entry : fs::directory_iterator(folder))
        backups += entry.path().extension() == ".SVB";
    EXPECT_EQ(backups, 1);
    // With no earlier version to copy, the outcome is the same as with backups off, not a failure.
    EXPECT_EQ(MakeBackup(settings, PathOf("missing.scv")).result, BackupOutcome::Result::NotWanted);

    // A file of several pieces (the copy goes a piece at a time) and an
    // empty one are copied to the byte.
    std::string large(700 * 1024 + 13, '\0');
    // The bytes come from bits 13 to 20 of i times an odd number, a pattern that repeats only
    // after 2^21 = 2097152 steps. The text has 716813 bytes, so pieces swapped, dropped or copied
    // twice would show.
    for (std::size_t i = 0; i < large.size(); ++i)
        large[i] = char((i * 2654435761u) >> 13);
    // The empty text comes second on purpose: its backup replaces the large one and must not keep
    // any of the old bytes.
    for (const std::string& content : {large, std::string()}) {
        WriteWholeFile(file, content);
        EXPECT_EQ(MakeBackup(settings, file).result, BackupOutcome::Result::Made);
        // Compared inside EXPECT_TRUE so that a failure prints the size and not two texts of 700
        // KB.
        EXPECT_TRUE(ReadWholeFile(backup) == content) << content.size() << " bytes";
    }
}

// A backup may be read by whoever may read the score, and by no one else:
// it takes the score's permission bits, new or replacing an older backup
// with other bits, whatever the umask. Its owner may always replace it.
TEST_F(SaveScore, ABackupHasTheScoresPermissions)
{
    const std::string file = Existing("tune.scv", "score");
    const std::string backup = BackupFileName(file);
    struct Case {
        mode_t score;
        int oldBackup;   // -1: none yet
        mode_t backup;
    };
    // The backup has the score's bits plus write permission for the owner: 0400 gives 0600 and
    // 0444 gives 0644. An older backup's bits count for nothing, whether wider (0644 before 0640)
    // or narrower (0600 before 0664).
    const Case cases[] = {
        {0600, -1, 0600}, {0640, 0644, 0640}, {0664, 0600, 0664}, {0400, 0644, 0600}, {0444, -1, 0644},
    };
    // A mask of 022 would cut 0664 down to 0644, so the third case fails if the bits are left to
    // file creation. The mask belongs to the whole process; the old one, returned here, is put
    // back at the end.
    const mode_t umask = ::umask(022);
    for (const Case& c : cases) {
        std::error_code ec;
        // Clears the last round's backup, so that a case marked -1 really starts without one.
        fs::remove(backup, ec);
        if (c.oldBackup >= 0) {
            WriteWholeFile(backup, "older");
            fs::permissions(backup, fs::perms(c.oldBackup));
        }
        fs::permissions(file, fs::perms(c.score));
        EXPECT_EQ(MakeBackup(settings, file).result, BackupOutcome::Result::Made) << std::oct << c.score;
        EXPECT_EQ(ReadWholeFile(backup), "score");
        EXPECT_EQ(fs::status(backup).permissions(), fs::perms(c.backup)) << std::oct << c.score;
    }
    // The backup of another user's score (one left open to everyone in a
    // shared folder, say) is the user's own: nobody else may change it.
    if (::geteuid() == 0) {
        constexpr uid_t Other = 4343;
        fs::remove(backup);
        ASSERT_EQ(::chown(file.c_str(), Other, Other), 0);
        fs::permissions(file, fs::perms(0666));
        EXPECT_EQ(MakeBackup(settings, file).result, BackupOutcome::Result::Made);
        // Of 0666 the write bits of group and others are dropped, leaving 0644, whereas the user's
        // own 0664 above keeps its group write bit.
        EXPECT_EQ(fs::status(backup).permissions(), fs::perms(0644));
        struct stat info {};
        ASSERT_EQ(::stat(backup.c_str(), &info), 0);
        // The backup belongs to the user running the save, here root, and is not handed to the
        // score's owner.
        EXPECT_EQ(info.st_uid, 0u);
    }
    ::umask(umask);
}

TEST_F(SaveScore, AScoreOpenedThroughALinkIsSavedAndBackedUpBesideItsFile)
{
    fs::create_directories(folder / "library");
    fs::create_directories(folder / "desk");
    const std::string real = Existing("library/tune.scv", "first");
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    const std::string link = PathOf("desk/tune.scv");
    // A relative target is resolved from the link's own folder, so this leads from desk to
    // library/tune.scv.
    fs::create_symlink("../library/tune.scv", link);

    EXPECT_EQ(MakeBackup(settings, link).result, BackupOutcome::Result::Made);
    ASSERT_TRUE(SaveScoreText(score, session, settings, link, 0, score.NStaves, -1, 1, false, false));
    // Putting a new file in place under the link's name would turn the link into a plain file and
    // leave the real score unchanged.
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(ReadWholeFile(PathOf("library/Backup of tune.SVB")), "first");
    EXPECT_NE(ReadWholeFile(real), "first");
    EXPECT_EQ(fs::status(real).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The desk holds just the link; the library holds the score and its backup. A temporary file
    // left in either would raise the count.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "desk"), fs::directory_iterator()), 1);
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "library"), fs::directory_iterator()), 2);
}

TEST_F(SaveScore, SaveAsBacksUpScoreFilesWhateverTheLetterCase)
{
    struct Case {
        const char* name;
        bool backup;
    };
    const Case cases[] = {{"a.SCV", true}, {"b.scv", true}, {"c.Scv", true}, {"d.txt", false}};
    // Each round overwrites an existing file through the dialog with rename on. "d.txt" shows that
    // a chosen name without the score extension is kept as it is and replaced without a backup.
    // textFormat is set to false first, so that finding it true afterwards is the save's doing.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        chooser.answer = Existing(c.name, "old");
        score.ScoreSettings.textFormat = false;
        EXPECT_TRUE(SaveScoreDialog(score, session, settings, "/elsewhere/current.scv", 0, score.NStaves, 1, true));
        EXPECT_EQ(score.ScoreFileName, chooser.answer);
        EXPECT_EQ(chooser.openName, chooser.answer);
        EXPECT_TRUE(score.ScoreSettings.textFormat);
        EXPECT_EQ(fs::exists(BackupFileName(chooser.answer)), c.backup);
        if (c.backup) {
            EXPECT_EQ(ReadWholeFile(BackupFileName(chooser.answer)), "old");
        }
        EXPECT_NE(ReadWholeFile(chooser.answer), "old");
        // The notice that closes itself tells where the score went.
        ASSERT_FALSE(boxes.messages().empty());
        const RecordedMessage& notice = boxes.messages().back();
        EXPECT_EQ(notice.kind, MessageKind::Notice);
        EXPECT_EQ(notice.text, "Score saved as " + chooser.answer);
        EXPECT_EQ(notice.detail, "OK");
    }
    // The chooser keeps its requests across rounds; the first one stands for them all, since the
    // suggested name was the same each time.
    const SaveDialogRequest& request = chooser.requests.front();
    EXPECT_EQ(request.title, "Scorvane File Save");
    EXPECT_EQ(request.defaultExtension, "SCV");
    EXPECT_EQ(request.filter, "Scorvane 6|*.scv");
    // A name that reads ".scv" already keeps its letters.
    EXPECT_EQ(request.fileName, "/elsewhere/current.scv");
    EXPECT_TRUE(request.overwritePrompt && request.pathMustExist);

    // Without rename the score keeps its name and nothing is backed up.
    score.ScoreFileName = "/elsewhere/current.scv";
    chooser.answer = Existing("part.scv", "old part");
    EXPECT_TRUE(SaveScoreDialog(score, session, settings, score.ScoreFileName, 1, 1, 1, false));
    EXPECT_EQ(score.ScoreFileName, "/elsewhere/current.scv");
    EXPECT_FALSE(fs::exists(BackupFileName(chooser.answer)));

    // Cancelled: nothing happens.
    chooser.answer.clear();
    // An empty answer makes the scripted chooser return false, as a cancelled dialog does.
    EXPECT_FALSE(SaveScoreDialog(score, session, settings, score.ScoreFileName, 0, score.NStaves, 1, true));
    EXPECT_EQ(score.ScoreFileName, "/elsewhere/current.scv");
}

TEST_F(SaveScore, FailingSaveKeepsThePreviousVersion)
{
    // 300 more notes make the score's text outgrow the 4096 bytes allowed below, while the 20
    // bytes of the old version still fit, so the backup succeeds and only the save fails.
    for (int s = 1; s <= 2; ++s)
        for (int k = 0; k < 150; ++k)
            Add(score, s, otNote, 100 + k, 100 * s).note.d = durQuaver;
    const std::string old = "the previous version";
    for (bool viaDialog : {false, true}) {
        SCOPED_TRACE(viaDialog);
        boxes.clear();
        const std::string file = Existing("song.SCV", old);
        // Without this the second round could pass on the backup left by the first.
        fs::remove(BackupFileName(file));
        bool saved = true;
        {
            // Confined to this block, so that the limit does not reach the checks or the files
            // written for the next round.
            FileSizeLimit limit(4096);
            if (viaDialog) {
                chooser.answer = file;
                saved = SaveScoreDialog(score, session, settings, file, 0, score.NStaves, 1, true);
            } else {
                // The dialog makes the backup itself; a direct save needs it made first.
                MakeBackup(settings, file);
                saved = SaveScoreText(score, session, settings, file, 0, score.NStaves, -1, 1, false, false);
            }
        }
        EXPECT_FALSE(saved);
        EXPECT_EQ(ReadWholeFile(file), old);
        EXPECT_EQ(ReadWholeFile(BackupFileName(file)), old);
        ASSERT_EQ(boxes.texts(MessageKind::Error).size(), 1u);
        // rfind with position 0 tests for a prefix, leaving the reason that follows the name open.
        EXPECT_EQ(boxes.texts(MessageKind::Error)[0].rfind("The score could not be saved as " + file, 0), 0u);
        int files = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            files += entry.is_regular_file();
        // The score and its backup.
        EXPECT_EQ(files, 2);   // no half-written file is left behind
    }
}

// A score whose name was chosen as free never replaces a file under that
// name: it goes under the next free name asked for, as often as names turn
// out taken, and where no other name comes the save fails, saying so, with
// every file left as it was.
TEST_F(SaveScore, AScoreSavedUnderAFreeNameNeverReplacesAFile)
{
    // In the third case the first name offered is taken as well, so a second ask leads to "tune
    // (3).SCV". In the fourth the same taken name comes back, and in the fifth none comes; both
    // must end in failure instead of asking on for ever.
    const struct {
        std::vector<std::string> taken;
        std::vector<std::string> nextNames;   // what each ask for a free name gives
        const char* written;                  // "" where the save fails
    } cases[] = {
        {{}, {}, "tune.SCV"},
        {{"tune.SCV"}, {"tune (2).SCV"}, "tune (2).SCV"},
        {{"tune.SCV", "tune (2).SCV"}, {"tune (2).SCV", "tune (3).SCV"}, "tune (3).SCV"},
        {{"tune.SCV"}, {"tune.SCV"}, ""},
        {{"tune.SCV"}, {""}, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.written);
        boxes.clear();
        for (const std::string& name : c.taken)
            Existing(name.c_str(), "another program's " + name);
        std::size_t asked = 0;
        // Once the prepared names run out it gives an empty name, meaning none is free. That is
        // returned bare, since PathOf would turn it into a path in the folder.
        auto nextFreeName = [&]() {
            const std::string next = asked < c.nextNames.size() ? c.nextNames[asked++] : "";
            return next.empty() ? next : PathOf(next.c_str());
        };
        std::string name = PathOf("tune.SCV");
        const bool saved =
            SaveScoreUnderFreeName(score, session, settings, name, nextFreeName, platform::Flush::No);
        EXPECT_EQ(saved, *c.written != '\0');
        for (const std::string& taken : c.taken)
            EXPECT_EQ(ReadWholeFile(PathOf(taken.c_str())), "another program's " + taken);
        if (saved) {
            // The save changes the caller's name to the one it really wrote.
            EXPECT_EQ(name, PathOf(c.written));
            EXPECT_EQ(ReadWholeFile(name).rfind("SV#6", 0), 0u);
            EXPECT_EQ(boxes.texts(MessageKind::Error), std::vector<std::string>{});
        } else {
            ASSERT_EQ(boxes.texts(MessageKind::Error).size(), 1u);
            // The message gives the name first asked for, not the last one tried.
            EXPECT_EQ(boxes.texts(MessageKind::Error)[0].rfind("The score could not be saved as " + PathOf("tune.SCV"), 0),
                      0u);
        }
        int files = 0;
        for (const auto& entry : fs::directory_iterator(folder))
            files += entry.is_regular_file();
        EXPECT_EQ(files, int(c.taken.size()) + (saved ? 1 : 0));
        // The next case counts files and expects its own names to be free, so it needs an empty
        // folder.
        fs::remove_all(folder);
        fs::create_directories(folder);
    }
}

TEST_F(SaveScore, TemplateHoldsTheSystemOfTheStave)
{
    MakeStaves(score, 6);
    for (int s = 1; s <= 6; ++s)
        Add(score, s, otNote, 120, 100 * s).note.d = durCrotchet;
    // Two joined staves in a row tie three together, so the template asked for at stave 5 must
    // read back with three of the six staves.
    score.Stave(4).join = score.Stave(5).join = 1;
    settings.TemplatesOn = false;
    settings.UserLevel = 1;
    chooser.answer = PathOf("folk.SVT");
    // Answers are lined up before the call, because the save asks its questions while it runs.
    boxes.Answer(mrYes).AnswerText("Folk tune");

    EXPECT_TRUE(SaveTemplate(score, session, settings, "/music/Reel.scv", 5));
    const SaveDialogRequest& request = chooser.requests.at(0);
    EXPECT_EQ(request.title, "Scorvane Templates");
    EXPECT_EQ(request.defaultExtension, "SVT");
    EXPECT_EQ(request.filter, "SV Template (v5.1)|*.SVT");
    EXPECT_EQ(request.fileName, "Reel.SVT");
    EXPECT_EQ(request.initialFolder, UserTemplateFolder());
    EXPECT_TRUE(fs::is_directory(request.initialFolder));
    EXPECT_TRUE(request.noChangeDir && request.createPrompt);
    // The question about more than clefs and keys, the description, then
    // the reminder that templates are not offered.
    const std::vector<std::string> warnings = boxes.texts(MessageKind::WarnOnce);
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0], LoadStr(834));
    // A list line is the description brought to exactly 80 characters, then the path: "Folk tune"
    // has 9, so 71 spaces follow it.
    EXPECT_TRUE(std::any_of(settings.TemplateList.begin(), settings.TemplateList.end(), [&](const std::string& line) {
        return line == PadOrTruncate("Folk tune", ' ', 80) + chooser.answer;
    }));

    // Loading replaces the six staves in score, so the count checked below comes from the template
    // file.
    ScoreReadResult read = Load(chooser.answer);
    EXPECT_EQ(read.code, ScoreReadCode::Read);
    EXPECT_TRUE(read.isTemplate);
    EXPECT_EQ(score.NStaves, 3);

    // Cancelled dialog: nothing written.
    chooser.answer.clear();
    EXPECT_FALSE(SaveTemplate(score, session, settings, "/music/Reel.scv", 1));
}

} // namespace
} // namespace scorefile_test
