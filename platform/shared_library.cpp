/*
 * Opens a library with dlopen, looks up symbols in it and words the failures.
 */
#include "platform/shared_library.h"

#include <dlfcn.h>

namespace platform {

SharedLibrary::SharedLibrary(const char* soname, const char* what, const char* lost)
    : handle_(dlopen(soname, RTLD_NOW | RTLD_LOCAL)),
      named_(std::string(what) + " (" + soname + ")"),
      lost_(lost)
{
    if (!handle_)
        error_ = named_ + " is not installed, so " + lost_ + ".";
}

void* SharedLibrary::Symbol(const char* name)
{
    void* symbol = handle_ ? dlsym(handle_, name) : nullptr;
    // A failed open has already set the message, so later lookups return null without replacing
    // it.
    if (!symbol && error_.empty())
        error_ = named_ + " lacks " + name + ", so " + lost_ + ".";
    return symbol;
}

} // namespace platform
