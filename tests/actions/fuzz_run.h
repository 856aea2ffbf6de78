#pragma once

// The fuzzer's command line (the test program runs its tests without one
// of these):
//
//   --fuzz [--seed S] [--sequences N] [--length L] [--jobs J] [--budget B] [--keep-going] [--no-shrink] [--agree-every A]
//       N sequences of L actions from seed S, each in a process of its own,
//       J at once, sequence I on start score I modulo their number; the
//       first sequence that fails with each kind of fault is shrunk to the
//       shortest that still fails the same way and printed as keys and
//       clicks. Stops at the first fault unless --keep-going, which counts
//       every fault by its kind. Exit status 0 when every sequence ends clean.
//       A sequence that ends clean is checked once more at its end:
//       agreement  the outputs of the score it left (parts, export, bars,
//                  transposition) agree with it, as the agreement test
//                  (tests/agree) holds them, run beside this program;
//       with --agree-every A only every A-th sequence is (1: every one).
//   --play --seed S --index I [--length L] [--budget B] [--record FILE] [--agree-every A]
//       sequence I of seed S, its actions written to FILE as they are played.
//   --replay FILE --start NAME [--budget B]
//       the actions of FILE (one a line, as printed) on that start score.
//   --shrink FILE --start NAME [--kind KIND] [--saying TEXT] [--jobs J] [--budget B]
//       the actions of FILE shrunk to the shortest that still fails the way
//       they do (or with that kind of fault, its message holding TEXT),
//       printed as keys and clicks.
//   --starts
//       the start scores, one a line.
// With SCORVANE_AGREE_KEEP naming a file, --play and --replay leave there
// the score that the agreement check was given.
//
// B is the seconds an action may take before it counts as a hang (20).

#include "actions/user_action.h"

#include <functional>
#include <string>
#include <vector>

// Whether the arguments ask for the fuzzer (rather than the tests).
bool IsFuzzCommand(int argc, char** argv);
int RunFuzzCommand(int argc, char** argv);

struct PlayOutcome {
    int played = 0;        // actions played
    std::string fault;     // "" clean, else the kind ("undo", "links", ...)
    std::string message;
};

// Plays the actions on the start score in this process and checks them
// (a hang ends the process through the watchdog); with `agreement` the
// outputs of the score left at the end too, as --replay does (the table of
// found sequences holds each to the rules it was found with).
PlayOutcome PlaySequence(const std::string& start, std::vector<UserAction> actions, double budget,
                         bool agreement = false);

// The shortest sub-sequence of `actions` for which `fails` still holds,
// found by delta debugging: `fails` plays a batch of candidates, each from
// the start score, and says which of them fail.
std::vector<UserAction> ShrinkSequence(const std::vector<UserAction>& actions,
                                       const std::function<std::vector<bool>(const std::vector<std::vector<UserAction>>&)>& fails);
