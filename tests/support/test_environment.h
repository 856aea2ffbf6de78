#pragma once

// Points the program's configuration, data and temporary folders at a private
// temporary folder for the whole test run, and removes it afterwards.
class TestEnvironment {
public:
    TestEnvironment();
    ~TestEnvironment();
    TestEnvironment(const TestEnvironment&) = delete;
    TestEnvironment& operator=(const TestEnvironment&) = delete;
};
