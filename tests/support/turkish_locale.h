#pragma once

// The process's C library in a Turkish locale for the scope, as a Qt
// program is when started with LANG=tr_TR.UTF-8: there the C library's
// toupper does not make "i" an "I". The system's own where it has one; else
// made once with localedef into a folder kept for later test runs, which
// LOCPATH then names. Back in "C" after.

#include "support/run_program.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

class InTurkishLocale {
public:
    static constexpr const char* Name = "tr_TR.UTF-8";

    InTurkishLocale()
    {
        if (std::setlocale(LC_ALL, Name))
            return;
        const std::string kept = "/tmp/scorvane-test-locales-tr-" + std::to_string(::geteuid());
        if (!std::filesystem::exists(kept + "/" + Name)) {
            if (::access("/usr/bin/localedef", X_OK) != 0) {
                why_ = "localedef is not installed, and the system has no Turkish locale";
                return;
            }
            const std::string making = kept + "-" + std::to_string(::getpid());
            std::filesystem::create_directories(making);
            RunProgram({"/usr/bin/localedef", "-i", "tr_TR", "-f", "UTF-8", making + "/" + Name});
            std::error_code ec;
            std::filesystem::rename(making, kept, ec);
            std::filesystem::remove_all(making, ec);
        }
        ::setenv("LOCPATH", kept.c_str(), 1);
        if (!std::setlocale(LC_ALL, Name))
            why_ = std::string("no locale ") + Name + " could be made in " + kept;
    }
    ~InTurkishLocale() { std::setlocale(LC_ALL, "C"); }
    InTurkishLocale(const InTurkishLocale&) = delete;
    InTurkishLocale& operator=(const InTurkishLocale&) = delete;

    // Empty when the locale is in force, else why it could not be had.
    const std::string& Missing() const { return why_; }

private:
    std::string why_;
};
