#pragma once

#include <string>
#include <utility>

namespace velk::base {

// What a load, save, export or start came to: success, or a failure that names the file it
// concerned (empty when no single file is at fault) and a reason a user can read. The window
// shows Message() in a message box; the command line prints it as its one line of error. Work the
// user cancelled is a failure of its own kind: not done, but nothing to report.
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

    // Work the user stopped (from a progress dialog): it names what was left undone, reason "cancelled".
    static Result Cancelled(std::string file) {
        Result result = Failure(std::move(file), "cancelled");
        result.m_Cancelled = true;
        return result;
    }

    bool Succeeded() const { return !m_Failed; }
    bool WasCancelled() const { return m_Cancelled; }
    // A failure the user should be told of: failed, and not by the user's own cancel.
    bool ShouldBeReported() const { return m_Failed && !m_Cancelled; }
    explicit operator bool() const { return !m_Failed; }
    const std::string& GetFile() const { return m_File; }
    const std::string& GetReason() const { return m_Reason; }
    // "file: reason", or the reason alone without a file; empty on success.
    std::string Message() const { return m_File.empty() ? m_Reason : m_File + ": " + m_Reason; }

private:
    bool m_Failed = false;
    bool m_Cancelled = false;
    std::string m_File;
    std::string m_Reason;
};

} // namespace velk::base
