#pragma once

#include <string>

// Where the program keeps the files it owns on this machine.
namespace platform {

// Folder of the settings file, "$XDG_CONFIG_HOME/Quorvan Software"
// (~/.config when unset); SCORVANE_CONFIG_DIR replaces it.
std::string ConfigFolder();

// Folder for the files the program writes for itself (automatic save, logs),
// "$XDG_DATA_HOME/Quorvan Software/Scorvane 6" (~/.local/share when unset);
// SCORVANE_DATA_DIR replaces it. Created on demand.
std::string DataFolder();

// Folder for working files the program can always make again (the scan
// import's pictures and recognition output),
// "$XDG_CACHE_HOME/Quorvan Software/Scorvane 6" (~/.cache when unset).
// Not created here.
std::string CacheFolder();

// The user's own folder for documents, where scores are looked for first:
// "~/Documents" when that folder exists, else the home folder.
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
