#include "controls/base/TRegularFileIn.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

TRegularFileIn::TRegularFileIn(const std::string& path) : std::istream(nullptr) {
    // O_NONBLOCK: opening a FIFO must not wait for a writer. It is cleared again once the file
    // is known to be an ordinary one.
    int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    struct stat st {};
    if (fd >= 0 &&
        (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)) {
        close(fd);
        fd = -1;
    }
    FBuffer.Fd = fd;
    rdbuf(&FBuffer);
    if (fd < 0) setstate(std::ios::failbit);
}

TRegularFileIn::~TRegularFileIn() {
    if (FBuffer.Fd >= 0) close(FBuffer.Fd);
}

TRegularFileIn::TBuffer::int_type TRegularFileIn::TBuffer::underflow() {
    if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
    if (Fd < 0) return traits_type::eof();
    ssize_t n;
    do {
        n = ::read(Fd, FData, sizeof FData);
    } while (n < 0 && errno == EINTR);
    if (n <= 0) {
        if (n < 0) Failed = true;
        return traits_type::eof();
    }
    setg(FData, FData, FData + n);
    return traits_type::to_int_type(*gptr());
}
