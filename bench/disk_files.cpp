// The file port over POSIX calls in a folder of its own under the temporary folder, for measuring on disk.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "save/file_port.h"

namespace {

// Empty until findDocuments succeeds. pathOf puts it before each name, so an earlier call would
// aim at the root directory.
std::string folder;

std::string pathOf(SaveFileName name) {
    // Indexed by the enumerator's value, so the order here must follow SaveFileName's.
    constexpr const char* kNames[kSaveFileNames] = {"/Torvix.sav", "/Torvix.sav.tmp", "/Torvix.player",
                                                    "/Torvix.player.tmp", "/Torvix.player.bad"};
    return folder + kNames[static_cast<int>(name)];
}

int fd(FileHandle file) { return static_cast<int>(file); }

FileHandle open(SaveFileName name, int flags) {
    int f = ::open(pathOf(name).c_str(), flags | O_CLOEXEC, 0600);
    return f < 0 ? kNoFile : static_cast<FileHandle>(f);
}

void removeFolder() {
    // rmdir takes only an empty folder, so a file still in it at exit keeps it on disk.
    if (!folder.empty()) ::rmdir(folder.c_str());
}

}  // namespace

namespace FilePort {

bool findDocuments() {
    if (!folder.empty()) return true;
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/torvix-bench.XXXXXX";
    // mkdtemp writes the real name over the six X's in place; folder is set only after that
    // succeeds, so a failed call can be tried again.
    if (!::mkdtemp(pattern.data())) return false;
    folder = pattern;
    std::atexit(removeFolder);
    return true;
}

FileHandle openForReading(SaveFileName name) { return open(name, O_RDONLY); }
// Keeps an existing file's bytes, where createForWriting cuts them to none.
FileHandle openOrCreate(SaveFileName name) { return open(name, O_RDONLY | O_CREAT); }
FileHandle createForWriting(SaveFileName name) { return open(name, O_WRONLY | O_CREAT | O_TRUNC); }

bool read(FileHandle file, void* bytes, std::uint32_t count) {
    auto* p = static_cast<char*>(bytes);
    while (count > 0) {
        ssize_t n = ::read(fd(file), p, count);
        // A short read goes round again, but the end of the file fails: asking 10 bytes of a
        // 6-byte file stores 6, then gets 0 and returns false.
        if (n <= 0) return false;
        p += n;
        count -= static_cast<std::uint32_t>(n);
    }
    return true;
}

bool write(FileHandle file, const void* bytes, std::uint32_t count) {
    const auto* p = static_cast<const char*>(bytes);
    while (count > 0) {
        ssize_t n = ::write(fd(file), p, count);
        if (n <= 0) return false;
        p += n;
        count -= static_cast<std::uint32_t>(n);
    }
    return true;
}

bool flush(FileHandle file) { return ::fsync(fd(file)) == 0; }

std::int64_t length(FileHandle file) {
    struct stat s {};
    return ::fstat(fd(file), &s) == 0 ? static_cast<std::int64_t>(s.st_size) : -1;
}

// An offset past the end is allowed; a later write there leaves a gap that reads as zeros.
bool seek(FileHandle file, std::int64_t offset) { return ::lseek(fd(file), offset, SEEK_SET) == offset; }

void close(FileHandle file) { ::close(fd(file)); }

bool replace(SaveFileName from, SaveFileName to) {
    // rename puts the new file over an existing one in a single step, as both lie in one folder.
    return std::rename(pathOf(from).c_str(), pathOf(to).c_str()) == 0;
}

void remove(SaveFileName name) { ::unlink(pathOf(name).c_str()); }

}  // namespace FilePort
