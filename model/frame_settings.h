#pragma once

// The user settings of the program (model/settings.h is the store): read
// once when the frame first becomes active, into the program-wide values of
// model/frame.h and the frame's own values below, and written back when it
// closes. Every setting is one row of ProgramSettings (model/setting_rows.h
// says what a row holds). Lengths of page and stave are stored in
// thousandths of an inch; colours as "$" and six hexadecimal digits;
// booleans as "0" or "1".

#include "model/colours.h"
#include "model/frame.h"
#include "model/setting_rows.h"

#include <cstdint>
#include <string>
#include <vector>

// The store's key.
inline constexpr const char* SettingsKey = "\\Software\\Quorvan Software\\Scorvane 6";


// What some defaults depend on.
struct TSettingsEnvironment {
    int screenWidth = 0;            // the desktop, in pixels
    int screenHeight = 0;
    bool northAmerican = false;     // letter paper, American wording
    std::string tempFolder;         // stands in for a folder that has gone
    std::string documentsFolder;    // the score folder when none is set or it has gone
};
// The running program's: the screen from the user interface, the locale, the
// temporary folder and the user's documents folder.
TSettingsEnvironment CurrentSettingsEnvironment();

// The default paper in thousandths of an inch: letter (8500 x 11000) in
// North American locales, else A4 (8270 x 11690).
int DefaultPageWidth(bool northAmerican);
int DefaultPageLength(bool northAmerican);

// The page the program starts with when its settings name none: the
// default paper, portrait, with margins of half an inch.
TPageRecord StartingPageRecord(bool northAmerican);
// The default page of the settings (DefaultPageRecord), or the starting page
// while none has been read: the page of a score whose file gives no size.
TPageRecord DefaultOrStartingPage(const FrameSettings& frame);
// The stave size (inches) new scores get when the settings name none.
inline constexpr double StartingStaveSize = 0.27;

// Every setting of the program, in the order they are written; the rows
// refer to the program-wide values and to the frame's. Defaults that
// depend on the desktop, the locale or the temporary folder come from the
// environment; `creating` gives the frame's size the defaults it has while
// the frame is being created. The version is what User/Version is written
// from.
std::vector<TSettingRow> ProgramSettings(FrameSettings& frame, const TSettingsEnvironment& environment,
                                         std::int64_t programVersion, bool creating);

// The values the frame reads when it is created, before anything else:
// Form/Maximised, Width, Height (defaults 640 and 480 at this point, for the
// choice of start picture), Randomcolour and Colour.
void ReadFrameCreationSettings(FrameSettings& frame);

// Reads every setting; missing or unreadable values take their defaults and
// the clamps of the page, the stave size, the spacing and the default font
// size apply. The folders of section Startup that do not exist become the
// temporary folder.
void ReadAllSettings(FrameSettings& frame, const TSettingsEnvironment& environment);

// Writes every setting back, section by section, and the program's own
// version as the last one run, then the store's file in one pass. The
// sections Form, FavouriteFonts and Files are erased before they are
// written; Debug is erased when no option is set.
void SaveAllSettings(FrameSettings& frame);

// The version of the running program as stored in User/Version: the four
// parts of ProgramVersion, highest first, 16 bits each.
std::int64_t ProgramFileVersion(const FrameSettings& frame);

// Puts a score file at the top of the history: nothing when it is already
// first (case ignored) or is not a ".SCV" file; an equal entry further down
// moves up. Also remembers it as the last file, and its folder as the last
// folder (FileDirectory) when that lies on a fixed disk. The list is cut to
// nine entries.
void AddToHistory(FrameSettings& frame, const std::string& fileName);

// Records the score file last edited for the maker's other programs (the
// value LastFileEdited beside the store); after Save As and each automatic
// save.
void SetLastFileEdited(const std::string& fileName);

// The default of favourite font slot 1..16.
TFavouriteFont DefaultFavouriteFont(int slot);

// Sound/Favourites: two hexadecimal digits per instrument; missing or
// unreadable pairs read as 0.
std::vector<std::uint8_t> ParseInstrumentList(const std::string& text, std::size_t count);
std::string InstrumentListText(const std::vector<std::uint8_t>& instruments);
