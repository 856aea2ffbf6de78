/*
 * Moves the program's settings between FrameSettings and the stored sections and keys.
 * ProgramSettings builds a table whose rows tie a section and key to a field and its default, and
 * TransferSettings runs one pass over it: at the frame's creation, at start or at close. The rows
 * refer to the fields of the frame they were built for, so a table must not outlive that frame;
 * the callers here build one for a single pass and drop it. Lists such as the history and the
 * instruments have their own conversions to and from text. The rest supplies default pages and
 * fonts and the version number.
 */
#include "model/frame_settings.h"

#include "model/cp1252.h"
#include "model/debug_options.h"
#include "model/font_text.h"
#include "model/frame.h"
#include "model/messages.h"
#include "model/score.h"
#include "model/settings.h"
#include "model/utilities.h"
#include "platform/files.h"
#include "platform/gui_hooks.h"
#include "platform/paths.h"
#include "platform/system_info.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t FolderTextLength = 144;
// The same limit that TFavouriteFont states for its usedFor text.
constexpr std::size_t FontTitleLength = 32;
constexpr std::size_t PrinterNameLength = 50;
// Also the number of keys in the Files section, "1" to "9", so reading, writing and AddToHistory
// share one limit.
constexpr std::size_t HistoryLength = 9;

std::string Number(int n)
{
    return std::to_string(n);
}

// Only a to z change. Bytes outside ASCII stay as they are, so two file names that differ in the
// case of an accented letter count as different.
std::string UpperAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return text;
}

bool SameTextIgnoringCase(const std::string& a, const std::string& b)
{
    return UpperAscii(a) == UpperAscii(b);
}

std::uint8_t ResolveTerminology(std::int64_t stored, bool northAmerican)
{
    // The test comes before the value is narrowed to a byte; a stored 256 would otherwise turn
    // into 0 and pass for a choice. The result is 0 or 1 whatever was stored.
    if (stored == 0 || stored == 1)
        return std::uint8_t(stored);
    // 2, and anything the table cannot index, follows the locale.
    return northAmerican ? 1 : 0;
}

// A remembered folder; an empty one, or one that no longer exists, becomes
// its stand-in.
TTextAccess FolderOf(std::string& folder, const std::string& standIn)
{
    return {[&folder] { return folder; },
            [&folder, standIn](const std::string& stored) {
                std::error_code ec;
                folder = stored.empty() || !fs::is_directory(fs::path(stored), ec) ? standIn : stored;
            }};
}

// The history list, newest first; empty entries are skipped. The file last
// opened goes back to the top before the list is written.
void ReadHistory(FrameSettings& frame)
{
    // Cleared first, so that reading a second time does not list the files twice.
    frame.history.clear();
    for (std::size_t i = 1; i <= HistoryLength; ++i) {
        // Keys count from 1. A gap closes up: with only "1" and "3" filled, the two names become
        // the first and second entries.
        std::string entry = ReadSettingString("Files", Number(int(i)), "");
        if (!entry.empty())
            frame.history.push_back(entry);
    }
    // Nothing has been opened in this run yet, so WriteHistory has no file to put back on top
    // until AddToHistory notes one.
    frame.lastFileName.clear();
}

void WriteHistory(FrameSettings& frame)
{
    // Going through AddToHistory keeps its rules on duplicates and length. If the file is still at
    // the top, that call leaves the list unchanged.
    if (!frame.lastFileName.empty())
        AddToHistory(frame, frame.lastFileName);
    for (std::size_t i = 0; i < frame.history.size() && i < HistoryLength; ++i)
        WriteSettingString("Files", Number(int(i + 1)), frame.history[i]);
}

// Appends five rows for each slot: size, name, style, character set and purpose. Keys carry the
// slot number from 1, while the array counts from 0, so "Size1" belongs to FavouriteFonts[0].
void AddFavouriteFontRows(FrameSettings& frame, std::vector<TSettingRow>& rows)
{
    for (int slot = 1; slot <= int(frame.FavouriteFonts.size()); ++slot) {
        const TFavouriteFont standard = DefaultFavouriteFont(slot);
        const std::string n = Number(slot);
        TFavouriteFont& favourite = frame.FavouriteFonts[std::size_t(slot - 1)];
        // A reference to the frame's own slot. The conditions below capture it and run only during
        // the transfer, long after this pass of the loop; a local copy would be gone by then.
        TFont& font = favourite.font;
        // Only slots with a font are kept.
        const auto used = [&font] { return font.size != 0; };
        rows.push_back(IntegerRow("FavouriteFonts", "Size" + n, font.size, standard.font.size).WriteIf(used));
        // The mark goes on the first slot's first row alone, because erasing the section at a
        // later row would lose the slots already written.
        if (slot == 1)
            rows.back().ErasesSection();
        rows.push_back(ScoreTextRow("FavouriteFonts", "Name" + n, TextOf(font.name), standard.font.name).WriteIf(used));
        rows.push_back(StyleRow("FavouriteFonts", "Style" + n, NumberOf(font.style), standard.font.style).WriteIf(used));
        // Set 1 is also the default for reading, so leaving it out of the section loses nothing.
        rows.push_back(IntegerRow("FavouriteFonts", "Charset" + n, font.charset, 1)
                           .WriteIf([&font] { return font.size != 0 && font.charset != 1; }));
        rows.push_back(ScoreTextRow("FavouriteFonts", "Usedfor" + n, TextOf(favourite.usedFor), standard.usedFor)
                           .CutTo(FontTitleLength)
                           .EmptyReadsDefault()
                           .WriteIf(used));
    }
}

} // namespace

// ---------------------------------------------------------------------------

std::vector<TSettingRow> ProgramSettings(FrameSettings& frame, const TSettingsEnvironment& environment,
                                         std::int64_t programVersion, bool creating)
{
    const bool northAmerican = environment.northAmerican;
    const std::string& temp = environment.tempFolder;
    // The frame's place is kept only when it is not maximised. When the
    // frame is created its size is read whatever it is, with the defaults
    // by which the start picture is chosen.
    const auto placed = [&frame] { return !frame.maximised; };
    std::function<bool()> sized = placed;
    // An empty function means no condition, so at creation the size is read even for a maximised
    // frame. Writing keeps its condition in either case.
    if (creating)
        sized = nullptr;
    // Needed for the state and size of the frame, which are read twice: at creation, to open the
    // window, and again at start, when the environment gives other defaults.
    const unsigned early = ReadAtCreation | ReadAtStart | WrittenAtClose;

    // Maximised stands first because the conditions on the rows after it look at frame.maximised
    // when they are called, not when the table is built. The default size is 640 x 480 at
    // creation; later a 1920 x 1080 screen gives 1795 x 930. Page measures are kept in thousandths
    // of an inch, so a width of 8.5 is stored as 8500 and the limits 4000 and 12000 mean 4 and 12
    // inches.
    std::vector<TSettingRow> rows = {
        BooleanRow("Form", "Maximised", frame.maximised, true).Passes(early).ErasesSection(),
        IntegerRow("Form", "Left", frame.left, 0).Only(placed),
        IntegerRow("Form", "Top", frame.top, 0).Only(placed),
        IntegerRow("Form", "Width", frame.width, creating ? 640 : environment.screenWidth - 125)
            .Passes(early).ReadIf(sized).WriteIf(placed),
        IntegerRow("Form", "Height", frame.height, creating ? 480 : environment.screenHeight - 150)
            .Passes(early).ReadIf(sized).WriteIf(placed),
        BooleanRow("Form", "Randomcolour", frame.randomColour, false).Passes(ReadAtCreation | WrittenAtClose),
        IntegerRow("Form", "Colour", frame.colour, 0xA66A62).Passes(ReadAtCreation | WrittenAtClose),

        // The score folder starts where the user keeps documents: the
        // temporary folder holds no scores of theirs.
        TextRow("Startup", "FileDirectory",
                FolderOf(frame.FileDirectory, environment.documentsFolder.empty() ? temp : environment.documentsFolder), "")
            .CutTo(FolderTextLength),
        TextRow("Startup", "PicDirectory", FolderOf(frame.PicDirectory, temp), temp).CutTo(FolderTextLength),
        TextRow("Startup", "MidiDirectory", FolderOf(frame.MidiDirectory, temp), temp).CutTo(FolderTextLength),
        TextRow("Startup", "ScanDirectory", FolderOf(frame.ScanDirectory, temp), temp).CutTo(FolderTextLength),

        IntegerRow("Musicform", "Toolbarposition", frame.MusicToolbarPosition, 0),
        TextRow("Musicform", "Invisible", TextOf(frame.MusicToolbarInvisible), ""),
        // No size yet: the palette first opens at the size that shows every
        // symbol.
        IntegerRow("Symbolform", "Width", frame.SymbolFormBounds.width, 0),
        IntegerRow("Symbolform", "Height", frame.SymbolFormBounds.height, 0),
        IntegerRow("Symbolform", "Left", frame.SymbolFormBounds.left, (environment.screenWidth - 600) / 2),
        IntegerRow("Symbolform", "Top", frame.SymbolFormBounds.top, (environment.screenHeight - 440) / 2),
        BooleanRow("Symbolform", "Hints", frame.SymbolFormHints, true),
        IntegerRow("BlockModeform", "Left", frame.BlockModeLeft, -1),
        IntegerRow("BlockModeform", "Top", frame.BlockModeTop, -1),
        IntegerRow("TransposeForm", "Extent", frame.TransposeExtent, 1),
        IntegerRow("TransposeForm", "Distance", frame.TransposeDistance, 0),
        IntegerRow("TransposeForm", "Clef", frame.TransposeClef, 0),
        IntegerRow("NoteAlignForm", "Extent", frame.NoteAlignExtent, 1),
        BooleanRow("Playmenu", "Full", frame.FullPlayMenu, true),

        IntegerRow("Page", "Stave", ThousandthsOf(frame.DefaultStaveSize), int(StartingStaveSize * 1000 + 0.5)).Clamp(100, 1000),
        IntegerRow("Page", "Width", ThousandthsOf(frame.DefaultPageRecord.width), DefaultPageWidth(northAmerican))
            .Clamp(4000, 12000),
        IntegerRow("Page", "Length", ThousandthsOf(frame.DefaultPageRecord.height), DefaultPageLength(northAmerican))
            .Clamp(3000, 24000),
        IntegerRow("Page", "Top", ThousandthsOf(frame.DefaultPageRecord.topMargin), 500),
        IntegerRow("Page", "Left", ThousandthsOf(frame.DefaultPageRecord.leftMargin), 500),
        IntegerRow("Page", "Right", ThousandthsOf(frame.DefaultPageRecord.rightMargin), 500),
        IntegerRow("Page", "Bottom", ThousandthsOf(frame.DefaultPageRecord.bottomMargin), 500),
        IntegerRow("Page", "Gutter", ThousandthsOf(frame.DefaultPageRecord.gutter), 0),
        IntegerRow("Page", "Header", ThousandthsOf(frame.DefaultPageRecord.headerMargin), 0),
        IntegerRow("Page", "Footer", ThousandthsOf(frame.DefaultPageRecord.footerMargin), 0),
        BooleanRow("Page", "Facing", frame.DefaultPageRecord.facing, false),
        BooleanRow("Page", "Orientation", frame.DefaultPageRecord.landscape, false),

        ScoreTextRow("Defaultfont", "Name", TextOf(frame.DefaultTextFont.name), "Times New Roman"),
        IntegerRow("Defaultfont", "Size", frame.DefaultTextFont.size, 12).Clamp(4, 100),
        StyleRow("Defaultfont", "Style", NumberOf(frame.DefaultTextFont.style), 0),
        IntegerRow("Defaultfont", "Charset", frame.DefaultTextFont.charset, 1),
    };
    // Appends to the rows so far, so the favourites follow the default font and precede the
    // bar-number font.
    AddFavouriteFontRows(frame, rows);

    // Some of these rows do not store the field as it stands. Units is true for inches, where
    // MeasureUnits is 0. Runs reads the number as it is but writes one more: a stored 4 makes
    // RunCount 4, and 5 is written at close. Version reads into PreviousVersion but writes the
    // programVersion argument, so the two never mix and a caller that only reads can pass 0.
    const std::vector<TSettingRow> rest = {
        ScoreTextRow("Barfont", "Name", TextOf(frame.BarNumberFont.name), "Times New Roman"),
        IntegerRow("Barfont", "Size", frame.BarNumberFont.size, 9),
        StyleRow("Barfont", "Style", NumberOf(frame.BarNumberFont.style), fsItalic),
        IntegerRow("Defaults", "Spacing", frame.Spacing, 3).Clamp(1, 5),
        IntegerRow("Defaults", "LCL", frame.LineLengthSetting, 80).ReadOnly(),

        IntegerRow("Options", "Undo", frame.UndoDepthSetting, INT32_MAX),
        BooleanRow("Options", "Units", {[&frame] { return std::int64_t(frame.MeasureUnits == 0); },
                                        [&frame](std::int64_t inches) { frame.MeasureUnits = inches ? 0 : 1; }},
                   true),
        BooleanRow("Options", "Scrollbars", frame.ScrollBarsOn, false),
        BooleanRow("Options", "Tips", frame.TipsOn, true),
        IntegerRow("Options", "Infilter", frame.openFilterIndex, 2),
        BooleanRow("Options", "Slowscroll", frame.SlowScroll, true),
        BooleanRow("Options", "Backups", frame.BackupsOn, true),
        BooleanRow("Options", "Autobackup", frame.AutoBackupOn, true),
        BooleanRow("Options", "Hardspace", frame.HardSpaceOn, true),
        BooleanRow("Options", "DIB", frame.DIBPrinting, true),
        BooleanRow("Options", "PrintAlgo2", frame.PrintAlgo2, true),
        BooleanRow("Options", "PrinterResets", frame.PrinterResets, false),
        IntegerRow("Options", "Backupinterval", frame.BackupInterval, 10),
        BooleanRow("Options", "Lock", frame.ObjectsUnlocked, true),
        // Drawing's flags and the options dialog's annotation switch start
        // alike; the switch is what is kept.
        IntegerRow("Options", "Screeninfo", {[&frame] { return std::int64_t(frame.AnnotationFlags); },
                                             [&frame](std::int64_t flags) {
                                                 // Both fields take the same value here, but only
                                                 // AnnotationFlags is written back, so a change made
                                                 // to ScreenInfoFlags alone during the run is not
                                                 // kept. The row's limits of 0 and 255 match the
                                                 // byte.
                                                 frame.ScreenInfoFlags = std::uint8_t(flags);
                                                 frame.AnnotationFlags = frame.ScreenInfoFlags;
                                             }},
                   255)
            .Clamp(0, 255),
        IntegerRow("Options", "Scrollspeed", frame.ScrollSpeed, 10),
        BooleanRow("Options", "ABC", frame.ABCOn, false),
        IntegerRow("Options", "Cursorthickness", frame.CursorThickness, 2),
        IntegerRow("Options", "Cursortype", frame.CursorShape, 0),
        IntegerRow("Options", "Linewidth", frame.DefaultLineWidth, 1),
        IntegerRow("Options", "Curvedepth", frame.DefaultCurveDepth, 2),
        BooleanRow("Options", "HintsOff", frame.HintsOff, false).ReadOnly(),
        BooleanRow("Options", "CClef", frame.AllClefs, true),
        BooleanRow("Options", "5styles", frame.FiveStyles, true),
        BooleanRow("Options", "3-Dot", frame.ThreeDots, true),
        BooleanRow("Options", "NaturalsInKeyChange", frame.NaturalsInKeyChange, true),
        BooleanRow("Options", "FastCPU", frame.FastCPU, false),
        BooleanRow("Options", "Templates", frame.TemplatesOn, true),
        IntegerRow("Options", "EditCursor", frame.EditCursor, 6),
        BooleanRow("Options", "Ruler", frame.RulersOn, false),
        IntegerRow("Options", "Sound", frame.SoundSetting, 0),
        IntegerRow("Options", "Expandspeed", frame.ExpandSpeed, 4).ReadOnly(),
        IntegerRow("Options", "Neatenfactor", ThousandthsOf(frame.NeatenFactor), 500),
        // The block band is an outline unless the user asks for it filled:
        // a filled band shows the notes under it in its own colours.
        BooleanRow("Options", "Outlineblock", frame.OutlineBlock, true),
        IntegerRow("Options", "Gfxformat", frame.GfxFormat, 1),
        BooleanRow("Options", "Flatcurves", frame.FlatCurves, true),
        IntegerRow("Options", "Audio", frame.AudioClick, 1),
        IntegerRow("Options", "Tidyrange", frame.TidyRange, 1),
        IntegerRow("Options", "Tidyactions", frame.TidyActions, INT32_MAX),
        IntegerRow("Options", "StyleAdvisorRange", frame.StyleAdvisorRange, 1),
        IntegerRow("Options", "StyleAdvisorActions", frame.StyleAdvisorActions, INT32_MAX),
        IntegerRow("Options", "StyleAdvisorOptions", frame.StyleAdvisorOptions, 3),
        // Stored as chosen; 2 (the default) follows the locale, and what is
        // written back is the resolved choice.
        IntegerRow("Options", "Language", {[&frame] { return std::int64_t(frame.Terminology); },
                                           [&frame, northAmerican](std::int64_t stored) {
                                               // Resolved while reading, so Terminology holds 0 or
                                               // 1 from here on. Once that has been written at
                                               // close, a later change of locale no longer alters
                                               // the wording.
                                               frame.Terminology = ResolveTerminology(stored, northAmerican);
                                           }},
                   2),
        IntegerRow("Options", "Startpic", frame.StartPictureChoice, 0).WriteOnly(),

        IntegerRow("RTFform", "Width", frame.RtfFormWidth, 350),
        IntegerRow("RTFform", "Height", frame.RtfFormHeight, 450),

        ColourRow("Colours", "Paper", NumberOf(frame.PaperColour), 0xFFFFFF),
        ColourRow("Colours", "Ink", NumberOf(frame.InkColour), 0),
        ColourRow("Colours", "Modnote", NumberOf(frame.ModnoteColour), 0xFF8080),
        ColourRow("Colours", "Putative", NumberOf(frame.PutativeColour), 0x808080),
        ColourRow("Colours", "Selecting", NumberOf(frame.SelectingColour), 0xFF0000),
        ColourRow("Colours", "Line", NumberOf(frame.LineColour), 0x008000).ReadOnly(),
        ColourRow("Colours", "Erase", NumberOf(frame.EraseColour), 0xAAD7D3).ReadOnly(),
        ColourRow("Colours", "Warning", NumberOf(frame.WarningColour), 0x0080FF),
        ColourRow("Colours", "Anchor", NumberOf(frame.AnchorColour), 0x808080).ReadOnly(),
        ColourRow("Colours", "Edit", NumberOf(frame.EditColour), 0x0000FF),
        ColourRow("Colours", "Cursor", NumberOf(frame.CursorColour), 0xFF0000),
        ColourRow("Colours", "Block", NumberOf(frame.BlockColour), 0x80FF00),
        ColourRow("Colours", "Marked", NumberOf(frame.MarkedColour), 0xFF0000),
        ColourRow("Colours", "Universal", NumberOf(frame.UniversalColour), 0xC00000),
        ColourRow("Colours", "Replicate", NumberOf(frame.ReplicateColour), 0x368C1E),
        ColourRow("Colours", "Invisible", NumberOf(frame.InvisibleColour), 0xFF00FF),
        ColourRow("Colours", "Transpose", NumberOf(frame.TransposeColour), 0x008000),
        ColourRow("Colours", "Immobile", NumberOf(frame.ImmobileColour), 0x1A16A0),
        ColourRow("Colours", "Strings", NumberOf(frame.StringsColour), 0xFF00FF).ReadOnly(),
        ColourRow("Colours", "Defaultform", NumberOf(frame.DefaultformColour), 0xC8FFFF).ReadOnly(),
        ColourRow("Colours", "Grid", NumberOf(frame.GridColour), 0x00FFFF).ReadOnly(),

        BooleanRow("Preview", "Details", frame.PreviewDetails, true),
        BooleanRow("Preview", "Margins", frame.PreviewMargins, true),
        IntegerRow("Hairpinform", "Mouth", frame.HairpinMouth, 16),
        BooleanRow("Hairpinform", "Vert", frame.HairpinVert, false),
        BooleanRow("Neatenform", "Justify", frame.NeatenJustify, false),
        IntegerRow("Neatenform", "Extent", frame.NeatenExtent, 0),
        IntegerRow("Legform", "LegLength", frame.LineLegLength, 15),
        IntegerRow("Legform", "12barLegLength", frame.TimeBarLegLength, 16),
        IntegerRow("Legform", "Tupletleglength", frame.TupletBracketLegLength, 16),
        IntegerRow("Requestform", "Doubleextent", frame.DoubleExtent, 1),
        IntegerRow("Requestform", "Pianoextent", frame.PianoExtent, 1),
        IntegerRow("Requestform", "Reducetype", frame.ReduceType, 0),
        IntegerRow("Warnings", "1", frame.HintShowCounts[0], 0),
        IntegerRow("Warnings", "2", frame.HintShowCounts[1], 0),

        // The section is kept only while an option is set.
        CustomRow("Debug", "Options", [&frame] { ReadDebugOptions(frame); }, [&frame] { WriteDebugOptions(frame); }),

        IntegerRow("User", "Level", frame.UserLevel, 1),
        // What is kept counts this run too.
        IntegerRow("User", "Runs", {[&frame] { return std::int64_t(frame.RunCount) + 1; },
                                    [&frame](std::int64_t runs) { frame.RunCount = int(runs); }},
                   0),
        BooleanRow("User", "Tutorial", frame.TutorialOpened, false),
        IntegerRow("User", "Tutorbookmark", frame.tutorialBookmark, 0),
        // Boring1 to Boring3.
        CustomRow("User", "Boring", [&frame] { ReadCancelledWarnings(frame.CancelledWarnings); },
                  [&frame] { WriteCancelledWarnings(frame.CancelledWarnings); }),
        Int64Row("User", "Version", {[programVersion] { return programVersion; },
                                     [&frame](std::int64_t version) { frame.PreviousVersion = version; }},
                 0)
            .Passes(ReadAtCreation | WrittenAtClose),

        IntegerRow("Sound", "Volume", frame.SoundVolume, 127),
        BooleanRow("Sound", "Stave", frame.SoundStave, false),
        IntegerRow("Sound", "What", frame.SoundWhat, 0),
        TextRow("Sound", "Favourites",
                {[&frame] { return InstrumentListText({frame.FavouriteInstruments.begin(), frame.FavouriteInstruments.end()}); },
                 [&frame](const std::string& text) {
                     // Asking for as many entries as the array has makes the copy below fill it
                     // exactly, whatever the length of the stored text. The default text holds 15
                     // pairs, so with it the last five of the 20 entries are 0.
                     std::vector<std::uint8_t> instruments = ParseInstrumentList(text, frame.FavouriteInstruments.size());
                     std::copy(instruments.begin(), instruments.end(), frame.FavouriteInstruments.begin());
                 }},
                "014A4C3107196E48351413392F4642"),
        IntegerRow("Sound", "Lastpatch", frame.LastPatch, 1),
        BooleanRow("Sound", "Usestave", frame.UseStave, false),
        BooleanRow("Sound", "Continuing", frame.ContinuingPlay, false),

        // "1" to "9".
        CustomRow("Files", "1", [&frame] { ReadHistory(frame); }, [&frame] { WriteHistory(frame); }).ErasesSection(),

        TextRow("Printer", "Default", TextOf(frame.ChosenPrinter), "").CutTo(PrinterNameLength),
    };
    // Copying the rows does no harm to their bindings: the lambdas in each copy still refer to the
    // same frame.
    rows.insert(rows.end(), rest.begin(), rest.end());
    return rows;
}

// Collects what the defaults depend on: screen size, locale and folders. ProgramSettings takes
// these from its argument and does not ask the platform for them, so a caller can pass fixed
// values and get the same defaults on any machine.
TSettingsEnvironment CurrentSettingsEnvironment()
{
    TSettingsEnvironment environment;
    platform::ScreenInfo screen = platform::CurrentScreen();
    environment.screenWidth = screen.width;
    environment.screenHeight = screen.height;
    environment.northAmerican = platform::IsNorthAmericanLocale();
    environment.tempFolder = platform::GetTempDir();
    environment.documentsFolder = platform::DocumentsFolder();
    return environment;
}

// In thousandths of an inch, as the Page rows store it: 8500 is the 8.5 inches of US Letter, 8270
// the 8.27 inches (210 mm) of A4.
int DefaultPageWidth(bool northAmerican)
{
    return northAmerican ? 8500 : 8270;
}

// The matching heights, 11 inches for Letter and 11.69 inches (297 mm) for A4. Change width and
// height together, or the default page is neither size.
int DefaultPageLength(bool northAmerican)
{
    return northAmerican ? 11000 : 11690;
}

TPageRecord StartingPageRecord(bool northAmerican)
{
    TPageRecord page{};
    // The divisor is a double on purpose: 8270 / 1000.0 is 8.27, while integer division would cut
    // it to 8.
    page.width = DefaultPageWidth(northAmerican) / 1000.0;
    page.height = DefaultPageLength(northAmerican) / 1000.0;
    page.topMargin = page.bottomMargin = 0.5;
    page.leftMargin = page.rightMargin = 0.5;
    return page;
}

TPageRecord DefaultOrStartingPage(const FrameSettings& frame)
{
    const TPageRecord& page = frame.DefaultPageRecord;
    // Both sizes must be positive; otherwise the whole record is replaced, margins included, and
    // not just the missing side. The false argument makes the replacement A4 in every locale.
    return page.width > 0 && page.height > 0 ? page : StartingPageRecord(false);
}

void ReadFrameCreationSettings(FrameSettings& frame)
{
    // An empty environment is enough, because with creating set the rows marked ReadAtCreation
    // have constant defaults. Version 0 does no harm either, as this pass reads the version and
    // does not write it.
    TransferSettings(ProgramSettings(frame, {}, 0, true), ReadAtCreation);
}

void ReadAllSettings(FrameSettings& frame, const TSettingsEnvironment& environment)
{
    TransferSettings(ProgramSettings(frame, environment, 0, false), ReadAtStart);
    // The Barfont section has no row for the character set, so it is put back to 1 after each full
    // reading.
    frame.BarNumberFont.charset = 1;
}

void SaveAllSettings(FrameSettings& frame)
{
    // The functions that fetch values for writing look at the frame and not at the environment, so
    // an empty one will do. The version passed here is what the next run reads as PreviousVersion.
    // The frame is not const because writing the history may reorder it.
    TransferSettings(ProgramSettings(frame, {}, ProgramFileVersion(frame), false), WrittenAtClose);
    // Everything goes to disk at once.
    FlushSettings();
}

std::int64_t ProgramFileVersion(const FrameSettings& frame)
{
    std::uint64_t version = 0;
    // Each part takes 16 bits, the first one highest: 6, 0, 0, 1 gives 0x0006000000000001, so a
    // later version compares as the larger number. The sum is built unsigned and converted once at
    // the end.
    for (std::uint16_t part : frame.ProgramVersion)
        version = (version << 16) | part;
    return std::int64_t(version);
}

void AddToHistory(FrameSettings& frame, const std::string& fileName)
{
    // Done before the checks below, so opening any file on a fixed drive changes the score folder,
    // even one that the history does not take.
    if (platform::IsFixedDrive(fileName))
        frame.FileDirectory = fs::path(fileName).parent_path().string();
    std::vector<std::string>& list = frame.history;
    // Already the newest entry: the list keeps its order and lastFileName is left alone.
    if (!list.empty() && SameTextIgnoringCase(list.front(), fileName))
        return;
    // Only score files are listed, with the extension in any case: "tune.scv" goes on, while
    // "tune.mid" changes at most the folder.
    if (UpperAscii(fs::path(fileName).extension().string()) != ".SCV")
        return;
    // Removing the older entry first keeps each file in the list once: A, B, C with "b" added
    // becomes b, A, C, in the new spelling. Because entries shift here, fileName must not refer to
    // an element of the history itself; lastFileName, which WriteHistory passes, is a separate
    // string.
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::string& entry) { return SameTextIgnoringCase(entry, fileName); }),
               list.end());
    list.insert(list.begin(), fileName);
    // A tenth entry pushes out the oldest, which is at the end.
    if (list.size() > HistoryLength)
        list.resize(HistoryLength);
    frame.lastFileName = fileName;
}

void SetLastFileEdited(const std::string& fileName)
{
    // Written by itself, outside the ProgramSettings table, so none of the passes reads it or
    // writes it again at close.
    WriteProgramSetting("LastFileEdited", fileName);
}

TFavouriteFont DefaultFavouriteFont(int slot)
{
    TFavouriteFont favourite;
    // The starting point for every slot; the cases below change only what differs. Slot 5, which
    // has no case, stays Times New Roman at 12 points for "Font 5".
    favourite.font = {"Times New Roman", 12, 0, 1};
    favourite.usedFor = "Font " + Number(slot);
    switch (slot) {
    case 1:
        favourite.font.size = 30;
        // ImportTitleFont looks for this very name, so with the standard fonts an imported title
        // takes 30 points and not its fallback of 24. No slot is called "Composer" here, so
        // composer lines use the fallback until the user names a slot that way.
        favourite.usedFor = "Title";
        break;
    case 2:
        favourite.font.size = 14;
        favourite.usedFor = "Attributions";
        break;
    case 3:
        // Only the style is set, so the typeface and the 12 points remain from above. Slots 4, 9
        // and 10 replace the whole font instead.
        favourite.font.style = fsBold;
        favourite.usedFor = "Tempo instructions";
        break;
    case 4:
        favourite.font = {"Arial", 16, 0, 1};
        favourite.usedFor = "Instrument name";
        break;
    case 8:
        favourite.usedFor = "Lyrics";
        break;
    case 9:
        favourite.font = {"Arial", 14, 0, 1};
        favourite.usedFor = "Chordal symbols";
        break;
    case 10:
        favourite.font = {"Arial", 10, 0, 1};
        favourite.usedFor = "Fingerings";
        break;
    case 11:
        favourite.font.style = fsBold | fsItalic;
        favourite.usedFor = "Bold Italic";
        break;
    default:
        break;
    }
    return favourite;
}

std::vector<std::uint8_t> ParseInstrumentList(const std::string& text, std::size_t count)
{
    std::vector<std::uint8_t> instruments(count, 0);
    // Entry i comes from characters 2i and 2i + 1. Requiring the second one to exist drops an odd
    // digit at the end: "014A4" with count 3 gives 1, 74, 0. Text beyond count pairs is ignored.
    for (std::size_t i = 0; i < count && 2 * i + 1 < text.size(); ++i) {
        int high = TryHexDigitValue(text[2 * i]), low = TryHexDigitValue(text[2 * i + 1]);
        // A pair with a character that is no hex digit leaves its entry at 0, and the pairs after
        // it keep their places.
        if (high >= 0 && low >= 0)
            instruments[i] = std::uint8_t(high * 16 + low);
    }
    return instruments;
}

// The reverse of ParseInstrumentList, which relies on two digits for each entry.
std::string InstrumentListText(const std::vector<std::uint8_t>& instruments)
{
    std::string text;
    for (std::uint8_t instrument : instruments) {
        char digits[3];
        // The padding matters: 7 must become "07", or every later pair would be read one character
        // off. A byte needs at most two digits, so with the closing null it fits the three
        // characters.
        std::snprintf(digits, sizeof digits, "%02X", unsigned(instrument));
        text += digits;
    }
    return text;
}
