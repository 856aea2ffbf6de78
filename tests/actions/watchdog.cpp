/*
 * Keeps the text and start time of what is running under one mutex, while a second thread polls
 * them against the budget. Begin and End bracket each action and build up the list that is printed
 * on a hang.
 */
#include "actions/watchdog.h"

#include <cstdio>
#include <unistd.h>

Watchdog::Watchdog(double budget, std::string header)
    : budget_(std::chrono::milliseconds(long(budget * 1000))), header_(std::move(header))
{
    thread_ = std::thread([this] { Watch(); });
}

Watchdog::~Watchdog()
{
    {
        // The lock is released before the join, since Watch needs the mutex to leave its wait.
        std::lock_guard lock(mutex_);
        stop_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void Watchdog::Begin(const std::string& text)
{
    std::lock_guard lock(mutex_);
    current_ = text;
    running_ = true;
    began_ = std::chrono::steady_clock::now();
}

void Watchdog::BeginStretch(const std::string& what) { Begin("(" + what + ")"); }

void Watchdog::End()
{
    std::lock_guard lock(mutex_);
    // Stretches carry a leading '(' and stay out of the replayable sequence.
    if (!current_.empty() && current_[0] != '(')
        done_.push_back(current_);
    running_ = false;
}

void Watchdog::Watch()
{
    std::unique_lock lock(mutex_);
    while (!stop_) {
        // Waiting releases the mutex, so Begin and End can run; a hang is noticed at the next
        // wake, about 100 ms apart.
        wake_.wait_for(lock, std::chrono::milliseconds(100));
        if (stop_ || !running_ || std::chrono::steady_clock::now() - began_ < budget_)
            continue;
        std::string text = header_ + "FAULT hang: \"" + current_ + "\" did not return within " +
                           std::to_string(budget_.count() / 1000.0) + " s\nsequence:\n";
        for (const std::string& line : done_)
            text += line + "\n";
        if (current_[0] != '(')
            text += current_ + "\n";
        text += "end of sequence\n";
        // The main thread is stuck: print with the plain system call and go.
        [[maybe_unused]] const auto written = ::write(STDOUT_FILENO, text.data(), text.size());
        ::_exit(HangExitCode);
    }
}
