#pragma once

#include "base/Result.h"

#include <functional>
#include <ostream>
#include <string>
#include <string_view>

// Files on disk, for every part of the program that writes one.
namespace velk::base {

// Whether a reader may open the path as a file: "no such file", "is a directory", or "is not a
// file" (a pipe or a device, which may never end or never start) as the failure's reason.
Result CheckRegularFile(const std::string& path);

// A file read with a bound, so that a huge file or an endless stream (a pipe, a device) is never
// read further than a reader could want.
struct BoundedRead {
    bool opened = false;  // false: nothing could be opened at the path (bytes empty)
    bool tooLong = false; // the file holds more than the bound; bytes holds the first `largest`
    std::string bytes;
};
BoundedRead ReadFileBounded(const std::string& path, std::size_t largest);

// Writes the file at `path` whole or not at all. `write` fills a new file beside the target, whose
// name it is given: hidden, unique (".<name>-XXXXXX<extension>", so a file a crash left behind is
// never in the way) and ending in the target's extension (so a writer that picks its format by the
// name picks the target's). That file is then flushed to the disk, given the permissions a new file
// gets (or the target's, when it exists), and renamed over the target; the folder is flushed too.
// On any failure the new file is removed and the target stays as it was. The result names `path`.
Result WriteFileAtomically(const std::string& path, const std::function<Result(const std::string& newFile)>& write);

// The same for a writer of a binary stream: a stream that fails, also half-way, fails the write.
Result WriteStreamAtomically(const std::string& path, const std::function<void(std::ostream&)>& write);

// The same for bytes at hand.
Result WriteBytesAtomically(const std::string& path, std::string_view bytes);

} // namespace velk::base
