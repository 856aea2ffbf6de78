#pragma once

#include <cstdio>
#include <string>

// What a shell command writes on its standard output (the tests read the
// poppler tools' answers this way); empty when it cannot be started.
inline std::string CommandOutput(const std::string& command)
{
    std::string out;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char buffer[512];
        while (std::fgets(buffer, sizeof buffer, pipe))
            out += buffer;
        pclose(pipe);
    }
    return out;
}
