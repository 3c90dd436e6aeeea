#pragma once
// What every section of a saved game is written and read with. Each subsystem
// writes its own section into the open stream, and reads it back from the
// bytes in memory in two steps: its reader checks the whole section and keeps
// what it read apart from the battle; once every section of the file has
// passed, its apply puts that into the battle. A file refused anywhere thus
// leaves the battle as it was.

#include <cstddef>
#include <cstdint>
#include <cstdio>

// Writes every byte; false when the stream takes fewer.
bool PutBytes(FILE* file, const void* bytes, size_t size);
bool PutInt32(FILE* file, int32_t value);

// The bytes of a saved game in memory, taken section by section. Every take is
// checked against the end; the first fault a reader finds is kept as the one
// line that refuses the file.
class SectionReader {
public:
    SectionReader(const uint8_t* data, size_t size);

    bool Take(void* out, size_t n);
    bool TakeInt(int32_t& value) { return Take(&value, sizeof value); }
    bool Skip(size_t n);
    size_t Left() const { return size - pos; }

    // Keeps why the file is refused, unless a fault is kept already, and returns false.
    bool Refuse(const char* format, ...) __attribute__((format(printf, 2, 3)));
    // The fault kept; empty while there is none.
    const char* Fault() const { return fault; }

private:
    const uint8_t* data;
    size_t size;
    size_t pos = 0;
    char fault[192] = {};
};
