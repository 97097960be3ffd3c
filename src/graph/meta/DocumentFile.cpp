/*
 * Puts line-end translation between document streams and the file. The writing buffer splits each
 * run of written bytes at 0x0A, passing the bytes before it unchanged and the pair 0x0D 0x0A in
 * its place. The reading buffer refills a 4096-byte get area from the source, folding each 0x0D
 * 0x0A into 0x0A. Each file class opens a binary filebuf, puts the translating buffer in front of
 * it, and fails the stream when the open fails.
 */
#include "graph/meta/DocumentFile.h"

#include <cstring>

namespace velk::graph::meta {

LineEndWritingBuffer::int_type LineEndWritingBuffer::overflow(int_type c) {
    if (traits_type::eq_int_type(c, traits_type::eof()))
        return traits_type::not_eof(c);
    const char byte = traits_type::to_char_type(c);
    // A single byte goes through xsputn so it gets the same translation as a run.
    return xsputn(&byte, 1) == 1 ? c : traits_type::eof();
}

std::streamsize LineEndWritingBuffer::xsputn(const char* bytes, std::streamsize count) {
    static const char kPair[2] = {'\r', '\n'};
    std::streamsize done = 0;
    while (done < count) {
        const char* lineEnd =
            static_cast<const char*>(std::memchr(bytes + done, '\n', static_cast<std::size_t>(count - done)));
        // For "ab\ncd" (count 5): run 2, pair written, done 3; then run 2, no line end, done 5.
        const std::streamsize run = lineEnd ? lineEnd - (bytes + done) : count - done;
        if (m_Target->sputn(bytes + done, run) != run)
            return done;
        done += run;
        if (!lineEnd)
            break;
        // On a short write the 0x0A whose pair failed is not counted in the returned total.
        if (m_Target->sputn(kPair, 2) != 2)
            return done;
        ++done;
    }
    return done;
}

LineEndReadingBuffer::int_type LineEndReadingBuffer::underflow() {
    if (gptr() < egptr())
        return traits_type::to_int_type(*gptr());
    std::size_t count = 0;
    while (count < sizeof m_Buffer) {
        int_type c = m_Source->sbumpc();
        if (traits_type::eq_int_type(c, traits_type::eof()))
            break;
        // sgetc only peeks, so a 0x0D before any other byte stays and that byte is read next turn.
        if (c == '\r' && traits_type::eq_int_type(m_Source->sgetc(), traits_type::to_int_type('\n')))
            c = m_Source->sbumpc();
        m_Buffer[count++] = traits_type::to_char_type(c);
    }
    setg(m_Buffer, m_Buffer, m_Buffer + count);
    return count ? traits_type::to_int_type(m_Buffer[0]) : traits_type::eof();
}

DocumentInputFile::DocumentInputFile(const std::filesystem::path& path) : std::istream(nullptr) {
    m_File.open(path, std::ios::in | std::ios::binary);
    rdbuf(&m_Translation);
    if (!m_File.is_open())
        setstate(std::ios::failbit);
}

DocumentOutputFile::DocumentOutputFile(const std::filesystem::path& path) : std::ostream(nullptr) {
    m_File.open(path, std::ios::out | std::ios::trunc | std::ios::binary);
    rdbuf(&m_Translation);
    if (!m_File.is_open())
        setstate(std::ios::failbit);
}

bool DocumentOutputFile::Close() {
    flush();
    // Taken before close, since the stream state covers failures in the translated writes.
    const bool written = good() && m_File.is_open();
    return m_File.close() != nullptr && written;
}

} // namespace velk::graph::meta
