#pragma once

// The temperament demonstration: a short MIDI file that sounds C and E in
// three octaves, each pair first equal-tempered and then as a just major
// third (the E bent 13.69 cents down), so the user can hear what a
// temperament changes. The play dialog writes it with its instrumental
// sound and plays it.

#include <cstdint>
#include <string>
#include <vector>

// The demonstration file's bytes for a program (1..129; 0, the staves' own
// instruments, is written as 1).
std::string TemperamentDemoBytes(int program);

// Writes the demonstration to a new temporary file of its own ("Tem...MID"
// in the program's own temporary folder, platform/files.h), whose name goes
// to fileName. False, with the reason in error and nothing left behind,
// when it cannot be written.
bool WriteTemperamentDemo(int program, std::string& fileName, std::string& error);

// What the play dialog plays: the demonstration written with the program and
// read back into midi; the file is removed again. False, after an error box
// saying why, when it cannot be written or read.
bool PrepareTemperamentDemo(int program, std::vector<std::uint8_t>& midi);
