/*
 * Reads and writes an existing regular file through one POSIX descriptor, opened for reading or
 * writing. The constructor opens without blocking, refuses anything but a regular file, clears the
 * non-blocking flag and takes an exclusive flock, so a second stream on the same file fails with
 * EBUSY; the destructor closes the descriptor. Reads and writes loop over partial transfers and
 * retry interrupted calls. Positions and lengths are signed 32-bit.
 */
#include "tonefile/posix/PStream.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

#include "framework/XError.h"
#include "tonefile/posix/PError.h"

PStream::PStream(const char* path, uint8_t mode) : XStream(mode) {
    // Not blocking while opening, so a pipe without a partner cannot hold the
    // program; only regular files are streamed.
    int flags = (mode == kWrite ? O_WRONLY : O_RDONLY) | O_CLOEXEC | O_NONBLOCK;
    do {
        descriptor = open(path, flags);
    } while (descriptor < 0 && errno == EINTR);
    if (descriptor < 0) PError::ThrowErrno();
    struct stat info;
    int number = 0;
    // Every failure after a successful open closes the descriptor before raising, so none is left
    // open.
    if (fstat(descriptor, &info) != 0) {
        number = errno;
    } else if (!S_ISREG(info.st_mode)) {
        number = EINVAL;
    } else if (fcntl(descriptor, F_SETFL, fcntl(descriptor, F_GETFL) & ~O_NONBLOCK) != 0) {
        number = errno;
    }
    if (number != 0) {
        close(descriptor);
        PError::Throw(number);
    }
    // Files are not shared, as on Windows: a second stream on the same file
    // fails while this one is open, also within this process.
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        // EWOULDBLOCK means another descriptor already holds the lock; it is reported as EBUSY.
        number = errno == EWOULDBLOCK ? EBUSY : errno;
        close(descriptor);
        PError::Throw(number);
    }
}

PStream::~PStream() {
    if (descriptor >= 0) close(descriptor);
}

void PStream::Write(const void* source, int32_t n) {
    if (n < 0) throw XError(XError::kBadAccess);
    const char* p = static_cast<const char*>(source);
    while (n > 0) {
        ssize_t done = write(descriptor, p, static_cast<size_t>(n));
        if (done < 0) {
            if (errno == EINTR) continue;
            PError::ThrowErrno();
        }
        p += done;
        n -= static_cast<int32_t>(done);
    }
}

void PStream::Read(void* destination, int32_t n) {
    if (n < 0) throw XError(XError::kBadAccess);
    char* p = static_cast<char*>(destination);
    while (n > 0) {
        ssize_t done = read(descriptor, p, static_cast<size_t>(n));
        if (done < 0) {
            if (errno == EINTR) continue;
            PError::ThrowErrno();
        }
        // The end of the file ends the loop without an error: asking for 10 bytes with 4 left
        // reads 4 and leaves the last 6 of destination unwritten.
        if (done == 0) break;  // the end of the file
        p += done;
        n -= static_cast<int32_t>(done);
    }
}

void PStream::SetPosition(int32_t offset) {
    if (lseek(descriptor, offset, SEEK_SET) < 0) PError::ThrowErrno();
}

int32_t PStream::GetPosition() {
    off_t at = lseek(descriptor, 0, SEEK_CUR);
    if (at < 0) PError::ThrowErrno();
    // Offsets past INT32_MAX raise EOVERFLOW instead of turning negative when narrowed.
    if (at > INT32_MAX) PError::Throw(EOVERFLOW);
    return static_cast<int32_t>(at);
}

void PStream::SetLength(int32_t length) {
    if (ftruncate(descriptor, length) != 0) PError::ThrowErrno();
}

int32_t PStream::GetLength() {
    struct stat info;
    if (fstat(descriptor, &info) != 0) PError::ThrowErrno();
    if (info.st_size > INT32_MAX) PError::Throw(EOVERFLOW);
    return static_cast<int32_t>(info.st_size);
}
