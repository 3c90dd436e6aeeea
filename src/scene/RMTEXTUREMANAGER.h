#pragma once
// The texture cache: textures shared by file name with reference counts.
// Plain textures are 8-bit BMP files found in an ordered list of folders;
// names beginning with "XX" become 4-4-4-4 textures whose alpha comes from a
// companion "...Alpha.bmp" file, when the device offers that format.

#include "platform/rm/Device.h"
#include "platform/rm/Texture.h"

#include <cstdint>
#include <vector>

class RMTEXTUREMANAGER {
public:
    static constexpr int kMaxSearchPaths = 20;
    static constexpr int kMaxPathLength = 511;
    static constexpr int kMaxFormats = 50;
    static constexpr int kMaxTextures = 500;
    static constexpr int kMaxNameLength = 63;

    // Channel masks of a stored format, each shifted down to bit 0, with width and position, in R, G, B, A order.
    struct TextureMaskInfo {
        uint8_t mask[4];
        uint8_t bits[4];
        uint8_t position[4];
    };

    explicit RMTEXTUREMANAGER(rm::Device* device);
    virtual ~RMTEXTUREMANAGER();

    void EnumTextureFormats(rm::Device* device);
    // Appends a folder; returns the folder count (unchanged when 20 are in use).
    int AddSearchPath(const char* folder);
    bool HasTextureFormat(int redBits, int greenBits, int blueBits, int alphaBits) const;

    // Gives the cached or newly loaded texture; on failure *out is left as it was. True when *out was set.
    bool LoadTexture(const char* name, rm::Texture** out, bool videoMemory = false);
    bool LoadTextureWithSize(const char* name, rm::Texture** out, int* width, int* height, bool videoMemory = false);
    // A texture with alpha from the companion file, in the first stored format of these channel widths.
    bool CreateTexture(const char* name, rm::Texture** out, int redBits, int greenBits, int blueBits, int alphaBits,
        bool videoMemory = false);
    // Loads one 8-bit file into the texture and surface slots of entry slot.
    bool LoadPalatizedTexture(const char* path, int slot);

    void DestoyTexture(rm::Texture* texture);
    void DestroyTextureName(const char* name);
    void CopiedPointer(rm::Texture* texture);
    rm::Surface* GetSurface(rm::Texture* texture) const;
    void Reset();

    int TextureCount() const { return textureCount; }
    // Users of the entry with this (upper-case) name, -1 when none is cached.
    int RefCountOf(const char* name) const;
    int SearchPathCount() const { return searchPathCount; }
    const char* SearchPath(int i) const { return i >= 0 && i < searchPathCount ? searchPaths[i] : nullptr; }
    int FormatCount() const { return formatCount; }
    bool GetTextureMaskInfo(int format, TextureMaskInfo& info) const;

    // Where the missing-texture message is shown for five seconds (the error box); none: log only.
    using ErrorBoxFunction = void (*)(const char* text);
    static void SetErrorBoxFunction(ErrorBoxFunction function);

private:
    int FindName(const char* upperName) const;
    int FindTexture(const rm::Texture* texture) const;
    void RemoveEntry(int index);
    void ShowError(const char* text) const;

    int searchPathCount = 0;
    char searchPaths[kMaxSearchPaths][kMaxPathLength + 1] = {};
    [[maybe_unused]] rm::Device* device = nullptr; // not owned
    int formatCount = 0;
    rm::TextureFormat formats[kMaxFormats] = {};
    int textureCount = 0;
    char names[kMaxTextures][kMaxNameLength + 1] = {};
    rm::Texture* textures[kMaxTextures] = {};
    rm::Surface* surfaces[kMaxTextures] = {};
    int refCounts[kMaxTextures] = {};
};
