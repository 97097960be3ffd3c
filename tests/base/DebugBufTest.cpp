/*
 * Tests BufferedStringStreamBuf and DebugBuf through plain std::ostream objects. RecordingBuf
 * overrides WriteString to capture each piece of text the buffer hands on, so the tests can see
 * exactly when text leaves the buffer: on a sync from endl or flush, or once a character arrives
 * after the buffer is full. The DebugBuf tests write into a temporary directory and read the log
 * back. They check that opening truncates the file, that flushed text appears at once, and that
 * destruction writes whatever is still pending. An unopenable path must leave the stream in a good
 * state.
 */
#include "base/DebugBuf.h"

#include "base/TemporaryDirectory.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace velk::base {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Records each piece of text the buffer hands on.
class RecordingBuf : public BufferedStringStreamBuf {
public:
    // WriteString appends one entry per call, so the vector records both the text and how it was
    // split into pieces.
    std::vector<std::string> pieces;

protected:
    void WriteString(const std::string& text) override { pieces.push_back(text); }
};

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    // Reads the whole file; a file that cannot be opened reads as an empty string.
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

TEST(BufferedStringStreamBuf, HoldsTextUntilSynchronised) {
    RecordingBuf buffer;
    std::ostream out(&buffer);
    out << "Humidity " << 12;
    EXPECT_THAT(buffer.pieces, IsEmpty());

    out << std::endl;
    EXPECT_THAT(buffer.pieces, ElementsAre("Humidity 12\n"));

    out << std::flush;
    EXPECT_THAT(buffer.pieces, ElementsAre("Humidity 12\n")) << "nothing pending, nothing sent";
}

TEST(BufferedStringStreamBuf, FullBufferIsSentAndTheNextCharacterFollowsOnItsOwn) {
    RecordingBuf buffer;
    std::ostream out(&buffer);
    // Exactly BufferSize characters fill the buffer without sending anything; only the next
    // character forces the full block out.
    const std::string full(BufferedStringStreamBuf::BufferSize, 'a');
    out << full;
    EXPECT_THAT(buffer.pieces, IsEmpty()) << "a buffer that is just full waits";

    out << 'b' << "cd" << std::flush;
    // The overflow sends the full block and then 'b' on its own; the flush sends "cd" as a third
    // piece.
    EXPECT_THAT(buffer.pieces, ElementsAre(full, "b", "cd"));
}

TEST(DebugBuf, WritesThroughToTheLogFileAndFlushesPendingTextWhenDestroyed) {
    tests::TemporaryDirectory directory;
    const auto path = directory.Path() / "test.log";
    {
        // Old text is left in the file, so the empty read after opening shows that the log was
        // truncated.
        std::ofstream(path) << "previous run\n";
        DebugBuf buffer(path.string());
        ASSERT_TRUE(buffer.IsOpen());
        EXPECT_EQ(ReadFile(path), "") << "the log starts afresh";

        std::ostream out(&buffer);
        out << "first line" << std::endl;
        EXPECT_EQ(ReadFile(path), "first line\n");
        // No endl here, so this text stays pending until the buffer is destroyed when the block
        // ends.
        out << "unfinished";
    }
    EXPECT_EQ(ReadFile(path), "first line\nunfinished");
}

TEST(DebugBuf, LogsToNephoraLogInTheWorkingDirectoryByDefault) {
    // The default log goes into the current directory, so the test changes it and restores the
    // previous one afterwards.
    tests::WorkingDirectoryRestorer restorer;
    tests::TemporaryDirectory directory;
    std::filesystem::current_path(directory.Path());

    DebugBuf buffer;
    std::ostream(&buffer) << "started" << std::flush;
    EXPECT_EQ(ReadFile(directory.Path() / "Nephora.log"), "started");
}

TEST(DebugBuf, UnopenableLogDropsText) {
    tests::TemporaryDirectory directory;
    DebugBuf buffer((directory.Path() / "missing" / "test.log").string());
    EXPECT_FALSE(buffer.IsOpen());
    std::ostream out(&buffer);
    out << "lost" << std::endl;
    // The dropped text must not set failbit or badbit on the stream.
    EXPECT_TRUE(out.good());
}

} // namespace
} // namespace velk::base
