/*
 * Writes values as the raw bytes the machine holds and takes them back from memory through one
 * cursor, which moves only when a take or skip succeeds.
 */
#include "base/SavedSections.h"

#include <cstdarg>
#include <cstring>

bool PutBytes(FILE* file, const void* bytes, size_t size)
{
    return fwrite(bytes, 1, size, file) == size;
}

bool PutInt32(FILE* file, int32_t value)
{
    return PutBytes(file, &value, sizeof value);
}

SectionReader::SectionReader(const uint8_t* data, size_t size)
    : data(data)
    , size(size)
{
}

bool SectionReader::Take(void* out, size_t n)
{
    // pos never exceeds size, so this subtraction cannot wrap, whereas pos + n could for a huge n.
    if (n > size - pos)
        return false;
    memcpy(out, data + pos, n);
    pos += n;
    return true;
}

bool SectionReader::Skip(size_t n)
{
    if (n > size - pos)
        return false;
    pos += n;
    return true;
}

bool SectionReader::Refuse(const char* format, ...)
{
    if (fault[0])
        return false;
    va_list args;
    va_start(args, format);
    vsnprintf(fault, sizeof fault, format, args);
    va_end(args);
    return false;
}
