/*
 * Serves files by path from one archive, or from disk when the archive lacks them, through small
 * integer slots. OpenCatalog checks and loads the directory into a single shared state; an open
 * then hashes the upper-cased path, follows the directory's chains and claims a slot. Packed
 * members are inflated whole at open and read from memory, stored ones are read piece by piece
 * from the archive, and disk files use their own handle. The state is global and has no lock, so
 * calls must not overlap between threads. A slot number holds until it is closed or the catalog is
 * closed or reopened.
 */
#include "base/Catalog.h"

#include "base/Compressor.h"
#include "base/Utilities.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <sys/stat.h>

// Only two values are ever set here: 0 while a catalog is open and -1 when none is. Passing it to
// the open calls therefore selects the catalog or the disk by itself.
int catalogHandle = -1;

namespace {

// deflate never packs more than 1032 bytes into one, so a member that claims
// more is damaged; this bound keeps a bad size from asking for gigabytes.
constexpr uint64_t kMaxDeflateRatio = 1032;

// One open file of three kinds: a disk file (fromDisk), a packed member held in memory (inflated),
// or a stored member read from the archive (neither flag). The default values describe a free
// slot, which is what ClearSlot relies on.
struct CatalogSlot {
    int entry = -99; // -99 free, -1 from disk, else the member's entry
    bool fromDisk = false;
    FILE* disk = nullptr;
    bool inflated = false;
    // Bytes of a member not yet handed out, counted in unpacked size. Disk files leave it at 0 and
    // depend on their own end of file.
    uint32_t remaining = 0;
    uint32_t readPosition = 0;
    // Points at the slot's fixed buffer or at owned, so it must not be freed itself; only owned
    // may be.
    unsigned char* data = nullptr;
    unsigned char* owned = nullptr;
    // Absolute offset in the archive of the next byte to read, kept per slot because stored
    // members share one file position.
    uint32_t archivePosition = 0;
};

struct CatalogState {
    FILE* file = nullptr;
    int64_t fileLength = 0;
    CatalogEntry* entries = nullptr;
    int entryCount = 0;
    std::string path;
    CatalogSlot slots[kCatalogSlotCount];
    int openCount = 0;
};

CatalogState cat;
// One buffer per slot, so several small inflated members can be open together without overwriting
// each other. packedBuffer can be shared because its content is needed only while a member is
// being opened.
unsigned char slotBuffers[kCatalogSlotCount][kCatalogBufferSize];
unsigned char packedBuffer[kCatalogBufferSize];

// Builds the value from single bytes, so it works on unaligned data and any host byte order: 78 56
// 34 12 gives 0x12345678.
uint32_t Le32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16
        | static_cast<uint32_t>(p[3]) << 24;
}

void PutLe32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

// Frees the heap copy and marks the slot free. It does not close a disk handle or lower openCount,
// so callers do both themselves, the close before this call wipes the pointer.
void ClearSlot(CatalogSlot& slot)
{
    std::free(slot.owned);
    slot = CatalogSlot();
}

// Copies the path upper-cased into out; false when it is too long to be a member.
bool UpperPath(const char* path, char (&out)[kCatalogMaxPath + 1])
{
    size_t n = std::strlen(path);
    if (n > static_cast<size_t>(kCatalogMaxPath))
        return false;
    for (size_t i = 0; i < n; ++i) {
        // Only ASCII letters change, whatever the locale. CatalogPathHash folds the same way, and
        // the two must stay alike or members would not be found.
        char c = path[i];
        out[i] = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
    }
    out[n] = '\0';
    return true;
}

void ReportWithPath(const char* format, const char* path, const char* function)
{
    // The format must hold exactly one %s; a message longer than the buffer is cut, not overrun.
    char message[512];
    std::snprintf(message, sizeof(message), format, path);
    LogError(message, function);
}

// Succeeds only when the full length arrives, and leaves the file position just after it.
// OpenCatalog counts on that position to go on reading the directory.
bool ReadAt(FILE* file, uint64_t offset, void* buffer, size_t length)
{
    if (offset > static_cast<uint64_t>(INT64_MAX) || fseeko(file, static_cast<off_t>(offset), SEEK_SET) != 0)
        return false;
    return std::fread(buffer, 1, length, file) == length;
}

// Steps 1 to 8 of opening a member into a free slot; the slot stays free on failure.
int OpenMember(const char* path, int entryIndex, int slotIndex)
{
    const CatalogEntry& e = cat.entries[entryIndex];
    CatalogSlot& slot = cat.slots[slotIndex];
    // A packed size of 0 marks a member stored as it is, so its plain size is what it occupies in
    // the archive.
    uint64_t stored = e.packedSize ? e.packedSize : e.size;
    // Added in 64 bits: an offset near 4 GB plus a size would wrap in 32 bits and seem to fit.
    if (static_cast<uint64_t>(e.offset) + stored > static_cast<uint64_t>(cat.fileLength)) {
        ReportWithPath("Catalog member %s lies beyond the end of the catalog", path, "OpenFileInCat()");
        return -1;
    }
    if (e.packedSize == 0) {
        slot.archivePosition = e.offset;
    } else {
        // A packed size of 100 may claim at most 103200 bytes. The other limits keep both sizes
        // within the int parameters of DecompressBuffer, with room for the 256 bytes added to the
        // allocation.
        if (static_cast<uint64_t>(e.size) > static_cast<uint64_t>(e.packedSize) * kMaxDeflateRatio
            || e.size > static_cast<uint32_t>(INT32_MAX - 256) || e.packedSize > static_cast<uint32_t>(INT32_MAX)) {
            ReportWithPath("Inline decompression error with %s", path, "OpenFileInCat()");
            return -1;
        }
        unsigned char* packed = packedBuffer;
        unsigned char* tempPacked = nullptr;
        if (e.packedSize > static_cast<uint32_t>(kCatalogBufferSize)) {
            tempPacked = static_cast<unsigned char*>(std::malloc(e.packedSize));
            packed = tempPacked;
        }
        unsigned char* data = slotBuffers[slotIndex];
        unsigned char* owned = nullptr;
        if (e.size > static_cast<uint32_t>(kCatalogBufferSize)) {
            owned = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(e.size) + 256));
            data = owned;
        }
        // A failed allocation shows up here as a null pointer and takes the same error path as a
        // short read or a bad stream.
        bool ok = packed && data && ReadAt(cat.file, e.offset, packed, e.packedSize);
        int inflatedLength = 0;
        // A stream that ends early would leave stale bytes behind the real ones: the length must match too.
        ok = ok
            && compressor.DecompressBuffer(
                   packed, static_cast<int>(e.packedSize), data, static_cast<int>(e.size), &inflatedLength)
                == Compressor::kStreamEnd
            && inflatedLength == static_cast<int>(e.size);
        std::free(tempPacked);
        if (!ok) {
            // owned is not yet in the slot at this point, so it has to be freed here. For a small
            // member it is null, which free accepts.
            std::free(owned);
            ReportWithPath("Inline decompression error with %s", path, "OpenFileInCat()");
            return -1;
        }
        slot.data = data;
        slot.owned = owned;
        slot.readPosition = 0;
        slot.inflated = true;
    }
    // Setting entry is what takes the slot, so it comes after everything that can fail.
    slot.entry = entryIndex;
    slot.remaining = e.size;
    ++cat.openCount;
    return slotIndex;
}

// Checks the range only. A number in range may still name a free slot, so callers also look at
// entry.
bool ValidSlot(int slot)
{
    return slot >= 0 && slot < kCatalogSlotCount;
}

} // namespace

// Reads the fields one by one at fixed little-endian offsets, the exact reverse of
// EncodeCatalogEntry; a change to one needs the same change in the other. The next field is
// signed, so FF FF FF FF becomes -1, the end of a chain.
bool DecodeCatalogEntry(const uint8_t* bytes, size_t length, CatalogEntry& entry)
{
    if (!bytes || length < sizeof(CatalogEntry))
        return false;
    entry.hash = Le32(bytes);
    entry.offset = Le32(bytes + 4);
    entry.size = Le32(bytes + 8);
    entry.packedSize = Le32(bytes + 12);
    entry.next = static_cast<int32_t>(Le32(bytes + 16));
    entry.usageCount = static_cast<uint16_t>(bytes[20] | bytes[21] << 8);
    entry.nameIndex = static_cast<uint16_t>(bytes[22] | bytes[23] << 8);
    return true;
}

void EncodeCatalogEntry(const CatalogEntry& entry, uint8_t out[24])
{
    PutLe32(out, entry.hash);
    PutLe32(out + 4, entry.offset);
    PutLe32(out + 8, entry.size);
    PutLe32(out + 12, entry.packedSize);
    PutLe32(out + 16, static_cast<uint32_t>(entry.next));
    out[20] = static_cast<uint8_t>(entry.usageCount);
    out[21] = static_cast<uint8_t>(entry.usageCount >> 8);
    out[22] = static_cast<uint8_t>(entry.nameIndex);
    out[23] = static_cast<uint8_t>(entry.nameIndex >> 8);
}

// Takes any letter case and feeds the CRC one folded byte at a time, starting from 0 as FindInCat
// does for its already upper-cased path.
uint32_t CatalogPathHash(std::string_view path)
{
    uint32_t crc = 0;
    for (char c : path) {
        unsigned char u = static_cast<unsigned char>((c >= 'a' && c <= 'z') ? c - 'a' + 'A' : c);
        crc = UpdateCrc(1, crc, &u);
    }
    return crc;
}

// Closes whatever was open first, so a failed call, or one with a null path, leaves no catalog and
// every slot free. Returns 0 on success and -1 otherwise.
int OpenCatalog(const char* path)
{
    if (cat.file)
        CloseCatalog(0);
    // CloseCatalog has already emptied the slots if a catalog was open. Without one, disk files
    // may still hold slots, and this loop closes them.
    for (CatalogSlot& slot : cat.slots) {
        if (slot.disk)
            std::fclose(slot.disk);
        ClearSlot(slot);
    }
    cat.openCount = 0;
    if (!path)
        return -1;
    FILE* file = platform::OpenFile(path, "rb");
    if (!file)
        return -1;

    struct stat st;
    // If the size cannot be read it counts as 0, which the header length test below refuses.
    int64_t length = ::fstat(fileno(file), &st) == 0 ? static_cast<int64_t>(st.st_size) : 0;
    uint8_t header[kCatalogHeaderSize];
    // The version is read alone, before the full header, so a short file of another kind is
    // reported as a version mismatch and not as a damaged directory.
    if (!ReadAt(file, 0, header, 4) || static_cast<int32_t>(Le32(header)) != kCatalogVersion) {
        std::fclose(file);
        LogError("Catalog File Version Number mismatch.", "OpenCatalog()");
        return -1;
    }
    int32_t count = 0;
    if (ReadAt(file, 0, header, sizeof(header)))
        count = static_cast<int32_t>(Le32(header + 5));
    // The whole directory must be in the file before any of it is trusted.
    uint64_t directoryBytes = static_cast<uint64_t>(count < 0 ? 0 : count) * sizeof(CatalogEntry);
    // The count comes from the file, so it is compared with the real length before it sizes an
    // allocation. A header that could not be read in full leaves the count at 0 but fails on the
    // length here.
    if (length < kCatalogHeaderSize || count < 0
        || kCatalogHeaderSize + directoryBytes > static_cast<uint64_t>(length)) {
        std::fclose(file);
        LogError("Catalog directory is damaged.", "OpenCatalog()");
        return -1;
    }
    // An empty catalog is valid and has no array. The nothrow form turns a failed allocation into
    // a null pointer, handled below like a damaged directory.
    CatalogEntry* entries = count > 0 ? new (std::nothrow) CatalogEntry[static_cast<size_t>(count)] : nullptr;
    bool ok = count == 0 || entries;
    uint8_t raw[sizeof(CatalogEntry)];
    for (int32_t i = 0; ok && i < count; ++i) {
        // There is no seek because the header read ended exactly where the directory begins.
        ok = std::fread(raw, 1, sizeof(raw), file) == sizeof(raw) && DecodeCatalogEntry(raw, sizeof(raw), entries[i]);
        if (ok)
            entries[i].usageCount = 0;
    }
    if (!ok) {
        delete[] entries;
        std::fclose(file);
        LogError("Catalog directory is damaged.", "OpenCatalog()");
        return -1;
    }
    // The shared state is filled only after the whole directory has been read, so an error above
    // never leaves it half set.
    cat.file = file;
    cat.fileLength = length;
    cat.entries = entries;
    cat.entryCount = count;
    cat.path = path;
    catalogHandle = 0;
    return 0;
}

// Any handle but -1 closes the one catalog, together with every open slot, disk files included.
// Calling it again with catalogHandle does nothing, as that is -1 by then.
void CloseCatalog(int handle)
{
    if (handle == -1)
        return;
    for (CatalogSlot& slot : cat.slots) {
        if (slot.disk)
            std::fclose(slot.disk);
        ClearSlot(slot);
    }
    cat.openCount = 0;
    if (cat.file)
        std::fclose(cat.file);
    delete[] cat.entries;
    cat.file = nullptr;
    cat.entries = nullptr;
    cat.entryCount = 0;
    cat.fileLength = 0;
    cat.path.clear();
    catalogHandle = -1;
}

int CatalogEntryCount()
{
    return cat.entryCount;
}

// Expects a path already upper-cased, as UpperPath makes it. Returns the entry's index, or -1 when
// it is absent or the chain is damaged.
int FindInCat(const char* upperPath)
{
    if (!upperPath || !cat.entries || cat.entryCount <= 0)
        return -1;
    uint32_t h = UpdateCrc(static_cast<int>(std::strlen(upperPath)), 0, upperPath);
    // The directory is its own hash table: with 4 entries, hash 10 starts at entry 2, and if that
    // hash differs the search goes on to the entry its next field names. The empty directory was
    // refused above, so the remainder never divides by 0.
    int64_t i = h % static_cast<uint32_t>(cat.entryCount);
    // A chain longer than the directory has a loop in it.
    for (int steps = 0; steps < cat.entryCount; ++steps) {
        const CatalogEntry& e = cat.entries[i];
        if (e.hash == h)
            return static_cast<int>(i);
        if (e.next == -1)
            return -1;
        // The index comes from the file, so it is checked before it is used; -1 was already
        // handled as the normal end.
        if (e.next < 0 || e.next >= cat.entryCount) {
            LogError("Catalog hash chain leaves the directory.", "FindInCat()");
            return -1;
        }
        i = e.next;
    }
    LogError("Catalog hash chain loops.", "FindInCat()");
    return -1;
}

// Tests for -99 exactly, because -1 also is negative but marks a slot taken by a disk file.
int FindFreeCatSlot()
{
    for (int i = 0; i < kCatalogSlotCount; ++i) {
        if (cat.slots[i].entry == -99)
            return i;
    }
    return -1;
}

// Returns a slot number to read from and close, or -1. A path too long to be a member is still
// tried on disk.
int OpenFileInCat(const char* path, int handle)
{
    if (!path)
        return -1;
    char upper[kCatalogMaxPath + 1];
    bool memberName = UpperPath(path, upper);
    if (cat.openCount >= kCatalogSlotCount)
        return -1;
    int slotIndex = FindFreeCatSlot();
    if (slotIndex < 0)
        return -1;
    // A handle that does not match the open catalog (or none open) means the disk.
    int entry = (handle == -1 || !cat.file || !memberName) ? -1 : FindInCat(upper);
    // Also reached when the lookup met a damaged chain. The disk gets the path as the caller wrote
    // it, not the upper-cased copy, since file systems may tell case apart.
    if (entry == -1) {
        FILE* disk = platform::OpenFile(path, "rb");
        if (!disk) {
            platform::DebugPrintf("File not found in the catalog or on disk: %s\n", path);
            return -1;
        }
        CatalogSlot& slot = cat.slots[slotIndex];
        slot.fromDisk = true;
        slot.entry = -1;
        slot.disk = disk;
        ++cat.openCount;
        return slotIndex;
    }
    // Once the directory has the name, a failure to open the member is final and the disk is not
    // tried.
    return OpenMember(path, entry, slotIndex);
}

int OpenCatFile(const char* path, int handle)
{
    return OpenFileInCat(path, handle);
}

// The end looks different by kind: a disk file returns true with 0 bytes, a member returns false
// with 0 bytes. The byte count is set to 0 before any check, so it is valid after a failure too.
bool ReadFileInCat(int slotIndex, void* buffer, uint32_t count, uint32_t* bytesRead, void* overlapped)
{
    uint32_t dummy = 0;
    uint32_t& got = bytesRead ? *bytesRead : dummy;
    got = 0;
    if (!ValidSlot(slotIndex) || (!buffer && count > 0))
        return false;
    CatalogSlot& slot = cat.slots[slotIndex];
    if (slot.fromDisk) {
        size_t n = std::fread(buffer, 1, count, slot.disk);
        got = static_cast<uint32_t>(n);
        return !std::ferror(slot.disk);
    }
    // Refuses a free slot, whose entry is -99, as well as a member that has been read to its end.
    if (slot.entry < 0 || slot.remaining == 0)
        return false;
    // With 10 bytes left, a request for 64 gives 10 and succeeds; the next call fails with 0.
    uint32_t n = count < slot.remaining ? count : slot.remaining;
    if (slot.inflated) {
        std::memcpy(buffer, slot.data + slot.readPosition, n);
        slot.readPosition += n;
        slot.remaining -= n;
        got = n;
        return true;
    }
    size_t read = 0;
    // Seeks before every read, since another slot or the opening of a member may have moved the
    // shared file position since the last one.
    if (fseeko(cat.file, static_cast<off_t>(slot.archivePosition), SEEK_SET) == 0)
        read = std::fread(buffer, 1, n, cat.file);
    // Only what really arrived counts: a short read must not pass for the member's bytes.
    slot.archivePosition += static_cast<uint32_t>(read);
    slot.remaining -= static_cast<uint32_t>(read);
    got = static_cast<uint32_t>(read);
    if (read < n) {
        platform::DebugPrintf("ReadFileInCat() - WARNING: catalog read %zu of %u bytes\n", read, n);
        // A partial read still succeeds, with the smaller count reported; only one that brought
        // nothing fails.
        return read > 0;
    }
    return true;
}

// Returns bytes, not items as fread does: size 4 and count 10 give up to 40. End of file, errors
// and bad arguments all give 0.
int ReadCatFile(void* buffer, int size, int count, int slot, int unusedHandle)
{
    if (size <= 0 || count <= 0)
        return 0;
    // In 64 bits, 65536 times 65536 does not wrap to 0. The cap then keeps the count within the
    // int returned.
    uint64_t want = static_cast<uint64_t>(size) * static_cast<uint64_t>(count);
    if (want > 0x7FFFFFFFu)
        want = 0x7FFFFFFFu;
    uint32_t got = 0;
    ReadFileInCat(slot, buffer, static_cast<uint32_t>(want), &got);
    return static_cast<int>(got);
}

bool CloseFileInCat(int slotIndex, int unused)
{
    if (!ValidSlot(slotIndex))
        return false;
    CatalogSlot& slot = cat.slots[slotIndex];
    // Refuses a slot that is already free, so closing twice cannot lower openCount twice.
    if (slot.entry == -99)
        return false;
    bool ok = true;
    if (slot.fromDisk)
        ok = std::fclose(slot.disk) == 0;
    ClearSlot(slot);
    --cat.openCount;
    return ok;
}

bool CloseCatFile(int slot, int unused)
{
    return CloseFileInCat(slot, unused);
}

// Copies a member out of the catalog only; unlike OpenFileInCat it never turns to the disk.
bool ExtractFileFromCat(const char* memberPath, const char* destination, int handle)
{
    if (!memberPath || !destination || handle == -1 || !cat.file)
        return false;
    char upper[kCatalogMaxPath + 1];
    if (!UpperPath(memberPath, upper) || cat.openCount >= kCatalogSlotCount)
        return false;
    int slotIndex = FindFreeCatSlot();
    int entry = slotIndex < 0 ? -1 : FindInCat(upper);
    if (entry < 0 || OpenMember(memberPath, entry, slotIndex) < 0)
        return false;
    // Opened after the member, so a missing or damaged member does not empty an existing
    // destination file.
    FILE* out = platform::OpenFile(destination, "wb");
    bool ok = out != nullptr;
    static unsigned char piece[kCatalogBufferSize];
    // The loop ends on the bytes left, not on a failed read, so a member of size 0 yields an empty
    // file and counts as success. Demanding got > 0 stops it if reads bring nothing.
    while (ok && cat.slots[slotIndex].remaining > 0) {
        uint32_t got = 0;
        ok = ReadFileInCat(slotIndex, piece, sizeof(piece), &got) && got > 0 && std::fwrite(piece, 1, got, out) == got;
    }
    // Buffered bytes may reach the disk only at the close, so a failure there makes the whole
    // extraction fail.
    if (out && std::fclose(out) != 0)
        ok = false;
    CloseFileInCat(slotIndex);
    if (!ok)
        platform::DebugPrintf("ExtractFileFromCat() - cannot extract %s to %s\n", memberPath, destination);
    return ok;
}

// Reads from the catalog or the disk, whichever OpenCatFile finds. A file of exactly maxBytes is
// accepted; a larger one returns false with bytes empty.
bool ReadWholeCatFile(const char* path, std::vector<uint8_t>& bytes, size_t maxBytes)
{
    bytes.clear();
    int slot = OpenCatFile(path, catalogHandle);
    if (slot < 0)
        return false;
    uint8_t buffer[65536];
    int got;
    bool fits = true;
    while ((got = ReadCatFile(buffer, 1, sizeof(buffer), slot)) > 0) {
        // Tested before the bytes are added, so the vector never grows past the limit. With a
        // limit of 100000, a first piece of 65536 is kept and a second full one is refused.
        if (bytes.size() + static_cast<size_t>(got) > maxBytes) {
            fits = false;
            break;
        }
        bytes.insert(bytes.end(), buffer, buffer + got);
    }
    CloseCatFile(slot);
    if (!fits) {
        platform::DebugPrintf("ReadWholeCatFile() - %s is larger than %zu bytes\n", path, maxBytes);
        bytes.clear();
    }
    return fits;
}
