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

namespace settings {

std::uint8_t MeasureUnits = 0;
TPageRecord DefaultPageRecord;
double DefaultStaveSize = 0;
bool BackupsOn = true;
bool TemplatesOn = true;
std::string CreatorName;
std::string EditionText;
std::array<std::uint16_t, 4> ProgramVersion = {6, 0, 0, 1};
bool ScoreWindowExists = false;
int ScreenPixelsPerInch = 96;
TFont DefaultTextFont{"Arial", 12, 0, 1};
std::vector<std::string> TemplateList;
std::vector<std::string> MacroCommandList;
std::uint8_t Spacing = 3;
std::vector<std::string> TempoWords;

bool FolderNotWritable = false;
bool NotationGuidePresent = false;
bool GifWriterPresent = false;
int PictureFormats = 14;

int SaveFormatCode = 2;
int StartPictureMode = 1;
std::string VersionText;
std::string FileVersionText;
std::string InternalVersionText;
std::string EngineVersionText;
std::string LearnedFileText;
bool MenuClickedFlag = false;

bool AutoSaveWrittenByWindow = false;

std::string FileDirectory;
std::string PicDirectory;
std::string MidiDirectory;
std::string ScanDirectory;

int MusicToolbarPosition = 0;
std::string MusicToolbarInvisible;
TWindowBounds SymbolFormBounds;
bool SymbolFormHints = true;
int BlockModeLeft = -1;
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
int TimeBarLegLength = 16;
int TupletBracketLegLength = 16;
int DoubleExtent = 1;
int PianoExtent = 1;
int ReduceType = 0;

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

std::array<int, 2> HintShowCounts = {0, 0};

std::int32_t UndoDepthSetting = INT32_MAX;
bool ScrollBarsOn = false;
bool TipsOn = true;
bool SlowScroll = true;
bool AutoBackupOn = true;
bool HardSpaceOn = true;
bool DIBPrinting = true;
bool PrintAlgo2 = true;
std::uint8_t PrinterResets = 0;
int BackupInterval = 10;
bool ObjectsUnlocked = true;
std::uint8_t ScreenInfoFlags = 255;
std::uint8_t AnnotationFlags = 255;
int ScrollSpeed = 10;
bool ABCOn = false;
int CursorThickness = 2;
int CursorShape = 0;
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
int StartPictureChoice = 0;

int RunCount = 0;
bool TutorialOpened = false;
std::int64_t PreviousVersion = 0;

int LineLengthSetting = 80;

std::array<TFavouriteFont, 16> FavouriteFonts;
TFont BarNumberFont{"Times New Roman", 9, fsItalic, 1};

std::uint8_t SoundVolume = 127;
bool SoundStave = false;
int SoundWhat = 0;
std::array<std::uint8_t, 20> FavouriteInstruments{};
int LastPatch = 1;
bool UseStave = false;
bool ContinuingPlay = false;

std::string ChosenPrinter;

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

void ResetDrawingColours()
{
    settings::PaperColour = 0xFFFFFF;
    settings::InkColour = 0;
    settings::ModnoteColour = 0xFF8080;
    settings::PutativeColour = 0x808080;
    settings::SelectingColour = 0xFF0000;
    settings::LineColour = 0x008000;
    settings::EraseColour = 0xAAD7D3;
    settings::WarningColour = 0x0080FF;
    settings::AnchorColour = 0x808080;
    settings::EditColour = 0x0000FF;
    settings::CursorColour = 0xFF0000;
    settings::BlockColour = 0x80FF00;
    settings::MarkedColour = 0xFF0000;
    settings::UniversalColour = 0xC00000;
    settings::ReplicateColour = 0x368C1E;
    settings::InvisibleColour = 0xFF00FF;
    settings::TransposeColour = 0x008000;
    settings::ImmobileColour = 0x1A16A0;
    settings::StringsColour = 0xFF00FF;
    settings::DefaultformColour = 0xC8FFFF;
    settings::GridColour = 0x00FFFF;
}
