#pragma once

// A program setting as one row of a table: where the store keeps it, the
// variable it feeds, its default, its clamp and how its text is formed.
// TransferSetting reads or writes any row, so a setting is named once and
// reading and writing cannot drift apart. The frame's table is in
// model/frame_settings.cpp.

#include <climits>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

// How a value is kept in the store.
enum class SettingForm : std::uint8_t {
    Boolean,      // "0" or "1"; read as an integer, true when not 0
    Integer,      // decimal; read also as "$" or "0x" hexadecimal
    HexColour,    // "$" and six hexadecimal digits; read as an integer
    Int64,        // the low half under the name, the high half under the name and "1"
    Text,
    ScoreText,    // Windows-1252 in memory, UTF-8 in the store
    StyleLetters, // font style bits as the letters "BIUS"
    Custom,       // read and written by the row's own routines
};

// When a row is read or written; a row may belong to several.
enum SettingPass : unsigned {
    ReadAtCreation = 1,   // when the frame is created, before anything else
    ReadAtStart = 2,      // at the frame's first activation
    WrittenAtClose = 4,
};

// A number held in a variable of any width, or made from several.
struct TNumberAccess {
    std::function<std::int64_t()> get;
    std::function<void(std::int64_t)> set;
};

struct TTextAccess {
    std::function<std::string()> get;
    std::function<void(const std::string&)> set;
};

struct TSettingRow {
    std::string section;
    std::string name;
    SettingForm form = SettingForm::Integer;
    TNumberAccess number;               // Boolean, Integer, HexColour, Int64, StyleLetters
    TTextAccess text;                   // Text, ScoreText
    std::int64_t numberDefault = 0;
    std::string textDefault;
    std::int32_t min = INT32_MIN;       // the clamp of integers, min applied first
    std::int32_t max = INT32_MAX;
    std::size_t maxLength = std::string::npos; // texts are cut to it both ways
    unsigned passes = ReadAtStart | WrittenAtClose;
    bool emptyReadsDefault = false;     // a stored empty text gives the default
    bool erasesSection = false;         // the section is erased before this row is written
    // When readIf answers false the variable takes the default; when
    // writeIf answers false the row is not written. Empty: always.
    std::function<bool()> readIf;
    std::function<bool()> writeIf;
    std::function<void()> customRead;
    std::function<void()> customWrite;

    TSettingRow& Passes(unsigned p) { passes = p; return *this; }
    TSettingRow& ReadOnly() { passes = ReadAtStart; return *this; }
    TSettingRow& WriteOnly() { passes = WrittenAtClose; return *this; }
    TSettingRow& Clamp(std::int32_t low, std::int32_t high) { min = low; max = high; return *this; }
    TSettingRow& CutTo(std::size_t length) { maxLength = length; return *this; }
    TSettingRow& EmptyReadsDefault() { emptyReadsDefault = true; return *this; }
    TSettingRow& ErasesSection() { erasesSection = true; return *this; }
    TSettingRow& ReadIf(std::function<bool()> f) { readIf = std::move(f); return *this; }
    TSettingRow& WriteIf(std::function<bool()> f) { writeIf = std::move(f); return *this; }
    TSettingRow& Only(const std::function<bool()>& f) { readIf = f; writeIf = f; return *this; }
};

// Accessors of plain variables.
template <typename T>
TNumberAccess NumberOf(T& variable)
{
    return {[&variable] { return std::int64_t(variable); }, [&variable](std::int64_t v) { variable = T(v); }};
}

// A fraction held as a double and stored in thousandths, rounded half to
// even (lengths in inches, the neaten factor).
TNumberAccess ThousandthsOf(double& variable);

inline TTextAccess TextOf(std::string& variable)
{
    return {[&variable] { return variable; }, [&variable](const std::string& v) { variable = v; }};
}

// Rows of each form; the modifiers of TSettingRow add clamps and passes.
TSettingRow BooleanRow(std::string section, std::string name, TNumberAccess number, bool defaultValue);
TSettingRow IntegerRow(std::string section, std::string name, TNumberAccess number, std::int64_t defaultValue);
TSettingRow ColourRow(std::string section, std::string name, TNumberAccess number, std::uint32_t defaultColour);
TSettingRow Int64Row(std::string section, std::string name, TNumberAccess number, std::int64_t defaultValue);
TSettingRow TextRow(std::string section, std::string name, TTextAccess text, std::string defaultText);
TSettingRow ScoreTextRow(std::string section, std::string name, TTextAccess text, std::string defaultText);
TSettingRow StyleRow(std::string section, std::string name, TNumberAccess number, std::uint8_t defaultStyle);
TSettingRow CustomRow(std::string section, std::string name, std::function<void()> read, std::function<void()> write);

template <typename T>
TSettingRow BooleanRow(std::string section, std::string name, T& variable, bool defaultValue)
{
    return BooleanRow(std::move(section), std::move(name), NumberOf(variable), defaultValue);
}
template <typename T>
TSettingRow IntegerRow(std::string section, std::string name, T& variable, std::int64_t defaultValue)
{
    return IntegerRow(std::move(section), std::move(name), NumberOf(variable), defaultValue);
}

// ReadSettingInteger with the default, then raised to min and lowered to max
// (min first).
std::int32_t ReadIntegerClamped(const std::string& section, const std::string& name, std::int32_t defaultValue,
                                std::int32_t min, std::int32_t max);

enum class SettingDirection : std::uint8_t { Read, Write };

// Reads one row from the open store into its variable (the default when
// the value is missing or unreadable, then the clamp), or writes the
// variable into the store. Passes are the caller's business.
void TransferSetting(const TSettingRow& row, SettingDirection direction);

// Every row of the table that belongs to the pass, in table order: read
// for the read passes, written for WrittenAtClose.
void TransferSettings(const std::vector<TSettingRow>& table, SettingPass pass);
