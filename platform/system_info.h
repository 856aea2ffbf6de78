#pragma once

// Descriptions of the machine: locale, system version and the disks the
// user's files can live on. Where the program once named drive letters it
// now names mount points.

#include <string>
#include <vector>

namespace platform {

// The user's locale (LC_ALL, else LANG) is English (United States),
// French (Canada) or English (Canada).
bool IsNorthAmericanLocale();
// Same rule for a locale name such as "en_US.UTF-8".
bool IsNorthAmericanLocaleName(const std::string& locale);

// The system's name and version ("Debian GNU/Linux 12 (bookworm)"), from
// os-release, else the kernel's name and release; "Not known" when neither
// can be read.
std::string WindowsVersionText();
// "Build " and the kernel release.
std::string WindowsBuildText();
// The PRETTY_NAME (else NAME) value of an os-release text; "" when absent.
std::string OsReleaseName(const std::string& osRelease);

// Kinds of disk, numbered as the customary drive types.
enum class DriveKind {
    Unknown = 0, // not a disk: kernel and pseudo file systems
    NoRoot = 1,  // no such path
    Removable = 2,
    Fixed = 3,
    Network = 4,
    CdRom = 5,
    RamDisk = 6,
};

struct MountEntry {
    std::string device;
    std::string mountPoint;
    std::string fsType;
};

// The entries of a mounts table in the /proc/self/mounts form (octal
// escapes such as \040 decoded).
std::vector<MountEntry> ParseMounts(const std::string& text);
// The kind of a mounted file system; removableDevice tells whether its block
// device is removable.
DriveKind ClassifyMount(const MountEntry& mount, bool removableDevice);

// The kind of the disk that holds path (NoRoot for an empty path).
DriveKind DriveType(const std::string& path);
// path lies on a fixed local disk; false for an empty path.
bool IsFixedDrive(const std::string& path);
// The file system holding path reports a size above 0.
bool DriveHasMedia(const std::string& path);
// The mount point of the disk holding path ("" when it cannot be told).
std::string MountPointOf(const std::string& path);
// The folder lies on a file system of the kernel's own (processes, devices,
// kernel objects: /proc, /sys, /dev and their kind) rather than on a disk
// holding files; false when it cannot be asked.
bool IsVirtualFileSystem(const std::string& folder);
// The volume label of the disk holding path in square brackets; "" when it
// has none or it cannot be read.
std::string VolumeLabelText(const std::string& path);
// Fills list with one entry per mounted disk (removable, fixed, network, CD
// or RAM disk): the mount point, a blank, the volume label, the kind
// (" (Floppy drive)", " (Removable)", " (Network)", " (CD)", " (RAM disk)",
// nothing for a fixed disk) and " - empty" when it holds no media. Floppy
// drives are listed only with fromA. mountPoints, when given, receives the
// mount point of each entry. Returns the number of entries.
int FillDriveList(bool fromA, std::vector<std::string>& list,
                  std::vector<std::string>* mountPoints = nullptr);

} // namespace platform
