// scvtool templates: build the templates the program ships with the system
// construction wizard's starting system and write each through the
// program's template save.
#include "tools/scvtool/commands.h"
#include "tools/scvtool/score_tool.h"

#include "files/score_writer.h"
#include "files/system_wizard.h"
#include "model/frame.h"
#include "model/primitives.h"
#include "model/score.h"
#include "model/stave_moves.h"
#include "model/stave_scans.h"
#include "model/utilities.h"

#include <cstdio>
#include <filesystem>
#include <functional>

namespace scvtool {
namespace {

namespace fs = std::filesystem;

// General MIDI programs, 1-based as the instrument list counts them.
constexpr int AcousticGrandPiano = 1;
constexpr int Violin = 41;
constexpr int Viola = 42;
constexpr int Cello = 43;
constexpr int ChoirAahs = 53;
constexpr int VoiceOohs = 54;
constexpr int BagPipe = 110;

struct ShippedTemplate {
    const char* fileName;
    const char* description;
    std::function<void(SystemWizard&)> build;
    bool bagpipe = false;
    // How much lower the first system stands than a new score's, for what
    // the template's music carries above it.
    int roomAbove = 0;
};

// A line of chord names over a melody that reaches two ledger lines above
// the stave stands some 80 pixels higher than the stave's own reach (the
// notes over the stave, the 20 pixels chord names keep above the highest
// note and a line of their text). The first system of a lead sheet comes
// down by that, so that a title above its chord names has the room a title
// has above the first stave of the other templates.
constexpr int ChordNameLineRoom = 80;

void Stave(SystemWizard& w, int i, const char* name, std::uint8_t clef, int patch, bool octave = false)
{
    TStaveDefinition& d = w.Definition(i);
    d.name = name;
    d.clef = clef;
    d.clefOctave = octave;
    d.patchUp = d.patchDown = std::uint8_t(patch);
}

// A piano's pair of staves from stave i, joined by a brace and bar lines.
void PianoPair(SystemWizard& w, int i)
{
    Stave(w, i, "Piano R.H.", ckTreble, AcousticGrandPiano);
    Stave(w, i + 1, "Piano L.H.", ckBass, AcousticGrandPiano);
    w.SetBrace(i, true);
    w.Definition(i).barlinesThrough = true;
}

// Staves first..last under one bracket.
void Bracket(SystemWizard& w, int first, int last)
{
    for (int i = first; i < last; ++i)
        w.SetBracketToNext(i, true);
}

const ShippedTemplate Shipped[] = {
    {"Piano.SVT", "Piano",
     [](SystemWizard& w) {
         w.SetStaveCount(2);
         PianoPair(w, 1);
     }},
    {"Voice and piano.SVT", "Voice and piano",
     [](SystemWizard& w) {
         w.SetStaveCount(3);
         Stave(w, 1, "Voice", ckTreble, VoiceOohs);
         PianoPair(w, 2);
     }},
    {"SATB choir.SVT", "SATB choir",
     [](SystemWizard& w) {
         w.SetStaveCount(4);
         Stave(w, 1, "Soprano", ckTreble, ChoirAahs);
         Stave(w, 2, "Alto", ckTreble, ChoirAahs);
         Stave(w, 3, "Tenor", ckTreble, ChoirAahs, true);
         Stave(w, 4, "Bass", ckBass, ChoirAahs);
         Bracket(w, 1, 4);
     }},
    {"String quartet.SVT", "String quartet",
     [](SystemWizard& w) {
         w.SetStaveCount(4);
         Stave(w, 1, "Violin I", ckTreble, Violin);
         Stave(w, 2, "Violin II", ckTreble, Violin);
         Stave(w, 3, "Viola", ckAlto, Viola);
         Stave(w, 4, "Cello", ckBass, Cello);
         Bracket(w, 1, 4);
         for (int i = 1; i < 4; ++i)
             w.Definition(i).barlinesThrough = true;
     }},
    {"Lead sheet.SVT", "Lead sheet",
     [](SystemWizard& w) { Stave(w, 1, "Melody", ckTreble, AcousticGrandPiano); }, false, ChordNameLineRoom},
    {"Bagpipe.SVT", "Scottish pipes (Great Highland bagpipe)",
     [](SystemWizard& w) {
         Stave(w, 1, "Bagpipe", ckTreble, BagPipe);
         w.Definition(1).transposition = 1;
     },
     true},
};

bool WriteShipped(const ShippedTemplate& shipped, FrameSettings& settings, const fs::path& folder, ToolBoxes& boxes)
{
    Score score;
    EditSession session;
    SystemWizard wizard(settings.Terminology);
    shipped.build(wizard);
    for (int i = 1; i <= wizard.StaveCount(); ++i)
        wizard.Definition(i).barNumbers = i == 1;
    wizard.Normalise();
    const TPageRecord& page = settings.DefaultPageRecord;
    const int width = int(RoundHalfEven((page.width - page.leftMargin - page.rightMargin) * 32 / settings.DefaultStaveSize));
    BuildStartingSystem(score, settings, wizard, width);
    // Spread out as a new score's first system is: 100 pixels apart, 80
    // below a braced stave.
    for (int s = 2; s <= score.NStaves; ++s) {
        score.Stave(s).sy = score.Stave(s - 1).sy + (score.Stave(s - 1).brace ? 80 : 100);
        if (score.Stave(s).nobj >= 1)
            score.Stave(s).objects[1].y = score.Stave(s).sy;
        RecalcStaveExtents(score, score.Stave(s));
    }
    for (int s = 1; s <= score.NStaves; ++s)
        MoveStaveBy(score, s, shipped.roomAbove);
    score.ScoreSettings.bagpipe = shipped.bagpipe;
    // Pipe music plays in the pipes' tuning, as Format for bagpipe music
    // sets it.
    if (shipped.bagpipe)
        score.ScoreSettings.temperament = BagpipeTemperament;
    score.ScoreSettings.startpage = 1;
    score.ScoreSettings.neaten1 = 1;
    score.ScoreSettings.barNumberFont = settings.BarNumberFont;

    const std::string path = (folder / shipped.fileName).string();
    boxes.boxes().AnswerText(shipped.description);
    std::string error;
    if (WriteScoreFile(score, session, settings, path, 1, score.NStaves, -1, true, false, error) != ScoreWriteResult::Written) {
        std::fprintf(stderr, "scvtool: %s: not written %s\n", path.c_str(), error.c_str());
        return false;
    }
    std::printf("%s\n", path.c_str());
    return true;
}

} // namespace

int RunTemplates(FrameSettings& settings, const Args& args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: scvtool templates OUTDIR\n");
        return 2;
    }
    std::error_code ec;
    fs::create_directories(args[0], ec);
    // The page and stave size of new scores outside North America.
    settings.DefaultPageRecord = TPageRecord{8.268, 11.693, 0.5, 0.5, 0.5, 0.5, 0, 0, 0, 0, 0};
    settings.DefaultStaveSize = 0.27;
    ToolBoxes boxes;
    int failed = 0;
    for (const ShippedTemplate& shipped : Shipped)
        failed += WriteShipped(shipped, settings, args[0], boxes) ? 0 : 1;
    return failed == 0 ? 0 : 1;
}

} // namespace scvtool
