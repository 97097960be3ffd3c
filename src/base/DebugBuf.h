#pragma once

#include <array>
#include <cstddef>
#include <fstream>
#include <streambuf>
#include <string>

namespace velk::base {

// A stream buffer that collects characters and hands them on in pieces to WriteString, so a
// derived class only decides where text goes. The pending text is handed on whenever the buffer
// is synchronised (std::flush, std::endl) or full; a character that arrives when the buffer is
// full follows the buffered text on its own.
class BufferedStringStreamBuf : public std::streambuf {
public:
    static constexpr std::size_t BufferSize = 256;

    BufferedStringStreamBuf();
    BufferedStringStreamBuf(const BufferedStringStreamBuf&) = delete;
    BufferedStringStreamBuf& operator=(const BufferedStringStreamBuf&) = delete;

protected:
    // The sink; never called with empty text.
    virtual void WriteString(const std::string& text) = 0;

    int_type overflow(int_type character) override;
    int sync() override;

private:
    std::array<char, BufferSize> m_Buffer{};
};

// The log buffer that standard output and standard error can be pointed at: its text goes to
// the log file, which is created afresh when the buffer is constructed.
class DebugBuf : public BufferedStringStreamBuf {
public:
    static constexpr const char* LogFileName = "Nephora.log";

    // Logs to working directory + "/" + LogFileName.
    DebugBuf();
    // Logs to the given file instead.
    explicit DebugBuf(const std::string& logFilePath);
    // Hands on what is still buffered before the file closes.
    ~DebugBuf() override;

    // False when the log file could not be opened; the text is then dropped.
    bool IsOpen() const;

protected:
    void WriteString(const std::string& text) override;

private:
    std::ofstream m_LogFile;
};

} // namespace velk::base
