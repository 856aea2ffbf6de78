#include "platform/scanner.h"

#include "platform/shared_library.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

namespace platform {
namespace {
namespace scanner_detail {

// A page larger than this is refused rather than held: an A3 page in
// colour at 1200 dpi.
constexpr std::size_t MaxPageBytes = std::size_t(1) << 31;

// SANE is loaded when a scanner is first looked for, not when the program
// starts: its header gives the types, the loaded library the functions.
#define SCV_SANE_FUNCTIONS(X)                                                                       \
    X(sane_init) X(sane_exit) X(sane_get_devices) X(sane_open) X(sane_close) X(sane_start)          \
    X(sane_cancel) X(sane_read) X(sane_get_parameters) X(sane_get_option_descriptor)                \
    X(sane_control_option) X(sane_strstatus)

struct SaneLibrary {
#define SCV_SANE_MEMBER(name) decltype(&::name) name = nullptr;
    SCV_SANE_FUNCTIONS(SCV_SANE_MEMBER)
#undef SCV_SANE_MEMBER
    std::string error;   // why it cannot be used; empty when every function was found
};

// Made on the first call, and never changed after.
const SaneLibrary& Sane()
{
    static const SaneLibrary loaded = [] {
        SaneLibrary made;
        SharedLibrary library("libsane.so.1", "The scanning library", "no scanner can be used");
#define SCV_SANE_FIND(name) library.Find(made.name, #name);
        SCV_SANE_FUNCTIONS(SCV_SANE_FIND)
#undef SCV_SANE_FIND
        made.error = library.Error();
        return made;
    }();
    return loaded;
}

int FindOption(SANE_Handle handle, const char* name)
{
    const SANE_Option_Descriptor* first = Sane().sane_get_option_descriptor(handle, 0);
    SANE_Int count = 0;
    if (!first || Sane().sane_control_option(handle, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor* d = Sane().sane_get_option_descriptor(handle, i);
        if (d && d->name && std::strcmp(d->name, name) == 0 && SANE_OPTION_IS_ACTIVE(d->cap) &&
            SANE_OPTION_IS_SETTABLE(d->cap))
            return i;
    }
    return -1;
}

bool OffersString(const SANE_Option_Descriptor* d, const char* value)
{
    if (d->type != SANE_TYPE_STRING || d->constraint_type != SANE_CONSTRAINT_STRING_LIST)
        return false;
    for (const SANE_String_Const* s = d->constraint.string_list; s && *s; ++s)
        if (std::strcmp(*s, value) == 0)
            return true;
    return false;
}

bool OffersWord(const SANE_Option_Descriptor* d, SANE_Word value)
{
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const SANE_Word* list = d->constraint.word_list;
        for (SANE_Int i = 1; list && i <= list[0]; ++i)
            if (list[i] == value)
                return true;
        return false;
    }
    if (d->constraint_type == SANE_CONSTRAINT_RANGE)
        return value >= d->constraint.range->min && value <= d->constraint.range->max;
    return true;
}

bool SetString(SANE_Handle handle, const char* name, const char* value)
{
    const int option = FindOption(handle, name);
    if (option < 0)
        return false;
    const SANE_Option_Descriptor* d = Sane().sane_get_option_descriptor(handle, option);
    if (!OffersString(d, value))
        return false;
    std::vector<char> buffer(std::max<std::size_t>(std::size_t(d->size), std::strlen(value) + 1), 0);
    std::memcpy(buffer.data(), value, std::strlen(value));
    return Sane().sane_control_option(handle, option, SANE_ACTION_SET_VALUE, buffer.data(), nullptr) == SANE_STATUS_GOOD;
}

bool SetDepth(SANE_Handle handle, SANE_Word depth)
{
    const int option = FindOption(handle, SANE_NAME_BIT_DEPTH);
    if (option < 0)
        return false;
    const SANE_Option_Descriptor* d = Sane().sane_get_option_descriptor(handle, option);
    if (d->type != SANE_TYPE_INT || !OffersWord(d, depth))
        return false;
    return Sane().sane_control_option(handle, option, SANE_ACTION_SET_VALUE, &depth, nullptr) == SANE_STATUS_GOOD;
}

// Line art as the scanner offers it: its own line-art mode, or grey at one
// bit; else grey at eight bits, which the program thresholds itself.
void SetMode(SANE_Handle handle, ScanMode mode)
{
    if (mode == ScanMode::LineArt) {
        if (SetString(handle, SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_LINEART))
            return;
        if (SetString(handle, SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_GRAY) && SetDepth(handle, 1))
            return;
    }
    SetString(handle, SANE_NAME_SCAN_MODE, SANE_VALUE_SCAN_MODE_GRAY);
    SetDepth(handle, 8);
}

// The allowed value nearest to the wish (both in the option's own units).
SANE_Word NearestAllowed(const SANE_Option_Descriptor* d, SANE_Word wish)
{
    if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
        const SANE_Range* r = d->constraint.range;
        SANE_Word v = std::clamp(wish, r->min, r->max);
        if (r->quant > 0)
            v = r->min + (v - r->min) / r->quant * r->quant;
        return v;
    }
    if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && d->constraint.word_list &&
        d->constraint.word_list[0] > 0) {
        const SANE_Word* list = d->constraint.word_list;
        SANE_Word best = list[1];
        for (SANE_Int i = 2; i <= list[0]; ++i)
            if (std::llabs(std::int64_t(list[i]) - wish) < std::llabs(std::int64_t(best) - wish))
                best = list[i];
        return best;
    }
    return wish;
}

// Asks for the resolution and returns the one the scanner took (0 when it
// has no resolution to set).
int SetResolution(SANE_Handle handle, int dpi)
{
    const int option = FindOption(handle, SANE_NAME_SCAN_RESOLUTION);
    if (option < 0)
        return 0;
    const SANE_Option_Descriptor* d = Sane().sane_get_option_descriptor(handle, option);
    if ((d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) || d->size != sizeof(SANE_Word))
        return 0;
    const bool fixed = d->type == SANE_TYPE_FIXED;
    SANE_Word value = NearestAllowed(d, fixed ? SANE_FIX(dpi) : dpi);
    Sane().sane_control_option(handle, option, SANE_ACTION_SET_VALUE, &value, nullptr);
    if (Sane().sane_control_option(handle, option, SANE_ACTION_GET_VALUE, &value, nullptr) != SANE_STATUS_GOOD)
        return 0;
    return fixed ? int(std::lround(SANE_UNFIX(value))) : value;
}

ScanOutcome Failure(SANE_Status status)
{
    ScanOutcome outcome;
    outcome.status = status == SANE_STATUS_CANCELLED ? ScanStatus::Aborted : ScanStatus::Failed;
    outcome.reason = Sane().sane_strstatus(status);
    return outcome;
}

ScanOutcome Failure(const char* reason)
{
    ScanOutcome outcome;
    outcome.reason = reason;
    return outcome;
}

// Reads the started frame to its end.
ScanOutcome ReadPage(SANE_Handle handle, ScanWatch& watch, int resolution)
{
    SANE_Parameters p{};
    SANE_Status status = Sane().sane_get_parameters(handle, &p);
    if (status != SANE_STATUS_GOOD)
        return Failure(status);
    if ((p.format != SANE_FRAME_GRAY && p.format != SANE_FRAME_RGB) || !p.last_frame)
        return Failure("The scanner sends colours in separate passes, which are not read.");
    if ((p.depth != 1 && p.depth != 8) || p.bytes_per_line <= 0 || p.pixels_per_line <= 0 ||
        (p.format == SANE_FRAME_RGB && p.depth != 8))
        return Failure("The scanner sends pixels of a depth that is not read.");

    ScanOutcome outcome;
    ScannedPage& page = outcome.page;
    page.width = p.pixels_per_line;
    page.depth = p.depth;
    page.colour = p.format == SANE_FRAME_RGB;
    page.bytesPerLine = p.bytes_per_line;
    page.resolution = resolution;
    const std::size_t expected = p.lines > 0 ? std::size_t(p.lines) * std::size_t(p.bytes_per_line) : 0;
    if (expected > MaxPageBytes)
        return Failure("The page is too large.");
    page.pixels.reserve(expected);

    // An abort is honoured once a block has come in, never before the
    // first: backends whose reader thread is cancelled asynchronously (SANE's
    // own threads) can be stopped inside the allocator while that thread is
    // still starting, and the cancel that follows then waits for it forever.
    // After a block the reader is waiting to hand over more, where stopping
    // it is safe.
    std::vector<SANE_Byte> buffer(64 * 1024);
    for (;;) {
        SANE_Int length = 0;
        status = Sane().sane_read(handle, buffer.data(), SANE_Int(buffer.size()), &length);
        if (status == SANE_STATUS_EOF)
            break;
        if (status != SANE_STATUS_GOOD)
            return Failure(status);
        if (watch.abort.exchange(false)) {
            // Some backends go on blocking in sane_read after a cancel, so
            // the page is given up here; Scan cancels and closes.
            return Failure(SANE_STATUS_CANCELLED);
        }
        page.pixels.insert(page.pixels.end(), buffer.begin(), buffer.begin() + length);
        if (page.pixels.size() > MaxPageBytes)
            return Failure("The page is too large.");
        if (expected > 0)
            watch.percent.store(int(std::min<std::size_t>(100, page.pixels.size() * 100 / expected)));
    }
    page.height = int(page.pixels.size() / std::size_t(p.bytes_per_line));
    page.pixels.resize(std::size_t(page.height) * std::size_t(p.bytes_per_line));
    if (page.height == 0)
        return Failure("The scanner sent no picture.");
    watch.percent.store(100);
    outcome.status = ScanStatus::Done;
    return outcome;
}

class SaneScanner final : public Scanner {
public:
    SaneScanner()
    {
        problem_ = Sane().error;
        available_ = problem_.empty() && Sane().sane_init(nullptr, nullptr) == SANE_STATUS_GOOD;
    }
    ~SaneScanner() override
    {
        if (available_)
            Sane().sane_exit();
    }
    SaneScanner(const SaneScanner&) = delete;
    SaneScanner& operator=(const SaneScanner&) = delete;

    bool Available() const override { return available_; }
    std::string Problem() const override { return problem_; }

    std::vector<ScannerDevice> Devices() override
    {
        std::vector<ScannerDevice> devices;
        const SANE_Device** list = nullptr;
        if (!available_ || Sane().sane_get_devices(&list, SANE_FALSE) != SANE_STATUS_GOOD || !list)
            return devices;
        for (const SANE_Device** d = list; *d; ++d) {
            std::string description;
            for (const char* part : {(*d)->vendor, (*d)->model, (*d)->type})
                if (part && *part)
                    description += (description.empty() ? "" : " ") + std::string(part);
            devices.push_back({(*d)->name ? (*d)->name : "", description});
        }
        return devices;
    }

    ScanOutcome Scan(const ScanRequest& request, ScanWatch& watch) override
    {
        if (!available_)
            return Failure(problem_.empty() ? "The scanning library could not be started." : problem_.c_str());
        std::string name = request.device;
        if (name.empty()) {
            const std::vector<ScannerDevice> devices = Devices();
            if (devices.empty())
                return Failure("No scanner was found.");
            name = devices.front().name;
        }
        SANE_Handle handle = nullptr;
        SANE_Status status = Sane().sane_open(name.c_str(), &handle);
        if (status != SANE_STATUS_GOOD)
            return Failure(status);
        SetMode(handle, request.mode);
        const int resolution = SetResolution(handle, request.resolution);
        status = Sane().sane_start(handle);
        ScanOutcome outcome =
            status == SANE_STATUS_GOOD ? ReadPage(handle, watch, resolution ? resolution : request.resolution)
                                       : Failure(status);
        Sane().sane_cancel(handle);
        Sane().sane_close(handle);
        return outcome;
    }

private:
    bool available_ = false;
    std::string problem_;
};

} // namespace scanner_detail
} // namespace

std::unique_ptr<Scanner> MakeSaneScanner()
{
    return std::make_unique<scanner_detail::SaneScanner>();
}

} // namespace platform
