#include "files/search_files.h"

#include "files/binary_format.h"
#include "files/line_codec.h"

#include "score_file_fixture.h"

namespace scorefile_test {
namespace {

class SearchFiles : public ScoreFileTest {
protected:
    // Texts of every kind: a page text, a chained page text split inside a
    // word, a full text, a header text and a stave name.
    void MakeScore()
    {
        MakeStaves(score, 1);
        score.Stave(1).sname = "Violoncello";
        TScoreObject& tempo = Add(score, 1, otPageText, 100, 40);
        tempo.piece.text = "Allegro";
        TScoreObject& head = Add(score, 1, otPageText, 200, 40);
        head.piece.text = "Vivacis";
        head.piece.link = 3;
        TScoreObject& piece = Add(score, 1, otPageText, 200, 40);
        piece.piece.text = "simo";
        piece.piece.tatt = 1 << tfContinuation;
        Add(score, 1, otFulltext, 300, 60).fulltext.fstr = "Andante cantabile";
        Add(score, 0, otHeadertext, 50, 5).piece.text = "Sonatina";
    }

    std::string SaveOlder(const char* name)
    {
        OlderScoreImage image;
        for (int s = 0; s <= score.NStaves; ++s)
            image.staves.push_back(&score.Stave(s));
        image.settings = score.ScoreSettings;
        image.page = score.PageLayout;
        image.staveSize = score.StaveSize;
        image.fonts.push_back(OlderFontEntry{1, score.FontTable[1], 0});
        EXPECT_TRUE(WriteOlderScoreFile(PathOf(name), image));
        return PathOf(name);
    }
};

TEST_F(SearchFiles, FindsTextsOfTextObjectsInCodedAndOlderFiles)
{
    MakeScore();
    const std::string coded = Save("coded.scv");
    ASSERT_NE(ReadWholeFile(coded).find("SV#6"), std::string::npos);
    ASSERT_EQ(ReadWholeFile(coded).find("Allegro"), std::string::npos) << "the file should be coded";
    const std::string older = SaveOlder("older.scv");

    struct Case {
        const char* text;
        bool caseSensitive;
        bool inText;
        bool inOlder;
    };
    const Case cases[] = {
        {"leg", false, true, true},
        {"allegro", false, true, true},
        {"allegro", true, false, false},
        {"Allegro", true, true, true},
        {"cantabile", false, true, false},     // full texts keep no text in the older format
        // A chain of pieces is compared whole in the older format, where
        // every imported tune's texts are; each piece on its own in text
        // files.
        {"vivacissimo", false, false, true},
        {"simo", false, true, true},
        {"sonatina", false, false, false},     // header texts are not searched
        {"cello", false, false, false},        // stave names are not searched
        {"presto", false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(FileContainsText(coded, c.text, c.caseSensitive), c.inText);
        EXPECT_EQ(FileContainsText(older, c.text, c.caseSensitive), c.inOlder);
    }
    EXPECT_TRUE(boxes.messages().empty());
}

TEST_F(SearchFiles, FilesThatAreNotScoresGiveFalseSilently)
{
    WriteWholeFile(folder / "notes.txt", "Allegro Allegro Allegro\r\n");
    WriteWholeFile(folder / "empty.scv", "");
    WriteWholeFile(folder / "short.scv", "SV#6C0400 data file\r\n Object [ typ text; text \"Alle");
    fs::create_directory(folder / "dir.scv");
    for (const char* name : {"notes.txt", "empty.scv", "short.scv", "dir.scv", "missing.scv"})
        EXPECT_FALSE(FileContainsText(PathOf(name), "alle", false)) << name;
    EXPECT_TRUE(boxes.messages().empty());
}

} // namespace
} // namespace scorefile_test
