#pragma once

// Texts of durations, dates and version numbers.

#include <cstdint>
#include <ctime>
#include <string>

// "%d min %d sec".
std::string MinSecText(int minutes, int seconds);
// "1 second", "80 seconds", "1 min 40 sec", "12 minutes approximately".
std::string ApproxDurationText(int minutes, int seconds, bool approximate);
// The current local date and time as "Mon 05 Feb 2024 14:03:09".
std::string DateTimeText();
// The same for a given local time (English day and month names).
std::string DateTimeText(const std::tm& time);
// The name of the month of `time` in the user's language ("décembre",
// "déc."), as a score text holds it (code page 1252, model/cp1252.h): the
// C library's name in the locale in force, taken from the locale's
// character set. Where the code page cannot hold it (Japanese), or the
// locale gives none, the program's own English name ("December", "Dec").
enum class MonthForm { Full, Short };
std::string MonthNameText(const std::tm& time, MonthForm form);
// The four 16-bit parts, most significant first, joined by ".".
std::string VersionToText(std::uint64_t version);
