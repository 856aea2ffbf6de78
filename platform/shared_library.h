#pragma once

// A shared library opened when the program first needs it rather than when
// it starts, and kept open for the life of the process; its functions are
// found by name.
//
//     platform::SharedLibrary library("libsane.so.1", "The scanning library",
//                                     "no scanner can be used");
//     library.Find(table.sane_init, "sane_init");
//     if (!library.Error().empty()) report(library.Error());

#include <string>

namespace platform {

class SharedLibrary {
public:
    // what names the library for the user, lost what cannot be done without it.
    SharedLibrary(const char* soname, const char* what, const char* lost);

    // The library's function of that name, nullptr when it has none; the
    // first one missing is told in Error().
    template <typename Function>
    void Find(Function*& function, const char* name)
    {
        function = reinterpret_cast<Function*>(Symbol(name));
    }

    // Why the library cannot be used ("The scanning library (libsane.so.1)
    // is not installed, so no scanner can be used."); empty when it can.
    const std::string& Error() const { return error_; }

private:
    void* Symbol(const char* name);

    void* handle_ = nullptr;
    std::string named_;   // "The scanning library (libsane.so.1)"
    std::string lost_;
    std::string error_;
};

} // namespace platform
