#pragma once

// Small scores built in memory for the score window's tests, on A4 paper:
// systems of two staves (treble over bass) with a time signature, crotchets
// and bar lines, or a string quartet with repeats and tempo marks; written
// to a text score file when asked.

#include "files/save_score.h"
#include "layout/system_tidy.h"
#include "model/frame.h"
#include "model/primitives.h"
#include "model/score.h"

#include <cstdint>
#include <string>

namespace small_score {

inline TPageRecord A4Page()
{
    TPageRecord page;
    page.width = 8.27;
    page.height = 11.69;
    page.topMargin = 0.6;
    page.bottomMargin = 0.6;
    page.rightMargin = 0.5;
    page.leftMargin = 0.5;
    page.gutter = 0;
    page.headerMargin = 0.3;
    page.footerMargin = 0.3;
    return page;
}

inline TScoreObject& Append(Score& score, int stave, TObjectType type, int x)
{
    TStave& s = score.Stave(stave);
    TScoreObject& o = s.objects[++s.nobj];
    ClearObject(o);
    o.typ = type;
    o.x = std::int16_t(x);
    o.y = s.sy;
    return o;
}

inline void AddNote(Score& score, int stave, int x, int p, int d)
{
    TScoreObject& o = Append(score, stave, otNote, x);
    o.note.p = std::int8_t(p);
    o.note.d = std::uint8_t(d);
    o.note.s = p > 0 ? stemDown : stemUp;
    o.note.xautosh = 1;
    o.y = score.Stave(stave).sy - p * 4;
}

// `systems` systems of two staves, one above the other on page 1 (the
// load paginates them), each stave 700 pixels long, built into `score`
// (emptied first); the session is put back to its start on stave 1.
inline void Build(Score& score, EditSession& session, int systems, double staveSize = 0.27)
{
    ResetScore(score);
    ResetSession(session);
    TStave& page = AllocateStave(score, 0);
    page.invisible = 1;
    score.PageLayout = A4Page();
    score.StaveSize = staveSize;
    score.FontTable[0] = TFont{"Arial", 10, 0, 1};
    score.ScoreSettings.barNumberFont = score.FontTable[0];
    int n = 0;
    for (int sys = 0; sys < systems; ++sys) {
        for (int k = 0; k < 2; ++k) {
            TStave& s = AllocateStave(score, ++n);
            s.sy = 90 + 260 * sys + 110 * k;
            s.minx = 25;
            s.maxx = 725;
            s.pagen = 1;
            s.lines = 5;
            s.join = k == 0 ? 1 : 0;
            s.sbarn = std::uint16_t(1 + 2 * sys);
            score.NStaves = std::uint16_t(n);
            TScoreObject& clef = Append(score, n, otClef, 45);
            clef.clef.clef = k == 0 ? ckTreble : ckBass;
            if (sys == 0) {
                TScoreObject& time = Append(score, n, otTimesig, 80);
                time.timesig.top = 4;
                time.timesig.bot = 4;
            }
            for (int bar = 0; bar < 2; ++bar) {
                for (int beat = 0; beat < 4; ++beat)
                    AddNote(score, n, 130 + bar * 290 + beat * 65, (beat + bar + k) % 5 - 2, 3);
                if (k == 0)
                    Append(score, n, otBarline, 400 + bar * 290);
            }
        }
    }
    for (int s = 1; s <= score.NStaves; ++s)
        RecalcStaveExtents(score, score.Stave(s));
    session.CurStave = 1;
}

// A string quartet of two systems, its staves bracketed with bar lines
// drawn through and no brace, as the String quartet template makes them.
// Each bar holds four beats in each part's own rhythm: the first violin
// quavers, the second crotchets, the viola and cello minims. System 1 has
// four bars, the last a first-time bar closed by a repeat end, under a
// tempo mark (crotchet = 96); system 2 has three bars, the first a
// second-time bar, the second opening with a tempo change (crotchet = 132).
// Everything above the music stands on the top staves as the menus and
// the text mode place it: the first- and second-time bars with their
// numbers, the tempo marks, the first violin's "pizz." and a boxed
// rehearsal letter "A" over system 2; nothing is Global. The cello rests
// for bars 2 and 3 (whole-bar rests).
struct QuartetOptions {
    bool longViolaBar = false;   // the viola's second bar holds a fifth crotchet
};

inline TScoreObject& AddTempo(Score& score, int stave, int x, int bpm)
{
    TScoreObject& o = Append(score, stave, otTempo, x);
    o.tempo.tdur = 3;   // crotchet
    o.tempo.tbpm = bpm;
    o.y = score.Stave(stave).sy - 46;
    return o;
}

inline TScoreObject& AddText(Score& score, int stave, int x, const std::string& text, std::uint8_t flags = 0)
{
    TScoreObject& o = Append(score, stave, otFulltext, x);
    o.fulltext.fstr = text;
    o.fulltext.fatt = flags;
    o.y = score.Stave(stave).sy - 40;
    return o;
}

inline void BuildQuartet(Score& score, EditSession& session, QuartetOptions options = {})
{
    ResetScore(score);
    ResetSession(session);
    TStave& page = AllocateStave(score, 0);
    page.invisible = 1;
    score.PageLayout = A4Page();
    score.StaveSize = 0.27;
    score.FontTable[0] = TFont{"Arial", 10, 0, 1};
    score.ScoreSettings.barNumberFont = score.FontTable[0];
    score.ScoreSettings.fullbarrest = durSemibreve;
    const char* names[] = {"Violin I", "Violin II", "Viola", "Cello"};
    const std::uint8_t clefs[] = {ckTreble, ckTreble, ckAlto, ckBass};
    const std::uint8_t sounds[] = {41, 41, 42, 43};
    const int bars[] = {4, 3};
    int n = 0;
    for (int sys = 0; sys < 2; ++sys) {
        for (int k = 0; k < 4; ++k) {
            TStave& s = AllocateStave(score, ++n);
            s.sname = names[k];
            s.sy = 90 + 420 * sys + 90 * k;
            s.minx = 25;
            s.maxx = 725;
            s.pagen = 1;
            s.lines = 5;
            s.join = k < 3;
            s.bthru = k < 3;
            s.bracket = 1;
            s.brackdown = k < 3;
            s.midiU = s.midiD = sounds[k];
            s.showbn = k == 0;
            s.sbarn = std::uint16_t(sys == 0 ? 1 : 5);
            score.NStaves = std::uint16_t(n);
            Append(score, n, otClef, 45).clef.clef = clefs[k];
            if (sys == 0) {
                TScoreObject& time = Append(score, n, otTimesig, 80);
                time.timesig.top = 4;
                time.timesig.bot = 4;
            }
            for (int bar = 0; bar < bars[sys]; ++bar) {
                const int x0 = 100 + 100 * bar;
                const int p = k == 3 ? -3 : (bar + k) % 4 - 2;
                if (k == 0)
                    for (int q = 0; q < 8; ++q)
                        AddNote(score, n, x0 + 15 + 10 * q, p + q % 3, durQuaver);
                else if (k == 1)
                    for (int q = 0; q < 4; ++q)
                        AddNote(score, n, x0 + 15 + 20 * q, p, durCrotchet);
                else if (k == 3 && sys == 0 && (bar == 1 || bar == 2)) {
                    TScoreObject& rest = Append(score, n, otNote, x0 + 50);
                    rest.note.d = durSemibreve;
                    rest.note.rest = 1;
                } else {
                    AddNote(score, n, x0 + 15, p, durMinim);
                    AddNote(score, n, x0 + 55, p, durMinim);
                    if (k == 2 && sys == 0 && bar == 1 && options.longViolaBar)
                        AddNote(score, n, x0 + 85, p, durCrotchet);
                }
                if (k == 0)
                    Append(score, n, otBarline, x0 + 100).barline.btyp =
                        std::uint8_t(sys == 0 && bar == 3 ? blRepeatEnd : blNormal);
            }
        }
    }
    AddTempo(score, 1, 105, 96);
    AddTempo(score, 5, 205, 132);
    AddTimeBar(score, 1, 400, 495, 12, "Times New Roman", "1", tbFirstTime);
    AddTimeBar(score, 5, 95, 200, 12, "Times New Roman", "2", tbSecondTime);
    AddText(score, 1, 215, "pizz.");
    AddText(score, 5, 60, "A", 1u << tfBoxed);
    for (int s = 1; s <= score.NStaves; ++s)
        RecalcStaveExtents(score, score.Stave(s));
    session.CurStave = 1;
}

// Writes the score to a text score file with the settings given; true when
// written.
inline bool Write(Score& score, EditSession& session, FrameSettings& settings, const std::string& fileName)
{
    return SaveScoreText(score, session, settings, fileName, 0, score.NStaves, -1, 1, false, false);
}

// The same with settings of its own, for a file a test writes before any
// window or frame has settings to hand.
inline bool Write(Score& score, EditSession& session, const std::string& fileName)
{
    FrameSettings settings;
    return Write(score, session, settings, fileName);
}

} // namespace small_score
