/*
 * Keeps the staves of one system as an editable list of definitions, numbered from 1, and carries
 * it between a score in memory, a text score file and a new score. TakeSystem and LoadWizardSource
 * fill the list, the setters edit it while holding the bracket and brace flags consistent, and
 * BuildStartingSystem turns it into real staves. A file is read one stave section at a time into a
 * scratch stave, and the wizard's list is replaced only once that reading has succeeded.
 */
#include "files/system_wizard.h"

#include "files/score_reader.h"
#include "files/templates.h"
#include "model/curve_chains.h"
#include "model/frame.h"
#include "model/groups.h"
#include "model/messages.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/symbols.h"
#include "model/tempo.h"
#include "model/text_utils.h"

#include <algorithm>
#include <cstdio>
#include <system_error>

namespace {

const char* const NotTextScoreText =
    "This file is not a Scorvane 6 file: this wizard can only open files in the SV5.1 format or later.";
const char* const UnreadableText = "Unable to read file";

} // namespace

// The terminology has to be in place before the first stave is made, because its default name is
// built from it.
SystemWizard::SystemWizard(std::uint8_t terminology) : terminology_(terminology) { SetStaveCount(1); }

// Growing adds default definitions at the end and shrinking drops them from the end, so the staves
// that remain keep their settings. A count below 1 is taken as 1, which keeps the list from
// becoming empty.
void SystemWizard::SetStaveCount(int n)
{
    n = std::max(n, 1);
    if (StaveCount() > n) {
        definitions_.resize(std::size_t(n));
        // The stave that is now last may have been linked to one just removed.
        ClearLastStaveLinks();
    }
    while (StaveCount() < n)
        definitions_.push_back(ResetDefinition(StaveCount() + 1, terminology_));
}

// Gives stave i its numbered default name, the capitalised stave word followed by i; other fields
// keep the defaults of TStaveDefinition. A name longer than 63 characters would be cut to fit the
// buffer.
TStaveDefinition SystemWizard::ResetDefinition(int i, std::uint8_t terminology)
{
    TStaveDefinition definition;
    char name[64];
    std::snprintf(name, sizeof name, "%s %d", StaveWordCapital(terminology).c_str(), i);
    definition.name = name;
    return definition;
}

void SystemWizard::SetBracket(int i, bool on)
{
    Definition(i).bracket = on;
    if (on)
        return;
    // A link needs a bracket at both of its ends, so taking the bracket off stave i breaks the
    // link below it and the one from the stave above. With i = 3, the links 3-4 and 2-3 both go.
    Definition(i).bracketToNext = false;
    if (i > 1)
        Definition(i - 1).bracketToNext = false;
}

// Linking brackets both staves concerned; unlinking leaves their brackets on, since each may stand
// alone.
void SystemWizard::SetBracketToNext(int i, bool on)
{
    Definition(i).bracketToNext = on;
    if (on && i < StaveCount()) {
        Definition(i).bracket = true;
        Definition(i + 1).bracket = true;
    }
}

void SystemWizard::SetBrace(int i, bool on)
{
    Definition(i).brace = on;
    // The square form is a variant of the brace and cannot outlast it; turning the brace on leaves
    // the form as it was.
    if (!on)
        Definition(i).squareBrace = false;
}

// Brings the whole list back to the rules the setters keep, for definitions that were stored
// without going through them.
void SystemWizard::Normalise()
{
    for (int i = 1; i <= StaveCount(); ++i) {
        TStaveDefinition& d = Definition(i);
        // Only staves of one or five lines are allowed here; any other count becomes 5.
        if (d.lines != 1 && d.lines != 5)
            d.lines = 5;
        if (d.bracketToNext) {
            d.bracket = true;
            // The loop runs downwards, so the next stave has its bracket before its own turn
            // comes.
            if (i < StaveCount())
                Definition(i + 1).bracket = true;
        }
        if (!d.bracket)
            d.bracketToNext = false;
        if (!d.brace)
            d.squareBrace = false;
    }
}

// Compares names with case and outer blanks set aside. The first of several equal names wins, and
// 0 means none was found, which is free because numbering starts at 1.
int SystemWizard::FindDefinition(const std::string& name) const
{
    const std::string wanted = UpperTrim(name);
    for (int i = 1; i <= StaveCount(); ++i)
        if (UpperTrim(Definition(i).name) == wanted)
            return i;
    return 0;
}

// An i of 0 puts the new stave at the top, and values out of range are clamped to the nearest end.
void SystemWizard::InsertStaveAfter(int i)
{
    i = std::clamp(i, 0, StaveCount());
    ++insertionCounter;
    TStaveDefinition inserted;
    inserted.name = "Insertion " + std::to_string(insertionCounter);
    if (i >= 1) {
        const TStaveDefinition& above = Definition(i);
        // Inserting inside a linked pair keeps the bracket unbroken: if 2 was linked to 3, then 2
        // now links to the new stave, which links on to the old 2-3 partner.
        inserted.bracketToNext = above.bracketToNext;
        inserted.bracket = above.bracketToNext;
        inserted.barlinesThrough = above.barlinesThrough;
    }
    inserted.barNumbers = i == 0;
    // The vector counts from 0, so offset i is the place just after stave i.
    definitions_.insert(definitions_.begin() + i, inserted);
}

void SystemWizard::DeleteStave(int i)
{
    // The last remaining stave cannot be deleted, and a number out of range is ignored.
    if (StaveCount() > 1 && i >= 1 && i <= StaveCount())
        definitions_.erase(definitions_.begin() + (i - 1));
}

void SystemWizard::ClearLastStaveLinks()
{
    TStaveDefinition& last = Definition(StaveCount());
    last.bracketToNext = false;
    last.brace = false;
    last.squareBrace = false;
    last.barlinesThrough = false;
}

void SystemWizard::TakeSystem(const Score& score, int s)
{
    const StaveRange system = GetStaveGroup(score, s);
    SetStaveCount(system.last - system.first + 1);
    // Definition 1 is the system's first stave: for a system of staves 3 to 5, k = 1 to 3 reads
    // staves 3, 4 and 5.
    for (int k = 1; k <= StaveCount(); ++k)
        PutDefinition(k, StaveDefinitionOf(score.Stave(system.first + k - 1)));
}

// ---------------------------------------------------------------------------

namespace {

// The clef and octave mark of the stave's first Clef; none when it has none.
void TakeFirstClef(const TStave& stave, TStaveDefinition& definition)
{
    definition.clef = ckNone;
    definition.clefOctave = false;
    // Objects count from 1, and the limit keeps the scan inside the array even if nobj is too
    // large.
    for (int i = 1; i <= std::min<int>(stave.nobj, MaxObjects); ++i) {
        const TScoreObject& o = stave.objects[i];
        if (o.type() != otClef)
            continue;
        definition.clef = o.clef.clef;
        // The octave mark is kept for a treble clef only.
        definition.clefOctave = o.clef.clef == ckTreble && o.clef.oct8dn;
        return;
    }
}

} // namespace

TStaveDefinition StaveDefinitionOf(const TStave& stave)
{
    TStaveDefinition definition;
    definition.name = stave.sname.str();
    definition.brace = stave.brace;
    definition.squareBrace = stave.sqbrace;
    definition.bracket = stave.bracket;
    definition.bracketToNext = stave.brackdown;
    definition.barlinesThrough = stave.bthru;
    definition.barNumbers = stave.showbn;
    definition.transposition = stave.xpose;
    definition.patchUp = stave.midiU;
    definition.patchDown = stave.midiD;
    definition.lines = stave.lines;
    TakeFirstClef(stave, definition);
    return definition;
}

int SystemStaveCount(const Score& score, int stave)
{
    const StaveRange system = GetStaveGroup(score, stave);
    return system.last - system.first + 1;
}

std::string StaveNameOrNone(const TStave& stave)
{
    const std::string name = stave.sname.str();
    return name.empty() ? "<no name>" : name;
}

// ---------------------------------------------------------------------------
// A new score's first system

void BuildStartingSystem(Score& score, const FrameSettings& frame, const SystemWizard& wizard, int pageImageWidth)
{
    const int n = wizard.StaveCount();
    // Staves beyond the new count are released while NStaves still holds the old one, which the
    // loop needs.
    for (int s = n + 1; s <= score.NStaves; ++s)
        score.Staves[s].reset();
    score.NStaves = std::uint16_t(n);
    score.PageLayout = frame.DefaultPageRecord;
    score.StaveSize = frame.DefaultStaveSize;
    InitScoreSettingDefaults(score.ScoreSettings, frame.Spacing);
    score.ScoreSettings.fileversion = 601;
    for (int i = 1; i <= n; ++i) {
        const TStaveDefinition& d = wizard.Definition(i);
        TStave& stave = AllocateStave(score, i);
        // Staves are placed 50 apart, so the third lies 100 below the first.
        stave.sy = 63 + StaveGapTable[0] / 2 + 50 * (i - 1);
        stave.minx = 25;
        stave.maxx = std::int16_t(pageImageWidth - 5);
        stave.bracket = d.bracket;
        stave.brackdown = d.bracketToNext;
        stave.brace = d.brace;
        stave.sqbrace = d.squareBrace;
        stave.bthru = d.barlinesThrough;
        // Every stave but the last is joined to the next, which makes them one system.
        stave.join = i < n;
        stave.sname = d.name;
        stave.midiU = d.patchUp;
        stave.midiD = d.patchDown;
        stave.lines = d.lines;
        stave.xpose = std::int8_t(d.transposition);
        stave.showbn = d.barNumbers;
        stave.pagen = 1;
        stave.size = 0;
        stave.invisible = false;
        if (TScoreObject* made = d.clef != ckNone ? AppendObject(stave) : nullptr) {
            TScoreObject& clef = *made;
            clef.typ = otClef;
            clef.x = std::int16_t(stave.minx + 20);
            clef.y = stave.sy;
            clef.clef.clef = d.clef;
            // The octave mark the user chose goes with the clef.
            clef.clef.oct8dn = d.clefOctave && d.clef == ckTreble;
            // The code is worked out from the clef and its octave mark, so both must be set first.
            clef.sy = ClefCode(clef.clef);
        }
        RecalcStaveExtents(score, stave);
    }
}

// ---------------------------------------------------------------------------
// Reading the first system of a file

namespace {

// The definitions of the file's first system: the keys of each stave
// section that the wizard holds, and the first clef among its objects.
std::vector<TStaveDefinition> ReadFirstSystem(Score& score, const FrameSettings& frame, const std::string& fileName)
{
    ScoreTokenReader reader(fileName);
    reader.SkipToToken("fileheader");
    double ppiRatio = 1;
    int version = 0;
    switch (ReadFileHeader(score, reader, ppiRatio, version)) {
    case HeaderRead::Read: break;
    case HeaderRead::Damaged: return {};
    case HeaderRead::Declined: throw Ebadfile(UnreadableText);
    }
    reader.SkipToToken("score");
    std::uint16_t staveCount = 0;
    double staveSize = 0;
    TPageRecord page{};
    // The section is read into a copy, so the score's own settings are not the target.
    TScoreSettings settings = score.ScoreSettings;
    ScoreSectionValues values;
    // A section that fails part way has told the user already.
    if (ReadScoreSection(score, reader, frame, 0, false, false, {&staveCount, &staveSize, &page, &settings}, 0, values) != 0)
        return {};

    std::vector<TStaveDefinition> system;
    auto scratch = std::make_unique<TStave>();
    for (;;) {
        reader.SkipToToken("stave");
        const std::int32_t k = reader.ReadIntToken(0);
        InitStave(*scratch);
        // Set before the section is read, so that a line count in the file can replace it.
        scratch->lines = 5;
        ReadStaveSection(score, reader, *scratch);
        if (k <= 0)
            continue;
        const std::size_t n = std::max(system.size(), std::size_t(k));
        // Numbers skipped in the file are filled with default definitions: if the first section is
        // stave 3, entries 1 and 2 are defaults.
        while (system.size() < n)
            system.push_back(SystemWizard::ResetDefinition(int(system.size()) + 1, frame.Terminology));
        TStaveDefinition& d = system[n - 1];
        // A stave without a name in the file keeps its numbered default.
        if (!scratch->sname.str().empty())
            d.name = scratch->sname.str();
        d.bracket = scratch->bracket;
        d.brace = scratch->brace;
        d.bracketToNext = scratch->brackdown;
        d.barlinesThrough = scratch->bthru;
        d.patchUp = scratch->midiU;
        d.patchDown = scratch->midiD;
        d.transposition = scratch->xpose;
        d.lines = scratch->lines;
        TakeFirstClef(*scratch, d);
        // The system ends at a stave not joined to the next, or at the stave count the score
        // section gave. If the file runs out first, SkipToToken throws and the caller reports it.
        if (!scratch->join || k >= staveCount)
            break;
    }
    return system;
}

} // namespace

// Returns false with the wizard unchanged when the file cannot be used.
bool LoadWizardSource(Score& score, const FrameSettings& frame, SystemWizard& wizard, const std::string& fileName)
{
    if (!BeginsWithTextSignature(fileName)) {
        ErrorBox(NotTextScoreText);
        return false;
    }
    std::vector<TStaveDefinition> system;
    try {
        system = ReadFirstSystem(score, frame, fileName);
    } catch (const Ebadfile&) {
        ShowPlainMessage(UnreadableText);
        return false;
    } catch (const std::system_error&) {
        ShowPlainMessage(UnreadableText);
        return false;
    }
    // An empty list means the reading stopped without throwing, so no further message is shown
    // here.
    if (system.empty())
        return false;
    wizard.SetStaveCount(int(system.size()));
    for (int i = 1; i <= int(system.size()); ++i)
        wizard.PutDefinition(i, system[std::size_t(i - 1)]);
    return true;
}
