/*
 * Loads a regular file whole into memory and then decodes numbers and strings from it. The
 * constructor opens, checks the type and size, and reads; opened becomes true only once every byte
 * has arrived. The read methods share position and error: each asks for room before touching
 * bytes, and the first failure makes all later reads fail.
 */
#include "base/FileReader.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace {

std::string typeProblem(mode_t mode) {
    if (S_ISREG(mode))
        return std::string();
    if (S_ISDIR(mode))
        return "is a directory";
    if (S_ISFIFO(mode))
        return "is a FIFO";
    if (S_ISSOCK(mode))
        return "is a socket";
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return "is a device";
    return "is not a regular file";
}

// Closes the descriptor on every way out of the constructor.
struct Descriptor {
    int fd;
    ~Descriptor() {
        if (fd >= 0)
            ::close(fd);
    }
};

} // namespace

// Follows symbolic links, so a link to a folder is reported as a directory. Any failure of stat
// gives the empty text.
std::string fileTypeProblem(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return std::string();
    return typeProblem(info.st_mode);
}

std::string reasonLine(const std::string& reason) {
    return reason.empty() ? std::string() : "\nReason : " + reason;
}

FileReader::FileReader(const std::string& filePath) : path(filePath) {
    // Opened without blocking, so that a FIFO or a device cannot stall the program; only a
    // regular file is read.
    Descriptor file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)};
    if (file.fd < 0) {
        if (errno == EACCES)
            problem = "cannot be read (permission denied)";
        return;
    }
    // Asks the open descriptor rather than the path, so the type and size belong to the very file
    // that is read.
    struct stat info {};
    if (::fstat(file.fd, &info) != 0) {
        problem = "cannot be read";
        return;
    }
    problem = typeProblem(info.st_mode);
    if (!problem.empty())
        return;
    // A file too big for the 32-bit size cannot be read.
    if (info.st_size < 0 || info.st_size > std::numeric_limits<int32_t>::max()) {
        problem = "is too big";
        return;
    }
    std::vector<uint8_t> content(static_cast<size_t>(info.st_size));
    size_t done = 0;
    // One read may return fewer bytes than asked, so it goes on from done. A signal only repeats
    // the call; an end of file before the expected size leaves done short and is reported below.
    // An empty file skips the loop and still opens.
    while (done < content.size()) {
        ssize_t n = ::read(file.fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    if (done != content.size()) {
        problem = "cannot be read";
        return;
    }
    bytes = std::move(content);
    size = static_cast<int32_t>(bytes.size());
    opened = true;
}

// Compares with what is left instead of adding to position, which could overflow. With size 10 and
// position 8, a request for 4 exceeds the remaining 2 and sets the error for good.
bool FileReader::available(int32_t count) {
    if (error || position < 0 || count > size - position) {
        error = true;
        return false;
    }
    return true;
}

int32_t FileReader::readInt32() {
    if (!available(4))
        return 0;
    const uint8_t* p = bytes.data() + position;
    // Lowest byte first on any machine: 01 02 00 00 reads as 513. Widening to unsigned before the
    // shift keeps a high top byte from overflowing int.
    uint32_t value = static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
                     static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
    position += 4;
    return static_cast<int32_t>(value);
}

float FileReader::readFloat32() {
    uint32_t raw = static_cast<uint32_t>(readInt32());
    if (error)
        return 0.0f;
    float value;
    // Copies the bit pattern without converting the number: 00 00 80 3F becomes 1.0.
    std::memcpy(&value, &raw, sizeof value);
    return value;
}

std::string FileReader::readString() {
    if (!available(1))
        return std::string();
    const uint8_t* begin = bytes.data() + position;
    const void* zero = std::memchr(begin, 0, static_cast<size_t>(size - position));
    if (zero == nullptr) {
        // No terminator before the end: the string would run past the file.
        error = true;
        return std::string();
    }
    const uint8_t* stop = static_cast<const uint8_t*>(zero);
    std::string text(begin, stop);
    // Steps over the zero byte as well: "abc" starting at 10 ends at 13 and leaves position at 14.
    position += static_cast<int32_t>(stop - begin) + 1;
    return text.empty() ? std::string("Object") : text;
}
