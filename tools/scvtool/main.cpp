// scvtool: the test driver. Each command lives in its own cmd_*.cpp file and
// is listed in the table below; the ones that draw live in draw/ and run in
// scvtool-draw, so that this program links no Qt.
#include "tools/scvtool/commands.h"

#include "model/frame.h"
#include "platform/paths.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <iterator>
#include <string>

namespace scvtool {
namespace {

// Each row gives a command's name, its arguments, its help text and the function that runs it. A
// null function marks a command that draws: main then hands the whole command line to scvtool-draw
// instead of calling anything here. FindCommand compares names exactly, letter case included, and
// takes the first match, so a second row with the same name would never be reached. The help lists
// the rows in the order they stand here.
const Command kCommands[] = {
    {"glyphs", "OUT.png [FIRST [LAST]]",
     "draw every glyph (or codes FIRST..LAST) at screen size, enlarged, and print size on a stave",
     nullptr},
    {"metrics", "", "print the source of model/symbol_metrics_table.cpp measured from the glyphs",
     RunMetrics},
    {"save", "IN OUT", "load a score file of any kind and write it to OUT through the program's save", RunSave},
    {"decode", "IN", "print the plain lines of a text score file, undoing its line coding", RunDecode},
    {"dump", "IN",
     "load a score file of any kind and print one line per stave and per object, with the program's "
     "own dump of every note",
     RunDump},
    {"load", "FILE",
     "load a score file of any kind as the program does and print its kind, version, staves, objects, pages "
     "and the messages shown",
     RunLoad},
    {"render", "FILE PAGE OUT.png [--print]",
     "load a score file as the score window does and draw page PAGE as the window shows it, or with "
     "--print as the print image a print run makes of it (the area inside the margins, header and footer "
     "bands included, at three times the page image's scale)",
     nullptr},
    {"layout-dump", "FILE",
     "load a score file as the score window does, draw every page and print per page, stave and object its "
     "kind, x, y and the geometry laid out for it (note heads, stems, beam points, curve extents, bar numbers)",
     nullptr},
    {"merge", "SCORE OTHER OUT [--after N | --before N]",
     "load SCORE, merge the staves of OTHER after its last stave (or after or before stave N) as the score "
     "window's merge commands do, paginate and save the result to OUT",
     RunMerge},
    {"print", "FILE OUT.pdf [--pages A-B]",
     "load a score file as the score window does and print it (every page, or pages A to B) through the "
     "program's print run to the virtual printer \"Print to PDF\", writing OUT.pdf",
     nullptr},
    {"neaten", "FILE OUT [--system N]",
     "load a score file as the score window does, neaten every system (or system N only) with the score's "
     "left spacing and proximity and the remembered note spacing, and save the result to OUT",
     RunNeaten},
    {"tidy", "FILE OUT",
     "load a score file as the score window does, remove zero-size objects, turn lines that run leftwards "
     "round, fill empty bars with whole-bar rests, align the start of every system and save the result to OUT",
     RunTidy},
    {"templates", "OUTDIR",
     "build the templates the program ships (piano, voice and piano, SATB choir, string quartet, lead sheet, "
     "Great Highland bagpipe) as the system construction wizard builds a new score's first system, and write "
     "each to OUTDIR through the program's template save",
     RunTemplates},
    {"reflow", "FILE OUT [--density N] [--stave-size INCHES]",
     "load a score file as the score window does, deal its bars out afresh into systems at the reflow "
     "dialog's row whose density is nearest N percent (without --density, the row of the current layout), "
     "answering every question Yes, and save the result to OUT; with --stave-size, as the stave size change "
     "reflows the music: at the new size, into the new width of the page",
     RunReflow},
    {"midi", "FILE OUT.mid [--range stave:N|system:N|page:N|whole] [--play-mode]",
     "load a score file as the score window does and write the MIDI file of the whole score (or of stave N, "
     "system N or page N) as the playback dialog's Save MIDI does, repeats played, with the upbeat offset "
     "(without it, as Play writes its file, with --play-mode), at the tempo the dialog shows as it opens (the "
     "tempo marks when the system the music opens with has one, else the score's fixed tempo)",
     RunMidi},
    {"wav", "FILE OUT.wav",
     "load a score file as the score window does, write the MIDI file of the whole score as Save MIDI does, "
     "and render it with the General MIDI sound font to a 16-bit stereo WAV file (no sound device needed)",
     RunWav},
    {"transpose", "FILE OUT --semitones N | --interval NAME",
     "load a score file as the score window does, transpose the whole score by N semitones (-24 to 24) or by "
     "an interval named as in the Transposing dialog (\"Perfect 5th up\", any letter case), key signatures, "
     "accidentals and transposable chord names respelled and the bars respaced (six sharps chosen over six "
     "flats), and save the result to OUT",
     RunTranspose},
    {"halve", "FILE OUT",
     "load a score file as the score window does, halve the value of every note and rest and double the "
     "denominator of every time signature (common time becomes 4/8, cut time 2/4), and save the result to OUT; "
     "a stave with a time signature over 128 is left as it was",
     RunHalve},
    {"double", "FILE OUT",
     "load a score file as the score window does, double the value of every note and rest (notes that become "
     "crotchets lose their beams) and halve the denominator of every time signature (common time becomes 4/2, "
     "cut time 2/1), and save the result to OUT; a stave with a time signature over 1 or of a single number is "
     "left as it was",
     RunDouble},
    {"check", "FILE [--braced]",
     "load a score file as the score window does and print the bar-length check of the whole score: one line "
     "per bar whose notes do not add up to its time signature (with --braced, braced staves count as one part)",
     RunCheck},
    {"abc-export", "FILE OUT.abc",
     "load a score file as the score window does and write it to OUT.abc as one ABC tune, numbered 1, with the "
     "title, composer, key and unit note length the \"Export to ABC format\" dialog proposes",
     RunAbcExport},
    {"mro", "FILE.mro OUT.scv",
     "build a score from a recognition output file as the scan import does (at 300 dpi, on A4 paper with margins "
     "of half an inch, a reduced stave size taken when the music is too wide) and write it to OUT in the older "
     "format; print its staves, objects, stave size and orientation and the commands the score window would run "
     "after loading it",
     RunMro},
    {"abc-import", "BOOK.abc X OUT.scv | BOOK.abc --all OUTDIR  [--stave-size INCHES]",
     "import tune X of an ABC tune book (the first tune numbered X; 0 for the whole book) as the frame's ABC "
     "import does, at "
     "high density and the stave size the tune viewer proposes (or INCHES), with the settings of a new "
     "installation and texts measured in the fonts the program draws them in; open it as the score window does "
     "(neatened, bagpipe music in the pipes' style) and save it as OUT.scv, the score the program gives; with "
     "--all, every tune of the book (each block that begins with an X: line, whatever its number) into OUTDIR, "
     "each named by its title and made unique, listed as its number and file, a tune not imported named by its "
     "number, title and line; the book is only read",
     RunAbcImport},
    {"parts", "FILE OUTDIR",
     "load a score file as the score window does and extract every part into the folder OUTDIR, one score file "
     "each, named after the score and the part (\"Score (Flute).SCV\"), as the part extraction wizard does with "
     "the choices stored in the score; existing part files are replaced",
     RunParts},
};

// The drawing commands run in scvtool-draw beside this program, which gets
// the same arguments; returns only when it cannot be started.
int RunDrawingCommand(char** argv)
{
    // The string has to outlive the call below. When the start succeeds this process is replaced
    // and nothing here runs on; when it fails, the path is still needed for the message.
    const std::string program = platform::ProgramFolder() + "/scvtool-draw";
    // Only the program name changes. The command name stays at argv[1] and the list keeps its
    // closing null, which execv needs to find its end, so "scvtool render a.scv 2 out.png" arrives
    // as "scvtool-draw render a.scv 2 out.png". The cast only fits the type of argv; execv does
    // not write to the strings.
    argv[0] = const_cast<char*>(program.c_str());
    ::execv(program.c_str(), argv);
    // Reached only after a failed start, since a successful execv does not return. Nothing may be
    // called between the two that could change errno, or the reason printed would be the wrong
    // one.
    std::fprintf(stderr, "scvtool: cannot start %s: %s\n", program.c_str(), std::strerror(errno));
    // Status 1 tells a drawing program that could not be started from the 2 that main gives for a
    // wrong command line.
    return 1;
}

// The caller picks the stream: standard output when help was asked for, the error stream when the
// list follows a mistake, so that a redirected result is not mixed with it.
void PrintHelp(std::FILE* out)
{
    std::fprintf(out, "usage: scvtool COMMAND [ARGS...]\n\ncommands:\n");
    // Two lines for each command, its usage and then its summary indented further. The drawing
    // commands are listed like the others, which is why they have rows here although they run
    // elsewhere.
    for (const Command& c : kCommands)
        std::fprintf(out, "  %s %s\n      %s\n", c.name, c.usage, c.summary);
    // Written by hand because main answers --help before it looks in the table, where it has no
    // row.
    std::fprintf(out, "  --help\n      show this list\n");
}

} // namespace
} // namespace scvtool

// Prepares the settings, deals with a missing command and with a call for help, then looks the
// name up and runs it. The exit status is 0 after help, 2 for a missing or unknown command, 1 when
// the drawing program cannot be started, and otherwise whatever the command returns.
int main(int argc, char** argv)
{
    using namespace scvtool;
    // The settings every command runs on.
    FrameSettings settings;
    // Has to come before a command runs, since the commands take these settings as they are.
    // Nothing done here carries over to scvtool-draw, because execv replaces the memory of this
    // process.
    StartToolProgram(settings);
    // With no argument argv[1] is the null that ends the list, and comparing it as a string below
    // would be undefined, so this test comes first.
    if (argc < 2) {
        PrintHelp(stderr);
        return 2;
    }
    const char* name = argv[1];
    // Help is recognised only in the place of the command: in "scvtool save --help" the word is
    // passed to RunSave as an argument. A table row named "help" could not be reached.
    if (!std::strcmp(name, "--help") || !std::strcmp(name, "-h") || !std::strcmp(name, "help")) {
        PrintHelp(stdout);
        return 0;
    }
    // A command run here gets only what follows its name: "scvtool save a.scv b.scv" passes a.scv
    // and b.scv. With a name alone both ends of the range meet and the list is empty. A drawing
    // command gets argv from its start, as the other program reads the command name itself.
    if (const Command* c = FindCommand(std::begin(kCommands), std::end(kCommands), name))
        return c->run ? c->run(settings, Args(argv + 2, argv + argc)) : RunDrawingCommand(argv);
    // The unknown name is quoted ahead of the list, and all of it goes to the error stream,
    // leaving standard output empty.
    std::fprintf(stderr, "scvtool: unknown command \"%s\"\n\n", name);
    PrintHelp(stderr);
    return 2;
}
