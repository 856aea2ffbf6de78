#include "model/time_text.h"

#include <cstdio>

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
    if (minutes == 1 && seconds <= 30) {
        std::snprintf(buffer, sizeof buffer, "%d seconds", seconds + 60);
        return buffer;
    }
    if (minutes >= 2 && approximate && minutes > 9) {
        std::snprintf(buffer, sizeof buffer, "%d minutes approximately", minutes);
        return buffer;
    }
    return MinSecText(minutes, seconds);
}

std::string DateTimeText(const std::tm& time)
{
    static const char* const kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                          "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%s %02d %s %04d %02d:%02d:%02d",
                  kDays[((time.tm_wday % 7) + 7) % 7], time.tm_mday,
                  kMonths[((time.tm_mon % 12) + 12) % 12], time.tm_year + 1900, time.tm_hour,
                  time.tm_min, time.tm_sec);
    return buffer;
}

std::string DateTimeText()
{
    std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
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
