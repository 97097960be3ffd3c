/*
 * Buffers stream text in a fixed array and writes it to a log file in pieces. Output fills the
 * array; overflow or sync hands the pending text to WriteString, which appends it and flushes it.
 */
#include "base/DebugBuf.h"

#include "base/EnvironmentVariables.h"

namespace velk::base {

// The put area spans the whole array, so up to BufferSize characters collect before overflow is
// called.
BufferedStringStreamBuf::BufferedStringStreamBuf() { setp(m_Buffer.data(), m_Buffer.data() + m_Buffer.size()); }

BufferedStringStreamBuf::int_type BufferedStringStreamBuf::overflow(int_type character) {
    sync();
    // End-of-file only flushes. Any other character is written on its own, after the buffered
    // text.
    if (!traits_type::eq_int_type(character, traits_type::eof())) {
        WriteString(std::string(1, traits_type::to_char_type(character)));
    }
    return traits_type::not_eof(character);
}

int BufferedStringStreamBuf::sync() {
    if (pptr() > pbase()) {
        WriteString(std::string(pbase(), pptr()));
        setp(m_Buffer.data(), m_Buffer.data() + m_Buffer.size());
    }
    return 0;
}

DebugBuf::DebugBuf() : DebugBuf(EnvironmentVariables::GetWorkingDirectory() + "/" + LogFileName) {}

DebugBuf::DebugBuf(const std::string& logFilePath) : m_LogFile(logFilePath, std::ios::out) {}

// Runs while m_LogFile is still open and the object is still a DebugBuf, so WriteString reaches
// the file.
DebugBuf::~DebugBuf() { sync(); }

bool DebugBuf::IsOpen() const { return m_LogFile.is_open(); }

void DebugBuf::WriteString(const std::string& text) {
    // Flushed at once so the log is complete even when the program ends abruptly.
    m_LogFile << text << std::flush;
}

} // namespace velk::base
