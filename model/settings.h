#pragma once

#include <cstdint>
#include <string>

// The program's user settings: named text values grouped in sections, one
// store per process. Section and value names are compared without regard to
// case. A store path such as "\Software\Quorvan Software\Scorvane 6" names
// the file "Scorvane 6.ini" in the per-user configuration folder; both kinds
// (0 the product key, 1 a named ini file) keep their values there. Changes
// are held in memory and written in one pass, when the store is flushed or
// closed, through a temporary file renamed over the old one. Other copies of
// the program may share the file: a flush puts only the values this store
// changed since it last read or wrote the file over what the file holds then.

// Set by the frame when the program's folder cannot be written. The debug
// ini file lives in the configuration folder whatever its value.
extern bool ProgramFolderReadOnly;

void OpenSettings(const std::string& path, int kind);
// Writes what changed since the store was opened or last flushed.
void FlushSettings();
// Flushes, then closes.
void CloseSettings();

void EraseSettingsSection(const std::string& section);
// Erases every section of the store of that path (the factory reset). When
// the store is open on it, the open store becomes empty too.
void EraseAllSettings(const std::string& path);

void WriteSettingString(const std::string& section, const std::string& name, const std::string& text);
void WriteSettingBool(const std::string& section, const std::string& name, bool value);
void WriteSettingInteger(const std::string& section, const std::string& name, std::int32_t value);
// The low 32 bits go under the name, the high part under the name followed
// by "1" when the value does not fit in 32 bits.
void WriteSettingInt64(const std::string& section, const std::string& name, std::int64_t value);

// Every read gives the caller's default when the store is closed, or the
// section or value is missing, or the text is not of the kind asked for.
std::string ReadSettingString(const std::string& section, const std::string& name, const std::string& defaultText);
bool ReadSettingBool(const std::string& section, const std::string& name, bool defaultValue);
// Decimal, or hexadecimal after "$" or "0x".
std::int32_t ReadSettingInteger(const std::string& section, const std::string& name, std::int32_t defaultValue);
std::int64_t ReadSettingInt64(const std::string& section, const std::string& name, std::int32_t defaultValue);

// Writes one value outside the store, in the section named after the
// running program; the store need not be open.
void WriteProgramSetting(const std::string& name, const std::string& text);
// Reads such a value back; "" when there is none.
std::string ReadProgramSetting(const std::string& name);

// The program's debug ini file, SCORVANE6.INI in the configuration folder.
std::string GetIniFileName();
