#include "actions/fuzz_run.h"
#include "dialogs/tip_of_the_day.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QApplication>

#include <cstring>

// The action tests, or the fuzzer of user actions when the arguments ask
// for it (actions/fuzz_run.h). The fuzzer's parent only starts and reads
// its children: each child plays in a private environment of its own.
int main(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--fuzz") == 0 || std::strcmp(argv[i], "--shrink") == 0)
            return RunFuzzCommand(argc, argv);
    TestEnvironment environment;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    setenv("SCORVANE_AUDIO_DRIVER", "none", 1);
    QApplication app(argc, argv);
    SetTipsFormRunner([](TTipsForm&) {});
    if (IsFuzzCommand(argc, argv))
        return RunFuzzCommand(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
