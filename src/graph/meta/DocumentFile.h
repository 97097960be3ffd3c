#pragma once

#include <filesystem>
#include <fstream>
#include <istream>
#include <ostream>
#include <streambuf>

// Document files store the bytes that nodes write with the line ends of a text-mode file of the
// platform the formats come from: every byte 0x0A is stored as the two bytes 0x0D 0x0A, and when a
// file is read every pair 0x0D 0x0A reads back as one 0x0A (a lone 0x0D, or a 0x0D before anything
// else, is stored and read as it is). Node streams never see the translation: they write and read
// the untranslated bytes, so a ".cloud" file is 233 bytes plus one for each 0x0A among them.
namespace velk::graph::meta {

// Writes each 0x0A as 0x0D 0x0A to another buffer.
class LineEndWritingBuffer : public std::streambuf {
public:
    explicit LineEndWritingBuffer(std::streambuf* target) : m_Target(target) {}

protected:
    int_type overflow(int_type c) override;
    std::streamsize xsputn(const char* bytes, std::streamsize count) override;
    int sync() override { return m_Target->pubsync(); }

private:
    std::streambuf* m_Target;
};

// Reads each 0x0D 0x0A of another buffer as 0x0A.
class LineEndReadingBuffer : public std::streambuf {
public:
    explicit LineEndReadingBuffer(std::streambuf* source) : m_Source(source) {}

protected:
    int_type underflow() override;

private:
    std::streambuf* m_Source;
    char m_Buffer[4096];
};

// A document file open for reading. Test the stream (or IsOpen) before use: a file that cannot be
// opened leaves the stream failed.
class DocumentInputFile : public std::istream {
public:
    explicit DocumentInputFile(const std::filesystem::path& path);
    bool IsOpen() const { return m_File.is_open(); }

private:
    std::filebuf m_File;
    LineEndReadingBuffer m_Translation{&m_File};
};

// A document file open for writing, truncated. Close() flushes and says whether every byte reached
// the file.
class DocumentOutputFile : public std::ostream {
public:
    explicit DocumentOutputFile(const std::filesystem::path& path);
    bool IsOpen() const { return m_File.is_open(); }
    bool Close();

private:
    std::filebuf m_File;
    LineEndWritingBuffer m_Translation{&m_File};
};

} // namespace velk::graph::meta
