#include "interchange/abc_stave.h"

#include "layout/neaten.h"
#include "layout/stave_starts.h"
#include "model/chord_layout.h"
#include "model/fonts.h"
#include "model/frame.h"
#include "model/horizontal_measures.h"
#include "model/object_creation.h"
#include "model/object_queries.h"
#include "model/services.h"
#include "model/signature_widths.h"
#include "model/symbols.h"
#include "model/utilities.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <numeric>
#include <span>

namespace {
namespace abc_stave_detail {

constexpr int StaveLeftEnd = 25;
constexpr int ClefX = StaveLeftEnd + 20;
// From one stave's middle line to the next: 32 + 30 + 50.
constexpr int StaveDistance = 112;
// The running y a tune's first stave is placed below.
constexpr int FirstRunningY = 46;
// The y of the title's top, and the room between the heading's lines (a
// subtitle under the title or the one before, the origin under the
// composer).
constexpr int TitleY = 10;
constexpr int HeadingGap = 6;
// The most subtitles the heading shows: the room they take comes off the
// music's, which must fit the lowest stave a file holds.
constexpr std::size_t MaxSubtitles = 10;
// The font slots of the heading's texts in the score file.
constexpr int TitleSlot = 1;
constexpr int ComposerSlot = 2;
constexpr int SubtitleSlot = 4;
constexpr std::uint8_t StaccatoDot = 1;
constexpr std::uint8_t SmallNote = 1;
constexpr std::uint8_t RollTremoloBars = 3;
// Objects kept free on every stave for the bracket and number of an ending
// that the end of the line closes.
constexpr int EndingReserve = 2;

// The room after a note for its dots: none, one, two, three.
constexpr int DotRoom[4] = {0, 10, 13, 17};


std::uint32_t PackedKey(int key) { return std::uint8_t(std::int8_t(key)); }

// The width an accidental takes before its note.
int AccidentalWidth(int accidental)
{
    switch (accidental) {
    case -2: return 15;
    case 2: return 12;
    default: return 10;
    }
}

// The ticks of a duration code: a breve is 1024, a hemidemisemiquaver 8,
// so that the dots of the shortest note count too.
int Ticks(int code) { return 1024 >> code; }

// The finest code a length is counted in: the third dot of a
// hemidemisemiquaver.
constexpr int FinestCode = durHemidemisemiquaver + 3;

// The tie partner of a note in the column before it: the member of that
// chord (or the single note) of the same letter and octave.
struct ColumnNote {
    char letter;
    int octave;
    int object;
};

class StaveBuilder {
public:
    StaveBuilder(AbcStaveBuilder& b, TStave& stave, int staveIndex, const AbcMusicLine& line,
                 const AbcHeaderState& header, TStave* goesOnFrom)
        : b_(b), st_(stave), index_(staveIndex), line_(line), header_(header), goesOnFrom_(goesOnFrom),
          objectOf_(line.events.size(), 0), lastPieceOf_(line.events.size(), 0)
    {
    }

    void Build(bool firstLine)
    {
        // The first stave stands lower by the room the subtitles and the
        // origin take.
        if (firstLine)
            b_.runningY = FirstRunningY + (index_ == 1 ? HeadingRoom() : 0);
        b_.spacingUnit = line_.spacingUnit;
        // Key fields before the stave's first note give the key it opens
        // in, shown by its opening key signature: a change there would stand
        // where the stave places its first notes, and those could sound in
        // the old key.
        int first = 1;
        for (; first <= line_.Count() && OpensTheStaveKey(line_.events[std::size_t(first)]); ++first)
            b_.key = line_.events[std::size_t(first)].keyValue;
        const AbcMeter meter = b_.inlineMeter.value_or(header_.meter);
        const bool showMeter = firstLine || !b_.shownMeter || b_.shownMeter->numerator != meter.numerator
                               || b_.shownMeter->denominator != meter.denominator;
        Start(meter, showMeter);
        const AbcNoteEvent& before = line_.events[0];
        if (before.barType != abNone)
            AddBarLine(before);
        if (goesOnFrom_)
            tiesIn_ = b_.openTies;
        b_.openTies.clear();
        HoldAccidentalsIn(goesOnFrom_ ? b_.heldAccidentals : std::vector<AbcStaveBuilder::HeldAccidental>{});
        const int count = line_.Count();
        bool whole = true;
        for (int k = first; k <= count; ++k) {
            if (!Room(k)) {
                b_.eventsLeftOut += count - k + 1;
                whole = false;
                break;
            }
            AddEvent(k);
        }
        if (whole)
            KeepOpenTies();
        b_.heldAccidentals = whole ? AccidentalsAtTheEnd() : std::vector<AbcStaveBuilder::HeldAccidental>{};
        CloseOpenEnding();
        SetStemDirections();
        SpreadChordTremolo();
        PlaceDecorations();
        SetNoteSymbols();
        AddTupletMarks();
    }

private:
    // A key field alone, with no bar line, sign or text on it.
    static bool OpensTheStaveKey(const AbcNoteEvent& e)
    {
        return e.keyChange && e.barType == abNone && e.decoration == AbcNoSymbol && e.annotations.empty();
    }

    // A blank object in the next slot; null when the stave is full. Room()
    // keeps room for each event's objects, so only the texts of the stave
    // start can find it full.
    TScoreObject* NewObject() { return AppendObject(st_, AddLimit); }

    // A text piece starts as zeros: symbol code 0.
    TScoreObject* NewTextObject()
    {
        TScoreObject* o = NewObject();
        if (o) {
            std::memset(o, 0, sizeof *o);
            o->typ = otPageText;
        }
        return o;
    }

    std::int32_t Y(int position) const { return st_.sy - 4 * position; }

    // ----------------------------------------------------------------------
    // The stave start

    void Start(const AbcMeter& meter, bool showMeter)
    {
        InitStave(st_);
        st_.nobj = 0;
        // The stave sounds where its voice (or the tune) is transposed to.
        st_.xpose = std::int8_t(AbcVoiceTranspose(header_));
        st_.minx = StaveLeftEnd;
        st_.sy = b_.runningY + StaveDistance;
        b_.runningY = st_.sy;
        b_.lastBarX = 0;
        b_.pendingEnding = 0;

        TScoreObject* madeClef = NewObject();
        if (!madeClef)
            return;
        TScoreObject& clef = *madeClef;
        clef.typ = otClef;
        clef.x = ClefX;
        clef.y = st_.sy;
        SetClef(clef, b_.clef, false);

        b_.runningX = ClefX + SpacingGap(2, 3, 1) + SymbolWidth(clef.sy);
        // The pipes' staves imply their two sharps: bagpipe music in their
        // key needs no key signature.
        int keyWidth = 0;
        if (!header_.bagpipeMode || b_.key != AbcPipesKey) {
            TScoreObject* madeKeysig = NewObject();
            if (!madeKeysig)
                return;
            TScoreObject& keysig = *madeKeysig;
            keysig.typ = otKeysig;
            keysig.x = std::int16_t(b_.runningX);
            keysig.y = st_.sy;
            keysig.keysig.ks = std::int8_t(b_.key);
            keyWidth = KeySignatureWidth(PackedKey(b_.key));
            b_.runningX += keyWidth;
        }

        // A time signature only once a meter was given (M:none gives none).
        if (showMeter && meter.numerator > 0 && (b_.meterGiven || b_.inlineMeter)) {
            // The key signature's width counts twice before the time
            // signature.
            b_.runningX += keyWidth;
            TScoreObject* madeTimesig = NewObject();
            if (!madeTimesig)
                return;
            TScoreObject& timesig = *madeTimesig;
            timesig.typ = otTimesig;
            timesig.x = std::int16_t(b_.runningX);
            timesig.y = st_.sy;
            SetMeter(timesig, meter.Packed());
            b_.shownMeter = meter;
        }
        if (index_ == 1)
            AddTitleTexts();
    }

    static void SetClef(TScoreObject& o, const AbcClef& clef, bool change)
    {
        o.clef.clef = clef.kind;
        o.clef.csize = change ? 1 : 0;
        o.clef.oct8up = clef.octave > 0;
        o.clef.oct8dn = clef.octave < 0;
        o.sy = ClefCode(o.clef);
    }

    // The stave position of the event's note under the clef in force.
    int Position(const AbcNoteEvent& e) const
    {
        const int position = AbcStavePosition(e.letter, e.octave);
        return e.letter == 'Z' ? position : position + AbcClefPositionShift(b_.clef);
    }

    static void SetMeter(TScoreObject& o, std::int32_t packed)
    {
        o.timesig.top = std::uint8_t(packed & 0xFF);
        o.timesig.bot = std::uint8_t((packed >> 8) & 0xFF);
        o.timesig.onefig = 0;
        o.timesig.spec = std::uint8_t((packed >> 24) & 0xFF);
    }

    // The subtitles of the header's title: its later T: fields, without
    // the empty ones, up to MaxSubtitles; none without a title.
    std::vector<std::string> Subtitles() const
    {
        std::vector<std::string> subtitles;
        const std::string& titles = header_.textFields[0];
        if (TrimmedAbcText(AbcTitleOf(header_)).empty())
            return subtitles;
        for (std::size_t at = titles.find('\n'); at != std::string::npos && subtitles.size() < MaxSubtitles;) {
            const std::size_t end = std::min(titles.find('\n', at + 1), titles.size());
            std::string subtitle = TrimmedAbcText(titles.substr(at + 1, end - at - 1));
            if (!subtitle.empty())
                subtitles.push_back(std::move(subtitle));
            at = end < titles.size() ? end : std::string::npos;
        }
        return subtitles;
    }

    // The origin of the O: field as the heading shows it, in brackets under
    // the composer; empty for none.
    std::string OriginText() const
    {
        const std::string origin = TrimmedAbcText(header_.textFields[5]);
        return origin.empty() ? origin : "(" + origin + ")";
    }

    // The subtitles in a smaller size of the title's font.
    static TFont SubtitleFontOf(TFont font)
    {
        font.size = std::max(font.size * 2 / 3, 1);
        return font;
    }

    // The height the subtitles and the origin add to the heading.
    int HeadingRoom() const
    {
        const FrameSettings& settings = *b_.settings;
        int room = 0;
        const TFont subtitleFont = SubtitleFontOf(ImportTitleFont(settings));
        for (const std::string& subtitle : Subtitles())
            room += TextHeightIn(b_.textMetrics, subtitleFont, subtitle.substr(0, kShortTextMax)) + HeadingGap;
        const std::string origin = OriginText();
        if (!origin.empty())
            room += TextHeightIn(b_.textMetrics, ImportComposerFont(settings), origin.substr(0, kShortTextMax))
                    + HeadingGap;
        return room;
    }

    void AddTitleTexts()
    {
        b_.titleUsed = b_.subtitleUsed = b_.composerUsed = false;
        b_.titleHead = b_.composerHead = b_.originHead = 0;
        b_.titleWidth = b_.composerWidth = b_.originWidth = 0;
        b_.subtitleHeads.clear();
        b_.subtitleWidths.clear();
        const std::string title = KeptText(TrimmedAbcText(AbcTitleOf(header_)));
        const std::string composer = KeptText(TrimmedAbcText(header_.textFields[1]));
        const std::string origin = KeptText(OriginText());
        const FrameSettings& settings = *b_.settings;
        if (!title.empty()) {
            b_.titleFont = ImportTitleFont(settings);
            b_.titleWidth = ScoreTextWidth(b_.textMetrics, b_.titleFont, title);
            b_.titleHead = AddTextChain(-b_.titleWidth / 2, TitleY, title, TitleSlot);
            b_.titleUsed = true;
            // Each subtitle centred under the one before.
            b_.subtitleFont = SubtitleFontOf(b_.titleFont);
            int below = TitleY + TextHeightIn(b_.textMetrics, b_.titleFont, title);
            for (const std::string& kept : Subtitles()) {
                const std::string subtitle = KeptText(kept);
                const int width = ScoreTextWidth(b_.textMetrics, b_.subtitleFont, subtitle);
                const int head = AddTextChain(-width / 2, below + HeadingGap, subtitle, SubtitleSlot);
                if (!head)
                    break;
                below += HeadingGap + TextHeightIn(b_.textMetrics, b_.subtitleFont, subtitle);
                b_.subtitleHeads.push_back(head);
                b_.subtitleWidths.push_back(width);
                b_.subtitleUsed = true;
            }
        }
        // The composer ends where the staves do, just above the first, and
        // the origin under it.
        b_.composerFont = ImportComposerFont(settings);
        const int originHeight = origin.empty() ? 0 : TextHeightIn(b_.textMetrics, b_.composerFont, origin);
        if (!composer.empty()) {
            b_.composerWidth = ScoreTextWidth(b_.textMetrics, b_.composerFont, composer);
            const int height = TextHeightIn(b_.textMetrics, b_.composerFont, composer);
            const int originRoom = origin.empty() ? 0 : originHeight + HeadingGap;
            b_.composerHead = AddTextChain(-b_.composerWidth, st_.sy - 40 - originRoom - height, composer, ComposerSlot);
            b_.composerUsed = true;
        }
        if (!origin.empty()) {
            b_.originWidth = ScoreTextWidth(b_.textMetrics, b_.composerFont, origin);
            b_.originHead = AddTextChain(-b_.originWidth, st_.sy - 40 - originHeight, origin, ComposerSlot);
            b_.composerUsed = true;
        }
        b_.annotationFont = TFont{"Arial", 12, fsBold, 1};
        b_.annotationUsed = true;
    }

    // The text as far as a score keeps it (loading joins a chain into one
    // text of at most kShortTextMax characters), so that the rest of the
    // stave is left to the music.
    std::string KeptText(const std::string& text)
    {
        if (text.size() <= kShortTextMax)
            return text;
        b_.textsCut = true;
        return text.substr(0, kShortTextMax);
    }

    // The text in pieces of ten characters, chained, as far as the stave
    // has room; answers the first.
    int AddTextChain(int x, std::int32_t y, const std::string& text, int font)
    {
        int first = 0;
        TScoreObject* previous = nullptr;
        for (std::size_t at = 0; at == 0 || at < text.size(); at += 10) {
            TScoreObject* piece = NewTextObject();
            if (!piece) {
                b_.textsCut = true;
                break;
            }
            TScoreObject& o = *piece;
            o.piece.font = std::uint8_t(font);
            o.piece.tatt = std::uint8_t(1u << tfImmobile);
            o.piece.text.assign(std::string_view(text).substr(at, 10));
            if (previous) {
                previous->piece.link = st_.nobj;
                o.piece.tatt |= std::uint8_t(1u << tfContinuation);
            } else {
                first = st_.nobj;
                o.x = std::int16_t(x);
                o.y = y;
            }
            previous = &o;
        }
        return first;
    }

    // ----------------------------------------------------------------------
    // Accidentals held over a break inside a bar

    using Held = std::vector<AbcStaveBuilder::HeldAccidental>;

    // A note's pitch, or none for a rest or a signature change.
    static bool IsPitched(const AbcNoteEvent& e) { return e.letter != 'Z' && !IsAbcSignatureChange(e); }

    // Sets the accidental held for a pitch.
    static void Hold(Held& held, const AbcNoteEvent& e, int accidental)
    {
        const auto at = std::find_if(held.begin(), held.end(), [&](const auto& h) {
            return h.letter == e.letter && h.octave == e.octave;
        });
        if (at != held.end())
            at->accidental = accidental;
        else
            held.push_back({e.letter, e.octave, accidental});
    }

    // The notes before the stave's first bar line (and before any clef
    // change, which ends what an accidental holds for) that carry no
    // accidental of their own take the one held for their pitch.
    void HoldAccidentalsIn(Held held)
    {
        heldFor_.assign(line_.events.size(), std::nullopt);
        if (line_.events[0].barType != abNone)
            return;
        for (std::size_t k = 1; k < line_.events.size() && !held.empty(); ++k) {
            const AbcNoteEvent& e = line_.events[k];
            if (e.clefChange)
                break;
            if (IsPitched(e)) {
                const auto at = std::find_if(held.begin(), held.end(), [&](const auto& h) {
                    return h.letter == e.letter && h.octave == e.octave;
                });
                // A note's own accidental holds from there on the stave.
                if (at != held.end() && e.accidental)
                    held.erase(at);
                else if (at != held.end())
                    heldFor_[k] = at->accidental;
            }
            if (e.barType != abNone)
                break;
        }
    }

    // The accidental event k is written with: its own, or the one held for
    // its pitch from the stave before.
    std::optional<int> AccidentalOf(int k) const
    {
        const AbcNoteEvent& e = line_.events[std::size_t(k)];
        return e.accidental ? e.accidental : heldFor_[std::size_t(k)];
    }

    // The accidentals in force at the line's end when no bar line follows
    // its last note: those since its last bar line (or clef change), with
    // those held in when it has none.
    Held AccidentalsAtTheEnd() const
    {
        const int count = line_.Count();
        if (count < 1 || line_.events[std::size_t(count)].barType != abNone)
            return {};
        int from = count;
        while (from > 0 && line_.events[std::size_t(from)].barType == abNone
               && !line_.events[std::size_t(from)].clefChange)
            --from;
        Held held;
        for (int k = from + 1; k <= count; ++k) {
            const AbcNoteEvent& e = line_.events[std::size_t(k)];
            if (e.clefChange)
                held.clear();
            else if (const std::optional<int> accidental = AccidentalOf(k); accidental && IsPitched(e))
                Hold(held, e, *accidental);
        }
        // With no bar line on the stave, what was held in still holds.
        if (from == 0 && line_.events[0].barType == abNone && goesOnFrom_)
            for (const auto& h : b_.heldAccidentals)
                if (std::none_of(held.begin(), held.end(),
                                 [&](const auto& own) { return own.letter == h.letter && own.octave == h.octave; }))
                    held.push_back(h);
        return held;
    }

    // ----------------------------------------------------------------------
    // Events

    // The objects event k may need, with the bracket and number of a
    // pending ending and the room kept for the ending at the line's end.
    bool Room(int k) const
    {
        const AbcNoteEvent& e = line_.events[std::size_t(k)];
        int need = 1 + (AccidentalOf(k) ? 1 : 0) + (e.decoration != AbcNoSymbol ? 1 : 0)
                   + int(e.annotations.size()) + (e.barType != abNone ? 3 : 0);
        if (IsAbcSignatureChange(e))
            need = 1 + (e.barType != abNone ? 3 : 0);
        else
            need += 2 * int(PiecesOf(e).size()) - 1;
        return st_.nobj + need + EndingReserve <= AddLimit;
    }

    std::vector<AbcNotePiece> PiecesOf(const AbcNoteEvent& e) const
    {
        if (e.wholeBars)
            return std::vector<AbcNotePiece>(std::size_t(std::max(1, e.lengthNumerator)), {durSemibreve, 0});
        std::vector<AbcNotePiece> pieces = AbcNotePieces(e.unitCode, e.lengthNumerator, e.lengthDenominator);
        // The score plays a bar's lone semibreve rest for the bar's length:
        // in a bar of another length a rest that long is two minims.
        if (e.letter == 'Z' && !e.grace && pieces == std::vector<AbcNotePiece>{{durSemibreve, 0}}
            && !BarIsASemibreve())
            return {{durMinim, 0}, {durMinim, 0}};
        return pieces;
    }

    // The bars of the meter in force hold a semibreve, or no meter shows
    // (the score then takes a bar's rest as four crotchets).
    bool BarIsASemibreve() const
    {
        const AbcMeter meter = b_.inlineMeter.value_or(header_.meter);
        return meter.numerator == 0 || !(b_.meterGiven || b_.inlineMeter) || meter.numerator == meter.denominator;
    }

    void AddEvent(int k)
    {
        const AbcNoteEvent& e = line_.events[std::size_t(k)];
        if (const std::optional<int> accidental = AccidentalOf(k); accidental && !IsAbcSignatureChange(e))
            AddAccidental(e, *accidental);
        AddNote(k);
        if (e.decoration != AbcNoSymbol && !IsAbcSignatureChange(e))
            AddDecoration(k);
        if (!e.annotations.empty())
            AddAnnotations(e);
        if (e.barType != abNone)
            AddBarLine(e);
    }

    // The accidental goes before its note; a later note of a chord keeps the
    // chord's x, so its accidental takes no room of its own.
    void AddAccidental(const AbcNoteEvent& e, int accidental)
    {
        if (e.chordState != 2)
            b_.runningX += AccidentalWidth(accidental);
        const int position = Position(e);
        TScoreObject* made = NewObject();
        if (!made)
            return;
        TScoreObject& o = *made;
        o.typ = otAccidental;
        o.x = std::int16_t(b_.runningX + (e.chordState == 2 ? 0 : b_.spacingUnit));
        o.y = Y(position);
        o.accidental.ap = std::int8_t(position);
        o.accidental.atyp = std::int8_t(accidental);
    }

    // The last note (not a rest) of the stave; for a note of normal size
    // grace notes are passed over.
    int PreviousNote(bool grace) const
    {
        for (int i = st_.nobj; i >= 1; --i) {
            const TScoreObject& o = st_.objects[i];
            if (o.typ == otNote && !o.note.rest && (grace || o.note.nsize == 0))
                return i;
        }
        return 0;
    }

    // The first event of the column (chord) of event k.
    int ColumnStart(int k) const
    {
        while (k > 1 && line_.events[std::size_t(k)].chordState == 2)
            --k;
        return k;
    }

    // The last event of the column of notes before event k (the key, meter
    // and clef changes between them pass: a tie reaches over them); 0 when
    // none.
    int ColumnBefore(int k) const
    {
        int last = k - 1;
        while (last >= 1 && IsAbcSignatureChange(line_.events[std::size_t(last)]))
            --last;
        return last;
    }

    // The object of event j's note that a tie leaves from: its last piece.
    int TieEndOf(int j) const
    {
        return lastPieceOf_[std::size_t(j)] ? lastPieceOf_[std::size_t(j)] : objectOf_[std::size_t(j)];
    }

    // The note of the previous column that this event's note is tied from.
    int TieSource(int k) const
    {
        const AbcNoteEvent& e = line_.events[std::size_t(k)];
        if (e.letter == 'Z')
            return 0;
        // The previous column: the events before this one's chord.
        const int last = ColumnBefore(ColumnStart(k));
        if (last < 1)
            return 0;
        // A note of a chord that a "-" follows is tied (a "-" after the
        // chord ties each of its notes) to the note of the same letter and
        // octave after it.
        const int start = ColumnStart(last);
        for (int j = start; j <= last; ++j) {
            const AbcNoteEvent& from = line_.events[std::size_t(j)];
            if (from.tie && from.letter == e.letter && from.octave == e.octave && objectOf_[std::size_t(j)] != 0)
                return TieEndOf(j);
        }
        return 0;
    }

    // Whether the column ending at event last is one of grace notes.
    bool GraceColumn(int last) const { return line_.events[std::size_t(last)].grace; }

    // The notes that the ties of the line's last columns leave open: those
    // of its last column of notes of normal size and of the grace notes
    // after it. A tie over the system's end reaches on to its pitch in the
    // next system's first notes whatever stands between, as playback holds
    // it.
    void KeepOpenTies()
    {
        for (int last = ColumnBefore(line_.Count() + 1); last >= 1;) {
            const int start = ColumnStart(last);
            for (int j = start; j <= last; ++j) {
                const AbcNoteEvent& e = line_.events[std::size_t(j)];
                if (!e.tie)
                    continue;
                const int object = TieEndOf(j);
                if (object != 0 && st_.objects[object].typ == otNote && !st_.objects[object].note.rest)
                    b_.openTies.push_back({e.letter, e.octave, object});
            }
            if (!GraceColumn(last))
                break;
            last = ColumnBefore(start);
        }
    }

    // Whether only grace notes (or nothing) come before event k's column
    // on the line.
    bool OnlyGraceNotesBefore(int k) const
    {
        for (int last = ColumnBefore(ColumnStart(k)); last >= 1; last = ColumnBefore(ColumnStart(last)))
            if (!GraceColumn(last))
                return false;
        return true;
    }

    // A note of the stave's first column takes up the tie that the stave
    // before left open on its pitch: a tie across the systems. Grace notes
    // before a note of normal size leave it the first.
    void TieFromStaveBefore(int k, int index)
    {
        const AbcNoteEvent& e = line_.events[std::size_t(k)];
        if (!goesOnFrom_ || index == 0 || e.letter == 'Z')
            return;
        if (e.grace ? ColumnBefore(ColumnStart(k)) != 0 : !OnlyGraceNotesBefore(k))
            return;
        for (const AbcStaveBuilder::OpenTie& tie : tiesIn_) {
            if (tie.letter != e.letter || tie.octave != e.octave)
                continue;
            TScoreObject& from = goesOnFrom_->objects[tie.object];
            if (from.typ != otNote || from.note.rest || (from.note.t_rt != 0 && from.note.t_rt != CrossSystemTie))
                continue;
            from.note.t_rt = CrossSystemTie;
            st_.objects[index].note.t_lf = CrossSystemTie;
            return;
        }
    }

    void AddNote(int k)
    {
        const AbcNoteEvent& e = line_.events[std::size_t(k)];
        const int previous = PreviousNote(e.grace);
        if (previous != 0 && e.chordState == 0) {
            const TScoreObject& p = st_.objects[previous];
            b_.runningX += DotRoom[std::min<int>(p.note.dots, 3)] - (p.note.nsize != 0 ? 5 : 0);
        }
        if (e.chordState != 2)
            b_.runningX += b_.spacingUnit;
        const int x = b_.runningX;

        if (e.meterValue != 0) {
            TScoreObject* made = NewObject();
            if (!made)
                return;
            TScoreObject& o = *made;
            o.typ = otTimesig;
            o.x = std::int16_t(x);
            o.y = st_.sy;
            SetMeter(o, e.meterValue);
            objectOf_[std::size_t(k)] = st_.nobj;
            AbcMeter meter;
            meter.numerator = std::uint8_t(e.meterValue & 0xFF);
            meter.denominator = std::uint8_t((e.meterValue >> 8) & 0xFF);
            meter.kind = std::uint8_t((e.meterValue >> 24) & 0xFF);
            b_.inlineMeter = meter;
            b_.shownMeter = meter;
            return;
        }
        if (e.clefChange) {
            // A clef change mid-line: the small glyph; the notes after it
            // take their places under it, and later staves start with it.
            TScoreObject* made = NewObject();
            if (!made)
                return;
            TScoreObject& o = *made;
            o.typ = otClef;
            o.x = std::int16_t(x);
            o.y = st_.sy;
            b_.clef = *e.clefChange;
            SetClef(o, b_.clef, true);
            objectOf_[std::size_t(k)] = st_.nobj;
            b_.runningX += SymbolWidth(o.sy);
            return;
        }
        if (e.keyChange) {
            TScoreObject* made = NewObject();
            if (!made)
                return;
            TScoreObject& o = *made;
            o.typ = otKeysig;
            o.x = std::int16_t(x + 20);
            o.y = st_.sy;
            o.keysig.ks = std::int8_t(e.keyValue);
            objectOf_[std::size_t(k)] = st_.nobj;
            // The notes after it start right of the whole change, the
            // naturals that cancel the old key included: a note under the
            // signature would come before it once the stave is packed, and
            // sound in the old key.
            b_.runningX += KeyChangeWidth(b_.key, PackedKey(e.keyValue));
            b_.key = e.keyValue;
            return;
        }

        const std::vector<AbcNotePiece> pieces = PiecesOf(e);
        const int tieSource = TieSource(k);
        int before = 0;
        for (std::size_t n = 0; n < pieces.size(); ++n) {
            if (n > 0) {
                // A length no single note holds: the next piece follows,
                // tied (a rest simply follows); whole bars of rest each take
                // a bar.
                b_.runningX += DotRoom[std::min<int>(pieces[n - 1].dots, 3)] + b_.spacingUnit;
                if (e.wholeBars) {
                    TScoreObject* madeBar = NewObject();
                    if (!madeBar)
                        return;
                    TScoreObject& bar = *madeBar;
                    bar.typ = otBarline;
                    bar.x = std::int16_t(b_.runningX);
                    bar.y = st_.sy;
                    bar.barline.btyp = blNormal;
                    b_.runningX += b_.spacingUnit;
                }
            }
            const int index = AddNotePiece(e, pieces[n], n == 0 ? previous : 0, n == 0 ? tieSource : before);
            if (n == 0) {
                objectOf_[std::size_t(k)] = index;
                TieFromStaveBefore(k, index);
            }
            before = index;
        }
        if (pieces.size() > 1)
            lastPieceOf_[std::size_t(k)] = before;
        if (e.slurStart != 0 && e.slurStart < k)
            AddSlur(objectOf_[std::size_t(e.slurStart)], objectOf_[std::size_t(k)]);
    }

    int AddNotePiece(const AbcNoteEvent& e, const AbcNotePiece& piece, int beamFrom, int tieFrom)
    {
        TScoreObject* made = NewObject();
        if (!made)
            return 0;
        TScoreObject& o = *made;
        const int index = st_.nobj;
        TNoteData& n = o.note;
        o.typ = otNote;
        o.x = std::int16_t(b_.runningX);
        n.rest = e.letter == 'Z';
        n.p = std::int8_t(Position(e));
        o.y = Y(n.p);
        if (e.invisible)
            o.set(oaInvisible);
        n.nsize = !e.grace ? 0 : e.acciaccatura ? AcciaccaturaSize : SmallNote;
        n.stac = e.staccato ? StaccatoDot : 0;
        n.dm = std::uint16_t(e.tupletP | (e.tupletQ << 8));
        if (e.roll) {
            n.strem = 1;
            n.tbars = RollTremoloBars;
        }
        n.d = piece.code;
        n.dots = piece.dots;
        n.s = stemUp;
        if (tieFrom != 0 && !n.rest && st_.objects[tieFrom].typ == otNote && !st_.objects[tieFrom].note.rest) {
            n.t_lf = std::uint8_t(tieFrom);
            st_.objects[tieFrom].note.t_rt = std::uint8_t(index);
        }
        if (beamFrom != 0 && e.beamOn && e.chordState != 2 && !n.rest) {
            TScoreObject& p = st_.objects[beamFrom];
            if (n.d > durCrotchet && p.note.d > durCrotchet && !p.note.rest && (!e.grace || p.note.nsize != 0)) {
                n.b_lf = std::uint8_t(beamFrom);
                p.note.b_rt = std::uint8_t(index);
            }
        }
        return index;
    }

    // A slur is kept as a long tie from its first note to its last; a slur
    // whose ends already carry ties, or whose ends have one pitch (it would
    // play as one held note), is left out.
    void AddSlur(int a, int b)
    {
        if (a < 1 || b < 1 || a == b)
            return;
        const TNoteData& first = st_.objects[a].note;
        const TNoteData& last = st_.objects[b].note;
        if (first.t_rt != 0 || last.t_lf != 0 || first.p == last.p)
            return;
        TieNotesInRecord(st_, a, b);
    }

    void AddDecoration(int k)
    {
        const AbcNoteEvent& e = line_.events[std::size_t(k)];
        const int note = objectOf_[std::size_t(k)];
        TScoreObject* made = NewObject();
        if (!made)
            return;
        TScoreObject& o = *made;
        o.typ = otSymbolRow;
        o.sy = e.decoration;
        o.x = std::int16_t(b_.runningX - SymbolCentre(e.decoration).x);
        const std::int32_t noteY = note ? st_.objects[note].y : st_.sy;
        o.y = std::min(noteY - 28, st_.sy - 28);
    }

    // The texts written before the note, each centred over it (or beside
    // it, or under it, as its mark says). Several stand one above the other
    // in the order written, as abcm2ps sets them: of those over the note
    // the first is the highest, of those under it the first is the nearest.
    void AddAnnotations(const AbcNoteEvent& e)
    {
        const std::int32_t y0 = Y(Position(e));
        const std::int32_t staveY = st_.sy;
        // Where the next text under the note starts, and where the lowest
        // one over it ends, counted from the last.
        std::int32_t under = std::max(staveY, y0) + 30;
        std::int32_t over = std::min(staveY, y0) - 30;
        std::vector<std::int32_t> ys(e.annotations.size());
        for (std::size_t k = e.annotations.size(); k-- > 0;) {
            const std::string& text = e.annotations[k];
            if (text.empty() || text[0] != '_') {
                const int height = TextHeightIn(b_.textMetrics, b_.annotationFont, TextOfAnnotation(text));
                ys[k] = over - height;
                over = ys[k] - AnnotationGap;
            }
        }
        for (std::size_t k = 0; k < e.annotations.size(); ++k) {
            const std::string& text = e.annotations[k];
            if (!text.empty() && text[0] == '_') {
                ys[k] = under;
                under += TextHeightIn(b_.textMetrics, b_.annotationFont, TextOfAnnotation(text)) + AnnotationGap;
            }
        }
        for (std::size_t k = 0; k < e.annotations.size(); ++k)
            AddAnnotation(e.annotations[k], ys[k]);
    }

    // Between two texts of one note, one above the other.
    static constexpr int AnnotationGap = 2;

    static bool IsPlacementMark(char c) { return std::string_view("<>@^_").find(c) != std::string_view::npos; }

    // The words of an annotation, without its placement mark.
    static std::string TextOfAnnotation(const std::string& written)
    {
        return !written.empty() && IsPlacementMark(written[0]) ? written.substr(1) : written;
    }

    void AddAnnotation(const std::string& written, std::int32_t y)
    {
        const char mark = !written.empty() && IsPlacementMark(written[0]) ? written[0] : 0;
        const std::string text = TextOfAnnotation(written);
        const int width = ScoreTextWidth(b_.textMetrics, b_.annotationFont, text);
        int x = b_.runningX - width / 2;
        if (mark == '<')
            x -= width / 2;
        else if (mark == '>')
            x += 10;
        TScoreObject* made = NewTextObject();
        if (!made)
            return;
        TScoreObject& o = *made;
        o.x = std::int16_t(x);
        o.y = y;
        o.piece.font = 3;
        o.piece.tatt = mark == 0 ? std::uint8_t(1u << tfTransposable) : 0;
        o.piece.text.assign(text);
    }

    // The bracket and number of the pending ending, over the bar from the
    // last bar line to the running x.
    void CloseEnding()
    {
        SetStemDirections();
        const int x = b_.lastBarX + 2;
        const std::int32_t y = StaveTopAbove(st_, b_.lastBarX, b_.runningX) - 10;
        TScoreObject* madeLine = NewObject();
        if (!madeLine)
            return;
        TScoreObject& line = *madeLine;
        line.typ = otLine;
        line.x = std::int16_t(x);
        line.y = y;
        line.line.relx = std::int16_t(b_.runningX - x + b_.spacingUnit - 2);
        line.line.rely = 0;
        line.line.ldep = 1;
        line.line.ltyp = 0;
        line.line.leg = 15;
        line.line.legdir = 1;
        line.line.wend = b_.pendingEnding == 1 ? 6 : 2;
        TScoreObject* madeDigit = NewObject();
        if (!madeDigit)
            return;
        TScoreObject& digit = *madeDigit;
        digit.typ = otSymbolRow;
        digit.x = std::int16_t(b_.lastBarX + 10);
        digit.y = y + 10;
        digit.sy = std::uint8_t(AbcEndingDigitBase + b_.pendingEnding);
        b_.pendingEnding = 0;
    }

    // An ending the line leaves open ends with the line.
    void CloseOpenEnding()
    {
        if (b_.pendingEnding != 0 && st_.nobj + 2 <= AddLimit)
            CloseEnding();
        b_.pendingEnding = 0;
    }

    void AddBarLine(const AbcNoteEvent& e)
    {
        if (b_.pendingEnding != 0)
            CloseEnding();
        b_.runningX += b_.spacingUnit;
        if (e.barType == abEndRepeat || e.barType == abEndStartRepeat)
            b_.runningX += 8;
        TScoreObject* made = NewObject();
        if (!made)
            return;
        TScoreObject& o = *made;
        o.typ = otBarline;
        o.x = std::int16_t(b_.runningX);
        o.y = st_.sy;
        o.barline.btyp = e.barType;
        if (e.ending != 0)
            b_.pendingEnding = e.ending;
        b_.lastBarX = b_.runningX;
    }

    // ----------------------------------------------------------------------
    // Finishing

    bool IsNote(int i) const { return st_.objects[i].typ == otNote && !st_.objects[i].note.rest; }

    // The notes of the stave in order of x (and slot), and for each note the
    // run of them at its x: its chord.
    struct Chords {
        std::vector<int> notes;
        std::array<std::pair<std::uint8_t, std::uint8_t>, ObjectSlots> runs{};   // first, end in notes
        std::span<const int> Of(int i) const
        {
            const auto [first, end] = runs[std::size_t(i)];
            return std::span<const int>(notes).subspan(first, std::size_t(end - first));
        }
    };

    Chords ChordsOfNotes() const
    {
        std::vector<std::pair<std::int16_t, int>> byX;
        byX.reserve(std::size_t(st_.nobj));
        for (int i = 1; i <= st_.nobj && i <= MaxObjects; ++i)
            if (IsNote(i))
                byX.emplace_back(std::int16_t(st_.objects[i].x), i);
        std::sort(byX.begin(), byX.end());
        Chords chords;
        chords.notes.reserve(byX.size());
        for (const auto& [x, i] : byX)
            chords.notes.push_back(i);
        for (std::size_t first = 0; first < byX.size();) {
            std::size_t end = first;
            while (end < byX.size() && byX[end].first == byX[first].first)
                ++end;
            for (std::size_t k = first; k < end; ++k)
                chords.runs[std::size_t(byX[k].second)] = {std::uint8_t(first), std::uint8_t(end)};
            first = end;
        }
        return chords;
    }

    void SetStemDirections()
    {
        // Only stems change here, so the chords stay as found at the start.
        const Chords chords = ChordsOfNotes();
        std::vector<int> members;
        for (int i = 1; i <= st_.nobj; ++i) {
            if (!IsNote(i) || st_.objects[i].note.b_rt != 0)
                continue;
            members.clear();
            ByteSet seen;
            for (int m = i; m >= 1 && m <= st_.nobj && IsNote(m) && !seen.test(std::size_t(m));
                 m = st_.objects[m].note.b_lf) {
                seen.set(std::size_t(m));
                members.push_back(m);
            }
            std::span<const int> considered = members;
            if (members.size() == 1) {
                // A chord: a beamed member decides with its beam group.
                considered = chords.Of(i);
                bool beamed = false;
                for (int m : considered)
                    beamed = beamed || st_.objects[m].note.b_lf != 0 || st_.objects[m].note.b_rt != 0;
                if (beamed)
                    continue;
            }
            const std::uint8_t stem = StemOf(considered, members.size() >= 3);
            for (int m : members)
                for (int c : chords.Of(m))
                    st_.objects[c].note.s = stem;
        }
    }

    std::uint8_t StemOf(std::span<const int> notes, bool byCount) const
    {
        int hi = -128;
        int lo = 127;
        int above = 0;
        int below = 0;
        for (int m : notes) {
            const int p = st_.objects[m].note.p;
            hi = std::max(hi, p);
            lo = std::min(lo, p);
            above += p > 0;
            below += p < 0;
        }
        if (byCount && above != below)
            return above > below ? stemDown : stemUp;
        return hi >= -lo ? stemDown : stemUp;
    }

    void SpreadChordTremolo()
    {
        ByteSet done;
        for (int i = 1; i <= st_.nobj; ++i) {
            if (!IsNote(i) || done.test(std::size_t(i)))
                continue;
            const TObjectSet chord = NotesAtXOf(st_, st_.objects[i].x);
            std::uint8_t bars = 0;
            bool tremolo = false;
            for (int m = i; m <= st_.nobj; ++m) {
                if (!chord.test(std::size_t(m)))
                    continue;
                done.set(std::size_t(m));
                if (st_.objects[m].note.strem) {
                    tremolo = true;
                    bars = std::max(bars, st_.objects[m].note.tbars);
                }
            }
            if (!tremolo)
                continue;
            for (int m = i; m <= st_.nobj; ++m) {
                if (chord.test(std::size_t(m))) {
                    st_.objects[m].note.strem = 1;
                    st_.objects[m].note.tbars = bars;
                }
            }
        }
    }

    void PlaceDecorations()
    {
        for (int i = 1; i <= st_.nobj; ++i) {
            TScoreObject& o = st_.objects[i];
            if (o.typ != otSymbolRow || (o.sy >= AbcEndingDigitBase && o.sy <= AbcEndingDigitBase + 9))
                continue;
            const TObjectSet near = NotesNearX(st_, o.x);
            std::int32_t top = MaxInt;
            std::int32_t bottom = -MaxInt;
            for (int m = 1; m <= st_.nobj; ++m) {
                if (!near.test(std::size_t(m)) || st_.objects[m].note.nsize != 0)
                    continue;
                const TScoreObject& n = st_.objects[m];
                const bool up = n.note.s == stemUp;
                top = std::min(top, n.y - (up ? 40 : 30));
                bottom = std::max(bottom, n.y + (up ? 30 : 40));
            }
            const Rect bounds = SymbolBounds(o.sy);
            if (o.y < st_.sy)
                o.y = std::min(st_.sy - 32, top) - bounds.bottom + 10;
            else
                o.y = std::max(st_.sy + 32, bottom) + bounds.top - 10;
        }
    }

    void SetNoteSymbols()
    {
        for (int i = 1; i <= st_.nobj; ++i) {
            TScoreObject& o = st_.objects[i];
            if (o.typ == otNote)
                o.sy = o.note.rest ? NoSymbol : NoteSymbol(o.note.d, o.note.s, o.note.nsize);
        }
    }

    // The notes of the set are all under one beam.
    bool OneBeam(const ByteSet& set) const
    {
        int first = 0;
        for (int i = 1; i <= st_.nobj && first == 0; ++i)
            if (set.test(std::size_t(i)))
                first = i;
        ByteSet chain;
        for (int m = first; m >= 1 && m <= st_.nobj && !chain.test(std::size_t(m)); m = st_.objects[m].note.b_rt)
            chain.set(std::size_t(m));
        for (int i = 1; i <= st_.nobj; ++i)
            if (set.test(std::size_t(i)) && !chain.test(std::size_t(i)))
                return false;
        return first != 0 && st_.objects[first].note.b_rt != 0;
    }

    void AddTupletMarks()
    {
        int groups = 0;
        for (const AbcNoteEvent& e : line_.events)
            groups = std::max<int>(groups, e.tupletGroup);
        for (int g = 1; g <= groups; ++g) {
            ByteSet set;
            int p = 0;
            bool shown = false;
            for (std::size_t k = 1; k < line_.events.size(); ++k) {
                const AbcNoteEvent& e = line_.events[k];
                if (e.tupletGroup != g || objectOf_[k] == 0 || st_.objects[objectOf_[k]].typ != otNote)
                    continue;
                set.set(std::size_t(objectOf_[k]));
                p = e.tupletP;
                shown = shown || !e.invisible;
            }
            // The score file's loading marks beamed tuplets itself; a tuplet
            // of invisible rests alone is not shown.
            if (p != 0 && shown && !OneBeam(set))
                AddTupletMark(st_, set, p, b_.settings->TupletBracketLegLength);
        }
    }

    AbcStaveBuilder& b_;
    TStave& st_;
    int index_;
    const AbcMusicLine& line_;
    const AbcHeaderState& header_;
    // The stave this one goes on from, and the ties its end left open.
    TStave* goesOnFrom_;
    std::vector<AbcStaveBuilder::OpenTie> tiesIn_;
    // The object of each event's note (its first piece); 0 none.
    std::vector<int> objectOf_;
    // The last piece of an event split into tied pieces.
    std::vector<int> lastPieceOf_;
    // The accidental each event takes from the stave before; none for most.
    std::vector<std::optional<int>> heldFor_;
};

} // namespace abc_stave_detail
} // namespace

using namespace abc_stave_detail;

int AbcStavePosition(char letter, int octave)
{
    static constexpr char letters[] = "CDEFGAB";
    const char* at = std::find(letters, letters + 7, letter);
    if (at == letters + 7)
        return 0;
    return int(at - letters) + 7 * (octave - 4) - 6;
}

std::vector<AbcNotePiece> AbcNotePieces(int unitCode, int n, int d)
{
    if (n <= 0)
        n = 1;
    if (d <= 0)
        d = 1;
    const int g = std::gcd(n, d);
    n /= g;
    d /= g;
    int code = unitCode;
    while (d > 1) {
        ++code;
        d /= 2;
    }
    code = std::max<int>(code, durBreve);
    long long left = code <= FinestCode ? (long long)n * Ticks(code) : (long long)n >> (code - FinestCode);
    // Shorter than the shortest note: the shortest.
    left = std::max<long long>(left, Ticks(durHemidemisemiquaver));
    std::vector<AbcNotePiece> pieces;
    while (left >= Ticks(durHemidemisemiquaver)) {
        // The longest value, with up to three dots, that fits.
        AbcNotePiece best{durHemidemisemiquaver, 0};
        long long bestTicks = 0;
        for (int c = durBreve; c <= durHemidemisemiquaver; ++c) {
            long long ticks = Ticks(c);
            for (int dots = 0; dots <= 3 && c + dots <= FinestCode; ++dots) {
                if (dots > 0)
                    ticks += Ticks(c + dots);
                if (ticks <= left && ticks > bestTicks) {
                    bestTicks = ticks;
                    best = {std::uint8_t(c), std::uint8_t(dots)};
                }
            }
        }
        pieces.push_back(best);
        left -= bestTicks;
    }
    return pieces;
}

int AbcStavesAFileHolds()
{
    using namespace abc_stave_detail;
    constexpr int lowest = std::numeric_limits<std::int16_t>::max();
    return (lowest - (FirstRunningY + StaveDistance)) / StaveDistance + 1;
}

void BuildAbcStave(AbcStaveBuilder& builder, TStave& stave, int staveIndex, const AbcMusicLine& line,
                   const AbcHeaderState& header, bool firstLine, TStave* goesOnFrom)
{
    StaveBuilder(builder, stave, staveIndex, line, header, goesOnFrom).Build(firstLine);
}
