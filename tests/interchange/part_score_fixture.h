#pragma once

// A small orchestral score for part extraction, saved nowhere: three
// systems of a flute, a violin stave holding two voices ("Vln 1/2", a name
// a file name cannot hold) and a braced piano pair with shared bar lines;
// the flute is missing from system 3. The flute stave, top of systems 1 and
// 2, carries the Global title and a "[partname]" text; the violin stave
// tops system 3. Stave 0 holds a header text.

#include "model/score_fixture.h"

#include "files/load_score.h"
#include "interchange/part_extraction.h"

#include "model/frame.h"
#include "model/primitives.h"
#include "model/recording_boxes.h"
#include "model/score_window.h"

#include <unistd.h>

#include <array>
#include <filesystem>
#include <string>

// Loads a part file into the score as the score window does.
inline void LoadPart(Score& score, EditSession& session, const std::string& fileName)
{
    ResetScore(score);
    ResetSession(session);
    AllocateStave(score, 0);
    RecordingMessageBoxes boxes;
    ASSERT_TRUE(LoadScoreFile(score, session, FrameSettings{}, fileName).ok)
        << fileName << ": " << testing::PrintToString(boxes.texts());
}

class PartScoreTest : public ScoreTest {
protected:
    void SetUp() override
    {
        ScoreTest::SetUp();
        savedFonts_ = score.FontTable;
        folder_ = std::filesystem::temp_directory_path()
                  / ("scorvane_parts_" + std::to_string(::getpid()) + "_"
                     + testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(folder_);
        std::filesystem::create_directories(folder_);
        BuildScore();
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder_);
        session.Window().SetModified(false);
        ScoreTest::TearDown();
        score.FontTable = savedFonts_;
    }

    std::string Folder() const { return folder_.string(); }
    std::string PartPath(const std::string& file) const { return (folder_ / file).string(); }
    // Extracts every part into the test's folder, as the wizard does with
    // the choices stored in the score, and loads the part file named in
    // place of the score.
    void ExtractAndLoad(const std::string& partFile)
    {
        RecordingMessageBoxes boxes;
        PartExtraction wizard(score, session, settings);
        wizard.folder = Folder();
        ASSERT_EQ(wizard.Run({}), StartResult::Finished);
        LoadPart(score, session, PartPath(partFile));
    }

    TScoreObject& Note(int stave, int x, int p, int stem, int d = durCrotchet)
    {
        TScoreObject& o = Append(stave, otNote, x);
        o.note.d = std::uint8_t(d);
        o.note.p = std::int8_t(p);
        o.note.s = std::uint8_t(stem);
        return o;
    }
    TScoreObject& Rest(int stave, int x)
    {
        TScoreObject& o = Note(stave, x, 0, stemUp);
        o.note.rest = 1;
        return o;
    }
    void Barline(int stave, int x) { Append(stave, otBarline, x).barline.btyp = blNormal; }
    void Opening(int stave, int clef, int ks)
    {
        Append(stave, otClef, 30).clef.clef = std::uint8_t(clef);
        Append(stave, otKeysig, 60).keysig.ks = std::int8_t(ks);
        TScoreObject& t = Append(stave, otTimesig, 90);
        t.timesig.top = 4;
        t.timesig.bot = 4;
    }
    TScoreObject& FullText(int stave, const std::string& text, bool global)
    {
        TScoreObject& o = Append(stave, otFulltext, 150);
        o.fulltext.fstr = text;
        o.fulltext.ffnt = 1;
        if (global) {
            o.set(oaGlobal);
            o.fulltext.fatt = 1u << tfGlobal;
        }
        return o;
    }

    // A bar of four crotchets on the flute or piano, and the violin's two
    // voices: a two-note chord with both stems up, then a stem-up and a
    // stem-down note together, then a single voice, then a rest.
    void Crotchets(int stave, int x)
    {
        for (int k = 0; k < 4; ++k)
            Note(stave, x + 20 * k, k, stemUp);
    }
    void TwoVoices(int stave, int x)
    {
        Note(stave, x, 4, stemUp, durMinim);
        Note(stave, x, 1, stemUp, durMinim);
        Note(stave, x + 40, 3, stemUp);
        Note(stave, x + 40, -3, stemDown);
        Note(stave, x + 60, 2, stemUp);
    }

    void BuildScore()
    {
        // System 1: staves 1-4; system 2: 5-8; system 3: 9-11 without the flute.
        MakeSystemStaves({4, 4, 3}, 20, 840);
        const char* names[] = {"", "Flute", "Vln 1/2", "Piano", "Piano", "Flute", "Vln 1/2", "Piano", "Piano",
                               "Vln 1/2", "Piano", "Piano"};
        int y = 100;
        for (int s = 1; s <= 11; ++s) {
            score.Stave(s).sname = names[s];
            score.Stave(s).sy = y;
            y += IsSystemEnd(s) ? 200 : 90;
        }
        for (int s : {3, 7, 10}) {
            score.Stave(s).brace = 1;
            score.Stave(s).bthru = 1;
        }
        score.Stave(1).xpose = 2;   // a flute in D sounds a tone up
        for (int s = 1; s <= 11; ++s)
            Opening(s, s == 4 || s == 8 || s == 11 ? ckBass : ckTreble, 1);
        for (int top : {1, 5}) {
            Crotchets(top, 120);
            Barline(top, 200);
            Crotchets(top, 220);
            Barline(top, 300);
        }
        FullText(1, "[partname]", false);
        FullText(1, "Allegro", true).fulltext.ffnt = 3;
        FullText(1, "pizz", false);
        for (int s : {2, 6, 9}) {
            TwoVoices(s, 120);
            Rest(s, 250);
        }
        for (int b : {200, 300, 400})
            Barline(9, b);
        score.Stave(9).objects[2].keysig.ks = 2;
        for (int s : {3, 4, 7, 8, 10, 11})
            Crotchets(s, 120);
        score.PageLayout = TPageRecord{8.27, 11.69, 0.5, 0.5, 0.5, 0.5, 0, 0.3, 0.3, 0, 0};
        score.StaveSize = 0.27;
        score.FontTable[0] = TFont{"Arial", 10, 0, 1};
        score.FontTable[1] = TFont{"Arial", 12, 0, 1};
        score.FontTable[3] = TFont{"Times", 14, 0, 1};   // slot 2 unused: writing compacts
        score.ScoreSettings.barNumberFont = score.FontTable[0];
        AllocateStave(score, 0);
        TScoreObject& header = Append(0, otHeadertext, 100);
        header.piece.text = "Header";
        header.piece.font = 1;
        for (int s = 0; s <= 11; ++s)
            RecalcStaveExtents(score, score.Stave(s));
        score.ScoreFileName = (folder_ / "Score.SCV").string();
    }

    static bool IsSystemEnd(int s) { return s == 4 || s == 8 || s == 11; }

    // Extracts every part into the folder as the wizard's run does, the
    // violins' two voices to two files when asked.
    void ExtractEveryPart(bool violinVoices)
    {
        RecordingMessageBoxes boxes;
        PartExtraction wizard(score, session, settings);
        if (violinVoices)
            wizard.SetTwoFileChoice(2, 1);
        wizard.folder = Folder();
        ASSERT_EQ(wizard.Run({}), StartResult::Finished);
    }

    // The frame's settings the part files are written with.
    FrameSettings settings;
    std::filesystem::path folder_;
    std::array<TFont, FontTableSize> savedFonts_;
};
