/*
 * Records where texts stand against their notes before a sideways move and restores that
 * afterwards. CollectNoteTexts must run before the notes move; AddWordsOverNotes may then append
 * more words to the same list, and PlaceNoteTexts rewrites the x values once the notes have their
 * new places. Entries name objects by stave and index, so objects must not be inserted, removed or
 * reordered in between. Hyphens name their syllables by list index, so the list may grow at its
 * end but must keep its order.
 */
#include "layout/note_texts.h"

#include "model/blocks.h"
#include "model/horizontal_measures.h"
#include "model/object_kinds.h"
#include "model/object_queries.h"
#include "model/services.h"
#include "model/text_objects.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

// Positions beyond the 16-bit range stick at its ends instead of wrapping round: 40000 becomes
// 32767.
std::int16_t ClampX(long long x)
{
    return std::int16_t(std::clamp<long long>(x, INT16_MIN, INT16_MAX));
}

} // namespace

std::vector<NoteText> CollectNoteTexts(const Score& score, int first, int last)
{
    std::vector<NoteText> texts;
    if (!GetTextMetrics())
        return texts;
    for (int s = first; s <= last; ++s) {
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= ObjectCount(st); ++i) {
            const TScoreObject& o = st.objects[i];
            if ((o.typ != otPageText && o.typ != otFulltext) || IsContinuationPiece(o) || IsImmobileText(o))
                continue;
            const bool transposable = (TextFlagsOf(o) >> tfTransposable) & 1;
            if (o.role != trLyrics && o.role != trChordName && !transposable)
                continue;
            const std::uint8_t* slot = TextFontSlot(o);
            if (!slot)
                continue;
            const TFont& font = score.FontTable[*slot];
            NoteText t;
            t.stave = s;
            t.index = i;
            t.width = TextObjectWidth(score, s, i);
            t.top = o.y;
            // At least 1, so that a text without a measured height can still overlap others in
            // sameLine.
            t.bottom = o.y + std::max(1, TextObjectHeight(score, s, i));
            t.space = std::max(2, ScoreTextWidth(font, " "));
            t.hyphenWidth = ScoreTextWidth(font, "-");
            if (t.width <= 0)
                continue;
            std::string text = JoinedObjectText(score, s, i);
            // Trailing spaces go first so that "- " still counts as a hyphen; a leading space is
            // kept and makes the text a word.
            while (!text.empty() && text.back() == ' ')
                text.pop_back();
            t.hyphen = text == "-";
            if (!t.hyphen) {
                const int middle = o.x + t.width / 2;
                int best = INT32_MAX;
                for (int k = 1; k <= ObjectCount(st); ++k) {
                    const TScoreObject& n = st.objects[k];
                    // Rests are passed over, and of two notes equally near the earlier in the list
                    // wins.
                    if (n.typ == otNote && !n.note.rest && std::abs(n.x - middle) < best) {
                        best = std::abs(n.x - middle);
                        t.note = k;
                    }
                }
                // A text at x 100, 20 wide, has its middle at 110 and accepts notes from 96 to
                // 124. With notes at 104 and 123 it takes the first and stores fromNote = -4.
                if (t.note == 0 || best > t.width / 2 + 4)
                    continue;
                t.fromNote = o.x - st.objects[t.note].x;
            }
            texts.push_back(t);
        }
    }
    auto sameLine = [](const NoteText& a, const NoteText& b) {
        // Strict comparisons: texts whose edges merely touch are on different lines.
        return a.stave == b.stave && a.top < b.bottom && b.top < a.bottom;
    };
    auto middle = [&score](const NoteText& t) { return score.Stave(t.stave).objects[t.index].x + t.width / 2; };
    for (NoteText& h : texts) {
        if (!h.hyphen)
            continue;
        for (int k = 0; k < int(texts.size()); ++k) {
            const NoteText& w = texts[std::size_t(k)];
            if (w.hyphen || !sameLine(w, h))
                continue;
            // Keeps the word whose middle is nearest on the left, as the test below does on the
            // right; a word centred exactly on the hyphen is neither.
            if (middle(w) < middle(h) && (h.before < 0 || middle(texts[std::size_t(h.before)]) < middle(w)))
                h.before = k;
            if (middle(w) > middle(h) && (h.after < 0 || middle(texts[std::size_t(h.after)]) > middle(w)))
                h.after = k;
        }
    }
    return texts;
}

// Unlike CollectNoteTexts this goes by the full reach of the text, not its middle, and rests count
// too. The hyphens are already linked by now, so the line measures (top, bottom, space) stay 0 in
// the entries added here.
void AddWordsOverNotes(const Score& score, int first, int last, std::vector<NoteText>& texts)
{
    if (!GetTextMetrics())
        return;
    const auto held = [&texts](int s, int i) {
        return std::any_of(texts.begin(), texts.end(), [s, i](const NoteText& t) { return t.stave == s && t.index == i; });
    };
    const auto anyBarline = [&](long long left, long long right) {
        // A bar line on any stave of the range rules the text out, not just one on its own stave.
        for (int s = first; s <= last; ++s) {
            const TStave& st = score.Stave(s);
            for (int k = 1; k <= ObjectCount(st); ++k)
                if (st.objects[k].typ == otBarline && st.objects[k].x >= left && st.objects[k].x <= right)
                    return true;
        }
        return false;
    };
    for (int s = first; s <= last; ++s) {
        const TStave& st = score.Stave(s);
        for (int i = 1; i <= ObjectCount(st); ++i) {
            const TScoreObject& o = st.objects[i];
            if (!ObjectKind(o.typ).staveText || IsContinuationPiece(o) || IsImmobileText(o) || o.role == trTitle
                || o.role == trAuthor || o.role == trCopyright || held(s, i))
                continue;
            const int width = TextObjectWidth(score, s, i);
            if (width <= 0)
                continue;
            const long long left = o.x;
            const long long right = left + width;
            int note = 0;
            for (int k = 1; k <= ObjectCount(st); ++k) {
                const TScoreObject& n = st.objects[k];
                // Leftmost by x, whatever the order of the objects in the list.
                if (n.typ == otNote && n.x >= left && n.x <= right && (note == 0 || n.x < st.objects[note].x))
                    note = k;
            }
            if (note == 0 || anyBarline(left, right))
                continue;
            NoteText t;
            t.stave = s;
            t.index = i;
            t.note = note;
            t.fromNote = o.x - st.objects[note].x;
            t.width = width;
            texts.push_back(t);
        }
    }
}

void PlaceNoteTexts(Score& score, const std::vector<NoteText>& texts)
{
    // Words go first, because the hyphens in the second loop are centred on the words' new places.
    for (const NoteText& t : texts) {
        if (t.hyphen)
            continue;
        TScoreObject& o = score.Stave(t.stave).objects[t.index];
        const TObjectKind& kind = ObjectKind(o.typ);
        const int x = score.Stave(t.stave).objects[t.note].x + t.fromNote;
        if (kind.stretchedLength) {
            const long long length = kind.stretchedLength(o);
            // Keeps the right end still: x 100 with length 50, moved to 110, becomes length 40 and
            // still ends at 150. This needs the old o.x, so it comes before the assignment below.
            // A start moved past the end gives length 0.
            if (length > 0)
                kind.setStretchedLength(o, ClampX(std::max<long long>(0, o.x + length - x)));
        }
        o.x = ClampX(x);
    }
    for (const NoteText& h : texts) {
        // A hyphen lacking a syllable on either side stays where the move left it.
        if (!h.hyphen || h.before < 0 || h.after < 0)
            continue;
        const NoteText& a = texts[std::size_t(h.before)];
        const NoteText& b = texts[std::size_t(h.after)];
        const int aRight = score.Stave(a.stave).objects[a.index].x + a.width;
        const int bLeft = score.Stave(b.stave).objects[b.index].x;
        // A gap from 120 to 160 puts a hyphen 6 wide at 137, so its middle is at 140.
        score.Stave(h.stave).objects[h.index].x = ClampX((aRight + bLeft - h.width) / 2);
    }
}
