/*
 * Carries a wizard's stave definitions into a score. RunSystemWizard fills the wizard from an
 * existing system, shows it and branches on the result. Replacing rewrites, inserts or deletes
 * staves inside an edit over the whole score, and that edit is cancelled when the match comes back
 * unchanged. Appending and saving share AppendStaves, but a save takes its staves off again
 * afterwards. A replacement or append that changes the number of staves is paginated before the
 * typing position is worked out, since that position is read from the finished system.
 */
#include "files/system_wizard_apply.h"

#include "files/save_score.h"
#include "layout/pagination.h"
#include "layout/stave_structure.h"
#include "model/curve_chains.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/horizontal_measures.h"
#include "model/messages.h"
#include "model/packing.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/score_window.h"
#include "model/stave_deletion.h"
#include "model/stave_moves.h"
#include "model/strings.h"
#include "model/symbols.h"
#include "model/systems.h"
#include "model/utilities.h"

#include <string>
#include <vector>

namespace {

constexpr int MsgStavesToDelete = 852;
constexpr int MsgChangeClef = 854;
constexpr int MsgStavesWithoutNames = 855;
constexpr int MsgNoStavesLeft = 980;

// The distance between the staves of an appended system when the score's
// last system gives none (it has a single stave): the wizard's own.
constexpr std::int32_t WizardStaveGap = 50;

// The table is indexed by clef kind 0 to 4; a kind outside it reads "Percussion". The names only
// go into the question of ConfirmStartClef.
const char* ClefName(int kind)
{
    static const char* const names[] = {"Treble", "Bass", "Alto", "Tenor", "None"};
    return kind >= 0 && kind < 5 ? names[kind] : "Percussion";
}

// Refuses, with the limit message, a system of w staves that could take
// the score past the limit.
bool RoomForStaves(const Score& score, int w)
{
    // All of w counts on top of NStaves, even for a replacement that reuses staves: 10 staves and
    // a wizard system of 4 test 14 against MaxStaves. An exact fit is allowed.
    if (score.NStaves + w <= MaxStaves)
        return true;
    ErrorBox(LoadStr(MsgNoStavesLeft));
    return false;
}

// The stave's own fields of the definition.
void TakeDefinitionFields(TStave& stave, const TStaveDefinition& d)
{
    stave.sname = d.name;
    stave.lines = d.lines;
    stave.brace = d.brace;
    stave.sqbrace = d.squareBrace;
    stave.bracket = d.bracket;
    stave.brackdown = d.bracketToNext;
    stave.bthru = d.barlinesThrough;
    // Eight bits hold the transposition, so a definition has to stay within -128 to 127 to arrive
    // unchanged.
    stave.xpose = std::int8_t(d.transposition);
    stave.midiU = d.patchUp;
    stave.midiD = d.patchDown;
    stave.showbn = d.barNumbers;
}

// Adding a clef and converting one both come through here, so the octave mark is stored for a
// treble clef only. The symbol code comes last because it is worked out from the two fields just
// set.
void SetClefData(TScoreObject& clef, std::uint8_t kind, bool octave)
{
    clef.clef.clef = kind;
    clef.clef.oct8dn = octave && kind == ckTreble;
    clef.sy = ClefCode(clef.clef);
}

// Appends a clef of the kind at x on the stave's line.
void AppendClef(TStave& stave, int x, std::uint8_t kind, bool octave)
{
    // On null the stave simply stays without the new clef. The clef's height is copied from the
    // stave's sy, so a new stave needs its sy before this is called.
    TScoreObject* clef = AppendObject(stave, AddLimit);
    if (!clef)
        return;
    clef->typ = otClef;
    clef->x = std::int16_t(x);
    clef->y = stave.sy;
    SetClefData(*clef, kind, octave);
}

// The wizard's staves after the score's last one, spaced as its last
// system, each with the clef its definition names.
void AppendStaves(Score& score, const SystemWizard& wizard, int pageWidth)
{
    const int w = wizard.StaveCount();
    // gap[k] is the distance from stave k - 1 to stave k of the new system, so entries 0 and 1 are
    // not used. Staves at 100, 160 and 230 give gap[2] = 60 and gap[3] = 70.
    std::vector<std::int32_t> gap(std::size_t(w) + 1, WizardStaveGap);
    if (score.NStaves >= 1) {
        // Measured before the loop below, because each stave added there raises NStaves and the
        // last system would then be the one under construction.
        const StaveRange last = GetStaveGroup(score, score.NStaves);
        const int m = last.last - last.first + 1;
        if (w == m) {
            for (int k = 2; k <= w; ++k)
                gap[std::size_t(k)] = score.Stave(last.first + k - 1).sy - score.Stave(last.first + k - 2).sy;
        } else if (const std::int32_t even = (score.Stave(last.last).sy - score.Stave(last.first).sy) / m;
                   even > 0) {
            // A last system of one stave has a span of 0, so even is 0, the fill is skipped and
            // WizardStaveGap stays.
            std::fill(gap.begin(), gap.end(), even);
        }
    }
    for (int k = 1; k <= w; ++k) {
        const int n = score.NStaves + 1;
        TStave& stave = AllocateStave(score, n);
        if (n > 1) {
            const TStave& before = score.Stave(n - 1);
            stave.minx = before.minx;
            stave.maxx = before.maxx;
            stave.pagen = before.pagen;
            // The first new stave is placed from the extent of the stave above, the others from
            // line to line: with maxy 400 it lands at 430, and a gap of 60 puts the second at 490.
            stave.sy = k == 1 ? before.maxy + 30 : before.sy + gap[std::size_t(k)];
        } else {
            stave.minx = 25;
            stave.maxx = std::int16_t(pageWidth - 5);
            stave.pagen = 1;
            stave.sy = 63 + StaveGapTable[0] / 2;
        }
        // Raised inside the loop so that the next pass allocates the following index and finds
        // this stave as the one before it.
        score.NStaves = std::uint16_t(n);
        // On for every stave but the last, which ends the system there.
        stave.join = k < w;
        stave.invisible = 0;
        const TStaveDefinition& d = wizard.Definition(k);
        TakeDefinitionFields(stave, d);
        if (d.clef != ckNone)
            AppendClef(stave, stave.minx + 20, d.clef, d.clefOctave);
        // Comes after the clef and sy are set, so the extents are those of the finished stave;
        // SaveWizardSystem relies on miny from here.
        RecalcStaveExtents(score, stave);
    }
}

// Stave `after` + 1, new, with the definition; it joins the next stave.
void InsertDefinedStave(Score& score, EditSession& session, EditTransaction& edit, int after,
                        const TStaveDefinition& d)
{
    // The new stave gets index after + 1, so passing the system's first index less 1 puts it at
    // the head of the system. The caller has to raise its own last index.
    InsertStavesUnasked(score, session, edit, after, false, false, 1);
    ApplyWizardStave(score, session, d, after + 1);
    score.Stave(after + 1).join = 1;
}

// Typing on the current stave starts where it does in a new score: after
// the clef and signatures of its system, not under them.
void InsertAtTypingStart(Score& score, EditSession& session)
{
    if (session.CurStave >= 1 && session.CurStave <= score.NStaves)
        session.InsertX = TypingStartX(score, session.CurStave);
}

} // namespace

// Walks the objects from the left and returns false as soon as a clef serves, either as it stands
// or converted in place. Reaching a signature, bar line, note or accidental, or the end of the
// objects, returns true, and the caller then adds a clef.
bool ConfirmStartClef(TStave& stave, std::uint8_t clef, bool octave, std::uint8_t terminology)
{
    const bool wantedOctave = octave && clef == ckTreble;
    for (int i = 1; i <= stave.nobj && i <= MaxObjects; ++i) {
        TScoreObject& o = stave.objects[i];
        switch (o.typ) {
        case otKeysig:
        case otTimesig:
        case otBarline:
        case otNote:
        case otAccidental:
            return true;
        case otClef:
            break;
        default:
            // Objects of other types do not end the search, so a clef behind them is still found.
            continue;
        }
        const bool sameKind = o.clef.clef == clef;
        if (sameKind && bool(o.clef.oct8dn) == wantedOctave)
            return false;
        if (sameKind && clef != ckTreble)
            continue;
        // A treble clef that differs only in its octave mark also gets here, and the question then
        // names the same clef twice.
        const std::string question =
            StringPrintf(LoadStr(MsgChangeClef).c_str(), StaveWordLower(terminology).c_str(), stave.sname.str().c_str(),
                         ClefName(o.clef.clef), ClefName(clef));
        // Refusing leaves this clef alone and the search goes on. If a bass clef is refused and a
        // note comes next, the result is true and the wanted clef is added beside the bass clef.
        if (AskQuestion("Confirm", question, QuestionButtons::YesNo, mrYes) == mrYes) {
            SetClefData(o, clef, octave);
            return false;
        }
    }
    return true;
}

void ApplyWizardStave(Score& score, const EditSession& session, const TStaveDefinition& d, int s)
{
    TStave& stave = score.Stave(s);
    // The fields go first, so a clef question names the stave by its new name.
    TakeDefinitionFields(stave, d);
    // A definition without a clef leaves the clefs already on the stave in place and returns
    // before packing.
    if (d.clef == ckNone)
        return;
    if (ConfirmStartClef(stave, d.clef, d.clefOctave, session.Window().Options().Terminology) && stave.nobj < AddLimit)
        AppendClef(stave, stave.minx + 25, d.clef, d.clefOctave);
    PackStave(score, session, s, true);
}

// Splits on w, the wizard's staves, against n, the system's. Questions are asked before the first
// stave is touched, apart from the clef questions, which come up as each stave takes its
// definition. Unchanged tells the caller to cancel its edit.
SystemMatch MatchWizardStaves(Score& score, EditSession& session, EditTransaction& edit, const SystemWizard& wizard)
{
    if (session.CurStave < 1 || session.CurStave > score.NStaves)
        return SystemMatch::Unchanged;
    const int w = wizard.StaveCount();
    if (!RoomForStaves(score, w))
        return SystemMatch::Unchanged;
    const StaveRange system = GetStaveGroup(score, session.CurStave);
    const int first = system.first;
    int last = system.last;
    const int n = last - first + 1;
    SystemMatch result = SystemMatch::Unchanged;

    // The staves whose names no definition has.
    std::vector<int> unmatched;
    for (int s = first; s <= last; ++s)
        if (wizard.FindDefinition(score.Stave(s).sname.str()) == 0)
            unmatched.push_back(s);

    if (w == n) {
        for (int k = 1; k <= w; ++k)
            ApplyWizardStave(score, session, wizard.Definition(k), first + k - 1);
        edit.Changed(first, last);
        result = SystemMatch::InPlace;
    } else if (w < n) {
        // Nothing changes until the user agrees to lose the other staves.
        if (int(unmatched.size()) == n) {
            // No stave name matches, so going on would delete the whole system; the user is only
            // informed.
            const std::string stave = StaveWordLower(session.Window().Options().Terminology);
            InformationBox(StringPrintf("No changes can be made because there are no %s names in the selected %s "
                                        "which have the same name as staves given in the system wizard.",
                                        stave.c_str(), stave.c_str()));
            return SystemMatch::Unchanged;
        }
        if (!unmatched.empty()) {
            const std::string question = StringPrintf(LoadStr(MsgStavesToDelete).c_str(), int(unmatched.size()));
            if (AskQuestion("Confirm", question, QuestionButtons::YesNo, mrYes) != mrYes) {
                InformationBox("Change aborted.");
                return SystemMatch::Unchanged;
            }
        }
        for (int k = 1; k <= w; ++k)
            if (const int s = FindStaveNamed(score, wizard.Definition(k).name, first, last))
                ApplyWizardStave(score, session, wizard.Definition(k), s);
        // Deleted from the highest index down, because each deletion renumbers the staves after
        // it: with 3 and 5 unmatched, removing 3 first would turn 5 into 4.
        for (auto s = unmatched.rbegin(); s != unmatched.rend(); ++s)
            DeleteStaveCloseGap(score, session, *s);
        // The range as it stands after the deletions: a system of 4 to 8 that loses two staves is
        // now 4 to 6.
        edit.Changed(first, last - int(unmatched.size()));
        result = SystemMatch::InPlace;
        if (!unmatched.empty()) {
            edit.ChangedPage();
            result = SystemMatch::StavesChanged;
        }
    } else {
        if (!unmatched.empty()) {
            std::string names;
            for (int s : unmatched)
                names += ", \"" + StaveNameOrNone(score.Stave(s)) + "\"";
            // Each name was added with ", " in front, so substr(2) drops the first separator.
            const std::string question =
                StringPrintf(LoadStr(MsgStavesWithoutNames).c_str(), names.substr(2).c_str());
            if (AskQuestion("Warning", question, QuestionButtons::YesNo, mrYes) != mrYes)
                return SystemMatch::Unchanged;
            // The staves take the definitions in order, the new ones last.
            int previous = first - 1;
            for (int k = 1; k <= w; ++k) {
                const int t = first + k - 1;
                // last grows with each insertion, yet t stays ahead of it: for staves 4 to 5 and w
                // = 4, t = 6 is inserted after 5, last becomes 6, and t = 7 is inserted after 6.
                if (t > last) {
                    InsertDefinedStave(score, session, edit, previous, wizard.Definition(k));
                    ++previous;
                    ++last;
                } else {
                    ApplyWizardStave(score, session, wizard.Definition(k), t);
                    score.Stave(t).join = 1;
                    previous = t;
                }
            }
        } else {
            // Every stave has its definition: the new ones go in next to
            // the stave of the definition before them.
            int previous = first - 1;
            for (int k = 1; k <= w; ++k) {
                const TStaveDefinition& d = wizard.Definition(k);
                // The search range includes the staves inserted so far. With Flute at 4 and Cello
                // at 5, a new Violin defined first is inserted after 3, and Flute is then found at
                // 5.
                if (const int s = FindStaveNamed(score, d.name, first, last)) {
                    ApplyWizardStave(score, session, d, s);
                    score.Stave(s).join = 1;
                    previous = s;
                } else {
                    InsertDefinedStave(score, session, edit, previous, d);
                    ++previous;
                    ++last;
                }
            }
        }
        // The loops above joined each stave to the next, the last one included, so the end of the
        // system is set here, once last is final.
        score.Stave(last).join = 0;
        MergeBarlinesIntoStave(score, session, first, last);
        edit.Changed(first, last);
        edit.ChangedPage();
        result = SystemMatch::StavesChanged;
    }
    // Deletions can leave the current stave past the end of the score.
    if (session.CurStave > score.NStaves)
        session.CurStave = score.NStaves;
    return result;
}

bool AppendWizardSystem(Score& score, EditTransaction& edit, const SystemWizard& wizard)
{
    const int w = wizard.StaveCount();
    if (!RoomForStaves(score, w))
        return false;
    AppendStaves(score, wizard, edit.Window().PageImageWidth());
    // NStaves already counts the new staves: 6 staves plus a system of 4 give the range 7 to 10.
    edit.Changed(score.NStaves - w + 1, score.NStaves);
    edit.ChangedPage();
    return true;
}

bool SaveWizardSystem(Score& score, EditSession& session, FrameSettings& settings, const SystemWizard& wizard,
                      bool asTemplate)
{
    if (!RoomForStaves(score, wizard.StaveCount()))
        return false;
    // The staves exist only for the save: they go again however it ends.
    struct Removal {
        Score& score;
        int keep;
        // keep holds the count from before AppendStaves. The destructor runs after the return
        // expression, so the save is done with the staves when they are reset, and it also runs
        // when the save throws.
        ~Removal()
        {
            for (int s = score.NStaves; s > keep; --s)
                score.Staves[s].reset();
            score.NStaves = std::uint16_t(keep);
        }
    } removal{score, score.NStaves};
    const int m = score.NStaves;
    AppendStaves(score, wizard, session.Window().PageImageWidth());
    // Shifts the whole system by one distance, keeping its spacing, so that the first stave's top
    // extent is at 20: a miny of 350 gives -330.
    const std::int32_t dy = 20 - score.Stave(m + 1).miny;
    for (int s = m + 1; s <= score.NStaves; ++s)
        MoveStaveBy(score, s, dy);
    if (asTemplate)
        return SaveTemplate(score, session, settings, "", m + 1);
    return SaveScoreDialog(score, session, settings, "", m + 1, score.NStaves, settings.SaveFormatCode, false);
}

bool RunSystemWizard(Score& score, EditSession& session, FrameSettings& settings, int s, const WizardShower& show)
{
    if (s < 1 || s > score.NStaves)
        return false;
    SystemWizard wizard(settings.Terminology);
    wizard.TakeSystem(score, s);
    wizard.source = WizardSource::CurrentSystem;
    // Stands as the answer when show returns without setting a result, and the switch then changes
    // nothing.
    wizard.result = wrCancelled;
    show(wizard);

    switch (wizard.result) {
    case wrReplace: {
        EditTransaction edit(score, session, UndoScope::WholeScore(score));
        const SystemMatch match = MatchWizardStaves(score, session, edit, wizard);
        if (match == SystemMatch::Unchanged) {
            edit.Cancel();
            return false;
        }
        if (match == SystemMatch::StavesChanged)
            PaginateSystems(score, session, session.Window().PageImageHeight());
        InsertAtTypingStart(score, session);
        edit.ChangedPage();
        return true;
    }
    case wrAppend: {
        {
            // The scope takes NStaves as the insertion point, so it is built before any stave is
            // appended. The inner block ends the edit, pagination included, before the window
            // moves to the new system.
            EditTransaction edit(score, session, UndoScope::Insert(score.NStaves, wizard.StaveCount()));
            if (!AppendWizardSystem(score, edit, wizard)) {
                edit.Cancel();
                return false;
            }
            PaginateSystems(score, session, session.Window().PageImageHeight());
        }
        // A system built on something the user knows is shown at once.
        if (wizard.source != WizardSource::EmptySystem) {
            session.Window().GotoStave(score.NStaves, true);
            InsertAtTypingStart(score, session);
        }
        return true;
    }
    case wrSaveTemplate:
    case wrSaveScore:
        // The score ends as it began, so the result is false even when a file was written.
        SaveWizardSystem(score, session, settings, wizard, wizard.result == wrSaveTemplate);
        return false;
    default:
        return false;
    }
}
