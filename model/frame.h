#pragma once

// What the model asks of the program's frame window, and the program-wide
// values the frame keeps for the whole run. The frame installs its
// implementation; without one, every call does nothing and the queries answer
// as for a frame showing page 1.

#include "model/colours.h"
#include "model/program_settings.h"
#include "model/score.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class FrameServices {
public:
    virtual ~FrameServices() = default;
    // The page the score window shows, 1-based.
    virtual std::uint16_t CurrentPage() { return currentPage_; }
    // Shows and selects that page's tab (rebuilding the tabs when the page
    // count changed) and remembers it as the page shown.
    virtual void SetCurrentPage(std::uint16_t page) { currentPage_ = page; }
    virtual void BuildPageTabs(std::uint16_t /*pageCount*/) {}
    // Refreshes the status line for the current stave / the mode text.
    virtual void ShowStaveInfo() {}
    virtual void ShowModeText() {}
    // Where a block copy or move will go (the target modes).
    virtual void ShowCopyTarget() {}
    // A short message in the mode panel, emphasised (on) until the window
    // takes it away again (off).
    virtual void SetStatusFlash(const std::string& /*text*/, bool /*on*/) {}
    virtual void AddToHistoryList(const std::string& /*fileName*/) {}
    // The status field that shows small values such as a curve's angle.
    virtual void SetStatusDefaults(const std::string& /*text*/) {}
    // A message in the status line, in the place of the stave information,
    // until another takes its place; an empty text takes it away.
    virtual void ShowStatusMessage(const std::string& /*text*/) {}

private:
    std::uint16_t currentPage_ = 1;
};

void SetFrame(FrameServices* frame);
FrameServices& Frame();

// Where a tool window was last placed.
struct TWindowBounds {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
};

// A favourite font and what it is for.
struct TFavouriteFont {
    TFont font;
    std::string usedFor;                      // at most 32 characters
};

// Program-wide values kept by the frame. They live in namespace settings so
// that a use reads as one: settings::BackupsOn.
namespace settings {

extern std::uint8_t MeasureUnits;            // 0 inches, 1 millimetres
extern TPageRecord DefaultPageRecord;
extern double DefaultStaveSize;
extern bool BackupsOn;                        // setting "Backups"
extern bool TemplatesOn;                      // setting "Templates"
extern std::string CreatorName;
extern std::string EditionText;
extern std::array<std::uint16_t, 4> ProgramVersion;
extern bool ScoreWindowExists;
extern int ScreenPixelsPerInch;
// The default font of new texts; the score writer's font 0 when the score
// has no bar-number font.
extern TFont DefaultTextFont;
// The template list: one line per template, its title padded or cut to 80
// characters followed by its file name.
extern std::vector<std::string> TemplateList;
// Command lines that an importer queues for the score it opens; the score
// window runs them once after loading and empties the list.
extern std::vector<std::string> MacroCommandList;

// Setting "Spacing" of section Defaults: the spacing new scores start with.
extern std::uint8_t Spacing;
// The tempo words, "Allegro =     140", filled at start-up (LoadTempoWords).
extern std::vector<std::string> TempoWords;

// ---------------------------------------------------------------------------
// Values the frame sets up at start-up

// The folder for the program's own files cannot be written: no automatic
// save is made.
extern bool FolderNotWritable;
extern bool NotationGuidePresent;             // the guide to good notation among the help (model/help.h)
extern bool GifWriterPresent;                 // "DEVER.EXE" beside the program
extern int PictureFormats;                    // 14: BMP 2, PCX 4, GIF 8 (TIFF 16, PNG 32, EPS 64)
extern int SaveFormatCode;                    // what Save As passes to the save dialog
extern int StartPictureMode;                  // 1 centred, 3 tiled
extern std::string VersionText;               // "6.00 beta copy", "6.01a"
extern std::string FileVersionText;           // "6.0.0.1"
extern std::string InternalVersionText;
extern std::string EngineVersionText;
extern std::string LearnedFileText;
// The menu or the middle button left the next key to be swallowed.
extern bool MenuClickedFlag;

// Set while the automatic save file holds a copy of the score window's
// score: the window wrote it, or recovered the score from it. Only then
// does a save of the score, or the window's closing, delete that file, so a
// file left by an earlier run (and not recovered) survives for the next
// start.
extern bool AutoSaveWrittenByWindow;

// ---------------------------------------------------------------------------
// User settings: read at the frame's first activation, written back when it
// closes (model/frame_settings.h). MeasureUnits, DefaultPageRecord,
// DefaultStaveSize, BackupsOn, TemplatesOn, DefaultTextFont and Spacing above
// are settings too; UserLevel, Terminology and DebugOptions are in
// model/score.h and CancelledWarnings in model/messages.h.

// Folders last used (section Startup).
extern std::string FileDirectory;
extern std::string PicDirectory;
extern std::string MidiDirectory;
extern std::string ScanDirectory;

// Remembered places and choices of tool windows and dialogs.
extern int MusicToolbarPosition;
extern std::string MusicToolbarInvisible;     // the hidden buttons
extern TWindowBounds SymbolFormBounds;
extern bool SymbolFormHints;
extern int BlockModeLeft;                     // -1: not placed yet
extern int BlockModeTop;
extern std::uint8_t TransposeExtent;
extern std::int8_t TransposeDistance;
extern std::uint8_t TransposeClef;
extern std::uint8_t NoteAlignExtent;
extern bool FullPlayMenu;
extern int RtfFormWidth;
extern int RtfFormHeight;
extern bool PreviewDetails;
extern bool PreviewMargins;
extern int HairpinMouth;
extern bool HairpinVert;
extern bool NeatenJustify;
extern int NeatenExtent;
extern int LineLegLength;
extern int TimeBarLegLength;                  // first- and second-time bars
extern int TupletBracketLegLength;
extern int DoubleExtent;
extern int PianoExtent;
extern int ReduceType;

// Drawing colours.
extern Colour PaperColour;
extern Colour InkColour;
extern Colour ModnoteColour;
extern Colour PutativeColour;
extern Colour SelectingColour;
extern Colour LineColour;
extern Colour EraseColour;
extern Colour WarningColour;
extern Colour AnchorColour;
extern Colour EditColour;
extern Colour CursorColour;
extern Colour BlockColour;
extern Colour MarkedColour;
extern Colour UniversalColour;
extern Colour ReplicateColour;
extern Colour InvisibleColour;
extern Colour TransposeColour;
extern Colour ImmobileColour;
extern Colour StringsColour;
extern Colour DefaultformColour;
extern Colour GridColour;

// How often the two hints of the score window have been shown (header or
// footer, outside the working area); each stops after 5.
extern std::array<int, 2> HintShowCounts;

// Section Options.
extern std::int32_t UndoDepthSetting;        // the ring's working depth is UndoDepth
extern bool ScrollBarsOn;
extern bool TipsOn;
extern bool SlowScroll;
extern bool AutoBackupOn;
extern bool HardSpaceOn;
extern bool DIBPrinting;
extern bool PrintAlgo2;
extern std::uint8_t PrinterResets;           // re-select the printer on each refresh
extern int BackupInterval;                    // minutes
extern bool ObjectsUnlocked;
extern std::uint8_t ScreenInfoFlags;
extern std::uint8_t AnnotationFlags;          // 255 on, 0 off
extern int ScrollSpeed;
extern bool ABCOn;
extern int CursorThickness;                   // 1, 2 or 3
extern int CursorShape;                       // 0 I-bar, 1 box, 2 X
extern int DefaultLineWidth;
extern int DefaultCurveDepth;
extern bool HintsOff;
extern bool AllClefs;
extern bool FiveStyles;
extern bool ThreeDots;
extern bool NaturalsInKeyChange;
extern bool FastCPU;
extern int EditCursor;
extern bool RulersOn;
extern int SoundSetting;
extern int ExpandSpeed;
extern double NeatenFactor;
extern bool OutlineBlock;
extern int GfxFormat;
extern bool FlatCurves;
extern int AudioClick;
extern std::uint8_t TidyRange;
extern std::int32_t TidyActions;
extern std::uint8_t StyleAdvisorRange;
extern std::int32_t StyleAdvisorActions;
extern std::uint8_t StyleAdvisorOptions;
extern int StartPictureChoice;                // the options dialog's choice; written only

// Section User.
extern int RunCount;                          // runs before this one
extern bool TutorialOpened;
extern std::int64_t PreviousVersion;          // the version of the last run, 0 for none

// Section Defaults: a line-length setting of page layout (read only).
extern int LineLengthSetting;

// The sixteen favourite fonts (slots 1 to 16 at 0 to 15) with what each is
// for, and the bar-number font.
extern std::array<TFavouriteFont, 16> FavouriteFonts;
extern TFont BarNumberFont;

// Section Sound: the play dialog's remembered choices.
extern std::uint8_t SoundVolume;
extern bool SoundStave;
extern int SoundWhat;
extern std::array<std::uint8_t, 20> FavouriteInstruments;
extern int LastPatch;
extern bool UseStave;
extern bool ContinuingPlay;

// Section Printer: the printer chosen in the options dialog (at most 50
// characters; empty for the system's default).
extern std::string ChosenPrinter;

} // namespace settings

// The filter of picture open and save dialogs: a name and a pattern for
// each format of the set, joined by "|" (as the file dialogs take them).
std::string PictureFilterString(int formats = settings::PictureFormats);
// The automatic save file, "AutoSave.SCV" in the program's data folder.
std::string AutoSaveFileName();
// Puts every drawing colour back to its default (tests, a fresh start).
void ResetDrawingColours();
