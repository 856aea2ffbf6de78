// The settings file: the input is the file the store opens; a few values
// are read in every form.

#include "fuzz_support.h"

#include "model/settings.h"

#include <cstdlib>

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    setenv("SCORVANE_CONFIG_DIR", fuzz::ScratchFolder().c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzz::WriteScratchFile("Scorvane 6.ini", data, size);
    OpenSettings("\\Software\\Quorvan Software\\Scorvane 6", 0);
    for (const char* section : {"Options", "Form", "Page", "Recent"})
        for (const char* name : {"Backups", "Maximised", "Units", "File1", ""}) {
            ReadSettingString(section, name, "");
            ReadSettingInteger(section, name, 0);
            ReadSettingInt64(section, name, 0);
            ReadSettingBool(section, name, false);
        }
    CloseSettings();
    return 0;
}
