#pragma once

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <istream>
#include <ostream>
#include <string>
#include <type_traits>

// The raw value encodings of node streams: no names, tags or padding.
//   bool                      1 byte, 0 or 1
//   int, unsigned, float,
//   enumerations              4 bytes, little-endian in-memory form (IEEE single for float)
//   compound values           their 16- or 160-byte in-memory image (float4, Vector3, frames)
//   std::string               u32 length, then that many bytes, no terminator
// Readers never read beyond what the stream delivers: a value that could not be read whole is
// reported as false and the destination keeps its old value.
namespace velk::graph::meta {

static_assert(std::endian::native == std::endian::little, "node streams store the little-endian in-memory form");

// Values streamed as their in-memory image.
template <class T>
concept RawImage = std::is_trivially_copyable_v<T> && !std::is_same_v<T, bool> && !std::is_pointer_v<T>;

inline void WriteRaw(std::ostream& stream, bool value) { stream.put(value ? 1 : 0); }

template <RawImage T> void WriteRaw(std::ostream& stream, const T& value) {
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T));
    stream.write(bytes, sizeof(T));
}

inline void WriteRaw(std::ostream& stream, const std::string& value) {
    WriteRaw(stream, static_cast<std::uint32_t>(value.size()));
    stream.write(value.data(), static_cast<std::streamsize>(value.size()));
}

inline bool ReadRaw(std::istream& stream, bool& value) {
    char byte = 0;
    if (!stream.get(byte))
        return false;
    value = byte != 0;
    return true;
}

template <RawImage T> bool ReadRaw(std::istream& stream, T& value) {
    char bytes[sizeof(T)];
    if (!stream.read(bytes, sizeof(T)))
        return false;
    std::memcpy(&value, bytes, sizeof(T));
    return true;
}

// No text of a node stream (a class name, a folder) is longer than this; a longer stored length is
// damage, not data.
constexpr std::uint32_t LargestStreamedText = 64 * 1024;

// The length is untrusted: the text grows only with bytes actually read, so a huge stored length
// in a short stream costs nothing, and a length above LargestStreamedText fails the stream without
// reading on (a huge or endless input is read no further than that).
inline bool ReadRaw(std::istream& stream, std::string& value) {
    std::uint32_t length = 0;
    if (!ReadRaw(stream, length))
        return false;
    if (length > LargestStreamedText) {
        stream.setstate(std::ios::failbit);
        return false;
    }
    std::string text;
    char chunk[4096];
    while (text.size() < length) {
        const std::size_t want = std::min<std::size_t>(sizeof chunk, length - text.size());
        if (!stream.read(chunk, static_cast<std::streamsize>(want)))
            return false;
        text.append(chunk, want);
    }
    value = std::move(text);
    return true;
}

} // namespace velk::graph::meta
