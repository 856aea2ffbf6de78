#pragma once

// A locale that writes numbers with a decimal comma (German), for the tests
// of what the program writes to files and reads from them: the C library's
// number functions follow it once a program sets it, as Qt does from LANG.
// The system's own where it has one; else made once with localedef from the
// system's locale sources into a folder kept for later test runs, which
// LOCPATH then names (for this process and the programs it starts).

#include "support/run_program.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

class DecimalCommaLocale {
public:
    static constexpr const char* Name = "de_DE.UTF-8";

    // The folder LOCPATH must name for it ("" for the system's own), or
    // nothing with the reason in `why` when it cannot be had here.
    static bool Available(std::string& folder, std::string& why)
    {
        static const Made made = Make();
        folder = made.folder;
        why = made.why;
        return made.why.empty();
    }

    // The environment a program started with LANG set to the locale needs.
    static std::vector<std::string> Environment()
    {
        std::string folder;
        std::string why;
        Available(folder, why);
        std::vector<std::string> environment = {std::string("LANG=") + Name, "LC_ALL=", "LC_NUMERIC="};
        if (!folder.empty())
            environment.push_back("LOCPATH=" + folder);
        return environment;
    }

private:
    struct Made {
        std::string folder;
        std::string why;
    };

    static bool Usable(const std::string& folder)
    {
        if (!folder.empty())
            ::setenv("LOCPATH", folder.c_str(), 1);
        const bool usable = std::setlocale(LC_ALL, Name) != nullptr;
        std::setlocale(LC_ALL, "C");
        if (!usable && !folder.empty())
            ::unsetenv("LOCPATH");
        return usable;
    }

    static Made Make()
    {
        if (Usable(""))
            return {};
        const char* localedef = "/usr/bin/localedef";
        if (::access(localedef, X_OK) != 0)
            return {"", "localedef is not installed, and the system has no decimal-comma locale"};
        // Kept between runs: making it takes seconds.
        const std::string kept = "/tmp/scorvane-test-locales-" + std::to_string(::geteuid());
        struct stat info {};
        if (::lstat(kept.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid()
            && Usable(kept))
            return {kept, ""};
        // Made under a name of its own, then put in place whole: tests
        // running side by side may make it at the same time.
        std::string making = kept + "-XXXXXX";
        if (!::mkdtemp(making.data()))
            return {"", "no folder could be made for the locale"};
        const ProgramRun run = RunProgram({localedef, "-i", "de_DE", "-f", "UTF-8", making + "/" + Name});
        std::error_code ec;
        if (!Usable(making)) {
            std::filesystem::remove_all(making, ec);
            return {"", "localedef could not make " + std::string(Name) + ": " + run.output};
        }
        if (::rename(making.c_str(), kept.c_str()) != 0)
            std::filesystem::remove_all(making, ec);
        if (Usable(kept))
            return {kept, ""};
        return {"", "the locale made in " + making + " could not be kept"};
    }
};

// The process's C library in the decimal-comma locale for the scope, as a
// Qt program is when started with LANG=de_DE.UTF-8; back in "C" after.
class InDecimalCommaLocale {
public:
    InDecimalCommaLocale()
    {
        std::string folder;
        if (DecimalCommaLocale::Available(folder, why_))
            std::setlocale(LC_ALL, DecimalCommaLocale::Name);
    }
    ~InDecimalCommaLocale() { std::setlocale(LC_ALL, "C"); }
    InDecimalCommaLocale(const InDecimalCommaLocale&) = delete;
    InDecimalCommaLocale& operator=(const InDecimalCommaLocale&) = delete;

    // Empty when the locale is in force, else why it could not be had.
    const std::string& Missing() const { return why_; }

private:
    std::string why_;
};

// Skips the test, saying why, where no decimal-comma locale can be had.
#define SKIP_WITHOUT_DECIMAL_COMMA_LOCALE(scope)                                                              \
    do {                                                                                                      \
        if (!(scope).Missing().empty())                                                                       \
            GTEST_SKIP() << "no decimal-comma locale: " << (scope).Missing();                                 \
        char text[16];                                                                                        \
        std::snprintf(text, sizeof text, "%.1f", 0.5);                                                        \
        ASSERT_STREQ(text, "0,5") << DecimalCommaLocale::Name << " does not write a decimal comma";           \
    } while (false)
