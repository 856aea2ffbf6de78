/*
 * Checks the platform queries at two levels. Parsers and classifiers get fixed text, so their
 * results are exact, while the calls that read the running machine are held to properties true on
 * any Linux host with proc mounted at /proc. The locale test changes environment variables through
 * a scoped guard, and the hook test swaps a process-wide set of callbacks, so both must put back
 * what they changed before the next test runs.
 */
#include "platform/system_info.h"

#include <cstdlib>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/gui_hooks.h"

using platform::DriveKind;
using platform::MountEntry;

namespace {

// Sets an environment variable for one scope and restores it afterwards.
class ScopedEnv {
public:
    // The old value is copied into a string before the change, because setenv or unsetenv may
    // invalidate the pointer getenv returned. A null value unsets the variable.
    ScopedEnv(const char* name, const char* value) : name_(name)
    {
        if (const char* old = std::getenv(name))
            old_ = old;
        value ? setenv(name, value, 1) : unsetenv(name);
    }
    // An empty old_ means the variable did not exist, so it is removed again rather than set to an
    // empty string.
    ~ScopedEnv() { old_ ? setenv(name_, old_->c_str(), 1) : unsetenv(name_); }

private:
    // Only the pointer is kept, so the name must outlive the guard; string literals do.
    const char* name_;
    std::optional<std::string> old_;
};

} // namespace

TEST(SystemInfo, NorthAmericanLocale)
{
    struct Case {
        const char* locale;
        bool american;
    };
    // The territory decides, not the language: fr_CA counts and fr_FR does not. A codeset or
    // modifier after it changes nothing.
    const Case cases[] = {{"en_US.UTF-8", true}, {"fr_CA", true},   {"en_CA.utf8@euro", true},
                          {"en_GB.UTF-8", false}, {"fr_FR", false}, {"C", false}};
    for (const Case& c : cases)
        EXPECT_EQ(platform::IsNorthAmericanLocaleName(c.locale), c.american) << c.locale;

    ScopedEnv all("LC_ALL", nullptr);
    ScopedEnv lang("LANG", "en_CA.UTF-8");
    EXPECT_TRUE(platform::IsNorthAmericanLocale());
    // This guard saves the unset state made above. Guards unwind in reverse order, so the first
    // one restores the caller's LC_ALL last.
    ScopedEnv lcAll("LC_ALL", "en_GB.UTF-8");
    EXPECT_FALSE(platform::IsNorthAmericanLocale());
}

TEST(SystemInfo, SystemVersionTexts)
{
    EXPECT_EQ(platform::OsReleaseName("NAME=\"Debian GNU/Linux\"\n"
                                      "PRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n"),
              "Debian GNU/Linux 12 (bookworm)");
    EXPECT_EQ(platform::OsReleaseName("ID=arch\nNAME=Arch\n"), "Arch");
    EXPECT_EQ(platform::OsReleaseName("PRETTY_NAME='Say \\'hi\\''\n"), "Say 'hi'");
    EXPECT_EQ(platform::OsReleaseName(""), "");

    // The text depends on the host, so only its bounds and prefix are checked.
    const std::string version = platform::WindowsVersionText();
    EXPECT_FALSE(version.empty());
    EXPECT_LE(version.size(), 255u);
    EXPECT_EQ(platform::WindowsBuildText().rfind("Build ", 0), 0u);
}

TEST(SystemInfo, MountsAndDriveKinds)
{
    // The parser receives the four characters \040, octal for 32, and must turn them into a space.
    // The blank last line must add no entry.
    const auto mounts = platform::ParseMounts("/dev/sdb1 /media/usb\\040stick vfat rw 0 0\n"
                                              "proc /proc proc rw,nosuid 0 0\n\n");
    ASSERT_EQ(mounts.size(), 2u);
    EXPECT_EQ(mounts[0].mountPoint, "/media/usb stick");
    EXPECT_EQ(mounts[0].fsType, "vfat");
    EXPECT_EQ(mounts[1].device, "proc");

    struct Case {
        MountEntry mount;
        // Passed in beside the mount, yet it does not settle the kind alone: /dev/fd0 is Removable
        // without it, and /dev/sr0 is CdRom with it.
        bool removable;
        DriveKind kind;
    };
    const Case cases[] = {
        {{"/dev/sda2", "/", "ext4"}, false, DriveKind::Fixed},
        {{"/dev/sdb1", "/media/u", "vfat"}, true, DriveKind::Removable},
        {{"/dev/fd0", "/mnt/floppy", "vfat"}, false, DriveKind::Removable},
        {{"server:/export", "/net", "nfs4"}, false, DriveKind::Network},
        {{"//host/share", "/mnt/share", "cifs"}, false, DriveKind::Network},
        {{"/dev/sr0", "/media/cd", "iso9660"}, true, DriveKind::CdRom},
        {{"tmpfs", "/tmp", "tmpfs"}, false, DriveKind::RamDisk},
        {{"overlay", "/", "overlay"}, false, DriveKind::Fixed},
        {{"pool/home", "/home", "zfs"}, false, DriveKind::Fixed},
        {{"/dev/loop3", "/snap/core/1", "squashfs"}, false, DriveKind::Unknown},
        {{"proc", "/proc", "proc"}, false, DriveKind::Unknown},
        {{"sysfs", "/sys", "sysfs"}, false, DriveKind::Unknown},
    };
    for (const Case& c : cases)
        EXPECT_EQ(platform::ClassifyMount(c.mount, c.removable), c.kind) << c.mount.mountPoint;

    EXPECT_EQ(platform::DriveType(""), DriveKind::NoRoot);
    EXPECT_FALSE(platform::IsFixedDrive(""));
    EXPECT_EQ(platform::DriveType("/proc/self"), DriveKind::Unknown);
    EXPECT_FALSE(platform::IsFixedDrive("/proc"));
}

TEST(SystemInfo, DriveListEntriesBeginWithTheirMountPoints)
{
    // A leftover entry would break the size match or the prefix check below.
    std::vector<std::string> list = {"stale"};
    std::vector<std::string> points;
    const int n = platform::FillDriveList(true, list, &points);
    EXPECT_EQ(n, int(list.size()));
    ASSERT_EQ(points.size(), list.size());
    for (std::size_t i = 0; i < list.size(); ++i) {
        EXPECT_EQ(list[i].rfind(points[i] + " ", 0), 0u) << list[i];
        EXPECT_FALSE(points[i].starts_with("/proc") || points[i].starts_with("/sys")) << points[i];
    }
}

TEST(GuiHooks, QuietUntilTheInterfaceInstallsItsAnswers)
{
    platform::SetGuiHooks({});
    EXPECT_FALSE(platform::CtrlDown() || platform::AltDown() || platform::ShiftDown());
    EXPECT_FALSE(platform::MouseButtonDown(platform::kMouseLeft));
    EXPECT_TRUE(platform::ProcessPendingEvents());
    EXPECT_EQ(platform::ScreenColourBits(), 0);
    EXPECT_TRUE(platform::NoPrinterInstalled());
    // With no hooks installed, these two calls need only return.
    platform::FlushKeyMessages();
    platform::ResetPrinter();

    platform::GuiHooks hooks;
    int flushed = 0;
    hooks.keyDown = [](int key) { return key == platform::kKeyControl; };
    hooks.mouseButtonDown = [](int button) { return button == platform::kMouseRight; };
    // Captures a local by reference, so the hooks must be cleared before this test ends.
    hooks.flushKeyMessages = [&] { ++flushed; };
    hooks.screen = [] { return platform::ScreenInfo{2, 1920, 1080, 24}; };
    hooks.noPrinterInstalled = [] { return false; };
    platform::SetGuiHooks(hooks);
    EXPECT_TRUE(platform::CtrlDown());
    EXPECT_FALSE(platform::ShiftDown());
    EXPECT_TRUE(platform::MouseButtonDown(platform::kMouseRight));
    EXPECT_FALSE(platform::MouseButtonDown(platform::kMouseLeft));
    platform::FlushKeyMessages();
    EXPECT_EQ(flushed, 1);
    EXPECT_EQ(platform::ScreenColourBits(), 24);
    EXPECT_FALSE(platform::NoPrinterInstalled());
    platform::SetGuiHooks({});
}

TEST(SystemInfo, MountPointOfAPathIsTheDeepestMountHoldingIt)
{
    EXPECT_EQ(platform::MountPointOf("/proc/self"), "/proc");
    EXPECT_EQ(platform::MountPointOf("/"), "/");
    EXPECT_EQ(platform::MountPointOf(""), "");
}
