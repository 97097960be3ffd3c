/*
 * Tests the atomic file writers and the bounded reader. WriteFileAtomically hands a writer
 * callback the name of a hidden file beside the target, and the result afterwards is the target
 * with the new contents; WriteBytesAtomically takes a byte string instead of a callback. The tests
 * check what is left on disk: the contents, the permission bits, a symbolic link written through,
 * and a folder that holds only the target afterwards, whether the writer returns a failure, throws
 * or runs out of space. ReadFileBounded is checked against sizes around its bound, a missing file
 * and an endless device.
 */
#include "base/Files.h"

#include "FullDisk.h"
#include "TemporaryDirectory.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;
using velk::base::Result;
using velk::base::WriteBytesAtomically;
using velk::base::WriteFileAtomically;
using velk::base::tests::TemporaryDirectory;

std::string Contents(const fs::path& path) {
    // Opened in binary mode, so the bytes come back exactly as written.
    std::ifstream file(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::set<std::string> NamesIn(const fs::path& folder) {
    // A set, so the order of directory iteration does not matter and a comparison checks exactly
    // which names remain.
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

mode_t ModeOf(const fs::path& path) {
    struct stat status {};
    ::stat(path.c_str(), &status);
    // The mask 07777 keeps the permission and special bits and drops the file-type bits; a failed
    // stat leaves the zeroed struct and gives 0.
    return status.st_mode & 07777;
}

TEST(WriteFileAtomically, WritesANewFileOrReplacesOneKeepingItsPermissions) {
    TemporaryDirectory folder;
    const fs::path target = folder.Path() / "sky.xml";
    ASSERT_TRUE(WriteBytesAtomically(target.string(), "first"));
    EXPECT_EQ(Contents(target), "first");
    // The umask can only be read by setting it, so it is set here and put back on the next line.
    const mode_t mask = ::umask(022);
    ::umask(mask);
    // A new file gets 0666 less the mask: with a mask of 022 that is 0644.
    EXPECT_EQ(ModeOf(target), 0666 & ~mask) << "the permissions of any new file";

    // Narrowed to 0600 so the replacement must carry over the old file's bits rather than take the
    // default ones.
    fs::permissions(target, fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(WriteBytesAtomically(target.string(), "second"));
    EXPECT_EQ(Contents(target), "second");
    EXPECT_EQ(ModeOf(target), 0600u);
    // Only the target remains, so no temporary file was left beside it.
    EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string>{"sky.xml"});
}

// The writer fills a hidden file beside the target that ends in the target's extension (writers
// that pick their format by the name pick the target's).
TEST(WriteFileAtomically, TheWriterFillsAHiddenFileBesideTheTargetWithItsExtension) {
    TemporaryDirectory folder;
    const fs::path target = folder.Path() / "frame_0001.png";
    std::string given;
    // The writer is given only a name and must create the file itself; a default Result returned
    // from it counts as success here.
    ASSERT_TRUE(WriteFileAtomically(target.string(), [&](const std::string& newFile) {
        given = newFile;
        std::ofstream(newFile) << "pixels";
        return Result();
    }));
    const fs::path newFile(given);
    EXPECT_EQ(newFile.parent_path(), folder.Path());
    // rfind from position 0 checks the prefix: the name starts with a dot, the target's full name
    // and a dash.
    EXPECT_EQ(newFile.filename().string().rfind(".frame_0001.png-", 0), 0u) << given;
    EXPECT_EQ(newFile.extension(), ".png");
    EXPECT_EQ(Contents(target), "pixels");
    // After the replacement the hidden name no longer exists.
    EXPECT_FALSE(fs::exists(newFile));
}

// Whatever ends a write before its end, the file that was there stays as it was and nothing else
// is left in the folder.
TEST(WriteFileAtomically, AFailedWriteLeavesTheTargetAsItWasAndNothingBehind) {
    TemporaryDirectory folder;
    const fs::path target = folder.Path() / "document.cloud.xml";
    ASSERT_TRUE(WriteBytesAtomically(target.string(), "the user's work"));

    const Result refused = WriteFileAtomically(target.string(), [](const std::string& newFile) {
        std::ofstream(newFile) << "half";
        return Result::Failure(newFile, "the writer gave up");
    });
    ASSERT_FALSE(refused);
    // The failure is reported against the target, not against the hidden file the writer named.
    EXPECT_EQ(refused.GetFile(), target.string());
    EXPECT_EQ(refused.GetReason(), "the writer gave up");

    // An exception from the writer reaches the caller.
    EXPECT_THROW(WriteFileAtomically(target.string(),
                                     [](const std::string& newFile) -> Result {
                                         std::ofstream(newFile) << "half";
                                         throw std::runtime_error("the encoder failed");
                                     }),
                 std::runtime_error);

    Result noSpace;
    {
        velk::base::tests::FullDisk full(1024);
        // The 64 KiB write is made while FullDisk is in scope and must fail with some reason.
        noSpace = WriteBytesAtomically(target.string(), std::string(64 * 1024, 'x'));
    }
    EXPECT_FALSE(noSpace);
    EXPECT_FALSE(noSpace.GetReason().empty());

    // None of the three failures changed the earlier contents or left a stray file.
    EXPECT_EQ(Contents(target), "the user's work");
    EXPECT_EQ(NamesIn(folder.Path()), std::set<std::string>{"document.cloud.xml"});
}

TEST(WriteFileAtomically, NoFileACrashLeftBehindIsInTheWay) {
    TemporaryDirectory folder;
    const fs::path target = folder.Path() / "a.cloud";
    // Leftover names like these, one of them in the hidden-file pattern seen above, must not stop
    // the save.
    for (const char* leftover : {"a.cloud.saving", ".a.cloud-AAAAAA.cloud", "a.cloud.tmp", "a.cloud.new"})
        std::ofstream(folder.Path() / leftover) << "from a crash";
    ASSERT_TRUE(WriteBytesAtomically(target.string(), "saved"));
    EXPECT_EQ(Contents(target), "saved");
}

// A link to the document stays a link; a folder or a missing folder is no file to replace.
TEST(WriteFileAtomically, ALinkStaysALinkAndAFolderIsRefused) {
    TemporaryDirectory folder;
    const fs::path real = folder.Path() / "real.cloud.xml";
    const fs::path link = folder.Path() / "link.cloud.xml";
    ASSERT_TRUE(WriteBytesAtomically(real.string(), "old"));
    fs::create_symlink(real, link);
    // Writing through the link replaces the contents of the file it points to, and the link stays
    // a link.
    ASSERT_TRUE(WriteBytesAtomically(link.string(), "new"));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Contents(real), "new");

    fs::create_directory(folder.Path() / "a folder");
    // A directory as the target is refused and stays a directory.
    const Result intoFolder = WriteBytesAtomically((folder.Path() / "a folder").string(), "bytes");
    EXPECT_FALSE(intoFolder);
    EXPECT_TRUE(fs::is_directory(folder.Path() / "a folder"));
    // A target whose folder does not exist is refused.
    EXPECT_FALSE(WriteBytesAtomically((folder.Path() / "missing" / "a.xml").string(), "bytes"));
    // The refused writes leave no hidden files behind.
    EXPECT_EQ(NamesIn(folder.Path()), (std::set<std::string>{"a folder", "link.cloud.xml", "real.cloud.xml"}));
}

// A bounded read takes a file up to its bound whole, says when there is more (keeping the first
// bytes), and an endless stream ends at the bound.
TEST(ReadFileBounded, TakesUpToTheBoundAndSaysWhenThereIsMore) {
    TemporaryDirectory folder;
    const std::string big(200 * 1024, 'x'); // more than one chunk of the reader
    // largest is the bound given to the reader, and tooLong says whether bytes remain past it.
    struct Case {
        const char* what;
        std::string bytes;
        std::size_t largest;
        bool tooLong;
    };
    // For example, "0123456789!" with a bound of 10 gives the bytes "0123456789" with tooLong set,
    // because one byte remains.
    const Case cases[] = {
        {"empty", "", 10, false},
        {"shorter", "abc", 10, false},
        {"exactly the bound", "0123456789", 10, false},
        {"one byte more", "0123456789!", 10, true},
        {"several chunks within the bound", big, big.size(), false},
        {"several chunks beyond the bound", big + "y", big.size(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path path = folder.Path() / "file";
        // Each row overwrites the same file before reading it back.
        ASSERT_TRUE(WriteBytesAtomically(path.string(), c.bytes));
        const velk::base::BoundedRead read = velk::base::ReadFileBounded(path.string(), c.largest);
        EXPECT_TRUE(read.opened);
        EXPECT_EQ(read.tooLong, c.tooLong);
        // substr returns the whole string when it is shorter than the bound, so one expectation
        // covers every row.
        EXPECT_EQ(read.bytes, c.bytes.substr(0, c.largest));
    }

    const velk::base::BoundedRead missing = velk::base::ReadFileBounded((folder.Path() / "missing").string(), 10);
    // A missing file reports opened as false and gives no bytes.
    EXPECT_FALSE(missing.opened);
    EXPECT_TRUE(missing.bytes.empty());

    // /dev/zero never ends, so only the bound stops the read: 100 zero bytes with tooLong set.
    const velk::base::BoundedRead endless = velk::base::ReadFileBounded("/dev/zero", 100);
    EXPECT_TRUE(endless.tooLong);
    EXPECT_EQ(endless.bytes, std::string(100, '\0'));
}

} // namespace
