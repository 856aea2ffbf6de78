/*
 * Builds short texts from numbers and calendar fields. Durations choose a wording by size and fall
 * back to MinSecText, and the DateTimeText without arguments reads the clock and hands the local
 * time to the other one. Dates use the fixed English tables, while MonthNameText asks the C
 * library first and uses those tables only as its fallback.
 */
#include "model/time_text.h"

#include "model/cp1252.h"

#include <cstdio>
#include <cuchar>
#include <cwchar>

std::string MinSecText(int minutes, int seconds)
{
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%d min %d sec", minutes, seconds);
    return buffer;
}

std::string ApproxDurationText(int minutes, int seconds, bool approximate)
{
    char buffer[64];
    if (minutes == 0) {
        if (seconds == 1)
            return "1 second";
        std::snprintf(buffer, sizeof buffer, "%d seconds", seconds);
        return buffer;
    }
    // Up to a minute and a half is told in seconds: 1 min 30 gives "90 seconds", 1 min 31 gives "1
    // min 31 sec".
    if (minutes == 1 && seconds <= 30) {
        std::snprintf(buffer, sizeof buffer, "%d seconds", seconds + 60);
        return buffer;
    }
    // The seconds are dropped, not rounded: 12 min 50 gives "12 minutes approximately". Nine
    // minutes or fewer stay exact.
    if (minutes >= 2 && approximate && minutes > 9) {
        std::snprintf(buffer, sizeof buffer, "%d minutes approximately", minutes);
        return buffer;
    }
    return MinSecText(minutes, seconds);
}

namespace {

const char* const ShortMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
const char* const FullMonths[] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};

// The remainder of a negative number is negative in C++, so 12 is added and the remainder taken
// again: -1 gives 11 and 12 gives 0, always a valid index.
int MonthIndex(const std::tm& time) { return ((time.tm_mon % 12) + 12) % 12; }

} // namespace

std::string DateTimeText(const std::tm& time)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s %02d %s %04d %02d:%02d:%02d",
                  kDays[((time.tm_wday % 7) + 7) % 7], time.tm_mday,
                  ShortMonths[MonthIndex(time)], time.tm_year + 1900, time.tm_hour,
                  time.tm_min, time.tm_sec);
    return buffer;
}

std::string MonthNameText(const std::tm& time, MonthForm form)
{
    const std::string english = (form == MonthForm::Full ? FullMonths : ShortMonths)[MonthIndex(time)];
    std::tm month{};
    month.tm_mon = MonthIndex(time);
    month.tm_mday = 1;
    month.tm_year = time.tm_year;
    char local[128];
    const std::size_t length = std::strftime(local, sizeof local, form == MonthForm::Full ? "%B" : "%b", &month);
    if (length == 0)
        return english;
    // The locale's characters, one at a time, into the code page.
    std::string text;
    // Carries the decoder's state from one character to the next, which encodings with shift
    // sequences need.
    std::mbstate_t state{};
    for (std::size_t at = 0; at < length;) {
        char32_t character = 0;
        const std::size_t used = std::mbrtoc32(&character, local + at, length - at, &state);
        // The error results of mbrtoc32 are huge unsigned values, so the second test catches them
        // as well as 0 for a null character.
        if (used == 0 || used > length - at)
            return english;
        const int byte = UnicodeToCp1252(character);
        // One character that fails gives up the whole name, so no half-converted text is returned.
        if (byte < 0x20)
            return english;
        text += char(byte);
        at += used;
    }
    return text;
}

std::string DateTimeText()
{
    std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    // localtime returns null for a time it cannot convert; the text is then empty.
    return local ? DateTimeText(*local) : std::string();
}

std::string VersionToText(std::uint64_t version)
{
    std::string text;
    for (int shift = 48; shift >= 0; shift -= 16) {
        if (!text.empty())
            text += '.';
        text += std::to_string((version >> shift) & 0xFFFF);
    }
    return text;
}
