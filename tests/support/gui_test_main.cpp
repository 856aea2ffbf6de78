#include "dialogs/tip_of_the_day.h"
#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    TestEnvironment environment;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // The frame's first activation shows the tip of the day: the tests
    // leave it unshown unless they answer it themselves.
    SetTipsFormRunner([](TTipsForm&) {});
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
