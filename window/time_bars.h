#pragma once

// Where the first- and second-time bars of a repeat may go. A first-time
// bar closes a repeat: the bar line after the bar chosen must end it. A
// second-time bar follows one: the bar line before the bar chosen must end
// a repeat (or the bar opens the music). The bar lines are those of the
// system's top stave, which serve the whole system.

#include <string>

struct Score;

// kind 1: "Make 1st time bar"; kind 2: "Make 2nd time bar", for the bar at
// x on stave `stave` (any stave of its system).
bool TimeBarAllowed(const Score& score, int stave, int x, int kind);
// What to do when the bar at x takes no time bar of that kind; empty when
// it does.
std::string TimeBarUnavailable(const Score& score, int stave, int x, int kind);
