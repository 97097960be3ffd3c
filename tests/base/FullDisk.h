#pragma once

#include <sys/resource.h>

#include <csignal>

namespace velk::base::tests {

// A disk that is full after `bytes` more bytes of any one file, for the life of the object: the
// process's file-size limit stops every write beyond it. The signal such a write raises is
// ignored, so that the write fails with its error as on a full disk.
class FullDisk {
public:
    explicit FullDisk(rlim_t bytes) : m_PreviousSignal(std::signal(SIGXFSZ, SIG_IGN)) {
        ::getrlimit(RLIMIT_FSIZE, &m_Previous);
        const rlimit full{bytes, m_Previous.rlim_max};
        ::setrlimit(RLIMIT_FSIZE, &full);
    }
    ~FullDisk() {
        ::setrlimit(RLIMIT_FSIZE, &m_Previous);
        std::signal(SIGXFSZ, m_PreviousSignal);
    }
    FullDisk(const FullDisk&) = delete;
    FullDisk& operator=(const FullDisk&) = delete;

private:
    rlimit m_Previous{};
    void (*m_PreviousSignal)(int);
};

} // namespace velk::base::tests
