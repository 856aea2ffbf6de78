/*
 * Keeps the program's message texts under fixed numbers and finds them again by number. LoadStr
 * searches the sorted table and hands the text it finds to ShortText; TermId chooses between two
 * numbers by the wording in force, and its result is a number of the kind LoadStr takes. The table
 * is constant and its order is checked while compiling, so no call has to prepare anything first.
 * The one piece of changeable state read here is Terminology.
 */
#include "model/strings.h"

#include "model/score.h"
#include "model/utilities.h"

#include <algorithm>
#include <iterator>

namespace {

// One message: its number and its text. The table is built at compile time from these, so both
// members must remain types that a constant expression can hold; a std::string member would not do
// for a table that lasts as long as the program.
struct StringEntry {
    // The numbers have gaps, as from 105 to 114, so an entry's place cannot be worked out from its
    // id and has to be searched for. Callers know a message only by this number: changing it makes
    // their lookup return an empty string, or another message if the number is taken again.
    int id;
    // Points to a string literal, which lives as long as the program, so nothing has to be freed.
    // Some texts hold placeholders, as in "Staves %d-%d saved as %s" under 820: two integers and
    // then a string. The number, order and kind of the placeholders must stay in step with the
    // values filled in. Blanks at either end belong to the text, as in "Page " under 104, which
    // differs from "page" under 105.
    const char* text;
};

// Kept in ascending order of id.
constexpr StringEntry StringTable[] = {
    {103, "Stave too complex to save all the text."},
    {104, "Page "},
    {105, "page"},
    {114, "Goto Page Number"},
    {115, "Enter page to go to"},
    {128, "%s %d does not exist. Moving to %s %d."},
    {207, "The score has more than simply staves, clefs and key signatures. Are you sure you want to include these in the template?"},
    {212, "Description of use:"},
    {213, " Selecting: %d objects selected."},
    {214, "This would take the note off the paper.\n\nIf you really want to sing at this pitch then move the stave up or down first to create room."},
    {317, "Place this key signature in every stave of the system?"},
    {318, "Place this time signature in every stave of the system?"},
    {319, "Place a 'C major key signature' in every stave in the whole score which hasn't a key signature of its own?"},
    {320, "Stave %d already contains a %s at (or close to) this position.\n\n%s not added."},
    {706, "Abort text mode? Your provisional text will be lost!\n\nAre you sure?"},
    {708, "You have chosen to re-align stems. This may be a dangerous thing to do.\n\nFor instance if you have chords on the stave you may end up with stems going in different directions.\n\nPlease confirm."},
    {713, "I am about to delete this complete stave!\nPlease confirm."},
    {717, "There are no objects enclosed in the box, so this operation has been cancelled.\n\nNote that the \"handles\" of some objects may be a little distance from them. In particular text words have their handles a little to the top and left."},
    {719, "You have chosen the Undo operation. \n\nPlease confirm this action as there is no redo facility to undo your undo."},
    {818, "Score saved as %s"},
    {819, "Stave %d saved as %s"},
    {820, "Staves %d-%d saved as %s"},
    {829, "Template saved as %s"},
    {830, "Scorvane Template"},
    {831, "Please give a description for this template :"},
    {834, "Please note, you have disabled templates being offered on File | New. To reinstate, deselect the No Templates from the Options | Desktop menu."},
    {835, "Description cannot be blank. Please enter correctly."},
    {837, "Template not saved."},
    {840, "Converting file from a format saved by an earlier version of Scorvane"},
    {847, "The guide to good notation is not found on your computer."},
    {848, "In order to handle the number of beams and stem tremulos the stem length of the note has received an automatic increment."},
    {849, "In order to handle the number of beams and stem tremulos the stem length of some notes have received an automatic increment."},
    {902, "File read error in "},
    {904, "Stave too complex to add this object"},
    {905, "Too many points in curve"},
    {906, "Number is impossible, please correct."},
    {917, "You have tried to beam a note back to a previous note.\n\nThere is no previous note with the same stem and size available."},
    {919, "You cannot change the type of a beamed note."},
    {924, "Finish or abandon the provisional object first."},
    {937, "Are you SURE you want to change ALL clefs on these staves?"},
    {940, "One or more curves were incompletely enclosed. These will not be included in the box."},
    {953, "Too many fonts used in this document. Standard font chosen."},
    {957, "No favourite font chosen. Not saved."},
    {971, "File load failed.\n\nFile is not a Scorvane or NoteWorthy 2 file."},
    {972, "This file has been saved by a later version of %s than the one you are running now.\n\nThere is a risk that it may not load correctly.\nDo you wish to try anyway?"},
    {978, "Too many objects on top stave to put a bar line in."},
    {981, "Undo depth exceeded. Cannot undo."},
    {982, "Undo is off: depth set at 0.\n\nCannot undo."},
    {1010, "Cannot split a block over 2 pages while copying."},
    {1015, "You cannot edit a small stave.\n\nMake it larger before editing."},
    {1016, "You cannot create notes on a small stave.\n\nMake it larger (press +) before adding music, then press + to make small again."},
    {1019, "You cannot create objects, or in any way alter a cue stave.\n\nMake it larger before adding music (press +), then small again (+ again)."},
    {1021, "Cannot load NoteWorthy files into this program."},
    {1040, "Are you sure you want to clear all the history list?\n\n(That's the list of recently-used files on your File menu)"},
    {1042, "All files on the history list are still available.\n\nNo action taken"},
    {1043, "The following files on the history list have been moved or deleted:\n\n"},
    {1044, "\n\nShall I delete these file(s) from the list?"},
    {1045, "There are no files in the history list.\n\nNo action taken."},
    {1050, "This is not the working area.\n\nYour %s working area is %s the red line.\n\nThe cursor changes shape to remind you."},
    {1051, "The only operation you can do on a header or footer is to select Text Mode and place text."},
    {1055, "... and would you like me to change all uses of this font in the current score to your selection?"},
    {1058, "Selecting is not allowed at the moment because editing of objects is not allowed. To allow editing press F10, or press the \"Padlock\" shortcut or choose Mode | Unlock for editing from the menu."},
    {1060, "Too many objects are on the top line of this stave."},
    {1061, "Unable to save the barline."},
    {1062, "A warning: you cannot create items nor edit them when the stave is small sized.\n\nTurn it back to large to do this.\n\nThe keystroke '+' toggles the stave size between large and small."},
    {1063, "You have pressed a key to put a brace between this stave and the next.\n\nIt needs to be joined to the next stave first.\n\nFirst press Ctrl+[ to join to the next."},
    {1064, "You have pressed a key to put a bracket between this stave and the next.\n\nIt needs to be joined to the next stave first.\n\nFirst press Ctrl+[ to join to the next."},
    {1065, "You have chosen not to see this message again.\n\nBut you can resurrect it with Options | Reinstate warnings."},
    {1066, "The note of a chord nearest the beam is the one which holds the beaming. If you want to break this beam then select that note before breaking the beam."},
    {1071, "Duplicated objects have been found in this score and deleted.\n\nDo you wish to see a detailed report?"},
    {1072, "Was the playback as you expected? If not, remember that the correct playback is crucially dependent on the correct alignment of notes and rests. See \nHelp | Problems with Playback\nfor further details."},
    {1076, "You are about to neaten the notes in EVERY system in the piece. After doing this you should check the layout carefully.\n\nYou can always undo if not suitable."},
    {1077, "You are about to neaten the notes in EVERY system on this page. After doing this you should check the layout carefully.\n\nYou can always undo if not suitable."},
    {1079, "%s There are %d barlines which have their numbers 'forced' to be a particular value in the range of staves to be renumbered.\n\nDo you want to have these re-numbered sequentially now?"},
    {1080, "There are 'Lyric' (W:)fields in this ABC file. This version of Scorvane does not support Lyrics."},
    {1081, "There are 'Parts' (V:) fields in this ABC file. This version of Scorvane does not support Parts."},
    {1083, "The stave width and position will have the same width as the system you are on now. If you want the same as the one above then put the mouse on the system above and choose System>Insert sytem Below."},
    {1084, "The stave width and position will have the same width as the system you are on now. If you want the same as the one below then put the mouse on the system below and choose System>Insert sytem Above."},
    {1086, "I am about to delete this complete system!\nPlease confirm."},
    {1090, "If you are trying to enter a quarter tone accidental then you must first enable quartertones on this score.\n\nGo to Options>Configure>Score and tick \"allow \xbc tones\""},
    {1092, "Warning: current stave is not top of system. On playback only tempo markings for top stave are used."},
    {1093, "Warning: current staff is not top of system. On playback only tempo markings for top staff are used."},
    {1099, "There %s only %s on the next page. This is not enough to take these objects which spread over %d staves.\n\nBlock move abandoned."},
    {1103, "Changing the attributes here might render the playback different from the printed sheet."},
    {1104, "There is an better way to insert more staves in the middle of a system, via System>System Construction Wizard.\nDo you want to continue with this way?"},
    {1105, "If you are happy with the position you can now press the spacebar to complete this %s and move on.\n\nOtherwise press Esc to abort, or move the it first."},
    {1106, "You have successfully upgraded your Scorvane system to the new HTML help. \n\nIf you would like me to delete the old Help file and so save 16Mb of disk space then select OK, otherwise Cancel."},
    {2131, " Selecting: 1 object selected."},
    {6300, "Larghissimo =  40"},
    {6301, "Larghissimo =  40"},
    {6302, "Adadissimo =   40"},
    {6303, "Lentissimo =   40"},
    {6304, "Largo =        50"},
    {6305, "Lento =        50"},
    {6306, "Adagio =       50"},
    {6307, "Larghetto =    55"},
    {6308, "Adagietto =    55"},
    {6309, "Andante =      60"},
    {6310, "Andantino =    72"},
    {6311, "Moderato =     84"},
    {6312, "Allegretto =  100"},
    {6313, "Allegro =     140"},
    {6314, "Vivace =      150"},
    {6315, "Vivo =        150"},
    {6316, "Presto =      180"},
    {6317, "Allegrissimo= 208"},
    {6318, "Vivacissimo = 208"},
    {6319, "Prestissimo = 220"},
    {6320, "Very slow   = 40"},
    {6321, "Slow        = 50"},
    {6322, "Fast        =120"},
    {6323, "Quick       =120"},
    {6324, "Tres lent   = 40"},
    {6325, "Un peu lent = 55"},
    {6326, "Allant      = 72"},
    {6327, "Modere      = 84"},
    {6328, "Anime       =120"},
    {6329, "Vif         =150"},
    {6330, "Vite        =150"},
    {6331, "Tres vif    =208"},
    {6332, "Sehr langsam= 40"},
    {6333, "Ganz langsam= 40"},
    {6334, "Langsam     = 50"},
    {6335, "Breit       = 50"},
    {6336, "Etwas langsam=55"},
    {6337, "Massig      = 84"},
    {6338, "Gehend      = 60"},
    {6339, "Etwas bewegt=100"},
    {6340, "Bewegt      =140"},
    {6341, "Schnell     =140"},
    {6342, "Lebhaft     =150"},
    {6343, "Eilig       =150"},
    {6344, "Ganz schnell=208"},
    {6345, "Ganz lebhaft=208"},
    {9711, "File cannot be found: %s"},
    {9712, "File has wrong attributes: %s"},
    {9713, "File has zero size: %s"},
    {9714, "File has impossible size: %s"},
    {9716, "File is not a valid Scorvane file: %s"},
    {9717, "File cannot be opened: %s"},
    {9721, "This file has been saved by a later version of %s than the one you are running now.\n\nIt should be fine to read it but newer features saved in the later version will be missing.\nDo you wish to read it anyway?"},
    {10811, "There are 'Parts' (P:) fields in this ABC file. This version of Scorvane does not support Parts."},
};

// Compares each entry with the one before it. The test is strict, so it refuses not only a number
// out of place but also one used twice: 103, 104, 105 passes, while 103, 105, 104 and 103, 104,
// 104 both fail. Being constexpr, it can run inside the static_assert below and costs nothing
// while the program runs.
constexpr bool InIdOrder()
{
    // Starts at the second entry because each step looks back at i - 1. Checking neighbours is
    // enough: if every pair ascends, the whole table does.
    for (std::size_t i = 1; i < std::size(StringTable); ++i)
        if (StringTable[i - 1].id >= StringTable[i].id)
            return false;
    return true;
}
// Stops the build when an entry is added in the wrong place. The binary search in LoadStr depends
// on this order; in an unsorted table it could pass by an entry that is there and return an empty
// string for a valid number, with no other sign of the mistake.
static_assert(InIdOrder(), "string table entries must be in ascending order of id");

} // namespace

// Returns the text for the number as a string of the caller's own, with any placeholders still
// unfilled. An unknown number is no error: it gives an empty string, so a caller that must tell a
// missing message from a present one has to test for that.
std::string LoadStr(int id)
{
    // Finds the first entry whose id is not below the wanted one, halving the range at each step.
    // That is the entry itself when the number exists and otherwise the next higher one: 104 leads
    // to "Page ", while 106 leads to the entry 114.
    auto entry = std::lower_bound(std::begin(StringTable), std::end(StringTable), id,
                                  [](const StringEntry& e, int wanted) { return e.id < wanted; });
    // The end must be tested first, since a number above the last id, such as 20000, leaves entry
    // past the table, where nothing may be read. The second test turns away a number that falls in
    // a gap: for 106 the entry found has id 114, so the result is empty.
    if (entry == std::end(StringTable) || entry->id != id)
        return {};
    // Each text that is found goes through ShortText, so a change to that function reaches all
    // messages loaded here.
    return ShortText(entry->text);
}

// For messages that exist in two wordings under two numbers, such as 1092 with "stave" and 1093
// with "staff": TermId(1092, 1093) gives 1093 when Terminology is 1 and 1092 otherwise. The
// arguments are in the order British, American; swapping them exchanges the wordings without any
// error. Neither number is checked against the table.
int TermId(int britishId, int americanId)
{
    // Terminology is read at each call, so a changed setting shows from the next call on, while a
    // number stored earlier keeps the old wording. Any value other than 1 counts as British.
    return Terminology == 1 ? americanId : britishId;
}
