// The in-memory file port: exclusive opens, exact-count reads, and writes that fail on request.
#include "tests/support/memory_files.h"

#include <algorithm>
#include <cstring>

namespace memfs {

// Implements the FilePort functions over one FileSystem object that lives until the program ends.
// Opening a file appends an entry to its handle table and returns the index; read, write, seek and
// close look that entry up again, while the bytes stay in a map keyed by name. The memfs functions
// arrange contents and failure flags, which the port functions consult on later calls. Nothing
// here takes a lock, so calls must not overlap between threads.
FileSystem& fileSystem() {
    static FileSystem fs;
    return fs;
}

// Handle numbers start again at 0, so a handle kept from before a reset can later reach a
// different file.
void reset() { fileSystem() = FileSystem{}; }

Bytes contents(SaveFileName name) {
    auto i = fileSystem().files.find(name);
    return i == fileSystem().files.end() ? Bytes{} : i->second;
}

void put(SaveFileName name, Bytes bytes) { fileSystem().files[name] = std::move(bytes); }

Bytes saveFile() { return contents(SaveFileName::Save); }

void putSaveFile(Bytes bytes) { put(SaveFileName::Save, std::move(bytes)); }

bool exists(SaveFileName name) { return fileSystem().files.count(name) != 0; }

// Closed entries stay in the table, so its size is not the answer.
int openHandles() {
    const auto& h = fileSystem().handles;
    return static_cast<int>(std::count_if(h.begin(), h.end(), [](const OpenFile& f) { return f.open; }));
}

// An entry only adds state and nothing here takes it back, so the failures pile up unless reset()
// runs between them.
const Failure kWriteFailures[7] = {
    {"flush fails", [](FileSystem& fs, SaveFileName, SaveFileName) { fs.failFlush = true; }, true},
    {"swap fails", [](FileSystem& fs, SaveFileName, SaveFileName) { fs.failReplace = true; }, true},
    {"another process holds the file",
     [](FileSystem& fs, SaveFileName file, SaveFileName) { fs.heldElsewhere.insert(file); }, true},
    {"another process holds a stale replacement",
     [](FileSystem& fs, SaveFileName, SaveFileName replacement) { fs.heldElsewhere.insert(replacement); },
     true},
    {"the folder cannot be written",
     [](FileSystem& fs, SaveFileName, SaveFileName) { fs.folderReadOnly = true; }, true},
    {"the old file's length cannot be read",
     [](FileSystem& fs, SaveFileName, SaveFileName) { fs.failLength = true; }, false},
    {"the seek fails", [](FileSystem& fs, SaveFileName, SaveFileName) { fs.failSeek = true; }, false},
};

namespace {

bool inUse(SaveFileName name) {
    const FileSystem& fs = fileSystem();
    if (fs.heldElsewhere.count(name)) return true;
    return std::any_of(fs.handles.begin(), fs.handles.end(),
                       [&](const OpenFile& f) { return f.open && f.name == name; });
}

// Slots are not reused before a reset, so a stale handle meets its own closed entry. The push_back
// may move the table, so a pointer from find() must not be kept across an open.
FileHandle handOut(SaveFileName name, bool writable) {
    auto& h = fileSystem().handles;
    h.push_back({name, 0, writable, true});
    return static_cast<FileHandle>(h.size() - 1);
}

OpenFile* find(FileHandle file) {
    auto& h = fileSystem().handles;
    auto i = static_cast<std::size_t>(file);
    return i < h.size() && h[i].open ? &h[i] : nullptr;
}

}  // namespace

}  // namespace memfs

using memfs::fileSystem;

namespace FilePort {

bool findDocuments() { return fileSystem().documentsFound; }

FileHandle openForReading(SaveFileName name) {
    if (!memfs::exists(name) || memfs::inUse(name)) return kNoFile;
    return memfs::handOut(name, false);
}

FileHandle openOrCreate(SaveFileName name) {
    if (memfs::inUse(name)) return kNoFile;
    if (!memfs::exists(name)) {
        if (fileSystem().folderReadOnly) return kNoFile;
        fileSystem().files[name];
    }
    // This handle is not writable, so write() refuses it even for a file just created.
    return memfs::handOut(name, false);
}

FileHandle createForWriting(SaveFileName name) {
    if (memfs::inUse(name) || fileSystem().folderReadOnly) return kNoFile;
    // The old bytes are gone from here on, whether or not the writes that follow succeed.
    fileSystem().files[name].clear();
    return memfs::handOut(name, true);
}

bool read(FileHandle file, void* bytes, std::uint32_t count) {
    memfs::OpenFile* f = memfs::find(file);
    if (!f) return false;
    const memfs::Bytes& data = fileSystem().files[f->name];
    // seek() accepts positions past the end: with 10 bytes and position 12 this gives 0 instead of
    // -2.
    std::int64_t available = std::max<std::int64_t>(0, static_cast<std::int64_t>(data.size()) - f->position);
    std::int64_t n = std::min<std::int64_t>(available, count);
    if (n > 0) std::memcpy(bytes, data.data() + f->position, static_cast<std::size_t>(n));
    f->position += n;
    // A short read still copies and advances: 8 bytes asked at position 6 of 10 copy 4, move to 10
    // and return false.
    return n == count;
}

bool write(FileHandle file, const void* bytes, std::uint32_t count) {
    memfs::OpenFile* f = memfs::find(file);
    if (!f || !f->writable) return false;
    memfs::FileSystem& fs = fileSystem();
    bool fails = ++fs.writes == fs.failWriteAt;
    // A failing write of 9 bytes leaves 4 in the file and moves the position by 4.
    std::uint32_t n = fails ? count / 2 : count;
    memfs::Bytes& data = fs.files[f->name];
    auto end = static_cast<std::size_t>(f->position) + n;
    // Only grows, so overwriting the middle keeps the tail; a gap left by a seek past the end is
    // filled with zeros.
    if (data.size() < end) data.resize(end);
    if (n > 0) std::memcpy(data.data() + f->position, bytes, n);
    f->position += n;
    return !fails;
}

bool flush(FileHandle file) { return memfs::find(file) && !fileSystem().failFlush; }

std::int64_t length(FileHandle file) {
    memfs::OpenFile* f = memfs::find(file);
    return f && !fileSystem().failLength ? static_cast<std::int64_t>(fileSystem().files[f->name].size()) : -1;
}

bool seek(FileHandle file, std::int64_t offset) {
    memfs::OpenFile* f = memfs::find(file);
    if (!f || offset < 0 || fileSystem().failSeek) return false;
    f->position = offset;
    return true;
}

void close(FileHandle file) {
    if (memfs::OpenFile* f = memfs::find(file)) f->open = false;
}

bool replace(SaveFileName from, SaveFileName to) {
    memfs::FileSystem& fs = fileSystem();
    // Everything is checked before anything changes, so a refusal leaves both files intact. The
    // writer must close its replacement first, since an open handle on either name refuses the
    // swap.
    if (fs.folderReadOnly || fs.failReplace || !memfs::exists(from) || memfs::inUse(from) || memfs::inUse(to))
        return false;
    fs.files[to] = std::move(fs.files[from]);
    fs.files.erase(from);
    ++fs.replaces;
    return true;
}

void remove(SaveFileName name) {
    if (!fileSystem().folderReadOnly && !memfs::inUse(name)) fileSystem().files.erase(name);
}

}  // namespace FilePort
