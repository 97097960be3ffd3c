/*
 * Checks the stream buffers that translate line ends for document files. Writing turns each 0x0A
 * into 0x0D 0x0A, and reading turns only that pair back into 0x0A. Helpers push bytes through each
 * buffer over an in-memory stream, and the last test goes through DocumentOutputFile and
 * DocumentInputFile on a real temporary file.
 */
#include "graph/meta/DocumentFile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

namespace velk::graph::meta {
namespace {

std::string WriteThrough(const std::string& bytes) {
    std::stringstream disk;
    LineEndWritingBuffer translation(disk.rdbuf());
    std::ostream stream(&translation);
    stream.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Flush so any bytes the translating buffer still holds reach the disk stream before str()
    // reads it.
    stream.flush();
    return disk.str();
}

std::string ReadThrough(const std::string& disk) {
    std::stringstream file(disk);
    LineEndReadingBuffer translation(file.rdbuf());
    std::istream stream(&translation);
    return {std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>()};
}

// Each 0x0A gains a 0x0D before it on disk; on reading only the pair 0x0D 0x0A shrinks back.
TEST(DocumentFile, LineEndTranslation) {
    const struct {
        std::string bytes, disk;
    } cases[] = {
        {"", ""},
        {"abc", "abc"},
        {"\n", "\r\n"},
        {"a\n\nb\n", "a\r\n\r\nb\r\n"},
        {"\r", "\r"},
        {"\r\n", "\r\r\n"},
        {std::string("\0\n\0", 3), std::string("\0\r\n\0", 4)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(WriteThrough(c.bytes), c.disk);
        EXPECT_EQ(ReadThrough(c.disk), c.bytes);
    }
    EXPECT_EQ(ReadThrough("a\rb\r"), "a\rb\r"); // a lone 0x0D stays, also at the very end
}

// The pair may straddle the reading buffer's refill: 4096 bytes, then 0x0D 0x0A.
TEST(DocumentFile, PairsAcrossBufferRefills) {
    // On disk the 4095 x's are followed by 0x0D as byte 4096 and 0x0A as byte 4097, so the pair is
    // split by the refill; the 5000 newlines that follow cross later refills as well.
    const std::string bytes = std::string(4095, 'x') + "\n" + std::string(5000, '\n');
    EXPECT_EQ(ReadThrough(WriteThrough(bytes)), bytes);
}

TEST(DocumentFile, FilesOnDisk) {
    // The name is keyed on the test's random seed, so separate runs do not share one file.
    const auto path = std::filesystem::temp_directory_path() /
                      ("nephora-document-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    {
        DocumentOutputFile file(path);
        ASSERT_TRUE(file.IsOpen());
        file << "one\ntwo";
        // Close returns success once the translated bytes are written.
        EXPECT_TRUE(file.Close());
    }
    std::ifstream raw(path, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(raw), std::istreambuf_iterator<char>()), "one\r\ntwo");
    DocumentInputFile file(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()), "one\ntwo");
    std::filesystem::remove(path);
    // After removal the path no longer exists, so opening fails and the stream converts to false.
    DocumentInputFile missing(path);
    EXPECT_FALSE(missing.IsOpen());
    EXPECT_FALSE(missing);
}

} // namespace
} // namespace velk::graph::meta
