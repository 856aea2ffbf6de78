// Lyrics and chord names typed by keys under and over crotchets at the
// spacing the keyboard gives them, where the words are wider than the room
// between the notes; then Bar > Neaten this system gives every note the
// room of its texts.
#include "gui/page_pointer.h"
#include "gui/typing_fixture.h"

#include "model/horizontal_measures.h"
#include "model/object_queries.h"
#include "model/text_objects.h"
#include "window/pointer_hits.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

namespace {

class LyricSpacingTest : public TypingTest {
protected:
    LyricSpacingTest() : TypingTest("lyric_spacing_test") {}

    struct Word {
        std::string text;
        int left = 0;
        int right = 0;
        int note = 0;     // the note it stands under or over, counted along the stave
        int offset = 0;   // its left end from that note's x
    };
    // The texts of a role on stave 1, left to right, each with the note
    // nearest its middle.
    std::vector<Word> Words(int role)
    {
        Score& score = window_->EditedScore();
        std::vector<Word> words;
        for (int i = 1; i <= score.Stave(1).nobj; ++i) {
            const TScoreObject& o = score.Stave(1).objects[i];
            if (!IsTextPieceType(o.typ) || IsContinuationPiece(o) || o.role != role)
                continue;
            Word w{JoinedObjectText(score, 1, i), o.x, o.x + TextObjectWidth(score, 1, i), 0};
            const int middle = (w.left + w.right) / 2;
            int best = INT_MAX;
            int count = 0;
            for (int k = 1; k <= score.Stave(1).nobj; ++k) {
                const TScoreObject& n = score.Stave(1).objects[k];
                if (n.typ != otNote)
                    continue;
                ++count;
                if (std::abs(n.x - middle) < best) {
                    best = std::abs(n.x - middle);
                    w.note = count;
                    w.offset = w.left - n.x;
                }
            }
            words.push_back(w);
        }
        std::sort(words.begin(), words.end(), [](const Word& a, const Word& b) { return a.left < b.left; });
        return words;
    }
    // Consecutive texts that touch or overprint each other, hyphens aside.
    static int Overprints(const std::vector<Word>& words)
    {
        int count = 0;
        const Word* before = nullptr;
        for (const Word& w : words) {
            if (w.text == "-")
                continue;
            if (before && before->right >= w.left)
                ++count;
            before = &w;
        }
        return count;
    }
};

TEST_F(LyricSpacingTest, NeatenGivesEveryNoteTheRoomOfItsLyricsAndChordNames)
{
    TMDIChild& window = NewScore("Lead sheet");
    Type("4c d e f g a b c / c b a g f e d c / ");
    ASSERT_TRUE(window.Commands().Run("acLyric"));
    Type("When the saints go march-ing in, when the saints go march-ing");
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    ASSERT_TRUE(window.Commands().Run("acChordmode"));
    Type("Cmaj7 Dm7 Em7 Fmaj7 G7sus4 Am7 Bm7b5 Cmaj7");
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    ASSERT_EQ(window.Session().EditMode, emMusic);

    const std::vector<Word> lyrics = Words(trLyrics);
    const std::vector<Word> chords = Words(trChordName);
    ASSERT_GE(lyrics.size(), 12u);
    ASSERT_GE(chords.size(), 8u);
    ASSERT_GT(Overprints(lyrics), 0) << "as typed, words wider than the gaps overprint";
    ASSERT_GT(Overprints(chords), 0);

    ASSERT_TRUE(window.Commands().Run("NeatenBars"));
    const std::vector<Word> spacedLyrics = Words(trLyrics);
    const std::vector<Word> spacedChords = Words(trChordName);
    EXPECT_EQ(Overprints(spacedLyrics), 0);
    EXPECT_EQ(Overprints(spacedChords), 0);
    for (const auto& [before, after] : {std::pair{&lyrics, &spacedLyrics}, std::pair{&chords, &spacedChords}}) {
        ASSERT_EQ(before->size(), after->size());
        for (std::size_t k = 0; k < after->size(); ++k) {
            const Word& w = (*after)[k];
            SCOPED_TRACE(w.text);
            EXPECT_EQ(w.note, (*before)[k].note) << "each text keeps to its note";
            if (w.text == "-") {
                EXPECT_GT(w.left, (*after)[k - 1].right) << "a hyphen between its syllables";
                EXPECT_LT(w.right, (*after)[k + 1].left);
            } else {
                EXPECT_NEAR(w.offset, (*before)[k].offset, 1) << "where it stood under or over its note";
            }
        }
    }
    EXPECT_LE(Obj(1, window.EditedScore().Stave(1).nobj).x, window.EditedScore().Stave(1).maxx);
}

// Chord names typed over the first system of a new lead sheet leave the
// room of a title above them: a title typed at the top of the page (text
// mode, a click there) stands on the page, clear of every chord name.
TEST_F(LyricSpacingTest, ALeadSheetsTitleStandsClearOfTheChordNamesBelowIt)
{
    TMDIChild& window = NewScore("Lead sheet");
    Score& score = window.EditedScore();
    Type("4c d e f g a b c / ");
    ASSERT_TRUE(window.Commands().Run("acChordmode"));
    Type("C G Am F C G Em Dm");
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    Type("\"");
    ASSERT_EQ(window.Session().EditMode, emText);
    page_pointer::Click(window.Pointer()->MainImage(), QPoint(score.Stave(1).minx + 60, 2));
    Type("Misty");
    Key(Qt::Key_Return, Qt::NoModifier, "\r");
    ASSERT_EQ(window.Session().EditMode, emMusic);

    const TStave& stave = score.Stave(1);
    std::vector<Rect> chords;
    Rect title;
    bool titled = false;
    for (int i = 1; i <= stave.nobj; ++i) {
        const TScoreObject& o = stave.objects[i];
        if (!IsTextPieceType(o.typ) || IsContinuationPiece(o))
            continue;
        const ObjectHitRects rects = HitRectsOf(score, 1, i, emMusic);
        ASSERT_TRUE(rects.hasFirst);
        if (o.role == trChordName) {
            chords.push_back(rects.first);
        } else if (JoinedObjectText(score, 1, i) == "Misty") {
            title = rects.first;
            titled = true;
        }
    }
    ASSERT_TRUE(titled);
    ASSERT_EQ(chords.size(), 8u);
    EXPECT_GE(title.top, 0) << "on the page";
    for (const Rect& chord : chords) {
        SCOPED_TRACE(testing::Message() << "chord name at " << chord.left << ", " << chord.top);
        const bool apart = title.bottom <= chord.top || chord.bottom <= title.top || title.right <= chord.left
                           || chord.right <= title.left;
        EXPECT_TRUE(apart) << "title from " << title.top << " to " << title.bottom;
    }
}

} // namespace
