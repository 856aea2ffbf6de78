#pragma once

// Scanning a page through SANE (libsane): the scanners the machine offers,
// and one page from one of them at a chosen resolution, in line art or in
// grey. Scanning blocks while the page comes in, so the program runs it in
// a worker thread and watches its progress; an abort request ends it at
// the next block of data.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace platform {

struct ScannerDevice {
    std::string name;          // what SANE opens it by, "test:0"
    std::string description;   // vendor, model and kind, for the user
};

enum class ScanMode {
    LineArt,   // 1 bit per pixel when the scanner offers it, else grey
    Grey,      // 8 bits per pixel
};

struct ScanRequest {
    std::string device;   // empty: the first scanner found
    int resolution = 300; // dots per inch asked for
    ScanMode mode = ScanMode::LineArt;
};

// A page as the scanner sent it, rows from the top, bytesPerLine apart.
// depth 1: bit 7 of a byte is its leftmost pixel, a set bit is black;
// depth 8: grey levels, 255 white; colour: red, green, blue bytes.
struct ScannedPage {
    int width = 0;
    int height = 0;
    int depth = 1;
    bool colour = false;
    int bytesPerLine = 0;
    int resolution = 0;   // the dots per inch the scanner used
    std::vector<unsigned char> pixels;
};

enum class ScanStatus { Done, Failed, Aborted };

struct ScanOutcome {
    ScanStatus status = ScanStatus::Failed;
    std::string reason;   // SANE's words for a failure
    ScannedPage page;
};

// Shared between the scanning thread and the one watching it.
struct ScanWatch {
    std::atomic<int> percent{0};
    std::atomic<bool> abort{false};
};

class Scanner {
public:
    virtual ~Scanner() = default;
    // Whether the scanning library could be started at all.
    virtual bool Available() const = 0;
    // Why it is not available when the reason is not the scanners' own:
    // the library missing from the machine; empty otherwise.
    virtual std::string Problem() const { return {}; }
    // The scanners found now (looked for afresh on every call).
    virtual std::vector<ScannerDevice> Devices() = 0;
    // Scans one page; blocks until it is in, failed or was aborted.
    virtual ScanOutcome Scan(const ScanRequest& request, ScanWatch& watch) = 0;
};

// SANE, started for as long as the object lives (one at a time). Its
// configuration is found as SANE finds it: SANE_CONFIG_DIR or the system's.
std::unique_ptr<Scanner> MakeSaneScanner();

} // namespace platform
