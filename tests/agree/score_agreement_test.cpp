// One score, one truth: every output of a score says the same music. For
// each score the project has (the test scores, the templates, the example
// tune books of abcmidi and abcm2ps imported whole, and scores saved as new
// users write them), the outputs are derived with the program's own code
// (score_outputs.h) and held against each other:
//
// - parts: each extracted part sounds the notes the score sounds on the
//   part's staves, at the same onsets and for the same lengths, and turns
//   its pages after the systems the score does;
// - export: the ABC tune the export writes, imported again, sounds the
//   score's notes (from the first note on) and its tempo; where abc2midi is
//   installed, abc2midi plays the score's notes from the tune too;
// - bars: every bar plays for as long as its time signature says, unless
//   the bar-length check lists its system;
// - transposition: transposed by an interval and back, the score sounds
//   as before.
//
// What the program's rules make differ on purpose is one entry of
// kNamedDifferences, with its reason: the entry says how the score sounds
// when heard through that output, and the comparison is the same for all.

#include "agree/score_outputs.h"
#include "interchange/abc_peers.h"

#include "model/groups.h"
#include "model/measures.h"
#include "model/packing.h"
#include "model/ratio.h"
#include "model/records.h"
#include "model/score.h"
#include "model/stave_scans.h"
#include "model/systems.h"
#include "model/tempo.h"
#include "platform/paths.h"
#include "playback/stave_voices.h"
#include "playback/stem_timing.h"
#include "playback/value_timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using namespace score_outputs;

enum class Output { Parts, Export, Abc2midi, Bars, Transposition };

const char* OutputName(Output o)
{
    switch (o) {
    case Output::Parts: return "parts";
    case Output::Export: return "export read back";
    case Output::Abc2midi: return "export played by abc2midi";
    case Output::Bars: return "printed bars";
    case Output::Transposition: return "transposition and back";
    }
    return "";
}

// A difference the program's rules make between the score and one of its
// outputs. `applies` tells whether the score has what the rule is about;
// `hear` changes a copy of the score so that it sounds as the output does.
struct NamedDifference {
    const char* name;
    std::vector<Output> outputs;
    const char* reason;
    std::function<bool(const Score&)> applies;
    std::function<void(Score&, EditSession&)> hear;
    // The systems whose notes are not compared; none when null.
    std::function<std::set<int>(Score&, EditSession&)> leaveOut = nullptr;
    // The output may differ where the program told the user so with this
    // message while making it; none when null.
    const char* told = nullptr;
};

bool AnyNote(const Score& score, const std::function<bool(const TNoteData&)>& test)
{
    for (int s = 1; s <= score.NStaves; ++s)
        for (int i = 1; score.Staves[s] && i <= score.Stave(s).nobj; ++i)
            if (score.Stave(s).objects[i].typ == otNote && test(score.Stave(s).objects[i].note))
                return true;
    return false;
}

void EveryNote(Score& score, const std::function<void(TNoteData&)>& change)
{
    for (int s = 1; s <= score.NStaves; ++s)
        for (int i = 1; score.Staves[s] && i <= score.Stave(s).nobj; ++i)
            if (score.Stave(s).objects[i].typ == otNote)
                change(score.Stave(s).objects[i].note);
}

// A bar line of a stave (none on stave 0) and the type it takes.
struct BarlineType {
    int stave = 0;
    int index = 0;
    std::uint8_t type = blNormal;
};

// Reads the repeat signs of the systems' top staves, where playback reads
// them, as ABC readers do where playback refuses them: a repeat end with no
// repeat start of its own (one is let pass at the score's beginning)
// repeats from the repeat end before it, and a repeat start straight after
// another ends the section the first began (it is a repeat end and start).
// The bar lines that playback would have to read otherwise, each with the
// type that makes it read them so.
//
// abc2midi reads them so in a tune of one voice; in a tune of several
// voices (`inVoices`) it takes such a repeat end for a plain bar line, a
// repeat end and start there for a repeat start alone, and of two repeat
// starts in a row lets the second hold.
std::vector<BarlineType> RepeatsAsAbcReadsThem(const Score& score, bool inVoices = false)
{
    std::vector<BarlineType> changes;
    bool atBeginning = true;
    BarlineType openStart;   // the sign whose section is open
    BarlineType lastEnd;
    for (int top = 1; top <= score.NStaves; top = GetStaveGroup(score, top).last + 1)
        for (int i = 1; score.Staves[top] && i <= score.Stave(top).nobj; ++i) {
            const TScoreObject& o = score.Stave(top).objects[i];
            if (o.typ != otBarline)
                continue;
            std::uint8_t type = o.barline.btyp;
            if (type == blRepeatStart && openStart.stave != 0) {
                if (inVoices) {
                    changes.push_back({openStart.stave, openStart.index,
                                       std::uint8_t(openStart.type == blRepeatBoth ? blRepeatEnd : blNormal)});
                } else {
                    type = blRepeatBoth;
                    changes.push_back({top, i, type});
                }
            }
            const bool start = type == blRepeatStart || type == blRepeatBoth;
            const bool end = type == blRepeatEnd || type == blRepeatBoth;
            if (!start && !end)
                continue;
            if (end && !atBeginning && openStart.stave == 0 && lastEnd.stave != 0) {
                if (inVoices) {
                    const std::uint8_t alone = type == blRepeatBoth ? blRepeatStart : blNormal;
                    changes.push_back({top, i, alone});
                    atBeginning = false;
                    openStart = alone == blRepeatStart ? BarlineType{top, i, alone} : BarlineType{};
                    continue;
                }
                changes.push_back({lastEnd.stave, lastEnd.index, blRepeatBoth});
            }
            atBeginning = false;
            openStart = start ? BarlineType{top, i, type} : BarlineType{};
            if (end)
                lastEnd = {top, i, type};
        }
    return changes;
}

// The stave positions of the systems (0 the top) whose staves hold a lower
// voice in some system: the export writes a voice of its own for it there.
std::set<int> PositionsWithLowerVoice(const Score& score)
{
    std::set<int> positions;
    for (int top = 1; top <= score.NStaves; top = GetStaveGroup(score, top).last + 1)
        for (int s = top; s <= GetStaveGroup(score, top).last; ++s)
            if (!playback::LowerVoiceNotes(score.Stave(s), s > top ? &score.Stave(top) : nullptr).empty())
                positions.insert(s - top);
    return positions;
}

// Each copy of a system (its first stave at `copies`) repeats as the import reads a voice's line: a repeat end with
// no repeat start before it in the line goes back to the line's first note
// (the closing bar line of the copy before becomes a repeat start; where
// music of that copy stands after it, a repeat start after that music, and
// where it is a plain bar line closing a bar with no note, which playback
// fills as a bar of rest, a repeat start straight after it), and
// a repeat start that the line never closes is a plain bar line. A copy of
// a system that holds neither a note nor a bar line (an empty system) is no
// line of the tune, and plays nothing: the copy before is the last that
// holds either.
void RepeatEachLineByItself(std::vector<std::unique_ptr<TStave>>& staves, const std::vector<std::size_t>& copies)
{
    const auto holdsMusic = [&](std::size_t c) {
        const std::size_t end = c + 1 < copies.size() ? copies[c + 1] : staves.size();
        for (std::size_t n = copies[c]; n < end; ++n)
            for (int j = 1; j <= staves[n]->nobj; ++j)
                if (staves[n]->objects[j].typ == otNote || staves[n]->objects[j].typ == otBarline)
                    return true;
        return false;
    };
    for (std::size_t c = 0; c < copies.size(); ++c) {
        TStave& top = *staves[copies[c]];
        bool started = false;
        int open = 0;
        for (int i = 1; i <= top.nobj; ++i) {
            TScoreObject& o = top.objects[i];
            if (o.typ != otBarline)
                continue;
            const std::uint8_t type = o.barline.btyp;
            const bool start = type == blRepeatStart || type == blRepeatBoth;
            const bool end = type == blRepeatEnd || type == blRepeatBoth;
            std::size_t b = c;
            while (b > 0 && !holdsMusic(b - 1))
                --b;
            if (end && !started && b > 0) {
                TStave& before = *staves[copies[b - 1]];
                int closing = 0;
                for (int j = 1; j <= before.nobj; ++j)
                    if (before.objects[j].typ == otBarline)
                        closing = j;
                int lastNote = INT_MIN;
                for (std::size_t n = copies[b - 1]; n < copies[b]; ++n)
                    for (int j = 1; j <= staves[n]->nobj; ++j)
                        if (staves[n]->objects[j].typ == otNote)
                            lastNote = std::max(lastNote, int(staves[n]->objects[j].x));
                // A plain bar line that closes a bar with no note lets
                // playback fill that bar; a repeat sign would not.
                int opening = INT_MIN;
                for (int j = 1; j < closing; ++j)
                    if (before.objects[j].typ == otBarline)
                        opening = before.objects[j].x;
                const std::uint8_t closingType = closing != 0 ? before.objects[closing].barline.btyp : std::uint8_t(blNormal);
                const bool fillsEmptyBar = closing != 0 && opening != INT_MIN && lastNote < opening
                                           && (closingType == blNormal || closingType == blDouble);
                if (closing != 0 && (lastNote > before.objects[closing].x || fillsEmptyBar)) {
                    TScoreObject repeat{};
                    repeat.typ = otBarline;
                    repeat.x = std::int16_t(std::max(lastNote, int(before.objects[closing].x)) + 1);
                    repeat.barline.btyp = blRepeatStart;
                    AppendObject(before, repeat);
                } else if (closing != 0) {
                    std::uint8_t& closes = before.objects[closing].barline.btyp;
                    closes = closes == blRepeatEnd || closes == blRepeatBoth ? blRepeatBoth : blRepeatStart;
                }
            }
            if (end || start)
                started = true;
            if (end)
                open = 0;
            if (start)
                open = i;
        }
        if (open != 0) {
            std::uint8_t& opens = top.objects[open].barline.btyp;
            opens = opens == blRepeatBoth ? blRepeatEnd : blNormal;
        }
    }
}

// The brackets of the systems' top staves that begin neither a first-time
// nor a second-time bar, by stave and object, as playback reads the top
// staves in their order: none follows a repeat end that closed a first-time
// bar with no note or rest between (a second-time bar) or has a repeat end
// as the next repeat sign or bracket after it (a first-time bar). Playback
// plays such a bracket as any bar, or refuses the score where another
// bracket or a repeat start comes next; the export writes them as plain bars.
std::set<std::pair<int, int>> PlainBrackets(const Score& score)
{
    enum Kind { Bracket, Start, End, Note };
    struct Sign {
        int stave;
        int index;
        Kind kind;
    };
    std::vector<Sign> signs;
    for (int top = 1; top <= score.NStaves; top = GetStaveGroup(score, top).last + 1)
        for (int i = 1; score.Staves[top] && i <= score.Stave(top).nobj; ++i) {
            const TScoreObject& o = score.Stave(top).objects[i];
            const std::uint8_t type = o.typ == otBarline ? o.barline.btyp : std::uint8_t(blNormal);
            if (type == blRepeatEnd || type == blRepeatBoth)
                signs.push_back({top, i, End});
            else if (type == blRepeatStart)
                signs.push_back({top, i, Start});
            else if (o.typ == otNote)
                signs.push_back({top, i, Note});
            else if (VoltaBracketX(o) >= 0)
                signs.push_back({top, i, Bracket});
        }
    std::set<std::pair<int, int>> plain;
    bool firstTimeOpen = false;
    bool firstTimeClosed = false;
    for (std::size_t k = 0; k < signs.size(); ++k) {
        if (signs[k].kind == Note)
            firstTimeClosed = false;
        if (signs[k].kind == End) {
            firstTimeClosed = firstTimeOpen;
            firstTimeOpen = false;
        }
        if (signs[k].kind != Bracket)
            continue;
        const bool second = firstTimeClosed;
        firstTimeClosed = false;
        if (second)
            continue;
        std::size_t next = k + 1;
        while (next < signs.size() && signs[next].kind == Note)
            ++next;
        if (next < signs.size() && signs[next].kind == End)
            firstTimeOpen = true;
        else
            plain.insert({signs[k].stave, signs[k].index});
    }
    return plain;
}

// Ends the music of the staves (a system, or a copy of one) where the
// longest of their bars ends, where the system's last column lasts only
// until its shortest note ends: a column, after all their music, of rests
// without a value (both stems on every stave), which leave a cue note before
// them a cue (a note there would make it a grace note, which takes no
// time). `values`: the system's bars timed by values. The staves are left
// unpacked.
void EndWhereTheLongestBarEnds(const Score& score, const std::vector<TStave*>& staves, const SystemValues& values)
{
    // In the last bar that holds music, after its last note (music after the
    // last bar line is not timed; a column in an empty bar after it would
    // keep playback from filling that bar); none on a stave whose last bar
    // holds a whole-bar rest alone, which lasts the bar only so.
    int lastNote = 0;
    for (const TStave* stave : staves)
        for (int i = 1; i <= stave->nobj; ++i)
            if (const TScoreObject& o = stave->objects[i]; o.typ == otNote)
                lastNote = std::max(lastNote, int(o.x));
    int lastBar = 0;
    for (const TStave* stave : staves)
        for (int i = 1; i <= stave->nobj; ++i)
            if (const TScoreObject& o = stave->objects[i];
                o.typ == otBarline && o.x > lastNote && (lastBar == 0 || o.x < lastBar))
                lastBar = o.x;
    if (lastNote == 0)
        return;
    // Where the last bar that holds music is timed by values, the music
    // lasts as long as it: a column in it would only keep it from being so
    // timed.
    if (std::any_of(values.bars.begin(), values.bars.end(), [&](const ValueBar& bar) {
            return bar.lined && bar.left < lastNote && lastNote < bar.right;
        }))
        return;
    const int end = lastBar > lastNote + 2 * score.ScoreSettings.proximity + 2 ? (lastNote + lastBar) / 2
                                                                                : lastNote + 10;
    for (TStave* stave : staves) {
        int barStart = 0;
        for (const TStave* other : staves)
            for (int i = 1; i <= other->nobj; ++i)
                if (const TScoreObject& o = other->objects[i]; o.typ == otBarline && o.x < end)
                    barStart = std::max(barStart, int(o.x));
        int notes = 0;
        bool wholeBarRest = false;
        const TScoreObject* before = nullptr;   // the stave's last note or rest before that bar
        for (int i = 1; i <= stave->nobj; ++i)
            if (const TScoreObject& o = stave->objects[i]; o.typ == otNote && o.x > barStart) {
                ++notes;
                wholeBarRest = o.note.rest && o.note.d == score.ScoreSettings.fullbarrest && o.note.dots == 0;
            } else if (o.typ == otNote && (!before || o.x >= before->x)) {
                before = &o;
            }
        if (notes == 1 && wholeBarRest)
            continue;
        // A stave silent in that bar after a rest: the export ends a rest
        // where the next bar starts as the system plays it, so a long rest
        // before holds nothing on.
        if (notes == 0 && before && before->note.rest)
            continue;
        for (const TStem stem : {stemUp, stemDown}) {
            TScoreObject silent{};
            silent.typ = otNote;
            silent.x = end;
            silent.note.d = DurationCount;   // no value: no time
            silent.note.dm = kDefaultRatio;
            silent.note.s = stem;
            silent.note.rest = 1;
            AppendObject(*stave, silent);
        }
    }
}

// Each system in place of as many copies of itself as the export writes
// voices (each stave position of the systems, and the lower voice of a
// position whose staves hold one somewhere), in each of which only that
// voice sounds: the other notes silenced where they stand, so that every
// note keeps the time the system's columns give it. The notes both voices
// of a stave share sound with the upper. A voice's line lasts until the
// longest of its system's bars ends (EndWhereTheLongestBarEnds). Each copy
// repeats as the import reads a voice's line.
void VoicesOneAfterAnother(Score& score, EditSession& session)
{
    const std::set<int> lowerAt = PositionsWithLowerVoice(score);
    std::vector<StaveRange> systems;
    int positions = 0;
    for (int top = 1; top <= score.NStaves; top = GetStaveGroup(score, top).last + 1) {
        systems.push_back(GetStaveGroup(score, top));
        positions = std::max(positions, systems.back().last - top + 1);
    }
    std::vector<std::pair<int, bool>> voices;   // position, lower voice
    for (int k = 0; k < positions; ++k) {
        voices.emplace_back(k, false);
        if (lowerAt.count(k))
            voices.emplace_back(k, true);
    }
    const bool sounding = AnyNote(score, [](const TNoteData& n) { return !n.rest && n.head == nhNormal; });
    const std::set<std::pair<int, int>> plainBrackets = PlainBrackets(score);
    std::vector<std::unique_ptr<TStave>> staves;
    std::vector<std::size_t> copies;   // the first stave of each copy
    playback::StaveStartSignatures signatures(score);
    for (const StaveRange& system : systems) {
        // The bars that every stave of the system times by its values (each
        // copy's too: the heads silenced keep their values), where the last
        // column's notes all end with the bar.
        const SystemValues values = TimeSystemByValues(
            score, session, system.first, system.last, score.ScoreSettings.proximity,
            [&signatures](int stave) { return signatures.Before(stave); });
        std::vector<ByteSet> lower;
        for (int s = system.first; s <= system.last; ++s)
            lower.push_back(
                playback::LowerVoiceNotes(score.Stave(s), s > system.first ? &score.Stave(system.first) : nullptr));
        for (const auto& [position, lowerVoice] : voices) {
            const std::size_t copyStart = staves.size();
            if (copyStart < std::size_t(MaxStaves))
                copies.push_back(copyStart);
            for (int s = system.first; s <= system.last && staves.size() < std::size_t(MaxStaves); ++s) {
                staves.push_back(std::make_unique<TStave>(score.Stave(s)));
                TStave& copy = *staves.back();
                // A bracket the tune writes as a plain bar: the copies
                // after it would read it against their own repeat signs.
                // A lower stave's bracket likewise: playback reads a
                // system's repeats from its top stave only, and the tune
                // writes none for it.
                for (int i = 1; i <= copy.nobj; ++i)
                    if (plainBrackets.count({s, i}) || (s != system.first && VoltaBracketX(copy.objects[i]) >= 0))
                        copy.objects[i].line.legdir = 0;
                for (int i = 1; i <= copy.nobj; ++i)
                    if (TScoreObject& o = copy.objects[i];
                        o.typ == otNote && !o.note.rest
                        && (s - system.first != position
                            || lower[std::size_t(s - system.first)].test(std::size_t(i)) != lowerVoice))
                        o.note.head = nhCross;
                // Another voice's line comes before and after each: a tie
                // over a line's end reaches nothing, and the note it was
                // to hold is struck.
                for (int i = 1; i <= copy.nobj; ++i)
                    if (TScoreObject& o = copy.objects[i]; o.typ == otNote) {
                        if (o.note.t_rt == CrossSystemTie)
                            o.note.t_rt = 0;
                        if (o.note.t_lf == CrossSystemTie)
                            o.note.t_lf = 0;
                    }
            }
            if (!sounding)
                continue;
            std::vector<TStave*> copy;
            for (std::size_t n = copyStart; n < staves.size(); ++n)
                copy.push_back(staves[n].get());
            EndWhereTheLongestBarEnds(score, copy, values);
        }
    }
    RepeatEachLineByItself(staves, copies);
    for (int n = 1; n <= score.NStaves; ++n)
        score.Staves[n].reset();
    score.NStaves = int(staves.size());
    for (std::size_t n = 0; n < staves.size(); ++n)
        score.Staves[n + 1] = std::move(staves[n]);
    for (int s = 1; s <= score.NStaves; ++s)
        PackStave(score, session, s, false);
}

// The decorations of a note's own staccato and accent that the import reads
// as a sign that leaves the note's sound alone (a wedge) or as nothing (a
// tenuto): the note sounds without them.
bool ReadBackWithoutItsSound(const TNoteData& n)
{
    return n.stac == 2 || n.stac == 4 || n.emp == 1 || n.emp == 4;
}

// The tune the export writes holds several voices (V: fields).
bool ExportedInVoices(const Score& score)
{
    for (const std::string& line : ExportedTune(const_cast<Score&>(score)))
        if (line.rfind("V:", 0) == 0)
            return true;
    return false;
}

// The temperament of the score's tune read back: the pipes' where the
// tune the export writes opens in their key (its header's K:HP), as the
// import makes a tune bagpipe music by its opening key field alone; else
// none.
int TemperamentReadBack(const Score& score)
{
    for (const std::string& line : ExportedTune(const_cast<Score&>(score)))
        if (line.rfind("K:", 0) == 0)
            return line.rfind("K:HP", 0) == 0 ? BagpipeTemperament : 0;
    return 0;
}

const std::vector<NamedDifference> kNamedDifferences = {
    {"cross-head notes are silent",
     {Output::Export, Output::Abc2midi},
     "playback plays normal heads only; ABC has no silent head, so the tune writes such a note as a note, and it "
     "sounds",
     [](const Score& score) { return AnyNote(score, [](const TNoteData& n) { return !n.rest && n.head != nhNormal; }); },
     [](Score& score, EditSession&) { EveryNote(score, [](TNoteData& n) { n.head = nhNormal; }); }},
    {"a tremolo is played as repeated notes",
     {Output::Export, Output::Abc2midi},
     "playback plays a note's tremolo strokes, and a tremolo beamed between two notes, as repeated notes of the "
     "strokes' value; the tune writes the notes without their tremolo, and they sound as written",
     [](const Score& score) { return AnyNote(score, [](const TNoteData& n) { return n.tbars != 0; }); },
     [](Score& score, EditSession&) { EveryNote(score, [](TNoteData& n) { n.tbars = 0; }); }},
    {"the pipes' tuning",
     {Output::Abc2midi},
     "a bagpipe score plays in the bagpipe temperament (and any score in the temperament it chose); the tune "
     "carries no temperament and plays in equal tuning",
     [](const Score& score) { return score.ScoreSettings.bagpipe || score.ScoreSettings.temperament != 0; },
     [](Score& score, EditSession&) { score.ScoreSettings.temperament = 0; }},
    {"a temperament is read back as the pipes' or none",
     {Output::Export},
     "the tune carries no temperament; the import gives a tune in the pipes' key (K:HP) the pipes' style, their "
     "temperament with it, and plays any other in equal tuning",
     [](const Score& score) { return score.ScoreSettings.temperament != TemperamentReadBack(score); },
     [](Score& score, EditSession&) { score.ScoreSettings.temperament = TemperamentReadBack(score); }},
    {"grace notes are not played by default",
     {Output::Export},
     "the score's grace-note option plays its small notes; an imported tune has the option off",
     [](const Score& score) { return score.ScoreSettings.playgracenotes; },
     [](Score& score, EditSession&) { score.ScoreSettings.playgracenotes = false; }},
    {"a bracket that begins neither a first-time nor a second-time bar is a plain bar",
     {Output::Export, Output::Abc2midi},
     "playback refuses a first-time bracket that another bracket or a repeat start follows before any repeat end, "
     "telling the user why, and the score is played as written; the export writes every bracket that begins "
     "neither a first-time nor a second-time bar as a plain bar, and ABC readers, the import and abc2midi among "
     "them, play the score's other repeats",
     [](const Score& score) { return !PlainBrackets(score).empty(); },
     [](Score& score, EditSession&) {
         for (const auto& [stave, index] : PlainBrackets(score))
             score.Stave(stave).objects[index].line.legdir = 0;
     }},
    {"voices of an imported tune are played in sequence",
     {Output::Export},
     "the export writes each stave of a system as a voice of its own, line by line, each with the system's first- "
     "and second-time bars, and the lower voice of a stave that holds two as a voice of its own after the upper "
     "one (the notes both voices share written in the upper), each note where the system's columns place it; the "
     "import makes each music line a system of one stave, so every voice of a system plays after the one above, "
     "a repeat end with no repeat start before it in its line goes back to the start of that line, not of the "
     "tune, and a tie over a line's end reaches another voice's line: the note it held is struck again",
     [](const Score& score) {
         for (int top = 1; top <= score.NStaves; top = GetStaveGroup(score, top).last + 1)
             if (GetStaveGroup(score, top).last > top)
                 return true;
         // A system of one stave that holds two voices is written as two.
         return !PositionsWithLowerVoice(score).empty();
     },
     [](Score& score, EditSession& session) { VoicesOneAfterAnother(score, session); }},
    {"a system's music ends where its longest bar ends",
     {Output::Abc2midi},
     "playback ends a system's last column when its shortest note ends, and starts the next system there while "
     "the column's longer notes sound on; the export fills every voice's bar to the longest of the system's bars, "
     "as a voice cannot start its next note before its note ends, and abc2midi starts the next line when that bar "
     "ends",
     [](const Score& score) { return ExportedInVoices(score); },
     [](Score& score, EditSession& session) {
         playback::StaveStartSignatures signatures(score);
         std::vector<std::pair<StaveRange, SystemValues>> systems;
         for (int top = 1; top <= score.NStaves; top = GetStaveGroup(score, top).last + 1) {
             const StaveRange system = GetStaveGroup(score, top);
             systems.emplace_back(system, TimeSystemByValues(score, session, system.first, system.last,
                                                             score.ScoreSettings.proximity, [&signatures](int stave) {
                                                                 return signatures.Before(stave);
                                                             }));
         }
         for (const auto& [system, values] : systems) {
             std::vector<TStave*> staves;
             for (int s = system.first; s <= system.last; ++s)
                 staves.push_back(&score.Stave(s));
             EndWhereTheLongestBarEnds(score, staves, values);
         }
         for (int s = 1; s <= score.NStaves; ++s)
             PackStave(score, session, s, false);
     }},
    {"a wedge or a tenuto read back leaves the note's sound alone",
     {Output::Export},
     "the export writes a note's staccatissimo as !wedge! and its tenuto as !tenuto!; the import reads !wedge! as "
     "the wedge sign set over the note, which does not shorten it, and !tenuto! as no sign at all, so the note "
     "read back sounds as one without them",
     [](const Score& score) { return AnyNote(score, ReadBackWithoutItsSound); },
     [](Score& score, EditSession&) {
         EveryNote(score, [](TNoteData& n) {
             if (n.stac == 2 || n.stac == 4)
                 n.stac = 0;
             if (n.emp == 1 || n.emp == 4)
                 n.emp = 0;
         });
     }},
    {"a tempo change is not read back",
     {Output::Export},
     "the export writes the tempo the music opens at as the Q: field of the header and each change of tempo where "
     "it stands, as an inline Q: field, which abc2midi plays; the import reads inline key, length and meter fields "
     "only, so the tune read back plays at its opening tempo throughout",
     [](const Score& score) {
         for (int s = 1; s <= score.NStaves; ++s)
             for (int i = 1; score.Staves[s] && i <= score.Stave(s).nobj; ++i)
                 if (score.Stave(s).objects[i].typ == otTempo)
                     return true;
         return false;
     },
     [](Score& score, EditSession&) {
         // Every mark says the opening tempo.
         const int opening = MarkedStartingTempo(score, 1, false);
         for (int s = 1; s <= score.NStaves; ++s)
             for (int i = 1; score.Staves[s] && i <= score.Stave(s).nobj; ++i)
                 if (TScoreObject& o = score.Stave(s).objects[i]; o.typ == otTempo) {
                     o.tempo.trel = false;
                     o.tempo.tdur = durCrotchet;
                     o.tempo.tdots = 0;
                     o.tempo.tbpm = opening;
                 }
     }},
    {"repeat signs that playback refuses are read as ABC reads them",
     {Output::Export, Output::Abc2midi},
     "playback refuses a repeat end without a repeat start of its own after the first repeat, and two repeat starts "
     "in a row, telling the user why, and the score is played as written; the tune keeps the score's repeat signs, "
     "and ABC readers, the import and abc2midi among them, repeat from the repeat end before such a repeat end",
     [](const Score& score) { return !RepeatsAsAbcReadsThem(score).empty() && !ExportedInVoices(score); },
     [](Score& score, EditSession&) {
         for (const BarlineType& change : RepeatsAsAbcReadsThem(score))
             score.Stave(change.stave).objects[change.index].barline.btyp = change.type;
     }},
    {"repeat signs that playback refuses are read back as ABC reads them",
     {Output::Export},
     "the same, where the tune holds several voices: the import reads each voice's line as ABC readers do",
     [](const Score& score) { return !RepeatsAsAbcReadsThem(score).empty() && ExportedInVoices(score); },
     [](Score& score, EditSession&) {
         for (const BarlineType& change : RepeatsAsAbcReadsThem(score))
             score.Stave(change.stave).objects[change.index].barline.btyp = change.type;
     }},
    {"abc2midi passes over a repeat end after a repeat end in a tune of several voices",
     {Output::Abc2midi},
     "where playback refuses a repeat end without a repeat start of its own after the first repeat, abc2midi "
     "repeats from the repeat end before it in a tune of one voice, as ABC readers do, but in a tune of several "
     "voices takes it for a plain bar line (a repeat end and start for a repeat start alone): its own way, against "
     "its reading of the same bar lines in one voice",
     [](const Score& score) { return !RepeatsAsAbcReadsThem(score, true).empty() && ExportedInVoices(score); },
     [](Score& score, EditSession&) {
         for (const BarlineType& change : RepeatsAsAbcReadsThem(score, true))
             score.Stave(change.stave).objects[change.index].barline.btyp = change.type;
     }},
    {"a double flat flattened or a double sharp sharpened keeps its type",
     {Output::Transposition},
     "a semitone step that would flatten a double flat or sharpen a double sharp is refused: the accidental keeps "
     "its type while its note moves on, and the user is told so",
     [](const Score&) { return true; },
     [](Score&, EditSession&) {},
     nullptr,
     "Transposition error"},
    {"a note before the key signature stops the transposition",
     {Output::Transposition},
     "the steps of a transposition count from a stave's key signature; where a note or an accidental stands before "
     "it, the transposition is refused, the user is told which staves to mend, and the score is left as it was",
     [](const Score&) { return true; },
     [](Score&, EditSession&) {},
     nullptr,
     "appearing before the key signature"},
    {"a system whose bars the bar-length check lists",
     {Output::Parts},
     "where a stave's bars do not add up, the score times the staves of the system against each other and a part "
     "times its staves alone; the check lists those bars for the user to mend, and the systems after them agree again",
     [](const Score&) { return true; },
     [](Score&, EditSession&) {},
     [](Score& score, EditSession& session) { return SystemsTheBarCheckLists(score, session); }},
};

// The entry for the output whose message the program showed; null when none.
const NamedDifference* ToldOf(Output output, const std::string& messages)
{
    for (const NamedDifference& d : kNamedDifferences)
        if (d.told && std::count(d.outputs.begin(), d.outputs.end(), output)
            && messages.find(d.told) != std::string::npos)
            return &d;
    return nullptr;
}

// ---------------------------------------------------------------------------
// Tunes that abc2midi plays its own way, whatever we write: the comparison
// with abc2midi passes them over (as the example books' round trip does).
struct Listed {
    const char* score;   // the label of the score
    Output output;
    const char* cause;
};
constexpr const char* kMixedChord =
    "a chord whose notes have different lengths: abc2midi plays every note for the first one's length";
constexpr const char* kRepeatAfterRepeatEnd =
    "a repeat end and start after a repeat end, with no repeat start between: in a tune of several voices abc2midi "
    "takes it as a repeat start alone, where with one voice it repeats from the repeat end before, as the import "
    "does";
const std::vector<Listed> kTheirWay = {
    {"sample.abc X:6", Output::Abc2midi, kMixedChord},
    {"sample3.abc X:4", Output::Abc2midi, kMixedChord},
    {"sample.abc X:12", Output::Abc2midi,
     "an accidental on a grace note holds for the rest of the bar in the score; abc2midi drops it with the grace "
     "notes"},
    {"data/regression/barline_styles.scv", Output::Abc2midi, kRepeatAfterRepeatEnd},
    {"data/engraving.scv", Output::Abc2midi, kRepeatAfterRepeatEnd},
    {"data/notation.scv", Output::Abc2midi,
     "abc2midi plays a note marked !wedge! (staccatissimo) for its whole value"},
};

const Listed* FindListed(const std::vector<Listed>& list, const std::string& label, Output output)
{
    for (const Listed& a : list)
        if (label == a.score && output == a.output)
            return &a;
    return nullptr;
}

// ---------------------------------------------------------------------------

struct ScoreCase {
    std::string label;   // what the reports call it
    fs::path file;       // the score file; empty: `tune` imported first
    abc_peers::AbcTune tune;
};

struct Tally {
    int checked = 0;
    int disagreed = 0;
};

class ScoreAgreement : public testing::TestWithParam<std::string> {
protected:
    abc_peers::ScratchFolder folder_{"score_agreement"};

    // The score as heard through `output`: a fresh load with the entries of
    // the table that apply made.
    Sounding HeardThrough(const fs::path& file, Output output, std::vector<std::string>& named)
    {
        OpenScore open(file);
        for (const NamedDifference& d : kNamedDifferences)
            if (std::count(d.outputs.begin(), d.outputs.end(), output) && d.applies(open.score())) {
                d.hear(open.score(), open.session());
                named.push_back(d.name);
            }
        return Sound(open.score(), open.session(), folder_.path() / "heard.mid");
    }

    // Records the differences of one output of one score; an awaited one is
    // told and let pass.
    void Judge(const ScoreCase& c, Output output, const std::vector<std::string>& differences,
               const std::vector<std::string>& named)
    {
        Tally& tally = tallies_[output];
        ++tally.checked;
        if (differences.empty())
            return;
        ++tally.disagreed;
        std::string text;
        for (const std::string& line : differences)
            text += "\n  " + line;
        for (const std::string& name : named)
            text += "\n  (named difference applied: " + name + ")";
        if (const Listed* listed = FindListed(kTheirWay, c.label, output)) {
            std::cout << c.label << ", " << OutputName(output) << ": abc2midi's own way (" << listed->cause << ")"
                      << text << std::endl;
            return;
        }
        ADD_FAILURE() << c.label << ": the " << OutputName(output) << " disagree with the score" << text;
    }

    void CheckScore(const ScoreCase& c)
    {
        SCOPED_TRACE(c.label);
        fs::path file = c.file;
        if (file.empty()) {
            abc_peers::ImportTune(c.tune, folder_.path(), file);
            ASSERT_FALSE(file.empty()) << c.label << ": not imported";
        }
        OpenScore open(file);
        ASSERT_TRUE(open.ok()) << c.label << ": not loaded";
        const Sounding sound = Sound(open.score(), open.session(), folder_.path() / "score.mid");
        ASSERT_EQ(sound.midi.error, "") << c.label << ": " << open.Messages();
        CheckParts(c, open);
        CheckExport(c, file, open.score());
        CheckBars(c, open);
        CheckTransposition(c, file, sound);
    }

    void CheckParts(const ScoreCase& c, OpenScore& open)
    {
        const fs::path parts = folder_.path() / "parts";
        fs::remove_all(parts);
        fs::create_directories(parts);
        std::string error;
        // The extraction names the score's unnamed staves: a load of its own.
        OpenScore extracting(open.score().ScoreFileName);
        const std::vector<Part> list = ExtractParts(extracting.score(), extracting.session(), parts, error);
        std::vector<std::string> differences;
        if (!error.empty())
            differences.push_back(error);
        std::vector<std::string> named;
        Comparison how;
        how.bySystem = true;
        for (const NamedDifference& d : kNamedDifferences)
            if (std::count(d.outputs.begin(), d.outputs.end(), Output::Parts) && d.applies(extracting.score())
                && d.leaveOut) {
                const std::set<int> systems = d.leaveOut(extracting.score(), extracting.session());
                how.leftOut.insert(systems.begin(), systems.end());
                if (!systems.empty())
                    named.push_back(d.name);
            }
        for (const Part& part : list) {
            const Sounding expected = SoundOfStaves(extracting.score(), extracting.session(), part.staves,
                                                    folder_.path() / "staves.mid", Playing::SystemBySystem);
            OpenScore loaded(part.file);
            if (!loaded.ok()) {
                differences.push_back(part.name + ": part file not loaded");
                continue;
            }
            const Sounding played =
                Sound(loaded.score(), loaded.session(), folder_.path() / "part.mid", Playing::SystemBySystem);
            for (const std::string& line : SoundDifferences(expected, played, how))
                differences.push_back(part.name + ": " + line);
            if (PageBreaks(loaded.score()) != PageBreaks(extracting.score()))
                differences.push_back(part.name + ": pages break after systems "
                                      + testing::PrintToString(PageBreaks(loaded.score())) + ", the score's after "
                                      + testing::PrintToString(PageBreaks(extracting.score())));
        }
        Judge(c, Output::Parts, differences, named);
    }

    void CheckExport(const ScoreCase& c, const fs::path& file, Score& score)
    {
        const std::vector<std::string> tune = ExportedTune(score);
        std::vector<std::string> named;
        const Sounding expected = HeardThrough(file, Output::Export, named);
        fs::path imported;
        std::vector<std::string> differences;
        // The tune read back goes to a folder of its own: imported into the
        // test's folder it would replace an example tune numbered 1, which
        // the checks after this one read again.
        const fs::path backFolder = folder_.path() / "export";
        fs::create_directories(backFolder);
        std::vector<std::string> opening;
        const std::string messages = abc_peers::ImportTune({1, tune}, backFolder, imported, nullptr, &opening);
        if (imported.empty() && expected.midi.notes.empty()) {
            // nothing to play: a tune without music is not imported
        } else if (imported.empty()) {
            differences.push_back("the exported tune is not imported: " + messages);
        } else {
            OpenScore back(imported, opening);
            const Sounding played = Sound(back.score(), back.session(), folder_.path() / "back.mid");
            Comparison how;
            how.fromFirstNote = true;
            how.shortest = 0.5;
            differences = SoundDifferences(expected, played, how);
        }
        Judge(c, Output::Export, differences, named);

        if (!abc_peers::MissingTools().empty())
            return;
        std::vector<std::string> abcNamed;
        const Sounding ours = HeardThrough(file, Output::Abc2midi, abcNamed);
        // abc2midi plays a trill or a roll as several notes of its own, the
        // score's MIDI file as the note: the notes are compared without them.
        const MidiNotes theirs = abc_peers::Abc2midiNotes({1, abc_peers::WithoutOrnaments(tune)}, folder_.path());
        Judge(c, Output::Abc2midi, abc_peers::NoteDifferences(ours.midi, theirs, 8, 0.5), abcNamed);
    }

    void CheckBars(const ScoreCase& c, OpenScore& open)
    {
        std::vector<std::string> differences;
        for (const SystemTime& system : SystemTimes(open.score(), open.session(), folder_.path() / "systems.mid"))
            if (!system.reported && std::abs(system.played - system.shown) > 0.01)
                differences.push_back("system " + std::to_string(system.system) + " holds "
                                      + std::to_string(system.shown) + " crotchets of notes and rests and plays "
                                      + std::to_string(system.played));
        for (const Bar& bar : Bars(open.score(), open.session(), folder_.path() / "bars.mid"))
            if (!bar.reported && std::abs(bar.played - bar.shown) > 0.01)
                differences.push_back("the bar closed at x " + std::to_string(bar.x) + " of stave "
                                      + std::to_string(bar.stave) + " shows " + std::to_string(bar.shown)
                                      + " crotchets and plays " + std::to_string(bar.played));
        Judge(c, Output::Bars, differences, {});
    }

    void CheckTransposition(const ScoreCase& c, const fs::path& file, const Sounding& sound)
    {
        std::vector<std::string> differences;
        std::vector<std::string> named;
        for (int semitones : {1, 7}) {
            OpenScore open(file);
            if (!TransposeThereAndBack(open.score(), open.session(), semitones)) {
                if (const NamedDifference* d = ToldOf(Output::Transposition, open.Messages()))
                    named.push_back(d->name);
                else
                    differences.push_back("not transposed by " + std::to_string(semitones));
                continue;
            }
            if (const NamedDifference* d = ToldOf(Output::Transposition, open.Messages())) {
                named.push_back(d->name);
                continue;
            }
            const Sounding back = Sound(open.score(), open.session(), folder_.path() / "transposed.mid");
            for (const std::string& line : SoundDifferences(sound, back, {}))
                differences.push_back("by " + std::to_string(semitones) + " and back: " + line);
        }
        Judge(c, Output::Transposition, differences, named);
        if (differences.empty() && !named.empty())
            std::cout << c.label << ", " << OutputName(Output::Transposition) << ": named difference (" << named.front()
                      << ")" << std::endl;
    }

public:
    static std::map<Output, Tally> tallies_;
};

std::map<Output, Tally> ScoreAgreement::tallies_;

fs::path SourceFolder()
{
    return fs::path(platform::ResourceFolder()).parent_path();
}

// The scores of the corpus, by the name of the test that checks them: each
// score file under tests/data, each template, each example tune book. The
// action fuzzer checks the score a sequence of actions left with
// SCORVANE_AGREE_SCORE naming its file (and SCORVANE_AGREE_LABEL the start
// score's name here, whose entries of kTheirWay hold for it too): then that
// score is the corpus.
std::vector<std::string> CorpusNames()
{
    if (const char* file = std::getenv("SCORVANE_AGREE_SCORE"); file && *file)
        return {std::string("file/") + file};
    std::vector<std::string> names;
    const fs::path data = SourceFolder() / "tests" / "data";
    for (const auto& entry : fs::recursive_directory_iterator(data)) {
        const std::string ext = entry.path().extension().string();
        if (entry.is_regular_file() && (ext == ".scv" || ext == ".SCV"))
            names.push_back("data/" + fs::relative(entry.path(), data).generic_string());
    }
    for (const auto& entry : fs::directory_iterator(SourceFolder() / "resources" / "TEMPLATE"))
        if (entry.path().extension() == ".SVT")
            names.push_back("template/" + entry.path().filename().string());
    for (const fs::path& book : abc_peers::InstalledExampleBooks())
        names.push_back("book/" + book.string());
    std::sort(names.begin(), names.end());
    return names;
}

std::vector<ScoreCase> CasesOf(const std::string& name)
{
    std::vector<ScoreCase> cases;
    const std::string rest = name.substr(name.find('/') + 1);
    if (name.starts_with("file/")) {
        const char* label = std::getenv("SCORVANE_AGREE_LABEL");
        cases.push_back({label && *label ? label : rest, rest, {}});
    } else if (name.starts_with("data/")) {
        cases.push_back({name, SourceFolder() / "tests" / "data" / rest, {}});
    } else if (name.starts_with("template/")) {
        cases.push_back({name, SourceFolder() / "resources" / "TEMPLATE" / rest, {}});
    } else {
        for (const abc_peers::AbcTune& tune : abc_peers::ReadTunes(rest))
            cases.push_back({fs::path(rest).filename().string() + " X:" + std::to_string(tune.number), {}, tune});
    }
    return cases;
}

TEST_P(ScoreAgreement, EveryOutputSaysTheSameMusic)
{
    for (const ScoreCase& c : CasesOf(GetParam()))
        CheckScore(c);
    for (const auto& [output, tally] : tallies_)
        std::cout << OutputName(output) << ": " << tally.checked << " checked, " << tally.disagreed << " disagreed"
                  << std::endl;
}

// The export read back is opened as the score window opens an imported
// tune, with the commands the import queued for it: a tune in the pipes'
// key comes back in their style, keys and temperament, and sounds as the
// score it came from.
TEST(ExportReadBack, ATuneInThePipesKeyOpensInTheirStyle)
{
    abc_peers::ScratchFolder folder("pipes_read_back");
    fs::path file;
    std::vector<std::string> opening;
    abc_peers::ImportTune({1, {"X:1", "M:4/4", "L:1/8", "K:HP", "A2 B2 c2 d2 | e2 f2 g2 a2 |]"}}, folder.path(), file,
                          nullptr, &opening);
    ASSERT_FALSE(file.empty());
    OpenScore score(file, opening);
    ASSERT_TRUE(score.ok());
    ASSERT_TRUE(score.score().ScoreSettings.bagpipe);
    const Sounding sound = Sound(score.score(), score.session(), folder.path() / "score.mid");

    const fs::path backFolder = folder.path() / "back";
    fs::create_directories(backFolder);
    fs::path imported;
    std::vector<std::string> again;
    abc_peers::ImportTune({1, ExportedTune(score.score())}, backFolder, imported, nullptr, &again);
    ASSERT_FALSE(imported.empty());
    OpenScore back(imported, again);
    EXPECT_TRUE(back.score().ScoreSettings.bagpipe);
    Comparison how;
    how.fromFirstNote = true;
    EXPECT_EQ(SoundDifferences(sound, Sound(back.score(), back.session(), folder.path() / "back.mid"), how),
              std::vector<std::string>{});
}

std::string TestName(const testing::TestParamInfo<std::string>& info)
{
    std::string name = info.param.starts_with("book/") ? "book_" + fs::path(info.param).stem().string() : info.param;
    for (char& c : name)
        if (!std::isalnum(static_cast<unsigned char>(c)))
            c = '_';
    return name;
}

INSTANTIATE_TEST_SUITE_P(Corpus, ScoreAgreement, testing::ValuesIn(CorpusNames()), TestName);

} // namespace

