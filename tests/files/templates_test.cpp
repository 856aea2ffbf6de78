// The template list: each template's title line from a text template, an
// older-format one or a file that cannot serve, read from the resource
// folder that the environment names.

#include "files/templates.h"

#include "files/save_score.h"
#include "files/score_writer.h"
#include "model/frame.h"
#include "model/text_utils.h"
#include "older_file_builder.h"
#include "save_test_doubles.h"
#include "score_file_fixture.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace scorefile_test;

// Points the resource and data folders at directories inside the test's own folder, so the listing
// sees only templates written here. Both environment variables and the file name chooser are
// process-wide, so TearDown has to undo them for the tests that follow.
class TemplateListTest : public ScoreFileTest {
protected:
    void SetUp() override
    {
        // Comes first, because the lines below build their paths from the folder that the base
        // fixture provides.
        ScoreFileTest::SetUp();
        setenv("SCORVANE_RESOURCE_DIR", folder.c_str(), 1);
        templates = folder / "TEMPLATE";
        fs::create_directories(templates);
        // Read before the next line replaces the variable, and put back in TearDown.
        dataFolder = std::getenv("SCORVANE_DATA_DIR");
        setenv("SCORVANE_DATA_DIR", (folder / "user").c_str(), 1);
        SetFileNameChooser(&chooser);
        MakeStaves(score, 2);
    }
    void TearDown() override
    {
        // The chooser is a member of this fixture, so the global pointer to it must be cleared
        // before the fixture is destroyed.
        SetFileNameChooser(nullptr);
        unsetenv("SCORVANE_RESOURCE_DIR");
        setenv("SCORVANE_DATA_DIR", dataFolder.c_str(), 1);
        ScoreFileTest::TearDown();
    }

    // A template as the program writes it, lines coded.
    std::string WriteTemplate(const char* name, const std::string& description, const fs::path& into = {})
    {
        // Writes all of the score's staves as a template and returns the full path, which is the
        // form that a list line ends with. Without a target folder the file goes to the shipped
        // templates.
        ScoreFileLayout layout;
        layout.last = score.NStaves;
        layout.isTemplate = true;
        layout.description = description;
        const std::string path = ((into.empty() ? templates : into) / name).string();
        WriteWholeFile(path, BuildCodedScoreFile(score, settings, layout, 'Q'));
        return path;
    }

    std::string WriteOlder(const char* name, const std::vector<OlderRecord>& records)
    {
        // Joins the fixed-size records back to back with nothing between them, in the order given.
        const std::string path = (templates / name).string();
        std::string bytes;
        for (const OlderRecord& r : records)
            bytes.append(reinterpret_cast<const char*>(r.data()), r.size());
        WriteWholeFile(path, bytes);
        return path;
    }

    OlderRecord Counted(const std::string& text)
    {
        // Builds a record with a length byte followed by the text, the rest staying zero: "Brass
        // band" gives 10 in r[0] and its letters in r[1] to r[10]. The copy is not bounded, so the
        // text must be shorter than the record.
        OlderRecord r{};
        r[0] = std::uint8_t(text.size());
        std::copy(text.begin(), text.end(), r.begin() + 1);
        return r;
    }

    fs::path templates;
    std::string dataFolder;
    ScriptedChooser chooser;
};

TEST_F(TemplateListTest, EachTemplateIsListedByItsTitleThenItsFileName)
{
    // Longer than the title column, which holds 80 characters, so the listed title must be cut.
    const std::string longDescription(90, 'x');
    struct Case {
        std::string file;
        std::string title;
    };
    // The files are written while this table is initialised, each call returning the path to
    // expect. The title of brass.SVT is spread over two records, joined as they stand; the leading
    // space of the second one separates the words.
    std::vector<Case> cases = {
        {WriteTemplate("quartet.SVT", "String quartet"), "String quartet"},
        {WriteTemplate("long.svt", longDescription), longDescription.substr(0, 80)},
        {WriteOlder("brass.SVT", {older_test::HeaderRecord(1, 0x10), older_test::PageRecord(), Counted("Brass band"),
                                  Counted(" and choir")}),
         "Brass band and choir"},
        {WriteOlder("bare.SVT", {older_test::HeaderRecord(1, 0), older_test::PageRecord()}), ""},
        {WriteOlder("short.SVT", {older_test::HeaderRecord(1, 0x30), older_test::PageRecord(), Counted("One")}), ""},
    };
    // These titles contain the file's own path, known only once the file is written. The indexes 3
    // and 4 refer to bare.SVT and short.SVT, so a case inserted above them must shift these lines
    // too.
    cases[3].title = cases[3].file;
    cases[4].title = cases[4].file + " **Error reading this file&**";
    // This file has a good signature but no description, and is listed under question marks
    // instead of being left out.
    const std::string plain = (templates / "plain.SVT").string();
    WriteWholeFile(plain, "SV#6C0400 data file\r\nFILEHEADER [ version = 601 ]\r\nSCORE [\r\n");
    cases.push_back({plain, "????"});
    // A template an editor saved with the byte-order mark before its first
    // line is listed as any other.
    const std::string marked = WriteTemplate("marked.SVT", "Brass quintet");
    WriteWholeFile(marked, "\xEF\xBB\xBF" + ReadWholeFile(marked));
    cases.push_back({marked, "Brass quintet"});
    // Lies in the same folder but has a score's extension. It is not added to the expected cases,
    // so listing it would fail the comparison.
    WriteTemplate("score.SCV", "Not a template file name");

    ListTemplates(settings);
    std::vector<std::string> listed = settings.TemplateList;
    // Both lists are sorted before comparing, so the test does not depend on the order in which
    // the folder is read.
    std::sort(listed.begin(), listed.end());
    std::vector<std::string> expected;
    for (const Case& c : cases)
        expected.push_back(PadOrTruncate(c.title, ' ', 80) + c.file);
    // An expected line is the title padded or cut to 80 characters, followed directly by the path,
    // so the path starts at a fixed column.
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(listed, expected);

    // Taking the line apart again must give back the title without its padding and the path
    // unchanged.
    const std::string line = TemplateTitle(cases[0].file);
    EXPECT_EQ(TemplateLineDescription(line), "String quartet");
    EXPECT_EQ(TemplateLineFileName(line), cases[0].file);
    EXPECT_TRUE(boxes.messages().empty());
}

TEST_F(TemplateListTest, AnEmptyOrMissingFolderListsNothing)
{
    // An old entry is planted so that an empty result proves the list is cleared first and not
    // merely added to. The same is done again once the folder is gone.
    settings.TemplateList = {"left over"};
    ListTemplates(settings);
    EXPECT_TRUE(settings.TemplateList.empty());
    fs::remove_all(templates);
    settings.TemplateList = {"left over"};
    ListTemplates(settings);
    EXPECT_TRUE(settings.TemplateList.empty());
    EXPECT_EQ(TemplateFolder(), templates.string());
}

TEST_F(TemplateListTest, TheUsersTemplatesFollowTheShippedOnes)
{
    const fs::path user = folder / "user" / "TEMPLATE";
    EXPECT_EQ(UserTemplateFolder(), user.string());
    // No folder of the user's yet: the shipped templates alone.
    const std::string shipped = WriteTemplate("piano.SVT", "Piano");
    ListTemplates(settings);
    EXPECT_EQ(settings.TemplateList, std::vector<std::string>{PadOrTruncate("Piano", ' ', 80) + shipped});

    // Saving a template starts in the user's folder, made for it, and the
    // list then holds both.
    settings.UserLevel = 1;
    // Lies in the user's folder, which does not exist yet, so the save can succeed only if
    // SaveTemplate creates the folder.
    chooser.answer = (user / "band.SVT").string();
    // The scripted answer to the prompt for text; it turns up as the template's title in the list.
    boxes.AnswerText("Brass band");
    EXPECT_TRUE(SaveTemplate(score, session, settings, "", 1));
    EXPECT_EQ(chooser.requests.at(0).initialFolder, user.string());
    ListTemplates(settings);
    // Compared without sorting, as the order is the point: Piano, the shipped one, comes before
    // Brass band although the alphabet would have it the other way round.
    EXPECT_EQ(settings.TemplateList, (std::vector<std::string>{PadOrTruncate("Piano", ' ', 80) + shipped,
                                                      PadOrTruncate("Brass band", ' ', 80) + chooser.answer}));
    // A shipped folder that is gone leaves the user's templates listed.
    fs::remove_all(templates);
    ListTemplates(settings);
    EXPECT_EQ(settings.TemplateList, std::vector<std::string>{PadOrTruncate("Brass band", ' ', 80) + chooser.answer});
}

TEST(TemplateSignature, OnlyTheProgramsTextSignaturesPass)
{
    struct Case {
        const char* text;
        bool ok;
    };
    // The check wants the capitals SV, then the # sign, then a digit. Version 4 is too old, and a
    // signature that ends before its digit fails. Whatever follows the digit, as in the first
    // case, does not matter.
    const Case cases[] = {
        {"SV#6C0400", true}, {"SV#5", true}, {"SV#4", false}, {"Sv#6", false}, {"SV-6", false}, {"SV#", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextSignatureOK(c.text), c.ok) << c.text;
}

} // namespace
