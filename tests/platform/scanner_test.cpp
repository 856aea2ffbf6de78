#include "platform/paths.h"
#include "platform/scanner.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

namespace {

namespace fs = std::filesystem;

// SANE's test backend reads in a thread of its own that stalls under the
// sanitizers' interceptors; these tests run in the normal build only.
#if defined(__SANITIZE_ADDRESS__)
#define SANE_UNDER_SANITIZERS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SANE_UNDER_SANITIZERS 1
#endif
#endif
#ifdef SANE_UNDER_SANITIZERS
#define SKIP_UNDER_SANITIZERS() GTEST_SKIP() << "SANE does not run under the sanitizers"
#else
#define SKIP_UNDER_SANITIZERS() (void)0
#endif

// Sets an environment variable for the life of the object.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            saved_ = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable()
    {
        if (saved_)
            setenv(name_, saved_->c_str(), 1);
        else
            unsetenv(name_);
    }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* name_;
    std::optional<std::string> saved_;
};

// Points SANE at one of the test configurations for the life of the object;
// the backends SANE loads are its own and ours (support/jammed_scanner.cpp).
class SaneConfig {
public:
    explicit SaneConfig(const char* name)
        : folder_("SANE_CONFIG_DIR",
                  (fs::path(platform::ResourceFolder()).parent_path() / "tests" / "data" / "sane" / name).string()),
          backends_("LD_LIBRARY_PATH", SCORVANE_SANE_BACKENDS)
    {
    }

private:
    ScopedVariable folder_;
    ScopedVariable backends_;
};

TEST(SaneScanner, ListsTheTesterAndScansItsGridAsLineArtAtTheAskedResolution)
{
    SKIP_UNDER_SANITIZERS();
    SaneConfig config("grid");
    auto scanner = platform::MakeSaneScanner();
    ASSERT_TRUE(scanner->Available());
    const auto devices = scanner->Devices();
    ASSERT_EQ(devices.size(), 1u);
    EXPECT_EQ(devices[0].name, "test:0");
    EXPECT_FALSE(devices[0].description.empty());

    platform::ScanWatch watch;
    const platform::ScanOutcome outcome = scanner->Scan({"", 300, platform::ScanMode::LineArt}, watch);
    ASSERT_EQ(outcome.status, platform::ScanStatus::Done) << outcome.reason;
    const platform::ScannedPage& page = outcome.page;
    // 80 x 100 mm at 300 dpi.
    EXPECT_EQ(page.width, 944);
    EXPECT_EQ(page.height, 1181);
    EXPECT_EQ(page.depth, 1);
    EXPECT_FALSE(page.colour);
    EXPECT_EQ(page.resolution, 300);
    EXPECT_EQ(page.bytesPerLine, 118);
    EXPECT_EQ(page.pixels.size(), 118u * 1181u);
    EXPECT_EQ(watch.percent.load(), 100);
    // The grid has black squares and white ones.
    std::size_t ink = 0;
    for (unsigned char b : page.pixels)
        ink += b != 0;
    EXPECT_GT(ink, page.pixels.size() / 4);
    EXPECT_LT(ink, page.pixels.size());
}

TEST(SaneScanner, GreyAtAResolutionTheScannerRoundsIsReportedAsScanned)
{
    SKIP_UNDER_SANITIZERS();
    SaneConfig config("grid");
    auto scanner = platform::MakeSaneScanner();
    platform::ScanWatch watch;
    // The tester takes 1 to 1200 dpi: beyond that the scan is made at 1200,
    // and what the scanner used comes back.
    const platform::ScanOutcome grey = scanner->Scan({"test:0", 75, platform::ScanMode::Grey}, watch);
    ASSERT_EQ(grey.status, platform::ScanStatus::Done) << grey.reason;
    EXPECT_EQ(grey.page.depth, 8);
    EXPECT_EQ(grey.page.resolution, 75);
    EXPECT_EQ(grey.page.width, 236);

    const platform::ScanOutcome high = scanner->Scan({"test:0", 5000, platform::ScanMode::Grey}, watch);
    EXPECT_EQ(high.page.resolution, 1200);
}

// SANE reads its configuration folder once in a process, so the jammed
// scanner is tried in a fresh one: the first block of its page comes in,
// then its feeder jams.
platform::ScanOutcome ScanOnce(const char* configName, const char* device)
{
    SaneConfig config(configName);
    auto scanner = platform::MakeSaneScanner();
    platform::ScanWatch watch;
    return scanner->Scan({device, 300, platform::ScanMode::LineArt}, watch);
}

void ExitZeroWhenFailedFor(const char* configName, const char* device, const char* reason)
{
    const platform::ScanOutcome outcome = ScanOnce(configName, device);
    const bool failed = outcome.status == platform::ScanStatus::Failed && outcome.reason == reason &&
                        outcome.page.pixels.empty();
    std::exit(failed ? 0 : 1);
}

TEST(SaneScanner, AJammedFeederAndAnUnknownDeviceFailWithSanesReason)
{
    SKIP_UNDER_SANITIZERS();
    const std::string style = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(ExitZeroWhenFailedFor("jammed", "", "Document feeder jammed"), testing::ExitedWithCode(0), "");
    GTEST_FLAG_SET(death_test_style, style);

    const platform::ScanOutcome unknown = ScanOnce("grid", "test:7");
    EXPECT_EQ(unknown.status, platform::ScanStatus::Failed);
    EXPECT_EQ(unknown.reason, "Invalid argument");
}

TEST(SaneScanner, AnAbortAskedBeforeTheFirstBlockEndsTheScanAsAborted)
{
    SKIP_UNDER_SANITIZERS();
    SaneConfig config("grid");
    auto scanner = platform::MakeSaneScanner();
    platform::ScanWatch watch;
    watch.abort = true;
    const platform::ScanOutcome outcome = scanner->Scan({"", 300, platform::ScanMode::LineArt}, watch);
    EXPECT_EQ(outcome.status, platform::ScanStatus::Aborted);
}

} // namespace
