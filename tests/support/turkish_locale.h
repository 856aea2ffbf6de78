#pragma once

// The process's C library in a Turkish locale for the scope, as a Qt
// program is when started with LANG=tr_TR.UTF-8: there the C library's
// toupper does not make "i" an "I" (support/test_locale.h says where the
// locale comes from). Back in "C" after.

#include "support/test_locale.h"

class InTurkishLocale : public InLocale {
public:
    static constexpr const char* Name = "tr_TR.UTF-8";

    InTurkishLocale() : InLocale(Name) {}
};
