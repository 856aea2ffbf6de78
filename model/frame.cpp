#include "model/frame.h"

#include "platform/paths.h"

#include <climits>
#include <cstdint>
#include <filesystem>

namespace {
FrameServices g_nullFrame;
FrameServices* g_frame = nullptr;
} // namespace

void SetFrame(FrameServices* frame) { g_frame = frame; }
FrameServices& Frame() { return g_frame ? *g_frame : g_nullFrame; }

namespace {
FrameSettings g_shared;
} // namespace

FrameSettings& SharedFrameSettings() { return g_shared; }

namespace settings {
std::uint8_t& MeasureUnits = g_shared.MeasureUnits;
TPageRecord& DefaultPageRecord = g_shared.DefaultPageRecord;
double& DefaultStaveSize = g_shared.DefaultStaveSize;
bool& BackupsOn = g_shared.BackupsOn;
bool& TemplatesOn = g_shared.TemplatesOn;
std::string& CreatorName = g_shared.CreatorName;
std::string& EditionText = g_shared.EditionText;
std::array<std::uint16_t, 4>& ProgramVersion = g_shared.ProgramVersion;
bool& ScoreWindowExists = g_shared.ScoreWindowExists;
TFont& DefaultTextFont = g_shared.DefaultTextFont;
std::vector<std::string>& TemplateList = g_shared.TemplateList;
std::vector<std::string>& MacroCommandList = g_shared.MacroCommandList;
std::uint8_t& Spacing = g_shared.Spacing;
bool& FolderNotWritable = g_shared.FolderNotWritable;
bool& GifWriterPresent = g_shared.GifWriterPresent;
int& PictureFormats = g_shared.PictureFormats;
int& SaveFormatCode = g_shared.SaveFormatCode;
int& StartPictureMode = g_shared.StartPictureMode;
std::string& VersionText = g_shared.VersionText;
std::string& FileVersionText = g_shared.FileVersionText;
std::string& InternalVersionText = g_shared.InternalVersionText;
std::string& EngineVersionText = g_shared.EngineVersionText;
std::string& LearnedFileText = g_shared.LearnedFileText;
bool& MenuClickedFlag = g_shared.MenuClickedFlag;
bool& AutoSaveWrittenByWindow = g_shared.AutoSaveWrittenByWindow;
std::string& FileDirectory = g_shared.FileDirectory;
std::string& PicDirectory = g_shared.PicDirectory;
std::string& MidiDirectory = g_shared.MidiDirectory;
std::string& ScanDirectory = g_shared.ScanDirectory;
int& MusicToolbarPosition = g_shared.MusicToolbarPosition;
std::string& MusicToolbarInvisible = g_shared.MusicToolbarInvisible;
TWindowBounds& SymbolFormBounds = g_shared.SymbolFormBounds;
bool& SymbolFormHints = g_shared.SymbolFormHints;
int& BlockModeLeft = g_shared.BlockModeLeft;
int& BlockModeTop = g_shared.BlockModeTop;
std::uint8_t& TransposeExtent = g_shared.TransposeExtent;
std::int8_t& TransposeDistance = g_shared.TransposeDistance;
std::uint8_t& TransposeClef = g_shared.TransposeClef;
std::uint8_t& NoteAlignExtent = g_shared.NoteAlignExtent;
bool& FullPlayMenu = g_shared.FullPlayMenu;
int& RtfFormWidth = g_shared.RtfFormWidth;
int& RtfFormHeight = g_shared.RtfFormHeight;
bool& PreviewDetails = g_shared.PreviewDetails;
bool& PreviewMargins = g_shared.PreviewMargins;
int& HairpinMouth = g_shared.HairpinMouth;
bool& HairpinVert = g_shared.HairpinVert;
bool& NeatenJustify = g_shared.NeatenJustify;
int& NeatenExtent = g_shared.NeatenExtent;
int& LineLegLength = g_shared.LineLegLength;
int& TimeBarLegLength = g_shared.TimeBarLegLength;
int& TupletBracketLegLength = g_shared.TupletBracketLegLength;
int& DoubleExtent = g_shared.DoubleExtent;
int& PianoExtent = g_shared.PianoExtent;
int& ReduceType = g_shared.ReduceType;
Colour& PaperColour = g_shared.PaperColour;
Colour& InkColour = g_shared.InkColour;
Colour& ModnoteColour = g_shared.ModnoteColour;
Colour& PutativeColour = g_shared.PutativeColour;
Colour& SelectingColour = g_shared.SelectingColour;
Colour& LineColour = g_shared.LineColour;
Colour& EraseColour = g_shared.EraseColour;
Colour& WarningColour = g_shared.WarningColour;
Colour& AnchorColour = g_shared.AnchorColour;
Colour& EditColour = g_shared.EditColour;
Colour& CursorColour = g_shared.CursorColour;
Colour& BlockColour = g_shared.BlockColour;
Colour& MarkedColour = g_shared.MarkedColour;
Colour& UniversalColour = g_shared.UniversalColour;
Colour& ReplicateColour = g_shared.ReplicateColour;
Colour& InvisibleColour = g_shared.InvisibleColour;
Colour& TransposeColour = g_shared.TransposeColour;
Colour& ImmobileColour = g_shared.ImmobileColour;
Colour& StringsColour = g_shared.StringsColour;
Colour& DefaultformColour = g_shared.DefaultformColour;
Colour& GridColour = g_shared.GridColour;
std::array<int, 2>& HintShowCounts = g_shared.HintShowCounts;
std::int32_t& UndoDepthSetting = g_shared.UndoDepthSetting;
bool& ScrollBarsOn = g_shared.ScrollBarsOn;
bool& TipsOn = g_shared.TipsOn;
bool& SlowScroll = g_shared.SlowScroll;
bool& AutoBackupOn = g_shared.AutoBackupOn;
bool& HardSpaceOn = g_shared.HardSpaceOn;
bool& DIBPrinting = g_shared.DIBPrinting;
bool& PrintAlgo2 = g_shared.PrintAlgo2;
std::uint8_t& PrinterResets = g_shared.PrinterResets;
int& BackupInterval = g_shared.BackupInterval;
bool& ObjectsUnlocked = g_shared.ObjectsUnlocked;
std::uint8_t& ScreenInfoFlags = g_shared.ScreenInfoFlags;
std::uint8_t& AnnotationFlags = g_shared.AnnotationFlags;
int& ScrollSpeed = g_shared.ScrollSpeed;
bool& ABCOn = g_shared.ABCOn;
int& CursorThickness = g_shared.CursorThickness;
int& CursorShape = g_shared.CursorShape;
int& DefaultLineWidth = g_shared.DefaultLineWidth;
int& DefaultCurveDepth = g_shared.DefaultCurveDepth;
bool& HintsOff = g_shared.HintsOff;
bool& AllClefs = g_shared.AllClefs;
bool& FiveStyles = g_shared.FiveStyles;
bool& ThreeDots = g_shared.ThreeDots;
bool& NaturalsInKeyChange = g_shared.NaturalsInKeyChange;
bool& FastCPU = g_shared.FastCPU;
int& EditCursor = g_shared.EditCursor;
bool& RulersOn = g_shared.RulersOn;
int& SoundSetting = g_shared.SoundSetting;
int& ExpandSpeed = g_shared.ExpandSpeed;
double& NeatenFactor = g_shared.NeatenFactor;
bool& OutlineBlock = g_shared.OutlineBlock;
int& GfxFormat = g_shared.GfxFormat;
bool& FlatCurves = g_shared.FlatCurves;
int& AudioClick = g_shared.AudioClick;
std::uint8_t& TidyRange = g_shared.TidyRange;
std::int32_t& TidyActions = g_shared.TidyActions;
std::uint8_t& StyleAdvisorRange = g_shared.StyleAdvisorRange;
std::int32_t& StyleAdvisorActions = g_shared.StyleAdvisorActions;
std::uint8_t& StyleAdvisorOptions = g_shared.StyleAdvisorOptions;
int& StartPictureChoice = g_shared.StartPictureChoice;
int& RunCount = g_shared.RunCount;
bool& TutorialOpened = g_shared.TutorialOpened;
std::int64_t& PreviousVersion = g_shared.PreviousVersion;
int& LineLengthSetting = g_shared.LineLengthSetting;
std::array<TFavouriteFont, 16>& FavouriteFonts = g_shared.FavouriteFonts;
TFont& BarNumberFont = g_shared.BarNumberFont;
std::uint8_t& SoundVolume = g_shared.SoundVolume;
bool& SoundStave = g_shared.SoundStave;
int& SoundWhat = g_shared.SoundWhat;
std::array<std::uint8_t, 20>& FavouriteInstruments = g_shared.FavouriteInstruments;
int& LastPatch = g_shared.LastPatch;
bool& UseStave = g_shared.UseStave;
bool& ContinuingPlay = g_shared.ContinuingPlay;
std::string& ChosenPrinter = g_shared.ChosenPrinter;
} // namespace settings

std::string PictureFilterString(int formats)
{
    static const struct {
        int bit;
        const char* filter;
    } kinds[] = {
        {2, "Windows bitmap BMP|*.BMP"}, {4, "Windows Paint PCX|*.pcx"}, {8, "Compuserve GIF format|*.gif"},
        {16, "TIFF format|*.tif"},       {32, "PNG format|*.png"},       {64, "EPS format|*.eps"},
    };
    std::string filter;
    for (const auto& kind : kinds) {
        if ((formats & kind.bit) == 0)
            continue;
        if (!filter.empty())
            filter += '|';
        filter += kind.filter;
    }
    return filter;
}

std::string AutoSaveFileName()
{
    return (std::filesystem::path(platform::DataFolder()) / "AutoSave.SCV").string();
}

void ResetDrawingColours(FrameSettings& settings)
{
    const FrameSettings standard;
    for (Colour FrameSettings::*colour : {&FrameSettings::PaperColour, &FrameSettings::InkColour, &FrameSettings::ModnoteColour,
                                         &FrameSettings::PutativeColour, &FrameSettings::SelectingColour, &FrameSettings::LineColour,
                                         &FrameSettings::EraseColour, &FrameSettings::WarningColour, &FrameSettings::AnchorColour,
                                         &FrameSettings::EditColour, &FrameSettings::CursorColour, &FrameSettings::BlockColour,
                                         &FrameSettings::MarkedColour, &FrameSettings::UniversalColour, &FrameSettings::ReplicateColour,
                                         &FrameSettings::InvisibleColour, &FrameSettings::TransposeColour, &FrameSettings::ImmobileColour,
                                         &FrameSettings::StringsColour, &FrameSettings::DefaultformColour, &FrameSettings::GridColour})
        settings.*colour = standard.*colour;
}
