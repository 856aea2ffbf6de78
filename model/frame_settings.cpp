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
#include "platform/system_info.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr std::size_t FolderTextLength = 144;
constexpr std::size_t FontTitleLength = 32;
constexpr std::size_t PrinterNameLength = 50;
constexpr std::size_t HistoryLength = 9;

std::string Number(int n)
{
    return std::to_string(n);
}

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

// A remembered folder; one that no longer exists becomes the temporary
// folder.
std::string ReadFolder(const std::string& name, const std::string& defaultText,
                       const TSettingsEnvironment& environment)
{
    std::string folder = ReadSettingString("Startup", name, defaultText).substr(0, FolderTextLength);
    std::error_code ec;
    if (folder.empty() || !fs::is_directory(fs::path(folder), ec))
        return environment.tempFolder;
    return folder;
}

Colour ReadColour(const std::string& name, Colour defaultColour)
{
    return Colour(ReadSettingInteger("Colours", name, std::int32_t(defaultColour)));
}

void WriteColour(const std::string& name, Colour colour)
{
    char text[16];
    std::snprintf(text, sizeof text, "$%06X", unsigned(colour));
    WriteSettingString("Colours", name, text);
}

double ReadInches(const std::string& section, const std::string& name, std::int32_t defaultValue,
                  std::int32_t min = INT32_MIN, std::int32_t max = INT32_MAX)
{
    return ReadIntegerClamped(section, name, defaultValue, min, max) / 1000.0;
}

void WriteInches(const std::string& section, const std::string& name, double inches)
{
    WriteSettingInteger(section, name, std::int32_t(RoundHalfEven(inches * 1000)));
}

// Font names and titles are score texts (the code page); the store holds
// UTF-8.
std::string ReadScoreText(const std::string& section, const std::string& name, const std::string& defaultText)
{
    return Utf8ToCp1252(ReadSettingString(section, name, Cp1252ToUtf8(defaultText)));
}

void WriteScoreText(const std::string& section, const std::string& name, const std::string& text)
{
    WriteSettingString(section, name, Cp1252ToUtf8(text));
}

std::uint8_t ReadStyle(const std::string& section, const std::string& name, std::uint8_t defaultStyle)
{
    return LettersToFontStyle(ReadSettingString(section, name, FontStyleLetters(defaultStyle)));
}

std::uint8_t ResolveTerminology(int stored, bool northAmerican)
{
    if (stored == 0 || stored == 1)
        return std::uint8_t(stored);
    // 2, and anything the table cannot index, follows the locale.
    return northAmerican ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Reading, section by section

void ReadFormPlacement(TFrameSettings& frame, const TSettingsEnvironment& environment)
{
    frame.maximised = ReadSettingBool("Form", "Maximised", true);
    frame.left = 0;
    frame.top = 0;
    frame.width = environment.screenWidth - 125;
    frame.height = environment.screenHeight - 150;
    if (!frame.maximised) {
        frame.left = ReadSettingInteger("Form", "Left", frame.left);
        frame.top = ReadSettingInteger("Form", "Top", frame.top);
        frame.width = ReadSettingInteger("Form", "Width", frame.width);
        frame.height = ReadSettingInteger("Form", "Height", frame.height);
    }
}

void ReadToolWindows(const TSettingsEnvironment& environment)
{
    MusicToolbarPosition = ReadSettingInteger("Musicform", "Toolbarposition", 0);
    MusicToolbarInvisible = ReadSettingString("Musicform", "Invisible", "");
    SymbolFormBounds.width = ReadSettingInteger("Symbolform", "Width", 600);
    SymbolFormBounds.height = ReadSettingInteger("Symbolform", "Height", 440);
    SymbolFormBounds.left = ReadSettingInteger("Symbolform", "Left", (environment.screenWidth - 600) / 2);
    SymbolFormBounds.top = ReadSettingInteger("Symbolform", "Top", (environment.screenHeight - 440) / 2);
    SymbolFormHints = ReadSettingBool("Symbolform", "Hints", true);
    BlockModeLeft = ReadSettingInteger("BlockModeform", "Left", -1);
    BlockModeTop = ReadSettingInteger("BlockModeform", "Top", -1);
    TransposeExtent = std::uint8_t(ReadSettingInteger("TransposeForm", "Extent", 1));
    TransposeDistance = std::int8_t(ReadSettingInteger("TransposeForm", "Distance", 0));
    TransposeClef = std::uint8_t(ReadSettingInteger("TransposeForm", "Clef", 0));
    NoteAlignExtent = std::uint8_t(ReadSettingInteger("NoteAlignForm", "Extent", 1));
    FullPlayMenu = ReadSettingBool("Playmenu", "Full", true);
}

void ReadColours()
{
    PaperColour = ReadColour("Paper", 0xFFFFFF);
    InkColour = ReadColour("Ink", 0);
    ModnoteColour = ReadColour("Modnote", 0xFF8080);
    PutativeColour = ReadColour("Putative", 0x808080);
    SelectingColour = ReadColour("Selecting", 0xFF0000);
    LineColour = ReadColour("Line", 0x008000);
    EraseColour = ReadColour("Erase", 0xAAD7D3);
    WarningColour = ReadColour("Warning", 0x0080FF);
    AnchorColour = ReadColour("Anchor", 0x808080);
    EditColour = ReadColour("Edit", 0x0000FF);
    CursorColour = ReadColour("Cursor", 0xFF0000);
    BlockColour = ReadColour("Block", 0x80FF00);
    MarkedColour = ReadColour("Marked", 0xFF0000);
    UniversalColour = ReadColour("Universal", 0xC00000);
    ReplicateColour = ReadColour("Replicate", 0x368C1E);
    InvisibleColour = ReadColour("Invisible", 0xFF00FF);
    TransposeColour = ReadColour("Transpose", 0x008000);
    ImmobileColour = ReadColour("Immobile", 0x1A16A0);
    StringsColour = ReadColour("Strings", 0xFF00FF);
    DefaultformColour = ReadColour("Defaultform", 0xC8FFFF);
    GridColour = ReadColour("Grid", 0x00FFFF);
}

void ReadPage(const TSettingsEnvironment& environment)
{
    DefaultStaveSize = ReadInches("Page", "Stave", 270, 100, 1000);
    TPageRecord& page = DefaultPageRecord;
    page.width = ReadInches("Page", "Width", DefaultPageWidth(environment.northAmerican), 4000, 12000);
    page.height = ReadInches("Page", "Length", DefaultPageLength(environment.northAmerican), 3000, 24000);
    page.topMargin = ReadInches("Page", "Top", 500);
    page.leftMargin = ReadInches("Page", "Left", 500);
    page.rightMargin = ReadInches("Page", "Right", 500);
    page.bottomMargin = ReadInches("Page", "Bottom", 500);
    page.gutter = ReadInches("Page", "Gutter", 0);
    page.headerMargin = ReadInches("Page", "Header", 0);
    page.footerMargin = ReadInches("Page", "Footer", 0);
    page.facing = ReadSettingBool("Page", "Facing", false);
    page.landscape = ReadSettingBool("Page", "Orientation", false);
}

void ReadOptions(TFrameSettings& frame)
{
    UndoDepthSetting = ReadSettingInteger("Options", "Undo", INT32_MAX);
    MeasureUnits = ReadSettingBool("Options", "Units", true) ? 0 : 1;
    ScrollBarsOn = ReadSettingBool("Options", "Scrollbars", false);
    TipsOn = ReadSettingBool("Options", "Tips", true);
    frame.openFilterIndex = ReadSettingInteger("Options", "Infilter", 2);
    SlowScroll = ReadSettingBool("Options", "Slowscroll", true);
    BackupsOn = ReadSettingBool("Options", "Backups", true);
    AutoBackupOn = ReadSettingBool("Options", "Autobackup", true);
    HardSpaceOn = ReadSettingBool("Options", "Hardspace", true);
    DIBPrinting = ReadSettingBool("Options", "DIB", true);
    PrintAlgo2 = ReadSettingBool("Options", "PrintAlgo2", true);
    PrinterResets = ReadSettingBool("Options", "PrinterResets", false) ? 1 : 0;
    BackupInterval = ReadSettingInteger("Options", "Backupinterval", 10);
    ObjectsUnlocked = ReadSettingBool("Options", "Lock", true);
    ScreenInfoFlags = std::uint8_t(ReadIntegerClamped("Options", "Screeninfo", 255, 0, 255));
    AnnotationFlags = ScreenInfoFlags;
    ScrollSpeed = ReadSettingInteger("Options", "Scrollspeed", 10);
    ABCOn = ReadSettingBool("Options", "ABC", false);
    CursorThickness = ReadSettingInteger("Options", "Cursorthickness", 2);
    CursorShape = ReadSettingInteger("Options", "Cursortype", 0);
    DefaultLineWidth = ReadSettingInteger("Options", "Linewidth", 1);
    DefaultCurveDepth = ReadSettingInteger("Options", "Curvedepth", 2);
    HintsOff = ReadSettingBool("Options", "HintsOff", false);
    AllClefs = ReadSettingBool("Options", "CClef", true);
    FiveStyles = ReadSettingBool("Options", "5styles", true);
    ThreeDots = ReadSettingBool("Options", "3-Dot", true);
    NaturalsInKeyChange = ReadSettingBool("Options", "NaturalsInKeyChange", true);
    FastCPU = ReadSettingBool("Options", "FastCPU", false);
    TemplatesOn = ReadSettingBool("Options", "Templates", true);
    EditCursor = ReadSettingInteger("Options", "EditCursor", 6);
    RulersOn = ReadSettingBool("Options", "Ruler", false);
    SoundSetting = ReadSettingInteger("Options", "Sound", 0);
    ExpandSpeed = ReadSettingInteger("Options", "Expandspeed", 4);
    NeatenFactor = ReadSettingInteger("Options", "Neatenfactor", 500) / 1000.0;
    OutlineBlock = ReadSettingBool("Options", "Outlineblock", false);
    GfxFormat = ReadSettingInteger("Options", "Gfxformat", 1);
    FlatCurves = ReadSettingBool("Options", "Flatcurves", true);
    AudioClick = ReadSettingInteger("Options", "Audio", 1);
    TidyRange = std::uint8_t(ReadSettingInteger("Options", "Tidyrange", 1));
    TidyActions = ReadSettingInteger("Options", "Tidyactions", INT32_MAX);
    StyleAdvisorRange = std::uint8_t(ReadSettingInteger("Options", "StyleAdvisorRange", 1));
    StyleAdvisorActions = ReadSettingInteger("Options", "StyleAdvisorActions", INT32_MAX);
    StyleAdvisorOptions = std::uint8_t(ReadSettingInteger("Options", "StyleAdvisorOptions", 3));
}

void ReadFonts()
{
    DefaultTextFont.name = ReadScoreText("Defaultfont", "Name", "Times New Roman");
    DefaultTextFont.size = ReadIntegerClamped("Defaultfont", "Size", 12, 4, 100);
    DefaultTextFont.style = ReadStyle("Defaultfont", "Style", 0);
    DefaultTextFont.charset = std::uint8_t(ReadSettingInteger("Defaultfont", "Charset", 1));
}

void ReadDialogChoices()
{
    HairpinMouth = ReadSettingInteger("Hairpinform", "Mouth", 16);
    HairpinVert = ReadSettingBool("Hairpinform", "Vert", false);
    NeatenJustify = ReadSettingBool("Neatenform", "Justify", false);
    NeatenExtent = ReadSettingInteger("Neatenform", "Extent", 0);
    LineLegLength = ReadSettingInteger("Legform", "LegLength", 15);
    TimeBarLegLength = ReadSettingInteger("Legform", "12barLegLength", 16);
    TupletBracketLegLength = ReadSettingInteger("Legform", "Tupletleglength", 16);
    DoubleStaveExtent = ReadSettingInteger("Requestform", "Doubleextent", 1);
    PianoReductionExtent = ReadSettingInteger("Requestform", "Pianoextent", 1);
    ReductionType = ReadSettingInteger("Requestform", "Reducetype", 0);
}

void ReadFavouriteFonts()
{
    for (int slot = 1; slot <= int(FavouriteFonts.size()); ++slot) {
        const TFavouriteFont standard = DefaultFavouriteFont(slot);
        const std::string n = Number(slot);
        TFavouriteFont& favourite = FavouriteFonts[std::size_t(slot - 1)];
        favourite.font.size = ReadSettingInteger("FavouriteFonts", "Size" + n, standard.font.size);
        favourite.font.name = ReadScoreText("FavouriteFonts", "Name" + n, standard.font.name);
        favourite.font.style = ReadStyle("FavouriteFonts", "Style" + n, standard.font.style);
        favourite.font.charset = std::uint8_t(ReadSettingInteger("FavouriteFonts", "Charset" + n, 1));
        favourite.usedFor = ReadScoreText("FavouriteFonts", "Usedfor" + n, "").substr(0, FontTitleLength);
        if (favourite.usedFor.empty())
            favourite.usedFor = standard.usedFor;
    }
}

void ReadBarFont()
{
    BarNumberFont.name = ReadScoreText("Barfont", "Name", "Times New Roman");
    BarNumberFont.size = ReadSettingInteger("Barfont", "Size", 9);
    BarNumberFont.style = ReadStyle("Barfont", "Style", fsItalic);
    BarNumberFont.charset = 1;
}

void ReadSound()
{
    SoundVolume = std::uint8_t(ReadSettingInteger("Sound", "Volume", 127));
    SoundStave = ReadSettingBool("Sound", "Stave", false);
    SoundWhat = ReadSettingInteger("Sound", "What", 0);
    std::vector<std::uint8_t> instruments = ParseInstrumentList(
        ReadSettingString("Sound", "Favourites", "014A4C3107196E48351413392F4642"), FavouriteInstruments.size());
    std::copy(instruments.begin(), instruments.end(), FavouriteInstruments.begin());
    LastPatch = ReadSettingInteger("Sound", "Lastpatch", 1);
    UseStave = ReadSettingBool("Sound", "Usestave", false);
    ContinuingPlay = ReadSettingBool("Sound", "Continuing", false);
}

} // namespace

// ---------------------------------------------------------------------------

TSettingsEnvironment CurrentSettingsEnvironment()
{
    TSettingsEnvironment environment;
    platform::ScreenInfo screen = platform::CurrentScreen();
    environment.screenWidth = screen.width;
    environment.screenHeight = screen.height;
    environment.northAmerican = platform::IsNorthAmericanLocale();
    environment.tempFolder = platform::GetTempDir();
    return environment;
}

int DefaultPageWidth(bool northAmerican)
{
    return northAmerican ? 8500 : 8270;
}

int DefaultPageLength(bool northAmerican)
{
    return northAmerican ? 11000 : 11690;
}

std::int32_t ReadIntegerClamped(const std::string& section, const std::string& name, std::int32_t defaultValue,
                                std::int32_t min, std::int32_t max)
{
    std::int32_t value = ReadSettingInteger(section, name, defaultValue);
    if (value < min)
        value = min;
    if (value > max)
        value = max;
    return value;
}

void ReadFrameCreationSettings(TFrameSettings& frame)
{
    frame.maximised = ReadSettingBool("Form", "Maximised", true);
    frame.width = ReadSettingInteger("Form", "Width", 640);
    frame.height = ReadSettingInteger("Form", "Height", 480);
    frame.randomColour = ReadSettingBool("Form", "Randomcolour", false);
    frame.colour = Colour(ReadSettingInteger("Form", "Colour", 0xA66A62));
    PreviousVersion = ReadSettingInt64("User", "Version", 0);
}

void ReadAllSettings(TFrameSettings& frame, const TSettingsEnvironment& environment)
{
    ReadFormPlacement(frame, environment);
    FileDirectory = ReadFolder("FileDirectory", "", environment);
    PicDirectory = ReadFolder("PicDirectory", environment.tempFolder, environment);
    MidiDirectory = ReadFolder("MidiDirectory", environment.tempFolder, environment);
    ScanDirectory = ReadFolder("ScanDirectory", environment.tempFolder, environment);
    ReadToolWindows(environment);
    ReadColours();
    HintShowCounts[0] = ReadSettingInteger("Warnings", "1", 0);
    HintShowCounts[1] = ReadSettingInteger("Warnings", "2", 0);
    ReadPage(environment);
    ReadDebugOptions();
    ReadOptions(frame);
    RtfFormWidth = ReadSettingInteger("RTFform", "Width", 350);
    RtfFormHeight = ReadSettingInteger("RTFform", "Height", 450);
    Terminology = ResolveTerminology(ReadSettingInteger("Options", "Language", 2), environment.northAmerican);
    PreviewDetails = ReadSettingBool("Preview", "Details", true);
    PreviewMargins = ReadSettingBool("Preview", "Margins", true);

    UserLevel = std::uint8_t(ReadSettingInteger("User", "Level", 1));
    RunCount = ReadSettingInteger("User", "Runs", 0);
    TutorialOpened = ReadSettingBool("User", "Tutorial", false);
    frame.tutorialBookmark = ReadSettingInteger("User", "Tutorbookmark", 0);
    ReadCancelledWarnings();

    Spacing = std::uint8_t(ReadIntegerClamped("Defaults", "Spacing", 3, 1, 5));
    LineLengthSetting = ReadSettingInteger("Defaults", "LCL", 80);
    ReadFonts();
    ReadDialogChoices();
    ReadFavouriteFonts();
    ReadBarFont();

    frame.history.clear();
    for (std::size_t i = 1; i <= HistoryLength; ++i) {
        std::string entry = ReadSettingString("Files", Number(int(i)), "");
        if (!entry.empty())
            frame.history.push_back(entry);
    }
    frame.lastFileName.clear();

    ReadSound();
    ChosenPrinter = ReadSettingString("Printer", "Default", "").substr(0, PrinterNameLength);
}

void SaveAllSettings(TFrameSettings& frame, std::int64_t programVersion)
{
    EraseSettingsSection("Form");
    WriteSettingBool("Form", "Maximised", frame.maximised);
    if (!frame.maximised) {
        WriteSettingInteger("Form", "Left", frame.left);
        WriteSettingInteger("Form", "Top", frame.top);
        WriteSettingInteger("Form", "Width", frame.width);
        WriteSettingInteger("Form", "Height", frame.height);
    }
    WriteSettingBool("Form", "Randomcolour", frame.randomColour);
    WriteSettingInteger("Form", "Colour", std::int32_t(frame.colour));

    WriteSettingString("Startup", "FileDirectory", FileDirectory.substr(0, FolderTextLength));
    WriteSettingString("Startup", "PicDirectory", PicDirectory.substr(0, FolderTextLength));
    WriteSettingString("Startup", "MidiDirectory", MidiDirectory.substr(0, FolderTextLength));
    WriteSettingString("Startup", "ScanDirectory", ScanDirectory.substr(0, FolderTextLength));

    WriteSettingInteger("Musicform", "Toolbarposition", MusicToolbarPosition);
    WriteSettingString("Musicform", "Invisible", MusicToolbarInvisible);
    WriteSettingInteger("Symbolform", "Width", SymbolFormBounds.width);
    WriteSettingInteger("Symbolform", "Height", SymbolFormBounds.height);
    WriteSettingInteger("Symbolform", "Left", SymbolFormBounds.left);
    WriteSettingInteger("Symbolform", "Top", SymbolFormBounds.top);
    WriteSettingBool("Symbolform", "Hints", SymbolFormHints);
    WriteSettingInteger("BlockModeform", "Left", BlockModeLeft);
    WriteSettingInteger("BlockModeform", "Top", BlockModeTop);
    WriteSettingInteger("TransposeForm", "Extent", TransposeExtent);
    WriteSettingInteger("TransposeForm", "Distance", TransposeDistance);
    WriteSettingInteger("TransposeForm", "Clef", TransposeClef);
    WriteSettingInteger("NoteAlignForm", "Extent", NoteAlignExtent);
    WriteSettingBool("Playmenu", "Full", FullPlayMenu);

    const TPageRecord& page = DefaultPageRecord;
    WriteInches("Page", "Stave", DefaultStaveSize);
    WriteInches("Page", "Width", page.width);
    WriteInches("Page", "Length", page.height);
    WriteInches("Page", "Top", page.topMargin);
    WriteInches("Page", "Left", page.leftMargin);
    WriteInches("Page", "Right", page.rightMargin);
    WriteInches("Page", "Bottom", page.bottomMargin);
    WriteInches("Page", "Gutter", page.gutter);
    WriteInches("Page", "Header", page.headerMargin);
    WriteInches("Page", "Footer", page.footerMargin);
    WriteSettingBool("Page", "Facing", page.facing != 0);
    WriteSettingBool("Page", "Orientation", page.landscape != 0);

    WriteScoreText("Defaultfont", "Name", DefaultTextFont.name);
    WriteSettingInteger("Defaultfont", "Size", DefaultTextFont.size);
    WriteSettingString("Defaultfont", "Style", FontStyleLetters(DefaultTextFont.style));
    WriteSettingInteger("Defaultfont", "Charset", DefaultTextFont.charset);

    EraseSettingsSection("FavouriteFonts");
    for (int slot = 1; slot <= int(FavouriteFonts.size()); ++slot) {
        const TFavouriteFont& favourite = FavouriteFonts[std::size_t(slot - 1)];
        if (favourite.font.size == 0)
            continue;
        const std::string n = Number(slot);
        WriteSettingInteger("FavouriteFonts", "Size" + n, favourite.font.size);
        WriteScoreText("FavouriteFonts", "Name" + n, favourite.font.name);
        WriteSettingString("FavouriteFonts", "Style" + n, FontStyleLetters(favourite.font.style));
        if (favourite.font.charset != 1)
            WriteSettingInteger("FavouriteFonts", "Charset" + n, favourite.font.charset);
        WriteScoreText("FavouriteFonts", "Usedfor" + n, favourite.usedFor.substr(0, FontTitleLength));
    }

    WriteScoreText("Barfont", "Name", BarNumberFont.name);
    WriteSettingInteger("Barfont", "Size", BarNumberFont.size);
    WriteSettingString("Barfont", "Style", FontStyleLetters(BarNumberFont.style));
    WriteSettingInteger("Defaults", "Spacing", Spacing);

    WriteSettingInteger("Options", "Undo", UndoDepthSetting);
    WriteSettingBool("Options", "Units", MeasureUnits == 0);
    WriteSettingBool("Options", "Scrollbars", ScrollBarsOn);
    WriteSettingBool("Options", "Tips", TipsOn);
    WriteSettingInteger("Options", "Infilter", frame.openFilterIndex);
    WriteSettingBool("Options", "Slowscroll", SlowScroll);
    WriteSettingBool("Options", "Backups", BackupsOn);
    WriteSettingBool("Options", "Autobackup", AutoBackupOn);
    WriteSettingBool("Options", "Hardspace", HardSpaceOn);
    WriteSettingBool("Options", "DIB", DIBPrinting);
    WriteSettingBool("Options", "PrintAlgo2", PrintAlgo2);
    WriteSettingBool("Options", "PrinterResets", PrinterResets != 0);
    WriteSettingInteger("Options", "Backupinterval", BackupInterval);
    WriteSettingBool("Options", "Lock", ObjectsUnlocked);
    WriteSettingInteger("Options", "Screeninfo", AnnotationFlags);
    WriteSettingInteger("Options", "ScreenInfo", AnnotationFlags);
    WriteSettingInteger("Options", "Scrollspeed", ScrollSpeed);
    WriteSettingBool("Options", "ABC", ABCOn);
    WriteSettingInteger("Options", "Cursorthickness", CursorThickness);
    WriteSettingInteger("Options", "Cursortype", CursorShape);
    WriteSettingInteger("Options", "Linewidth", DefaultLineWidth);
    WriteSettingInteger("Options", "Curvedepth", DefaultCurveDepth);
    WriteSettingBool("Options", "CClef", AllClefs);
    WriteSettingBool("Options", "5styles", FiveStyles);
    WriteSettingBool("Options", "3-Dot", ThreeDots);
    WriteSettingBool("Options", "NaturalsInKeyChange", NaturalsInKeyChange);
    WriteSettingBool("Options", "FastCPU", FastCPU);
    WriteSettingBool("Options", "Templates", TemplatesOn);
    WriteSettingInteger("Options", "EditCursor", EditCursor);
    WriteSettingBool("Options", "Ruler", RulersOn);
    WriteSettingInteger("Options", "Sound", SoundSetting);
    WriteSettingInteger("Options", "Neatenfactor", std::int32_t(RoundHalfEven(NeatenFactor * 1000)));
    WriteSettingBool("Options", "Outlineblock", OutlineBlock);
    WriteSettingInteger("Options", "Gfxformat", GfxFormat);
    WriteSettingBool("Options", "Flatcurves", FlatCurves);
    WriteSettingInteger("Options", "Audio", AudioClick);
    WriteSettingInteger("Options", "Tidyrange", TidyRange);
    WriteSettingInteger("Options", "Tidyactions", TidyActions);
    WriteSettingInteger("Options", "StyleAdvisorRange", StyleAdvisorRange);
    WriteSettingInteger("Options", "StyleAdvisorActions", StyleAdvisorActions);
    WriteSettingInteger("Options", "StyleAdvisorOptions", StyleAdvisorOptions);
    WriteSettingInteger("Options", "Language", Terminology);
    WriteSettingInteger("Options", "Startpic", StartPictureChoice);

    WriteSettingInteger("RTFform", "Width", RtfFormWidth);
    WriteSettingInteger("RTFform", "Height", RtfFormHeight);

    WriteColour("Paper", PaperColour);
    WriteColour("Ink", InkColour);
    WriteColour("Modnote", ModnoteColour);
    WriteColour("Putative", PutativeColour);
    WriteColour("Selecting", SelectingColour);
    WriteColour("Warning", WarningColour);
    WriteColour("Edit", EditColour);
    WriteColour("Cursor", CursorColour);
    WriteColour("Block", BlockColour);
    WriteColour("Marked", MarkedColour);
    WriteColour("Universal", UniversalColour);
    WriteColour("Replicate", ReplicateColour);
    WriteColour("Invisible", InvisibleColour);
    WriteColour("Transpose", TransposeColour);
    WriteColour("Immobile", ImmobileColour);

    WriteSettingBool("Preview", "Details", PreviewDetails);
    WriteSettingBool("Preview", "Margins", PreviewMargins);
    WriteSettingInteger("Hairpinform", "Mouth", HairpinMouth);
    WriteSettingBool("Hairpinform", "Vert", HairpinVert);
    WriteSettingBool("Neatenform", "Justify", NeatenJustify);
    WriteSettingInteger("Neatenform", "Extent", NeatenExtent);
    WriteSettingInteger("Legform", "LegLength", LineLegLength);
    WriteSettingInteger("Legform", "12barLegLength", TimeBarLegLength);
    WriteSettingInteger("Legform", "Tupletleglength", TupletBracketLegLength);
    WriteSettingInteger("Requestform", "Doubleextent", DoubleStaveExtent);
    WriteSettingInteger("Requestform", "Pianoextent", PianoReductionExtent);
    WriteSettingInteger("Requestform", "Reducetype", ReductionType);
    WriteSettingInteger("Warnings", "1", HintShowCounts[0]);
    WriteSettingInteger("Warnings", "2", HintShowCounts[1]);

    const std::string debugOptions = DebugOptionsText();
    if (debugOptions.empty())
        EraseSettingsSection("Debug");
    else
        WriteSettingString("Debug", "Options", debugOptions);

    WriteSettingInteger("User", "Level", UserLevel);
    WriteSettingInteger("User", "Runs", RunCount + 1);
    WriteSettingBool("User", "Tutorial", TutorialOpened);
    WriteSettingInteger("User", "Tutorbookmark", frame.tutorialBookmark);
    WriteCancelledWarnings();
    WriteSettingInt64("User", "Version", programVersion);

    WriteSettingInteger("Sound", "Volume", SoundVolume);
    WriteSettingBool("Sound", "Stave", SoundStave);
    WriteSettingInteger("Sound", "What", SoundWhat);
    WriteSettingString("Sound", "Favourites", InstrumentListText({FavouriteInstruments.begin(), FavouriteInstruments.end()}));
    WriteSettingInteger("Sound", "Lastpatch", LastPatch);
    WriteSettingBool("Sound", "Usestave", UseStave);
    WriteSettingBool("Sound", "Continuing", ContinuingPlay);

    if (!frame.lastFileName.empty())
        AddToHistory(frame, frame.lastFileName);
    EraseSettingsSection("Files");
    for (std::size_t i = 0; i < frame.history.size() && i < HistoryLength; ++i)
        WriteSettingString("Files", Number(int(i + 1)), frame.history[i]);

    WriteSettingString("Printer", "Default", ChosenPrinter.substr(0, PrinterNameLength));
}

std::int64_t ProgramFileVersion()
{
    std::uint64_t version = 0;
    for (std::uint16_t part : ProgramVersion)
        version = (version << 16) | part;
    return std::int64_t(version);
}

void AddToHistory(TFrameSettings& frame, const std::string& fileName)
{
    if (platform::IsFixedDrive(fileName))
        FileDirectory = fs::path(fileName).parent_path().string();
    std::vector<std::string>& list = frame.history;
    if (!list.empty() && SameTextIgnoringCase(list.front(), fileName))
        return;
    if (UpperAscii(fs::path(fileName).extension().string()) != ".SCV")
        return;
    list.erase(std::remove_if(list.begin(), list.end(),
                              [&](const std::string& entry) { return SameTextIgnoringCase(entry, fileName); }),
               list.end());
    list.insert(list.begin(), fileName);
    if (list.size() > HistoryLength)
        list.resize(HistoryLength);
    frame.lastFileName = fileName;
}

void SetLastFileEdited(const std::string& fileName)
{
    WriteProgramSetting("LastFileEdited", fileName);
}

TFavouriteFont DefaultFavouriteFont(int slot)
{
    TFavouriteFont favourite;
    favourite.font = {"Times New Roman", 12, 0, 1};
    favourite.usedFor = "Font " + Number(slot);
    switch (slot) {
    case 1:
        favourite.font.size = 30;
        favourite.usedFor = "Title";
        break;
    case 2:
        favourite.font.size = 14;
        favourite.usedFor = "Attributions";
        break;
    case 3:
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
    for (std::size_t i = 0; i < count && 2 * i + 1 < text.size(); ++i) {
        int high = TryHexDigitValue(text[2 * i]), low = TryHexDigitValue(text[2 * i + 1]);
        if (high >= 0 && low >= 0)
            instruments[i] = std::uint8_t(high * 16 + low);
    }
    return instruments;
}

std::string InstrumentListText(const std::vector<std::uint8_t>& instruments)
{
    std::string text;
    for (std::uint8_t instrument : instruments) {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02X", unsigned(instrument));
        text += digits;
    }
    return text;
}
