// A file port for tests: the Documents folder as an in-memory file system, with the failures a disk has.
#pragma once

#include <cstdint>
#include <map>
#include <set>
#include <vector>

#include "save/file_port.h"

namespace memfs {

using Bytes = std::vector<std::uint8_t>;

struct OpenFile {
    SaveFileName name;
    std::int64_t position;
    bool writable;
    bool open;
};

struct FileSystem {
    bool documentsFound = true;
    // Nothing can be created, replaced or removed in the folder; existing files can still be read.
    bool folderReadOnly = false;
    std::map<SaveFileName, Bytes> files;
    // Opened without sharing by another process.
    std::set<SaveFileName> heldElsewhere;
    // The k-th write from now on (1 = the next one) stores half its bytes and fails; 0 = none fails.
    int failWriteAt = 0;
    bool failFlush = false;
    bool failReplace = false;
    // A file's length cannot be told, or its position cannot be set.
    bool failLength = false;
    bool failSeek = false;

    int writes = 0;
    int replaces = 0;
    std::vector<OpenFile> handles;
};

FileSystem& fileSystem();
void reset();

// A file's bytes, empty when there is none; put makes it exist.
Bytes contents(SaveFileName name);
void put(SaveFileName name, Bytes bytes);
// The same for the save file.
Bytes saveFile();
void putSaveFile(Bytes bytes);
bool exists(SaveFileName name);
int openHandles();

// Every way other than a torn write that writing `file` through `replacement` can fail, for the tables that
// check a failed write leaves the old file.
struct Failure {
    const char* name;
    void (*arrange)(FileSystem& fs, SaveFileName file, SaveFileName replacement);
    // False for a failure only a write that reads the old file meets.
    bool failsEveryWrite;
};
extern const Failure kWriteFailures[7];

}  // namespace memfs
