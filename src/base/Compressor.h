#pragma once
// zlib over whole files and memory buffers. Files go through two fixed 4096-byte
// buffers, so memory does not grow with the file. The header variants keep the
// first bytes of a file plain, so lists of saves can read titles without inflating.

#include <cstdint>
#include <cstdio>
#include <memory>

// zlib's stream state; only the compressor sees zlib.
struct z_stream_s;

class Compressor {
public:
    // Results of the file operations; 1..-6 below are zlib's own codes.
    enum Result {
        kSuccess = 0,
        kShortWrite = -1, // also a failed read of the source
        kAborted = -7,
        kNoInput = -8,
        kNoOutput = -9,
    };
    static constexpr int kCampaignHeader = 108;
    static constexpr int kSavedGameHeader = 344;
    static constexpr int kBufferSize = 4096;
    // The buffer form's result when the whole stream was written or read (zlib's Z_STREAM_END).
    static constexpr int kStreamEnd = 1;
    // The most bytes CompressBuffer can make of sourceLength bytes.
    static int PackedBound(int sourceLength);

    Compressor();
    virtual ~Compressor();
    Compressor(const Compressor&) = delete;
    Compressor& operator=(const Compressor&) = delete;

    // Sent after every input block and at the end; a receiver may set abortFlag.
    virtual void Progress(int percent) { Notify(); }
    virtual void Status(const char* text) { Notify(); }

    int CompressFile(const char* source, const char* destination);
    int DecompressFile(const char* source, const char* destination);
    int CompressCampaignFile(const char* source, const char* destination);
    int DecompressCampaignFile(const char* source, const char* destination);
    int CompressSavedGame(const char* source, const char* destination);
    int DecompressSavedGame(const char* source, const char* destination);

    // zlib's result of the finishing call: 1 when the whole stream was written.
    int CompressBuffer(const void* source, int sourceLength, void* destination, int capacity, int& packedLength);
    // zlib's result of the finishing call: 1 when the stream ended within the
    // capacity; inflatedLength (when given) receives the bytes produced.
    int DecompressBuffer(
        const void* source, int sourceLength, void* destination, int capacity, int* inflatedLength = nullptr);

    int PercentDone() const;
    int FillInput();
    int FlushOutput();

    int ResultCode() const { return result; }

protected:
    void Notify() { }

    int abortFlag = 0;

private:
    int RunFile(const char* source, const char* destination, int headerLength, bool deflating);
    void RunStream(bool deflating);
    void CopyTrailer(int headerLength);
    void CloseFiles();

    std::unique_ptr<z_stream_s> stream;
    FILE* input = nullptr;
    FILE* output = nullptr;
    int64_t inputLength = 0;
    int result = 0;
    unsigned char inputBuffer[kBufferSize];
    unsigned char outputBuffer[kBufferSize];
};

// The one instance every caller shares, one operation at a time.
extern Compressor compressor;
