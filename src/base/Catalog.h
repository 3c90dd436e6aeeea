#pragma once
// The data catalog: one archive of the game's data files, asked for files by
// their relative game path ("Meshes\Grid.z3d"). A member is stored raw or as
// one zlib stream; a path that is not a member is read from the disk. At most
// two files are open at a time, each in a numbered slot (0 or 1).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string_view>
#include <vector>

constexpr int32_t kCatalogVersion = 2002;
constexpr int kCatalogHeaderSize = 9; // version, one unused byte, entry count
constexpr int kCatalogNameRecordSize = 292; // names table records; the reader skips them
constexpr int kCatalogMaxPath = 255;
constexpr int kCatalogSlotCount = 2;
constexpr int kCatalogBufferSize = 65536;

// One directory entry as stored, little-endian.
struct CatalogEntry {
    uint32_t hash; // UpdateCrc over the upper-cased path, started at 0
    uint32_t offset; // of the member's data from the start of the file
    uint32_t size; // as readers receive it
    uint32_t packedSize; // 0: stored raw; else the length of its zlib stream
    int32_t next; // next entry of the same hash chain, -1 at the end
    uint16_t usageCount;
    uint16_t nameIndex;
};
static_assert(sizeof(CatalogEntry) == 24);

// Decodes one 24-byte entry; false when fewer bytes are given.
bool DecodeCatalogEntry(const uint8_t* bytes, size_t length, CatalogEntry& entry);
void EncodeCatalogEntry(const CatalogEntry& entry, uint8_t out[24]);
// The chain hash of a path: UpdateCrc over its ASCII-upper-cased bytes.
uint32_t CatalogPathHash(std::string_view path);

// 0 while the catalog is open, -1 when not; every open passes it back.
extern int catalogHandle;

int OpenCatalog(const char* path);
void CloseCatalog(int handle);
// Entry index of an upper-cased path, -1 when it is not a member.
int FindInCat(const char* upperPath);
int FindFreeCatSlot();
int OpenFileInCat(const char* path, int handle);
// Reads up to count bytes; false at the end of a member or for a bad slot. A
// file from disk reports success with 0 bytes at its end.
bool ReadFileInCat(int slot, void* buffer, uint32_t count, uint32_t* bytesRead, void* overlapped = nullptr);
bool CloseFileInCat(int slot, int unused = 0);
bool ExtractFileFromCat(const char* memberPath, const char* destination, int handle);

int OpenCatFile(const char* path, int handle);
// Bytes read (size x count asked), 0 at the end of the file.
int ReadCatFile(void* buffer, int size, int count, int slot, int unusedHandle = 0);
bool CloseCatFile(int slot, int unused = 0);

// Number of directory entries of the open catalog (0 when closed).
int CatalogEntryCount();

// Reads a whole file through the catalog (a member, else the disk). False when
// it cannot be opened or holds more than maxBytes, which no data file comes near.
bool ReadWholeCatFile(const char* path, std::vector<uint8_t>& bytes, size_t maxBytes);
