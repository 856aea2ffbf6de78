#pragma once

// Draws user actions at random from a seed: the keys of music entry and of
// the modes, Ctrl+Z, pointer moves, clicks, Shift+clicks, drags and right
// clicks at points of the page view (on objects, near the view's edges,
// anywhere), and items of every menu of the command table. The same seed
// and the same window give the same actions.

#include "actions/user_action.h"

#include <cstdint>
#include <random>

class ActionPlayer;

class ActionGenerator {
public:
    explicit ActionGenerator(std::uint64_t seed) : rng_(seed) {}
    UserAction Next(const ActionPlayer& player);

private:
    int Below(int n) { return int(std::uniform_int_distribution<int>(0, n - 1)(rng_)); }
    bool Chance(int percent) { return Below(100) < percent; }
    void PickPoint(const ActionPlayer& player, int& x, int& y);

    std::mt19937_64 rng_;
};
