// A SANE backend of one scanner whose feeder jams: the scan starts, the
// first block of the page comes in, and the next read reports the jam. SANE's
// dll backend loads it as "jammed" (libsane-jammed.so.1) from a folder on
// LD_LIBRARY_PATH when a configuration's dll.conf names it.
//
// It runs in the caller's thread alone, so that the jam is reported the same
// way on every run: SANE's own test backend reads in a thread that a cancel
// stops asynchronously, and a cancel that comes while that thread is still
// starting can wait for it forever.

#include <sane/sane.h>

#include <algorithm>
#include <cstring>

namespace {

constexpr SANE_Int Width = 100;   // pixels per line, one byte each
constexpr SANE_Int Lines = 50;

SANE_Device device{"0", "Scorvane", "jamming feeder", "virtual device"};
const SANE_Device* devices[] = {&device, nullptr};

SANE_Option_Descriptor optionCount{"", "Number of options", "", SANE_TYPE_INT, SANE_UNIT_NONE,
                                   sizeof(SANE_Word), SANE_CAP_SOFT_DETECT, SANE_CONSTRAINT_NONE, {nullptr}};

int handleTag;          // what the open device's handle points at
int blocksRead = 0;     // since the scan started

} // namespace

extern "C" {

SANE_Status sane_jammed_init(SANE_Int* version, SANE_Auth_Callback)
{
    if (version)
        *version = SANE_VERSION_CODE(SANE_CURRENT_MAJOR, 0, 0);
    return SANE_STATUS_GOOD;
}

void sane_jammed_exit() {}

SANE_Status sane_jammed_get_devices(const SANE_Device*** list, SANE_Bool)
{
    *list = devices;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_jammed_open(SANE_String_Const name, SANE_Handle* handle)
{
    if (name && *name && std::strcmp(name, device.name) != 0)
        return SANE_STATUS_INVAL;
    *handle = &handleTag;
    return SANE_STATUS_GOOD;
}

void sane_jammed_close(SANE_Handle) {}

const SANE_Option_Descriptor* sane_jammed_get_option_descriptor(SANE_Handle, SANE_Int option)
{
    return option == 0 ? &optionCount : nullptr;
}

SANE_Status sane_jammed_control_option(SANE_Handle, SANE_Int option, SANE_Action action, void* value, SANE_Int*)
{
    if (option != 0 || action != SANE_ACTION_GET_VALUE)
        return SANE_STATUS_INVAL;
    *static_cast<SANE_Word*>(value) = 1;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_jammed_get_parameters(SANE_Handle, SANE_Parameters* p)
{
    *p = SANE_Parameters{SANE_FRAME_GRAY, SANE_TRUE, Width, Width, Lines, 8};
    return SANE_STATUS_GOOD;
}

SANE_Status sane_jammed_start(SANE_Handle)
{
    blocksRead = 0;
    return SANE_STATUS_GOOD;
}

SANE_Status sane_jammed_read(SANE_Handle, SANE_Byte* data, SANE_Int maxLength, SANE_Int* length)
{
    *length = 0;
    if (blocksRead++ > 0)
        return SANE_STATUS_JAMMED;
    *length = std::min(maxLength, Width * Lines / 2);
    std::memset(data, 0x80, std::size_t(*length));
    return SANE_STATUS_GOOD;
}

void sane_jammed_cancel(SANE_Handle) {}

SANE_Status sane_jammed_set_io_mode(SANE_Handle, SANE_Bool nonBlocking)
{
    return nonBlocking ? SANE_STATUS_UNSUPPORTED : SANE_STATUS_GOOD;
}

SANE_Status sane_jammed_get_select_fd(SANE_Handle, SANE_Int*)
{
    return SANE_STATUS_UNSUPPORTED;
}

} // extern "C"
