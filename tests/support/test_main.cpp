/*
 * Sets up the private test folders before GoogleTest runs anything.
 */
#include "support/test_environment.h"

#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    TestEnvironment environment;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
