#pragma once

// A locale that writes numbers with a decimal comma (German), for the tests
// of what the program writes to files and reads from them: the C library's
// number functions follow it once a program sets it, as Qt does from LANG
// (support/test_locale.h says where it comes from).

#include "support/test_locale.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

class DecimalCommaLocale {
public:
    static constexpr const char* Name = "de_DE.UTF-8";

    // The folder LOCPATH must name for it ("" for the system's own), or
    // nothing with the reason in `why` when it cannot be had here.
    static bool Available(std::string& folder, std::string& why) { return TestLocale::Available(Name, folder, why); }

    // The environment a program started with LANG set to the locale needs.
    static std::vector<std::string> Environment() { return TestLocale::Environment(Name); }
};

// The process's C library in the decimal-comma locale for the scope, as a
// Qt program is when started with LANG=de_DE.UTF-8; back in "C" after.
class InDecimalCommaLocale : public InLocale {
public:
    InDecimalCommaLocale() : InLocale(DecimalCommaLocale::Name) {}
};

// Skips the test, saying why, where no decimal-comma locale can be had.
#define SKIP_WITHOUT_DECIMAL_COMMA_LOCALE(scope)                                                              \
    do {                                                                                                      \
        if (!(scope).Missing().empty())                                                                       \
            GTEST_SKIP() << "no decimal-comma locale: " << (scope).Missing();                                 \
        char text[16];                                                                                        \
        std::snprintf(text, sizeof text, "%.1f", 0.5);                                                        \
        ASSERT_STREQ(text, "0,5") << DecimalCommaLocale::Name << " does not write a decimal comma";           \
    } while (false)
