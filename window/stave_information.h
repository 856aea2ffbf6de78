#pragma once

// What the stave information window shows of one stave: its number, name,
// instruments, uniform volume, transposition, whether its bar numbers are
// shown, its object count and how densely its music fills it (alone, or
// beside its system's).

#include <cstdint>
#include <string>

struct Score;

struct TStaveFacts {
    std::string number;        // the stave number as asked for
    // Empty for a stave number outside the score.
    std::string name;
    std::string instruments;   // "Piano" or "Violin, Viola"
    std::string uniformVolume; // "Yes" or "No"
    std::string transpose;     // semitones
    std::string barNumbers;    // "Yes" or "No"
    std::string objects;
    // "63%" for a stave alone in its system, else "Stave: 63%, System: 41%";
    // empty for a stave too short to measure.
    std::string density;
};
TStaveFacts StaveFacts(Score& score, int pageWidth, int stave, std::uint8_t terminology);

// The window's own words in the wording chosen (0 British, 1 American): "Stave information" and "Stave
// number:" ("Staff ..."), "See bar numbers?" ("See measure numbers?").
std::string StaveInfoCaption(std::uint8_t terminology);
std::string StaveNumberLabel(std::uint8_t terminology);
std::string BarNumbersLabel(std::uint8_t terminology);
