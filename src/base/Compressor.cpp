/*
 * Runs zlib between two files or between two memory buffers. The six file calls differ only in
 * header length and direction and share RunFile, which opens both files, copies the plain header,
 * lets RunStream pump blocks through the two fixed buffers and reports the outcome. FillInput,
 * FlushOutput and PercentDone work on the stream, files and result that RunFile sets up in the
 * object, so one object handles one file at a time. The buffer calls keep their own zlib state on
 * the stack and touch none of that.
 */
#include "base/Compressor.h"

#include "platform/Files.h"

#include <cstring>
#include <sys/stat.h>
#include <zlib.h>

Compressor compressor;

namespace {

constexpr int kTrailerLength = 4;

// A failed fstat gives 0, which affects only the percentage: the copying itself runs until fread
// returns nothing.
int64_t OpenFileLength(FILE* file)
{
    struct stat st;
    if (::fstat(fileno(file), &st) != 0)
        return 0;
    return static_cast<int64_t>(st.st_size);
}

} // namespace

// The header spells this value as a plain number so that its users need no zlib.h; this check ties
// the two together.
static_assert(Compressor::kStreamEnd == Z_STREAM_END);

// Defined here, like the destructor, because unique_ptr can delete the stream only where z_stream
// is a complete type.
Compressor::Compressor()
    : stream(std::make_unique<z_stream>())
{
}

Compressor::~Compressor()
{
    CloseFiles();
}

// Clears the pointers after closing, so a repeated call does not close a file twice.
void Compressor::CloseFiles()
{
    if (input)
        std::fclose(input);
    if (output)
        std::fclose(output);
    input = nullptr;
    output = nullptr;
}

int Compressor::CompressFile(const char* source, const char* destination)
{
    return RunFile(source, destination, 0, true);
}

int Compressor::DecompressFile(const char* source, const char* destination)
{
    return RunFile(source, destination, 0, false);
}

int Compressor::CompressCampaignFile(const char* source, const char* destination)
{
    return RunFile(source, destination, kCampaignHeader, true);
}

int Compressor::DecompressCampaignFile(const char* source, const char* destination)
{
    return RunFile(source, destination, kCampaignHeader, false);
}

int Compressor::CompressSavedGame(const char* source, const char* destination)
{
    return RunFile(source, destination, kSavedGameHeader, true);
}

int Compressor::DecompressSavedGame(const char* source, const char* destination)
{
    return RunFile(source, destination, kSavedGameHeader, false);
}

int Compressor::RunFile(const char* source, const char* destination, int headerLength, bool deflating)
{
    result = kSuccess;
    // An abort request left from before this call is dropped.
    abortFlag = 0;
    *stream = z_stream {};
    // With nothing pending, the first FillInput reads from the file. The zeroed stream also makes
    // zlib use its default allocator.
    stream->avail_in = 0;
    stream->next_out = outputBuffer;
    stream->avail_out = kBufferSize;

    CloseFiles();
    input = source ? platform::OpenFile(source, "rb") : nullptr;
    if (!input)
        return kNoInput;
    unsigned char header[kSavedGameHeader];
    if (headerLength > 0
        && std::fread(header, 1, static_cast<size_t>(headerLength), input) != static_cast<size_t>(headerLength)) {
        // Too short to hold its plain header: not a file of this kind.
        CloseFiles();
        Status("Zlib Error");
        return Z_DATA_ERROR;
    }
    // Opened only after the header was read, so a source too short for its header leaves an
    // existing destination untouched.
    output = destination ? platform::OpenFile(destination, "wb") : nullptr;
    if (!output) {
        CloseFiles();
        return kNoOutput;
    }
    if (headerLength > 0
        && std::fwrite(header, 1, static_cast<size_t>(headerLength), output) != static_cast<size_t>(headerLength)) {
        CloseFiles();
        Status("Zlib Error");
        return kShortWrite;
    }
    // Serves PercentDone only. Inflating a saved game of 10348 bytes gives 10348 - 344 - 4 = 10000
    // bytes of stream.
    inputLength = OpenFileLength(input) - headerLength - (deflating || headerLength == 0 ? 0 : kTrailerLength);
    if (inputLength < 0)
        inputLength = 0;

    int init = deflating ? deflateInit(stream.get(), Z_DEFAULT_COMPRESSION) : inflateInit(stream.get());
    if (init != Z_OK) {
        result = init;
    } else {
        RunStream(deflating);
        Progress(PercentDone());
        if (deflating)
            deflateEnd(stream.get());
        else
            inflateEnd(stream.get());
    }

    // CopyTrailer and the flush can still change result, so the later tests read result again
    // instead of this flag.
    bool ended = result == Z_OK || result == Z_STREAM_END;
    if (ended && !abortFlag && !deflating && headerLength > 0)
        CopyTrailer(headerLength);
    // Data still in the C library's buffer can fail to reach the disk; that is a short write too.
    if (std::fflush(output) != 0 && (result == Z_OK || result == Z_STREAM_END))
        result = kShortWrite;

    if (abortFlag) {
        Status("User Abort");
    } else if (result == Z_OK || result == Z_STREAM_END) {
        Status("Success");
        // A finished stream leaves Z_STREAM_END (1) here; callers get 0 instead.
        result = kSuccess;
    } else {
        Status("Zlib Error");
    }
    // Closed apart from CloseFiles, which ignores what fclose returns, because closing can be the
    // first step to report a failed write.
    bool closed = std::fclose(output) == 0;
    output = nullptr;
    CloseFiles();
    if (!closed && result == kSuccess && !abortFlag)
        result = kShortWrite;
    return abortFlag ? kAborted : result;
}

// Works in two phases: blocks are fed while input remains, then Z_FINISH calls drain what zlib
// still holds. An empty source skips the first phase, and deflating it still writes a valid empty
// stream.
void Compressor::RunStream(bool deflating)
{
    while (!abortFlag && FillInput() > 0) {
        int r = deflating ? deflate(stream.get(), Z_NO_FLUSH) : inflate(stream.get(), Z_NO_FLUSH);
        result = r;
        FlushOutput(); // a short write turns the result into -1
        if (result != Z_OK)
            break;
        Progress(PercentDone());
    }
    if (std::ferror(input) && result == Z_OK)
        result = kShortWrite; // a failed read must not pass for the end of the file
    if (result != Z_OK && result != Z_STREAM_END)
        return;

    while (!abortFlag) {
        int r = deflating ? deflate(stream.get(), Z_FINISH) : inflate(stream.get(), Z_FINISH);
        result = r;
        // The last block is written before the end of the stream is tested, or the file's tail is lost.
        int written = FlushOutput();
        if (result == kShortWrite)
            break;
        if (!deflating && r == Z_BUF_ERROR && written == kBufferSize) {
            // inflate reports a full output buffer under Z_FINISH as an error; there is more to come.
            result = Z_OK;
            continue;
        }
        // Z_OK with output means deflate has more to give. A cut stream ends here too: inflate
        // returns Z_BUF_ERROR with less than a full block, and that code stays in result as the
        // failure.
        if (written == 0 || r != Z_OK)
            break;
    }
}

void Compressor::CopyTrailer(int headerLength)
{
    unsigned char trailer[kTrailerLength];
    // The file position is no use here, since FillInput reads ahead in blocks. total_in counts
    // only the bytes zlib consumed: a 344-byte header and a 1000-byte stream put the trailer at
    // 1344.
    long at = static_cast<long>(headerLength) + static_cast<long>(stream->total_in);
    if (std::fseek(input, at, SEEK_SET) != 0
        || std::fread(trailer, 1, kTrailerLength, input) != static_cast<size_t>(kTrailerLength)) {
        result = Z_DATA_ERROR; // the check bytes are missing: the file was cut short
        return;
    }
    if (std::fwrite(trailer, 1, kTrailerLength, output) != static_cast<size_t>(kTrailerLength))
        result = kShortWrite;
}

// Refills only when zlib has used up the block, so unconsumed input is kept for the next call. 0
// means end of file or a failed read; RunStream tells them apart with ferror.
int Compressor::FillInput()
{
    if (stream->avail_in == 0) {
        size_t got = std::fread(inputBuffer, 1, kBufferSize, input);
        stream->next_in = inputBuffer;
        stream->avail_in = static_cast<uInt>(got);
    }
    return static_cast<int>(stream->avail_in);
}

// Writes what zlib produced and hands it an empty buffer again: with avail_out at 1096, 3000 bytes
// go out. It returns 0 both for nothing to write and for a short write, so callers check result
// for the latter.
int Compressor::FlushOutput()
{
    size_t n = kBufferSize - stream->avail_out;
    if (n == 0)
        return 0;
    if (std::fwrite(outputBuffer, 1, n, output) != n) {
        result = kShortWrite;
        return 0;
    }
    stream->next_out = outputBuffer;
    stream->avail_out = kBufferSize;
    return static_cast<int>(n);
}

int Compressor::PercentDone() const
{
    uint64_t length = inputLength > 0 ? static_cast<uint64_t>(inputLength) : 0;
    uint64_t done = stream->total_in;
    if (length == 0)
        return 100;
    // Above 10000000 bytes the length is divided first: 5000000 of 20000000 gives 5000000 / 200000
    // = 25. The cap below matters when total_in passes inputLength, as it can when the four
    // trailer bytes are absent.
    uint64_t percent = length <= 10000000u ? done * 100 / length : done / (length / 100);
    return percent > 100 ? 100 : static_cast<int>(percent);
}

int Compressor::PackedBound(int sourceLength)
{
    return sourceLength < 0 ? 0 : static_cast<int>(compressBound(static_cast<uLong>(sourceLength)));
}

// A result other than kStreamEnd means the stream is incomplete, even though packedLength then
// still counts the bytes written. A capacity from PackedBound avoids running out of room.
int Compressor::CompressBuffer(const void* source, int sourceLength, void* destination, int capacity, int& packedLength)
{
    packedLength = 0;
    if (!source || !destination || sourceLength < 0 || capacity < 0)
        return Z_STREAM_ERROR;
    z_stream s;
    std::memset(&s, 0, sizeof(s));
    s.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    s.avail_in = static_cast<uInt>(sourceLength);
    s.next_out = static_cast<Bytef*>(destination);
    s.avail_out = static_cast<uInt>(capacity);
    int r = deflateInit(&s, Z_DEFAULT_COMPRESSION);
    if (r != Z_OK)
        return r;
    deflate(&s, Z_NO_FLUSH);
    r = deflate(&s, Z_FINISH);
    packedLength = static_cast<int>(s.total_out);
    deflateEnd(&s);
    return r;
}

int Compressor::DecompressBuffer(
    const void* source, int sourceLength, void* destination, int capacity, int* inflatedLength)
{
    if (inflatedLength)
        *inflatedLength = 0;
    if (!source || !destination || sourceLength < 0 || capacity < 0)
        return Z_STREAM_ERROR;
    z_stream s;
    std::memset(&s, 0, sizeof(s));
    s.next_in = static_cast<Bytef*>(const_cast<void*>(source));
    s.avail_in = static_cast<uInt>(sourceLength);
    s.next_out = static_cast<Bytef*>(destination);
    s.avail_out = static_cast<uInt>(capacity);
    int r = inflateInit(&s);
    if (r != Z_OK)
        return r;
    // This result can be ignored because the finishing call reports the state again: Z_STREAM_END
    // if the stream is complete, an error if input or room ran out.
    inflate(&s, Z_NO_FLUSH);
    r = inflate(&s, Z_FINISH);
    if (inflatedLength)
        *inflatedLength = static_cast<int>(s.total_out);
    inflateEnd(&s);
    return r;
}
