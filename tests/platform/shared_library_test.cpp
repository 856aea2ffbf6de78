#include "platform/shared_library.h"

#include <gtest/gtest.h>

#include <string>

// A library the machine lacks, or one without a function asked for, is told
// to the user in plain words; a function that is there is found and works.
TEST(SharedLibrary, TellsWhatIsMissingAndFindsWhatIsThere)
{
    using Cosine = double(double);
    const struct {
        const char* soname;
        const char* function;
        bool found;
        std::string error;
    } cases[] = {
        {"libscorvane-missing.so.1", "cos", false,
         "The test library (libscorvane-missing.so.1) is not installed, so nothing can be tried."},
        {"libm.so.6", "scorvane_missing_function", false,
         "The test library (libm.so.6) lacks scorvane_missing_function, so nothing can be tried."},
        {"libm.so.6", "cos", true, ""},
    };
    for (const auto& c : cases) {
        platform::SharedLibrary library(c.soname, "The test library", "nothing can be tried");
        Cosine* cosine = nullptr;
        library.Find(cosine, c.function);
        EXPECT_EQ(cosine != nullptr, c.found) << c.soname << " " << c.function;
        EXPECT_EQ(library.Error(), c.error) << c.soname << " " << c.function;
        if (cosine) {
            EXPECT_DOUBLE_EQ(cosine(0.0), 1.0);
        }
    }
}

// The first missing function is the one told, later ones leave it.
TEST(SharedLibrary, TellsTheFirstMissingFunction)
{
    platform::SharedLibrary library("libm.so.6", "The test library", "nothing can be tried");
    void (*first)() = nullptr;
    void (*second)() = nullptr;
    library.Find(first, "scorvane_first");
    library.Find(second, "scorvane_second");
    EXPECT_EQ(library.Error(), "The test library (libm.so.6) lacks scorvane_first, so nothing can be tried.");
}
