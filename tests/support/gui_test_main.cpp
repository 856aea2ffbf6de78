#include "support/test_environment.h"

#include <gtest/gtest.h>

#include <QApplication>

int main(int argc, char** argv)
{
    TestEnvironment environment;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
