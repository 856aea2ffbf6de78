/*
 * Answers questions about the machine from files and calls the Linux kernel offers: os-release and
 * uname for the system's name, environment variables for the locale, the mounts table for disks.
 * Disk questions share one path: the table is read afresh and parsed, the entry holding the path
 * is picked, and its type and device name decide the kind, with sysfs consulted for removability.
 * Nothing is cached between calls, so answers follow disks that come and go. Failures come back as
 * empty text, false, NoRoot or a fallback text. Entries are handed about as pointers into the
 * parsed table, which must outlive them.
 */
#include "platform/system_info.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <system_error>

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <sys/utsname.h>
#include <sys/vfs.h>

#include <linux/magic.h>

namespace fs = std::filesystem;

namespace platform {

namespace {

// A file that can't be opened and an empty one both give "", which callers take as "not there". It
// reads to the end of the stream rather than asking for a size first, as files under /proc report
// size 0.
std::string ReadWholeFile(const std::string& name)
{
    std::ifstream in(name, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string Cut255(std::string text)
{
    if (text.size() > 255)
        text.resize(255);
    return text;
}

bool StartsWith(const std::string& s, const char* prefix)
{
    return s.rfind(prefix, 0) == 0;
}

// path equals folder or lies inside it.
bool IsUnder(const std::string& path, const std::string& folder)
{
    // The root needs its own case: for "/home" the test below would look for '/' at index 1 and
    // find 'h'.
    if (folder == "/")
        return true;
    // The character after the prefix must be a slash, so "/media/usb2" is not taken to lie inside
    // "/media/usb".
    return path == folder || (StartsWith(path, folder.c_str()) && path.size() > folder.size() &&
                              path[folder.size()] == '/');
}

std::vector<MountEntry> SystemMounts()
{
    return ParseMounts(ReadWholeFile("/proc/self/mounts"));
}

// The last mounted entry holding path (later mounts hide earlier ones).
const MountEntry* MountOf(const std::vector<MountEntry>& mounts, const std::string& path)
{
    std::error_code ec;
    fs::path absolute = fs::absolute(path, ec);
    // Links are resolved first, since a link may lead to another disk. The weak form also accepts
    // a path whose last parts don't exist yet.
    std::string resolved = ec ? path : fs::weakly_canonical(absolute, ec).string();
    if (ec)
        resolved = absolute.string();
    const MountEntry* best = nullptr;
    // The longest mount point wins: for "/home/ann" both "/" and "/home" match, and "/home" is
    // taken. Mount points of equal length that hold the same path are the same place, so >= lets
    // the later one win. The result points into mounts, or is null when nothing matches.
    for (const MountEntry& m : mounts)
        if (IsUnder(resolved, m.mountPoint) && (!best || m.mountPoint.size() >= best->mountPoint.size()))
            best = &m;
    return best;
}

bool IsRemovableDevice(const std::string& device)
{
    if (!StartsWith(device, "/dev/"))
        return false;
    struct stat info {};
    if (::stat(device.c_str(), &info) != 0 || !S_ISBLK(info.st_mode))
        return false;
    std::error_code ec;
    // The sysfs entry is a link named by device number, such as 8:1. Resolving it gives a folder
    // like .../sda/sda1, whose parent is the disk's own folder; without resolving, the parent
    // would be /sys/dev/block.
    fs::path sys = fs::canonical("/sys/dev/block/" + std::to_string(major(info.st_rdev)) + ":" +
                                     std::to_string(minor(info.st_rdev)),
                                 ec);
    if (ec)
        return false;
    // A partition carries no flag of its own; its disk does.
    for (const fs::path& folder : {sys, sys.parent_path()}) {
        // A whole disk answers at the first folder; a partition yields "" there and goes on to its
        // parent. The flag's text ends in a newline, hence the look at its first character only.
        std::string flag = ReadWholeFile((folder / "removable").string());
        if (!flag.empty())
            return flag[0] == '1';
    }
    return false;
}

bool IsFloppy(const MountEntry& mount)
{
    return StartsWith(mount.device, "/dev/fd");
}

DriveKind KindOf(const MountEntry& mount)
{
    return ClassifyMount(mount, IsRemovableDevice(mount.device));
}

// Labels in /dev/disk/by-label escape unusual bytes as \xHH.
std::string DecodeLabel(const std::string& name)
{
    std::string label;
    for (std::size_t i = 0; i < name.size(); ++i) {
        // An escape takes four characters, so three must follow the backslash: "My\x20Disk"
        // becomes "My Disk". A shorter tail is copied as it stands.
        if (name[i] == '\\' && i + 3 < name.size() && name[i + 1] == 'x') {
            label += char(std::strtol(name.substr(i + 2, 2).c_str(), nullptr, 16));
            i += 3;
        } else {
            label += name[i];
        }
    }
    return label;
}

} // namespace

bool IsNorthAmericanLocaleName(const std::string& locale)
{
    // The encoding and modifier are cut off, so "en_US.UTF-8" compares as "en_US". With neither
    // present the search gives npos and the whole name is kept.
    std::string name = locale.substr(0, locale.find_first_of(".@"));
    return name == "en_US" || name == "fr_CA" || name == "en_CA";
}

bool IsNorthAmericanLocale()
{
    for (const char* variable : {"LC_ALL", "LANG"}) {
        const char* value = std::getenv(variable);
        // A variable set to nothing counts as unset. The first one with text decides alone:
        // LC_ALL=C gives false even when LANG is en_US.
        if (value && *value)
            return IsNorthAmericanLocaleName(value);
    }
    return false;
}

std::string OsReleaseName(const std::string& osRelease)
{
    std::string found;
    std::istringstream lines(osRelease);
    std::string line;
    while (std::getline(lines, line)) {
        std::size_t eq = line.find('=');
        if (eq == std::string::npos)
            continue;
        std::string key = line.substr(0, eq);
        // NAME is only held in reserve, because PRETTY_NAME may follow on a later line; a filled
        // PRETTY_NAME ends the search at once.
        if (key != "PRETTY_NAME" && !(key == "NAME" && found.empty()))
            continue;
        std::string value = line.substr(eq + 1);
        // The length test keeps a lone quote mark from serving as both the opening and the closing
        // one.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
            value.back() == value.front()) {
            std::string inner;
            for (std::size_t i = 1; i + 1 < value.size(); ++i) {
                // A backslash is dropped and the character after it kept, unless that character is
                // the closing quote.
                if (value[i] == '\\' && i + 2 < value.size())
                    ++i;
                inner += value[i];
            }
            value = inner;
        }
        if (key == "PRETTY_NAME" && !value.empty())
            return value;
        found = value;
    }
    return found;
}

std::string WindowsVersionText()
{
    std::string name = OsReleaseName(ReadWholeFile("/etc/os-release"));
    if (name.empty())
        name = OsReleaseName(ReadWholeFile("/usr/lib/os-release"));
    if (name.empty()) {
        struct utsname u {};
        if (::uname(&u) == 0)
            name = std::string(u.sysname) + " " + u.release;
    }
    return Cut255(name.empty() ? "Not known" : name);
}

std::string WindowsBuildText()
{
    struct utsname u {};
    if (::uname(&u) != 0)
        return "Build ?";
    return Cut255(std::string("Build ") + u.release);
}

std::vector<MountEntry> ParseMounts(const std::string& text)
{
    auto decode = [](const std::string& field) {
        std::string out;
        for (std::size_t i = 0; i < field.size(); ++i) {
            auto octal = [&](std::size_t k) { return field[k] >= '0' && field[k] <= '7'; };
            // Blanks separate the table's fields, so a blank inside a name is written \040: octal
            // 40 is 32, the code of a space.
            if (field[i] == '\\' && i + 3 < field.size() && octal(i + 1) && octal(i + 2) && octal(i + 3)) {
                out += char(std::strtol(field.substr(i + 1, 3).c_str(), nullptr, 8));
                i += 3;
            } else {
                out += field[i];
            }
        }
        return out;
    };
    std::vector<MountEntry> mounts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        MountEntry m;
        // Splitting comes before decoding, or a mount point with a blank in it would fall into two
        // fields. Lines with fewer than three fields are dropped, and the fields after the third
        // are ignored.
        if (fields >> m.device >> m.mountPoint >> m.fsType) {
            m.device = decode(m.device);
            m.mountPoint = decode(m.mountPoint);
            mounts.push_back(std::move(m));
        }
    }
    return mounts;
}

// The order of the tests matters, as the first match wins. An iso9660 image on /dev/loop0 is a
// CdRom because the type is tested before loop devices, and the special /dev/ names must come
// before the general "/dev/" test. removableDevice counts only in that last test.
DriveKind ClassifyMount(const MountEntry& mount, bool removableDevice)
{
    static const std::set<std::string> kNetwork = {
        "nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs", "ceph", "glusterfs", "9p",
        "lustre", "sshfs", "fuse.sshfs", "davfs", "fuse.davfs2", "fuse.rclone", "fuse.gvfsd-fuse"};
    static const std::set<std::string> kDisk = {
        "ext2", "ext3", "ext4", "xfs", "btrfs", "zfs", "bcachefs", "f2fs", "jfs", "reiserfs",
        "overlay", "fuseblk", "vfat", "exfat", "ntfs", "ntfs3", "hfsplus", "nilfs2"};
    const std::string& type = mount.fsType;
    const std::string& dev = mount.device;
    if (kNetwork.count(type))
        return DriveKind::Network;
    if (type == "iso9660" || type == "udf" || StartsWith(dev, "/dev/sr") || StartsWith(dev, "/dev/scd"))
        return DriveKind::CdRom;
    if (type == "ramfs" || type == "tmpfs" || StartsWith(dev, "/dev/ram") || StartsWith(dev, "/dev/zram"))
        return DriveKind::RamDisk;
    if (type == "squashfs" || StartsWith(dev, "/dev/loop"))
        return DriveKind::Unknown; // packaged images, not the user's disks
    if (StartsWith(dev, "/dev/fd"))
        return DriveKind::Removable;
    // The type list catches disks whose device is not a /dev/ path, such as a zfs pool named
    // "tank/home".
    if (StartsWith(dev, "/dev/") || kDisk.count(type))
        return removableDevice ? DriveKind::Removable : DriveKind::Fixed;
    return DriveKind::Unknown;
}

DriveKind DriveType(const std::string& path)
{
    if (path.empty())
        return DriveKind::NoRoot;
    std::vector<MountEntry> mounts = SystemMounts();
    // Points into mounts, so the table must stay alive until the kind is worked out.
    const MountEntry* mount = MountOf(mounts, path);
    return mount ? KindOf(*mount) : DriveKind::NoRoot;
}

bool IsFixedDrive(const std::string& path)
{
    return !path.empty() && DriveType(path) == DriveKind::Fixed;
}

bool DriveHasMedia(const std::string& path)
{
    struct statvfs info {};
    return ::statvfs(path.c_str(), &info) == 0 && info.f_blocks > 0;
}

std::string MountPointOf(const std::string& path)
{
    const std::vector<MountEntry> mounts = SystemMounts();
    const MountEntry* mount = path.empty() ? nullptr : MountOf(mounts, path);
    return mount ? mount->mountPoint : std::string();
}

bool IsVirtualFileSystem(const std::string& folder)
{
    struct statfs info {};
    if (::statfs(folder.c_str(), &info) != 0)
        return false;
    static const std::set<unsigned long> kKernelKinds = {
        PROC_SUPER_MAGIC, SYSFS_MAGIC,        DEVPTS_SUPER_MAGIC, CGROUP_SUPER_MAGIC, CGROUP2_SUPER_MAGIC,
        DEBUGFS_MAGIC,    TRACEFS_MAGIC,      SECURITYFS_MAGIC,   SELINUX_MAGIC,      BPF_FS_MAGIC,
        PSTOREFS_MAGIC,   EFIVARFS_MAGIC,     BINFMTFS_MAGIC,     AUTOFS_SUPER_MAGIC, NSFS_MAGIC,
        HUGETLBFS_MAGIC,  USBDEVICE_SUPER_MAGIC, 0x62656570 /* configfs */, 0x65735543 /* fusectl */,
        0x19800202 /* mqueue */};
    // The cast brings the signed f_type to the set's unsigned key type, so that magic numbers with
    // the top bit set still match where the field is 32 bits wide.
    if (kKernelKinds.count(static_cast<unsigned long>(info.f_type)))
        return true;
    // The device folder is a tmpfs to statfs; only the mounts table tells.
    if (static_cast<unsigned long>(info.f_type) != TMPFS_MAGIC)
        return false;
    // The table is read only for file systems that report as tmpfs; an ordinary tmpfs has that
    // type in the table too and gives false.
    const std::vector<MountEntry> mounts = SystemMounts();
    const MountEntry* mount = MountOf(mounts, folder);
    return mount && mount->fsType == "devtmpfs";
}

std::string VolumeLabelText(const std::string& path)
{
    std::vector<MountEntry> mounts = SystemMounts();
    const MountEntry* mount = MountOf(mounts, path);
    if (!mount || !StartsWith(mount->device, "/dev/"))
        return {};
    std::error_code ec;
    // Both sides are resolved to the real device node before comparing, since the table may name a
    // link and the by-label entries are links themselves.
    fs::path device = fs::canonical(mount->device, ec);
    if (ec)
        return {};
    for (fs::directory_iterator it("/dev/disk/by-label", ec), end; !ec && it != end; it.increment(ec)) {
        // An error code of its own, so that one dangling link is passed over instead of ending the
        // walk through ec.
        std::error_code ec2;
        if (fs::canonical(it->path(), ec2) == device && !ec2)
            return Cut255("[" + DecodeLabel(it->path().filename().string()) + "]");
    }
    return {};
}

int FillDriveList(bool fromA, std::vector<std::string>& list, std::vector<std::string>* mountPoints)
{
    list.clear();
    if (mountPoints)
        mountPoints->clear();
    std::vector<MountEntry> mounts = SystemMounts();
    std::set<std::string> seen;
    // Later mounts hide earlier ones at the same place: walk backwards.
    std::vector<const MountEntry*> chosen;
    for (auto it = mounts.rbegin(); it != mounts.rend(); ++it) {
        const std::string& point = it->mountPoint;
        // System folders are left out, but /run/media stays in, as desktops mount users' disks
        // there.
        bool system = IsUnder(point, "/proc") || IsUnder(point, "/sys") || IsUnder(point, "/dev") ||
                      (IsUnder(point, "/run") && !IsUnder(point, "/run/media"));
        // A mount point enters seen on its first meeting, which in this backward walk is its
        // latest mount. A hidden mount is therefore dropped even if the one covering it is not
        // listed later.
        if (system || !seen.insert(point).second)
            continue;
        chosen.push_back(&*it);
    }
    // Back to the table's order for the list.
    std::reverse(chosen.begin(), chosen.end());

    for (const MountEntry* m : chosen) {
        DriveKind kind = KindOf(*m);
        // A tmpfs has no /dev/ device and is left out, while a file system on /dev/ram0 is listed.
        bool listed = kind == DriveKind::Removable || kind == DriveKind::Fixed ||
                      kind == DriveKind::Network || kind == DriveKind::CdRom ||
                      (kind == DriveKind::RamDisk && StartsWith(m->device, "/dev/"));
        std::error_code ec;
        // The directory test drops mounts made over a single file, as containers do.
        if (!listed || !fs::is_directory(m->mountPoint, ec) || (IsFloppy(*m) && !fromA))
            continue;
        std::string entry = m->mountPoint + " " + VolumeLabelText(m->mountPoint);
        switch (kind) {
        case DriveKind::Removable: entry += IsFloppy(*m) ? " (Floppy drive)" : " (Removable)"; break;
        case DriveKind::Network: entry += " (Network)"; break;
        case DriveKind::CdRom: entry += " (CD)"; break;
        case DriveKind::RamDisk: entry += " (RAM disk)"; break;
        default: break;
        }
        if (!DriveHasMedia(m->mountPoint))
            entry += " - empty";
        // Only the shown text is cut to 255 bytes. The mount point goes whole into mountPoints at
        // the same index, so it is the one to use as a path.
        list.push_back(Cut255(std::move(entry)));
        if (mountPoints)
            mountPoints->push_back(m->mountPoint);
    }
    return int(list.size());
}

} // namespace platform
