#pragma once

#include "CheckedFile.h"

#include <sys/resource.h>

// Lowers the file-size limit while it lives, as `ulimit -f` does, with SIGXFSZ ignored as the
// program ignores it: a write beyond the limit then stops half way with EFBIG, as on a full
// disk, whoever runs the test. 0 leaves the limit alone.
class FileSizeLimit
{
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        IgnoreFileSizeSignal();
        ::getrlimit(RLIMIT_FSIZE, &m_old);
        if (bytes == 0) {
            m_set = true;
            return;
        }
        rlimit limit = m_old;
        limit.rlim_cur = bytes;
        m_set = ::setrlimit(RLIMIT_FSIZE, &limit) == 0;
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &m_old); }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    bool isSet() const { return m_set; }

private:
    rlimit m_old{};
    bool m_set = false;
};
