#pragma once

// Locales for the tests of what the program does in the user's language: a
// Qt program sets the C library's locale from LANG, and the C library's
// number, case and date functions then follow it. A locale is named as
// setlocale takes it, its language and its character set ("fr_FR.UTF-8",
// "fr_FR.ISO-8859-1"). The system's own where it has it; else made once
// with localedef from the system's locale sources into one folder, kept for
// later test runs, which LOCPATH then names (for this process and the
// programs it starts).

#include "support/run_program.h"

#include <clocale>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

class TestLocale {
public:
    // The folder LOCPATH must name for the locale ("" for the system's
    // own), or false with the reason in `why` when it cannot be had here.
    static bool Available(const std::string& name, std::string& folder, std::string& why)
    {
        static std::mutex guard;
        static std::map<std::string, Made> made;
        const std::lock_guard<std::mutex> lock(guard);
        auto found = made.find(name);
        if (found == made.end())
            found = made.emplace(name, Make(name)).first;
        folder = found->second.folder;
        why = found->second.why;
        return why.empty();
    }

    // The environment a program started with LANG set to the locale needs.
    static std::vector<std::string> Environment(const std::string& name)
    {
        std::string folder;
        std::string why;
        Available(name, folder, why);
        std::vector<std::string> environment = {"LANG=" + name, "LC_ALL=", "LC_NUMERIC=", "LC_TIME="};
        if (!folder.empty())
            environment.push_back("LOCPATH=" + folder);
        return environment;
    }

private:
    struct Made {
        std::string folder;
        std::string why;
    };

    // Every locale made goes in this one folder, so that one LOCPATH names
    // them all.
    static std::string KeptFolder() { return "/tmp/scorvane-test-locales-" + std::to_string(::geteuid()); }

    static bool Usable(const std::string& name, const std::string& folder)
    {
        if (!folder.empty())
            ::setenv("LOCPATH", folder.c_str(), 1);
        const bool usable = std::setlocale(LC_ALL, name.c_str()) != nullptr;
        std::setlocale(LC_ALL, "C");
        if (!usable && !folder.empty())
            ::unsetenv("LOCPATH");
        return usable;
    }

    static bool OwnFolder(const std::string& folder)
    {
        struct stat info {};
        return ::lstat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid();
    }

    static Made Make(const std::string& name)
    {
        const char* localeSet = std::getenv("LOCPATH");
        if (!localeSet && Usable(name, ""))
            return {};
        const std::string kept = KeptFolder();
        // The C library remembers a locale it did not find where it looked:
        // one not made yet is not looked for in the kept folder.
        std::error_code ec;
        if (OwnFolder(kept) && std::filesystem::exists(kept + "/" + name, ec) && Usable(name, kept))
            return {kept, ""};
        const char* localedef = "/usr/bin/localedef";
        if (::access(localedef, X_OK) != 0)
            return {"", "localedef is not installed, and the system has no locale " + name};
        const std::size_t dot = name.find('.');
        if (dot == std::string::npos)
            return {"", "no character set in the locale's name " + name};
        // Made in a folder of its own, then put in place whole: tests
        // running side by side may make it at the same time.
        std::filesystem::create_directory(kept, ec);
        if (!OwnFolder(kept))
            return {"", kept + " is not a folder of this user's"};
        std::string making = kept + "-XXXXXX";
        if (!::mkdtemp(making.data()))
            return {"", "no folder could be made for the locale " + name};
        const ProgramRun run =
            RunProgram({localedef, "-i", name.substr(0, dot), "-f", name.substr(dot + 1), making + "/" + name});
        if (Usable(name, making))
            std::filesystem::rename(making + "/" + name, kept + "/" + name, ec);
        std::filesystem::remove_all(making, ec);
        if (Usable(name, kept))
            return {kept, ""};
        return {"", "localedef could not make " + name + ": " + run.output};
    }
};

// The process's C library in the locale for the scope, as a Qt program is
// when started with LANG set to it; back in "C" after.
class InLocale {
public:
    explicit InLocale(const std::string& name)
    {
        std::string folder;
        if (!TestLocale::Available(name, folder, why_))
            return;
        if (folder.empty())
            ::unsetenv("LOCPATH");
        else
            ::setenv("LOCPATH", folder.c_str(), 1);
        if (!std::setlocale(LC_ALL, name.c_str()))
            why_ = "the locale " + name + " could not be set";
    }
    ~InLocale() { std::setlocale(LC_ALL, "C"); }
    InLocale(const InLocale&) = delete;
    InLocale& operator=(const InLocale&) = delete;

    // Empty when the locale is in force, else why it could not be had.
    const std::string& Missing() const { return why_; }

private:
    std::string why_;
};
