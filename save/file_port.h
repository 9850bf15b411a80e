// The file calls the save file needs: Win32 in the game, an in-memory file system in the tests.
#pragma once

#include <cstdint>

// An open file. What the platform calls it stays on the platform's side of the port.
enum class FileHandle : std::intptr_t {};
// No file: the caller asks the operation to open the save file itself.
inline constexpr FileHandle kNoFile = static_cast<FileHandle>(-1);

// The files the game keeps in the Documents folder: the save file and the player's file, each with its
// replacement while one is being written, and the player's file that could not be read, moved aside.
enum class SaveFileName { Save, Replacement, Player, PlayerReplacement, PlayerAside };
constexpr int kSaveFileNames = 5;

namespace FilePort {

// Looks up the Documents folder; every later call names its files inside the folder found last.
bool findDocuments();

// Every open is exclusive: it fails while any other handle, in this process or another, has the file.
// An existing file, to read; kNoFile when it is missing.
FileHandle openForReading(SaveFileName name);
// To read, created empty when missing; the contents of an existing file are kept.
FileHandle openOrCreate(SaveFileName name);
// Empty, to write; a file of that name is replaced.
FileHandle createForWriting(SaveFileName name);

// True only when exactly `count` bytes arrived.
bool read(FileHandle file, void* bytes, std::uint32_t count);
bool write(FileHandle file, const void* bytes, std::uint32_t count);
// Everything written has reached the disk.
bool flush(FileHandle file);
// The length in bytes, or -1 when it cannot be told.
std::int64_t length(FileHandle file);
bool seek(FileHandle file, std::int64_t offset);
void close(FileHandle file);

// Puts `from` in the place of `to` in one step: `to` is afterwards either the old file or the new one.
bool replace(SaveFileName from, SaveFileName to);
void remove(SaveFileName name);

}  // namespace FilePort
