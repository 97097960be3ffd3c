#pragma once

#include <string>
#include <utility>

namespace velk::base {

// What a load, save, export or start came to: success, or a failure that names the file it
// concerned (empty when no single file is at fault) and a reason a user can read. The window
// shows Message() in a message box; the command line prints it as its one line of error.
class [[nodiscard]] Result {
public:
    // Success.
    Result() = default;
    static Result Failure(std::string file, std::string reason) {
        Result result;
        result.m_Failed = true;
        result.m_File = std::move(file);
        result.m_Reason = std::move(reason);
        return result;
    }

    bool Succeeded() const { return !m_Failed; }
    explicit operator bool() const { return !m_Failed; }
    const std::string& GetFile() const { return m_File; }
    const std::string& GetReason() const { return m_Reason; }
    // "file: reason", or the reason alone without a file; empty on success.
    std::string Message() const { return m_File.empty() ? m_Reason : m_File + ": " + m_Reason; }

private:
    bool m_Failed = false;
    std::string m_File;
    std::string m_Reason;
};

} // namespace velk::base
