/*
 * Reads PCM wave files in order, for sounds loaded whole or streamed piece by piece. OpenFile runs
 * ReadHeader, ReadFormat and FindDataPoints in that order, and each goes on from the file position
 * the one before it left. ReadData then hands out bytes between dataStart and dataEnd, with
 * current kept in step with the position of the open file.
 */
#include "platform/sound/Wave.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <algorithm>
#include <cstring>

namespace platform::sound {

namespace {

// Caps both the RIFF size and the data size, so dataStart plus the data size still fits a 32-bit
// long.
constexpr uint32_t kLargestSize = 99999999;

uint32_t Le32(const uint8_t* p)
{
    // The top byte is widened to unsigned first, because shifting 0x80 or more by 24 bits would
    // run into the sign of an int. Bytes 44 AC 00 00 give 0x44 + 0xAC * 256 = 44100.
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

bool FormatIsSane(const WaveFormat& f)
{
    if (f.formatTag != 1 || f.channels < 1 || f.channels > 2)
        return false;
    if (f.bitsPerSample != 8 && f.bitsPerSample != 16)
        return false;
    if (f.samplesPerSec < 1000 || f.samplesPerSec > 192000)
        return false;
    // For 16-bit stereo this needs 2 * 16 / 8 = 4, and at 22050 samples a second the last check
    // needs 88200 bytes a second. A format that passes has a block of 1, 2 or 4 bytes, so
    // FindDataPoints can divide by it.
    if (f.blockAlign != f.channels * f.bitsPerSample / 8)
        return false;
    return f.avgBytesPerSec == f.samplesPerSec * f.blockAlign;
}

} // namespace

void FillSilence(uint8_t* buffer, size_t count, int bitsPerSample)
{
    memset(buffer, bitsPerSample == 8 ? 0x80 : 0x00, count);
}

WAVE::WAVE(bool loop)
    : loop(loop)
{
}

WAVE::~WAVE()
{
    if (file)
        fclose(file);
}

bool WAVE::OpenFile(const char* name)
{
    // Keeps at most 255 characters, and a null name becomes an empty one. This copy is what gets
    // opened and what later diagnostics print.
    snprintf(path, sizeof path, "%s", name ? name : "");
    if (file) {
        fclose(file);
        file = nullptr;
    }
    dataStart = dataEnd = current = -1;
    moreData = -1;
    file = platform::OpenFile(path, "rb");
    if (!file) {
        DebugPrintf("WAVE::OpenFile() - could not open file! (file %s)\n", path);
        return false;
    }
    if (!ReadHeader()) {
        DebugPrintf("WAVE::OpenFile() - header was invalid (not a wave file?)! (file %s)\n", path);
        CloseFile();
        return false;
    }
    if (!ReadFormat()) {
        DebugPrintf("WAVE::OpenFile() - format was invalid! (file %s)\n", path);
        CloseFile();
        return false;
    }
    if (!FindDataPoints()) {
        DebugPrintf("WAVE::OpenFile() - could not find data points! (file %s)\n", path);
        CloseFile();
        return false;
    }
    return true;
}

bool WAVE::ReadHeader()
{
    if (!file) {
        DebugPrintf("WAVE::ReadHeader() - no file open! (file %s)\n", path);
        return false;
    }
    uint8_t head[12];
    if (fseek(file, 0, SEEK_SET) != 0 || fread(head, 1, sizeof head, file) != sizeof head)
        return false;
    uint32_t size = Le32(head + 4);
    if (memcmp(head, "RIFF", 4) != 0 || size < 1 || size > kLargestSize)
        return false;
    if (memcmp(head + 8, "WAVE", 4) != 0) {
        DebugPrintf("WAVE::ReadHeader() - WAVE not found! (file %s)\n", path);
        return false;
    }
    return true;
}

bool WAVE::ReadFormat()
{
    if (!file) {
        DebugPrintf("WAVE::ReadFormat() - no file open! (file %s)\n", path);
        return false;
    }
    uint8_t chunk[8 + 16];
    // These 24 bytes follow the 12 of the header, so the file then stands at byte 36, where
    // FindDataPoints reads on.
    if (fread(chunk, 1, sizeof chunk, file) != sizeof chunk || memcmp(chunk, "fmt ", 4) != 0)
        return false;
    const uint8_t* f = chunk + 8;
    format.formatTag = Le16(f);
    format.channels = Le16(f + 2);
    format.samplesPerSec = Le32(f + 4);
    format.avgBytesPerSec = Le32(f + 8);
    format.blockAlign = Le16(f + 12);
    format.bitsPerSample = Le16(f + 14);
    format.size = 0;
    // Only plain PCM whose fields agree: a zero rate or block would make an empty or endless stream.
    return FormatIsSane(format);
}

bool WAVE::FindDataPoints()
{
    if (!file) {
        DebugPrintf("WAVE::FindDataPoints() - no file open! (file %s)\n", path);
        return false;
    }
    uint8_t chunk[8];
    if (fread(chunk, 1, sizeof chunk, file) != sizeof chunk || memcmp(chunk, "data", 4) != 0)
        return false;
    uint32_t size = Le32(chunk + 4);
    // Whole blocks only, so a looping read that wraps to the start keeps its channels and sample
    // bytes aligned.
    if (size < 1 || size > kLargestSize || size % format.blockAlign != 0)
        return false;
    long start = ftell(file);
    if (start < 0 || fseek(file, 0, SEEK_END) != 0)
        return false;
    long fileEnd = ftell(file);
    // The samples must all be there: a size past the end would read beyond the file.
    if (fileEnd < start || static_cast<uint64_t>(fileEnd - start) < size || fseek(file, start, SEEK_SET) != 0)
        return false;
    dataStart = current = start;
    dataEnd = start + static_cast<long>(size);
    return true;
}

void WAVE::ReadData(uint32_t count, uint8_t* buffer)
{
    uint32_t done = 0;
    if (file && dataStart >= 0) {
        // Each turn copies up to the end of the data or of the request. With 100 bytes of data and
        // a count of 250, a looping file gives 100, 100 and 50; a plain one gives 100, then 150 of
        // silence.
        while (done < count) {
            long remaining = dataEnd - current;
            if (remaining <= 0) {
                if (!loop)
                    break;
                if (fseek(file, dataStart, SEEK_SET) != 0)
                    break;
                current = dataStart;
                continue;
            }
            size_t want = std::min<size_t>(static_cast<size_t>(remaining), count - done);
            size_t got = fread(buffer + done, 1, want, file);
            done += static_cast<uint32_t>(got);
            current += static_cast<long>(got);
            // A file cut short under us ends the stream instead of spinning on it.
            if (got < want) {
                current = dataEnd;
                loop = false;
                break;
            }
        }
    }
    // A read that ends exactly at dataEnd does not come here, so moreData turns 0 only on the next
    // one. With no file open the whole buffer becomes silence.
    if (done < count) {
        FillSilence(buffer + done, count - done, format.bitsPerSample);
        moreData = 0;
        current = dataEnd;
    }
}

bool WAVE::CloseFile()
{
    if (!file) {
        DebugPrintf("WAVE::CloseFile() - no file open! (file %s)\n", path);
        return false;
    }
    fclose(file);
    file = nullptr;
    return true;
}

bool WAVE::SetPointer(long offset)
{
    if (!file) {
        DebugPrintf("WAVE::SetPointer() - no file open! (file %s)\n", path);
        return false;
    }
    // The offset counts from the start of the file, so the first sample is at dataStart, not 0.
    // current changes only once the seek has worked, or ReadData would misjudge what remains.
    if (fseek(file, offset, SEEK_SET) != 0)
        return false;
    current = offset;
    return true;
}

} // namespace platform::sound
