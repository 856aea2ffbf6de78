/*
 * Builds setting rows and moves their values between the settings store and the program's
 * variables. The row makers fill in a form, accessors and a default; TransferSettings then picks
 * the rows of one pass and hands each to TransferSetting, which switches on the form. Values pass
 * through the row's accessors, so the code here never needs the variable's own type. A read
 * refused by readIf goes to ReadDefault instead and leaves the store alone.
 */
#include "model/setting_rows.h"

#include "model/cp1252.h"
#include "model/font_text.h"
#include "model/settings.h"
#include "model/utilities.h"

#include <cstdio>

TNumberAccess ThousandthsOf(double& variable)
{
    return {[&variable] { return RoundHalfEven(variable * 1000); },
            [&variable](std::int64_t v) { variable = double(v) / 1000.0; }};
}

namespace {

// Sets only what all forms share; the other fields keep the defaults of TSettingRow, so a plain
// row is read at start and written at close, without conditions.
TSettingRow Row(std::string section, std::string name, SettingForm form)
{
    TSettingRow row;
    row.section = std::move(section);
    row.name = std::move(name);
    row.form = form;
    return row;
}

TSettingRow NumberRow(std::string section, std::string name, SettingForm form, TNumberAccess number,
                      std::int64_t defaultValue)
{
    TSettingRow row = Row(std::move(section), std::move(name), form);
    row.number = std::move(number);
    row.numberDefault = defaultValue;
    return row;
}

TSettingRow TextFormRow(std::string section, std::string name, SettingForm form, TTextAccess text,
                        std::string defaultText)
{
    TSettingRow row = Row(std::move(section), std::move(name), form);
    row.text = std::move(text);
    row.textDefault = std::move(defaultText);
    return row;
}

// An unlimited length is npos, which is never below the size, so such a text passes whole. The
// length counts bytes.
std::string Cut(const std::string& text, std::size_t length)
{
    return length < text.size() ? text.substr(0, length) : text;
}

std::string ReadText(const TSettingRow& row)
{
    const bool score = row.form == SettingForm::ScoreText;
    // textDefault is held in the same encoding as the variable, so for score texts it is turned
    // into UTF-8 to stand in for a stored value, and converted back with it below.
    const std::string defaultText = score ? Cp1252ToUtf8(row.textDefault) : row.textDefault;
    std::string stored = ReadSettingString(row.section, row.name, defaultText);
    if (score)
        stored = Utf8ToCp1252(stored);
    // The cut comes after the conversion to Windows-1252, where each character is one byte;
    // cutting the UTF-8 form could split a character.
    stored = Cut(stored, row.maxLength);
    // Tested after the cut. The default returned here is not itself cut to maxLength.
    if (stored.empty() && row.emptyReadsDefault)
        return row.textDefault;
    return stored;
}

void WriteText(const TSettingRow& row)
{
    // Cut before the conversion, so the limit counts the same bytes as in ReadText; the stored
    // UTF-8 may be longer, since an accented letter takes two bytes there.
    std::string text = Cut(row.text.get(), row.maxLength);
    WriteSettingString(row.section, row.name, row.form == SettingForm::ScoreText ? Cp1252ToUtf8(text) : text);
}

// Gives the variable its default as it stands, with no clamp or cut. A custom row has no default
// to give, so its variables keep what they held.
void ReadDefault(const TSettingRow& row)
{
    switch (row.form) {
    case SettingForm::Text:
    case SettingForm::ScoreText:
        row.text.set(row.textDefault);
        break;
    case SettingForm::Custom:
        break;
    default:
        row.number.set(row.numberDefault);
        break;
    }
}

} // namespace

TSettingRow BooleanRow(std::string section, std::string name, TNumberAccess number, bool defaultValue)
{
    return NumberRow(std::move(section), std::move(name), SettingForm::Boolean, std::move(number), defaultValue);
}

TSettingRow IntegerRow(std::string section, std::string name, TNumberAccess number, std::int64_t defaultValue)
{
    return NumberRow(std::move(section), std::move(name), SettingForm::Integer, std::move(number), defaultValue);
}

TSettingRow ColourRow(std::string section, std::string name, TNumberAccess number, std::uint32_t defaultColour)
{
    return NumberRow(std::move(section), std::move(name), SettingForm::HexColour, std::move(number), defaultColour);
}

TSettingRow Int64Row(std::string section, std::string name, TNumberAccess number, std::int64_t defaultValue)
{
    return NumberRow(std::move(section), std::move(name), SettingForm::Int64, std::move(number), defaultValue);
}

TSettingRow StyleRow(std::string section, std::string name, TNumberAccess number, std::uint8_t defaultStyle)
{
    return NumberRow(std::move(section), std::move(name), SettingForm::StyleLetters, std::move(number), defaultStyle);
}

TSettingRow TextRow(std::string section, std::string name, TTextAccess text, std::string defaultText)
{
    return TextFormRow(std::move(section), std::move(name), SettingForm::Text, std::move(text),
                       std::move(defaultText));
}

TSettingRow ScoreTextRow(std::string section, std::string name, TTextAccess text, std::string defaultText)
{
    return TextFormRow(std::move(section), std::move(name), SettingForm::ScoreText, std::move(text),
                       std::move(defaultText));
}

// Leaves the number and text accessors empty. TransferSetting calls the routine of its direction
// without testing it, and calling an empty std::function throws, so a row needs a routine for each
// direction it is used in.
TSettingRow CustomRow(std::string section, std::string name, std::function<void()> read, std::function<void()> write)
{
    TSettingRow row = Row(std::move(section), std::move(name), SettingForm::Custom);
    row.customRead = std::move(read);
    row.customWrite = std::move(write);
    return row;
}

std::int32_t ReadIntegerClamped(const std::string& section, const std::string& name, std::int32_t defaultValue,
                                std::int32_t min, std::int32_t max)
{
    std::int32_t value = ReadSettingInteger(section, name, defaultValue);
    if (value < min)
        value = min;
    // Tested last, so max wins should the two limits cross: with min 10 and max 5, a value of 7
    // becomes 10 and then 5.
    if (value > max)
        value = max;
    return value;
}

void TransferSetting(const TSettingRow& row, SettingDirection direction)
{
    const bool reading = direction == SettingDirection::Read;
    const std::string& s = row.section;
    const std::string& n = row.name;
    switch (row.form) {
    case SettingForm::Boolean:
        if (reading)
            row.number.set(ReadSettingBool(s, n, row.numberDefault != 0) ? 1 : 0);
        else
            WriteSettingBool(s, n, row.number.get() != 0);
        break;
    // The clamp acts on reading only; a write stores the variable's present value.
    case SettingForm::Integer:
        // Values wider than 32 bits (colours) go through their low half.
        if (reading)
            row.number.set(ReadIntegerClamped(s, n, std::int32_t(row.numberDefault), row.min, row.max));
        else
            WriteSettingInteger(s, n, std::int32_t(row.number.get()));
        break;
    case SettingForm::HexColour:
        if (reading) {
            // The cast to unsigned keeps a colour with its top bit set positive when it widens to
            // 64 bits: $FF000000 is read as -16777216 and handed on as 4278190080.
            row.number.set(std::uint32_t(ReadSettingInteger(s, n, std::int32_t(row.numberDefault))));
        } else {
            char text[16];
            // Six digits are a minimum: 255 becomes "$0000FF", while a value above $FFFFFF takes
            // up to eight. With the "$" and the closing zero that is at most 10 of the 16 bytes.
            std::snprintf(text, sizeof text, "$%06X", unsigned(row.number.get()));
            WriteSettingString(s, n, text);
        }
        break;
    case SettingForm::Int64:
        if (reading)
            row.number.set(ReadSettingInt64(s, n, std::int32_t(row.numberDefault)));
        else
            WriteSettingInt64(s, n, row.number.get());
        break;
    // The default goes in as letters, so a missing value and a stored one are turned back into
    // style bits by the same call.
    case SettingForm::StyleLetters:
        if (reading)
            row.number.set(LettersToFontStyle(ReadSettingString(s, n, FontStyleLetters(std::uint8_t(row.numberDefault)))));
        else
            WriteSettingString(s, n, FontStyleLetters(std::uint8_t(row.number.get())));
        break;
    case SettingForm::Text:
    case SettingForm::ScoreText:
        if (reading)
            row.text.set(ReadText(row));
        else
            WriteText(row);
        break;
    case SettingForm::Custom:
        if (reading)
            row.customRead();
        else
            row.customWrite();
        break;
    }
}

void TransferSettings(const std::vector<TSettingRow>& table, SettingPass pass)
{
    for (const TSettingRow& row : table) {
        // Passes are bits: a row with the default passes (2 and 4, so 6) is skipped by
        // ReadAtCreation (1), since 6 & 1 is 0.
        if (!(row.passes & pass))
            continue;
        // An exact comparison, so a call carries one pass; any other value reads.
        if (pass == WrittenAtClose) {
            // The section is erased before writeIf is asked, so it is emptied even when the row
            // itself is then not written. Such a row has to stand ahead of the other rows of its
            // section, or it would wipe what they have just written.
            if (row.erasesSection)
                EraseSettingsSection(row.section);
            if (!row.writeIf || row.writeIf())
                TransferSetting(row, SettingDirection::Write);
        } else if (!row.readIf || row.readIf()) {
            TransferSetting(row, SettingDirection::Read);
        } else {
            ReadDefault(row);
        }
    }
}
