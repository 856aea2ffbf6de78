#pragma once

// What the model asks of the program's frame window, and the settings the
// frame keeps for the whole run (FrameSettings). The frame installs its
// implementation; without one, every call does nothing.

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
    // The score window shows that page (1-based; 0 for none) of a score of
    // pageCount pages: the page tabs follow.
    virtual void PageShown(std::uint16_t /*page*/, std::uint16_t /*pageCount*/) {}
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
};

void SetFrame(FrameServices* frame);
FrameServices& Frame();

// The resolution the page image and the text measures work at, and that a
// score file records as its "screenppi".
inline constexpr int ScreenPixelsPerInch = 96;

// The length of a tuplet bracket's legs until the user sets another.
inline constexpr int StandardTupletLegLength = 16;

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

// Everything the frame keeps for the whole run: the user settings it reads
// at its first activation and writes back when it closes (each bound to one
// row of ProgramSettings, model/frame_settings.h), the values it sets up at
// start-up and the few it keeps while the program runs. The frame owns the
// one value the program runs on; whatever reads it is handed it, and a
// change goes through the frame. A test builds its own.
struct FrameSettings : ProgramOptions {
    // Section Form: the frame window's own place, size and colour.
    bool maximised = true;
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;
    bool randomColour = false;
    Colour colour = 0xA66A62;
    // The frame's open dialog's filter (Options/Infilter).
    int openFilterIndex = 2;
    // First visible line of the tutorial pane (User/Tutorbookmark).
    int tutorialBookmark = 0;
    // Recently used score files, newest first, at most 9 (section Files).
    std::vector<std::string> history;
    // The file last opened from the frame; it goes back to the top of the
    // history when the settings are written.
    std::string lastFileName;

    std::uint8_t MeasureUnits = 0;            // 0 inches, 1 millimetres
    TPageRecord DefaultPageRecord;
    double DefaultStaveSize = 0;
    bool BackupsOn = true;                        // setting "Backups"
    bool TemplatesOn = true;                      // setting "Templates"
    std::string CreatorName;
    std::string EditionText;
    std::array<std::uint16_t, 4> ProgramVersion = {6, 0, 0, 1};
    bool ScoreWindowExists = false;
    // The default font of new texts; the score writer's font 0 when the score
    // has no bar-number font.
    TFont DefaultTextFont{"Arial", 12, 0, 1};
    // The template list: one line per template, its title padded or cut to 80
    // characters followed by its file name.
    std::vector<std::string> TemplateList;
    // Command lines that an importer queues for the score it opens; the score
    // window runs them once after loading and empties the list.
    std::vector<std::string> MacroCommandList;

    // Setting "Spacing" of section Defaults: the spacing new scores start with.
    std::uint8_t Spacing = 3;

    // ---------------------------------------------------------------------------
    // Values the frame sets up at start-up

    // The folder for the program's own files cannot be written: no automatic
    // save is made.
    bool FolderNotWritable = false;
    bool GifWriterPresent = false;                 // "DEVER.EXE" beside the program
    int SaveFormatCode = 2;                    // what Save As passes to the save dialog
    int StartPictureMode = 1;                  // 1 centred, 3 tiled
    std::string VersionText;               // "6.00 beta copy", "6.01a"
    std::string FileVersionText;           // "6.0.0.1"
    std::string InternalVersionText;
    std::string EngineVersionText;
    std::string LearnedFileText;
    // The menu or the middle button left the next key to be swallowed.
    bool MenuClickedFlag = false;

    // ---------------------------------------------------------------------------
    // User settings: read at the frame's first activation, written back when it
    // closes (model/frame_settings.h). MeasureUnits, DefaultPageRecord,
    // DefaultStaveSize, BackupsOn, TemplatesOn, DefaultTextFont and Spacing above
    // are settings too, and so are the DebugOptions, the UserLevel, the
    // CancelledWarnings and the Terminology (ProgramOptions).

    // Folders last used (section Startup).
    std::string FileDirectory;
    std::string PicDirectory;
    std::string MidiDirectory;
    std::string ScanDirectory;

    // Remembered places and choices of tool windows and dialogs.
    int MusicToolbarPosition = 0;
    std::string MusicToolbarInvisible;     // the hidden buttons
    TWindowBounds SymbolFormBounds;
    bool SymbolFormHints = true;
    // The palette's "More than one", as the user left it in this run.
    bool SymbolFormMany = false;
    int BlockModeLeft = -1;                     // -1: not placed yet
    int BlockModeTop = -1;
    std::uint8_t TransposeExtent = 1;
    std::int8_t TransposeDistance = 0;
    std::uint8_t TransposeClef = 0;
    std::uint8_t NoteAlignExtent = 1;
    bool FullPlayMenu = true;
    int RtfFormWidth = 350;
    int RtfFormHeight = 450;
    bool PreviewDetails = true;
    bool PreviewMargins = true;
    int HairpinMouth = 16;
    bool HairpinVert = false;
    bool NeatenJustify = false;
    int NeatenExtent = 0;
    int LineLegLength = 15;
    int TimeBarLegLength = 16;                  // first- and second-time bars
    int TupletBracketLegLength = StandardTupletLegLength;
    int DoubleExtent = 1;
    int PianoExtent = 1;
    int ReduceType = 0;

    // Drawing colours.
    Colour PaperColour = 0xFFFFFF;
    Colour InkColour = 0;
    Colour ModnoteColour = 0xFF8080;
    Colour PutativeColour = 0x808080;
    Colour SelectingColour = 0xFF0000;
    Colour LineColour = 0x008000;
    Colour EraseColour = 0xAAD7D3;
    Colour WarningColour = 0x0080FF;
    Colour AnchorColour = 0x808080;
    Colour EditColour = 0x0000FF;
    Colour CursorColour = 0xFF0000;
    Colour BlockColour = 0x80FF00;
    Colour MarkedColour = 0xFF0000;
    Colour UniversalColour = 0xC00000;
    Colour ReplicateColour = 0x368C1E;
    Colour InvisibleColour = 0xFF00FF;
    Colour TransposeColour = 0x008000;
    Colour ImmobileColour = 0x1A16A0;
    Colour StringsColour = 0xFF00FF;
    Colour DefaultformColour = 0xC8FFFF;
    Colour GridColour = 0x00FFFF;

    // How often the two hints of the score window have been shown (header or
    // footer, outside the working area); each stops after 5.
    std::array<int, 2> HintShowCounts = {0, 0};

    // Section Options.
    std::int32_t UndoDepthSetting = INT32_MAX;        // the ring's working depth is UndoDepth
    bool ScrollBarsOn = false;
    bool TipsOn = true;
    bool SlowScroll = true;
    bool AutoBackupOn = true;
    bool HardSpaceOn = true;
    bool DIBPrinting = true;
    bool PrintAlgo2 = true;
    std::uint8_t PrinterResets = 0;           // re-select the printer on each refresh
    int BackupInterval = 10;                    // minutes
    bool ObjectsUnlocked = true;
    std::uint8_t ScreenInfoFlags = 255;
    std::uint8_t AnnotationFlags = 255;          // 255 on, 0 off
    int ScrollSpeed = 10;
    bool ABCOn = false;
    int CursorThickness = 2;                   // 1, 2 or 3
    int CursorShape = 0;                       // 0 I-bar, 1 box, 2 X
    int DefaultLineWidth = 1;
    int DefaultCurveDepth = 2;
    bool HintsOff = false;
    bool AllClefs = true;
    bool FiveStyles = true;
    bool ThreeDots = true;
    bool NaturalsInKeyChange = true;
    bool FastCPU = false;
    int EditCursor = 6;
    bool RulersOn = false;
    int SoundSetting = 0;
    int ExpandSpeed = 4;
    double NeatenFactor = 0.5;
    bool OutlineBlock = true;
    int GfxFormat = 1;
    bool FlatCurves = true;
    int AudioClick = 1;
    std::uint8_t TidyRange = 1;
    std::int32_t TidyActions = INT32_MAX;
    std::uint8_t StyleAdvisorRange = 1;
    std::int32_t StyleAdvisorActions = INT32_MAX;
    std::uint8_t StyleAdvisorOptions = 3;
    int StartPictureChoice = 0;                // the options dialog's choice; written only

    // Section User.
    int RunCount = 0;                          // runs before this one
    bool TutorialOpened = false;
    std::int64_t PreviousVersion = 0;          // the version of the last run, 0 for none

    // Section Defaults: a line-length setting of page layout (read only).
    int LineLengthSetting = 80;

    // The sixteen favourite fonts (slots 1 to 16 at 0 to 15) with what each is
    // for, and the bar-number font.
    std::array<TFavouriteFont, 16> FavouriteFonts;
    TFont BarNumberFont{"Times New Roman", 9, fsItalic, 1};

    // Section Sound: the play dialog's remembered choices.
    std::uint8_t SoundVolume = 127;
    bool SoundStave = false;
    int SoundWhat = 0;
    std::array<std::uint8_t, 20> FavouriteInstruments{};
    int LastPatch = 1;
    bool UseStave = false;
    bool ContinuingPlay = false;

    // Section Printer: the printer chosen in the options dialog (at most 50
    // characters; empty for the system's default).
    std::string ChosenPrinter;
};

// The filter of picture open and save dialogs: a name and a pattern for
// each format of the set, joined by "|" (as the file dialogs take them).
std::string PictureFilterString(int formats);
