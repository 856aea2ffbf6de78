#pragma once

// A thread that watches the actions played: when one has not returned
// within its budget, it prints the sequence so far (the action that hangs
// last) and ends the process with HangExitCode. A hang ends the run with
// that print, never spinning for ever.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

inline constexpr int HangExitCode = 3;

class Watchdog {
public:
    // budget: the seconds an action may take; header is printed above the
    // sequence (the start score, the seed).
    Watchdog(double budget, std::string header);
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // The action `text` starts, and has ended.
    void Begin(const std::string& text);
    void End();
    // Another stretch the budget holds for that is no action (opening the
    // start score, the checks at the end), under that name.
    void BeginStretch(const std::string& what);

private:
    void Watch();

    const std::chrono::milliseconds budget_;
    const std::string header_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::vector<std::string> done_;
    std::string current_;
    bool running_ = false;
    bool stop_ = false;
    std::chrono::steady_clock::time_point began_;
    std::thread thread_;
};
