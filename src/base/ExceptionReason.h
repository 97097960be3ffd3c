#pragma once

#include <exception>
#include <string>

namespace velk::base {

// The reason the exception being handled gives (what() of a std::exception, OGRE's included), for
// a handler that reports it; "an unknown error" for anything else. Call it inside a catch block.
inline std::string CurrentExceptionReason() {
    try {
        throw;
    } catch (const std::exception& error) {
        return error.what();
    } catch (...) {
        return "an unknown error";
    }
}

} // namespace velk::base
