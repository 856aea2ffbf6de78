#pragma once

#include <string>

// Where the program keeps the files it owns on this machine.
namespace platform {

// The program's own folders (settings, automatic copies) are never folders
// another user could write into: the settings would be read from there and
// the user's work written there. A folder is refused when it, or a folder
// above it, belongs to someone other than the user or the superuser, or
// when someone else may write into it (a folder above that only lets each
// user remove his own entries, as /tmp does, is allowed; a symbolic link on
// the way must belong to the user or the superuser too).
struct OwnFolder {
    std::string path;      // where the folder is, or would be
    std::string problem;   // why it cannot be used, naming it; "" when it can
    int error = 0;         // the system's error number where it could not be made
};

// What the password database holds of a user (by his number): his login
// name and home folder; both empty where it does not know him.
struct PasswordEntry {
    std::string name;
    std::string home;
};
PasswordEntry PasswordEntryOf(unsigned uid);

// The user's home folder: $HOME, else the home the password database gives
// the user; "" when neither names one.
std::string HomeFolder();

// Folder of the settings file, "$XDG_CONFIG_HOME/Quorvan Software"
// (~/.config when unset); SCORVANE_CONFIG_DIR replaces it. "" when it
// cannot be used (FindConfigFolder says why).
std::string ConfigFolder();
OwnFolder FindConfigFolder();

// Folder for the files the program writes for itself (automatic save, logs),
// "$XDG_DATA_HOME/Quorvan Software/Scorvane 6" (~/.local/share when unset);
// SCORVANE_DATA_DIR replaces it. Created on demand (what is made, for the
// user alone). "" when it cannot be used (FindDataFolder says why, with the
// system's error number where it could not be made).
std::string DataFolder();
OwnFolder FindDataFolder();

// Why the folder cannot hold the program's own files, by the rule above;
// "" when it can, or when it is not there (nor the folders above it that
// are missing).
std::string FolderOpenToOthers(const std::string& folder);

// Makes the folder and the missing folders above it, each for the user
// alone (mode 0700). 0 when it is there, else the system's error number.
int MakeOwnFolder(const std::string& folder);

// Folder for working files the program can always make again (the scan
// import's pictures and recognition output),
// "$XDG_CACHE_HOME/Quorvan Software/Scorvane 6" (~/.cache when unset).
// Not created here.
std::string CacheFolder();

// The user's own folder for documents, where scores are looked for first:
// "~/Documents" when that folder exists, else the home folder ("" without
// one).
std::string DocumentsFolder();

// Folder holding the running program.
std::string ProgramFolder();

// Folder of the program's read-only resources (templates, samples, help):
// "<program folder>/../share/scorvane" when that exists; run from a build
// folder (one holding CMakeCache.txt, or its parent holding one), the
// source tree's "resources"; otherwise the first. SCORVANE_RESOURCE_DIR
// replaces it.
std::string ResourceFolder();

// File name of the running program without folder and extension.
std::string ProgramName();

} // namespace platform
