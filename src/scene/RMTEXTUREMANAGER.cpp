/*
 * Loads BMP pictures from a list of folders into device textures and gives later requests for the
 * same upper-cased name the same texture. Entries live in parallel arrays (name, texture, surface,
 * use count) packed from 0 to textureCount - 1, and one use stands for one reference on the
 * texture and one on its surface. LoadTexture goes through LoadTextureWithSize, which sends alpha
 * names to CreateTexture and others to LoadPalatizedTexture. EnumTextureFormats and AddSearchPath
 * must come first: without stored formats no alpha texture can be made, and without folders no
 * file is found. Uses end in DestoyTexture, DestroyTextureName or Reset.
 */
#include "scene/RMTEXTUREMANAGER.h"

#include "base/Catalog.h"
#include "platform/Fatal.h"
#include "platform/Files.h"
#include "platform/Log.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

constexpr size_t kMaxTextureBytes = 64u * 1024 * 1024; // far beyond any real file; larger is refused

// One variable for all managers. While it is null, ShowError does nothing and the BMP reader's
// complaints go to the debug log instead.
RMTEXTUREMANAGER::ErrorBoxFunction errorBox = nullptr;

constexpr size_t kFileHeaderSize = 14;
constexpr size_t kInfoHeaderSize = 40;
constexpr size_t kColourTableSize = 1024;
// Bounds both sides, so the largest picture has 4096 x 4096 = 16,777,216 pixels and the size sums
// in ReadIndexedBmp cannot overflow.
constexpr int kMaxTextureSide = 4096;

// An 8-bit picture as the texture reader takes it: rows in file order (bottom row of the picture first).
struct IndexedPicture {
    int width = 0;
    int height = 0;
    uint8_t palette[256][3] = {}; // r, g, b
    std::vector<uint8_t> indices;
};

// Builds the value byte by byte, so neither alignment nor the machine's byte order matters. The
// top byte is widened to unsigned before its shift, because a byte of 128 or more moved up 24 bits
// does not fit a signed int.
uint32_t Le32(const uint8_t* p)
{
    return p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24;
}
uint16_t Le16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Reads an 8-bit uncompressed BMP. A file of another bit count or compressed is reported through
// the error box and read on as 8-bit, as the game always did; a file too short for its own
// header's size is refused, since reading on would take pixels that are not there.
bool ReadIndexedBmp(
    const char* path, const std::vector<uint8_t>& bytes, IndexedPicture& picture, void (*showError)(const char*))
{
    if (bytes.size() < kFileHeaderSize + kInfoHeaderSize) {
        platform::DebugPrintf("RMTEXTUREMANAGER::LoadPalatizedTexture() - %s is too short for a bitmap\n", path);
        return false;
    }
    // The info header follows the 14-byte file header; the offsets below count from its start. The
    // length test above covers every field read here.
    const uint8_t* info = bytes.data() + kFileHeaderSize;
    int32_t width = static_cast<int32_t>(Le32(info + 4));
    int32_t height = static_cast<int32_t>(Le32(info + 8));
    uint16_t bitCount = Le16(info + 14);
    uint32_t compression = Le32(info + 16);
    if (compression != 0 || bitCount != 8) {
        char text[600];
        std::snprintf(text, sizeof(text), "ERROR:%s, Is Compressed Bitmap Or != 8 Bit", path);
        showError(text);
    }
    // A negative height, which BMP uses for rows stored top first, is refused here as well, so the
    // code below can rely on bottom-up rows.
    if (width <= 0 || height <= 0 || width > kMaxTextureSide || height > kMaxTextureSide) {
        platform::DebugPrintf(
            "RMTEXTUREMANAGER::LoadPalatizedTexture() - %s has a bad size %d x %d\n", path, width, height);
        return false;
    }
    if (bytes.size() < kFileHeaderSize + kInfoHeaderSize + kColourTableSize) {
        platform::DebugPrintf("RMTEXTUREMANAGER::LoadPalatizedTexture() - %s has no colour table\n", path);
        return false;
    }
    // BMP rows are padded to a multiple of four bytes: a width of 5 gives (5 + 3) & ~3 = 8 bytes a
    // row, a width of 8 stays 8.
    size_t rowSize = (static_cast<size_t>(width) + 3) & ~static_cast<size_t>(3);
    // Pixels are read from right behind a full 256-entry colour table, at byte 14 + 40 + 1024 =
    // 1078.
    size_t pixelStart = kFileHeaderSize + kInfoHeaderSize + kColourTableSize;
    if (bytes.size() < pixelStart + rowSize * static_cast<size_t>(height)) {
        platform::DebugPrintf("RMTEXTUREMANAGER::LoadPalatizedTexture() - %s is cut short (%zu bytes, %zu needed)\n",
            path, bytes.size(), pixelStart + rowSize * static_cast<size_t>(height));
        return false;
    }
    picture.width = width;
    picture.height = height;
    const uint8_t* table = bytes.data() + kFileHeaderSize + kInfoHeaderSize;
    // Table entries are four bytes in the order blue, green, red, unused, so the outer two colours
    // change places here.
    for (int i = 0; i < 256; ++i) {
        picture.palette[i][0] = table[i * 4 + 2];
        picture.palette[i][1] = table[i * 4 + 1];
        picture.palette[i][2] = table[i * 4 + 0];
    }
    // The copy drops the row padding: afterwards pixel (x, row) is at row * width + x, which both
    // loaders count on.
    picture.indices.resize(static_cast<size_t>(width) * height);
    for (int row = 0; row < height; ++row) {
        std::memcpy(picture.indices.data() + static_cast<size_t>(row) * width,
            bytes.data() + pixelStart + static_cast<size_t>(row) * rowSize, static_cast<size_t>(width));
    }
    return true;
}

// Cuts the name to outSize - 1 characters and always ends it with a zero; outSize must be at least
// 1. Callers use a 128-byte buffer, longer than kMaxNameLength, so an overlong name still shows as
// too long and is refused instead of being cut down to match another entry.
void UpperCopy(const char* name, char* out, size_t outSize)
{
    size_t i = 0;
    for (; name[i] && i + 1 < outSize; ++i)
        out[i] = static_cast<char>(std::toupper(static_cast<unsigned char>(name[i])));
    out[i] = '\0';
}

// A cache name must stay one file in its folder.
bool NameIsSafe(const char* upperName)
{
    return platform::IsSafeFileName(upperName, RMTEXTUREMANAGER::kMaxNameLength);
}

} // namespace

void RMTEXTUREMANAGER::SetErrorBoxFunction(ErrorBoxFunction function)
{
    errorBox = function;
}

void RMTEXTUREMANAGER::ShowError(const char* text) const
{
    if (errorBox)
        errorBox(text);
}

RMTEXTUREMANAGER::RMTEXTUREMANAGER(rm::Device* dev)
    : device(dev)
{
}

// Releases no textures; Reset is what lets go of the entries still cached.
RMTEXTUREMANAGER::~RMTEXTUREMANAGER() = default;

// Replaces the stored list, so it may be called again for another device. A null device leaves the
// list empty. Device order is kept, which matters because CreateTexture takes the first format
// that fits; formats past the fiftieth are dropped.
void RMTEXTUREMANAGER::EnumTextureFormats(rm::Device* dev)
{
    formatCount = 0;
    if (!dev)
        return;
    for (const rm::TextureFormat& f : dev->TextureFormats()) {
        if (formatCount >= kMaxFormats)
            break;
        formats[formatCount++] = f;
    }
}

// Folders are searched in the order they were added, so the first one holding a file wins. A path
// longer than 511 characters is cut.
int RMTEXTUREMANAGER::AddSearchPath(const char* folder)
{
    if (!folder || searchPathCount >= kMaxSearchPaths)
        return searchPathCount;
    std::snprintf(searchPaths[searchPathCount], sizeof(searchPaths[0]), "%s", folder);
    return ++searchPathCount;
}

// Returns false and leaves info untouched when format is outside 0..formatCount - 1.
bool RMTEXTUREMANAGER::GetTextureMaskInfo(int format, TextureMaskInfo& info) const
{
    if (format < 0 || format >= formatCount)
        return false;
    const rm::TextureFormat& f = formats[format];
    const uint32_t masks[4] = { f.redMask, f.greenMask, f.blueMask, f.alphaMask };
    for (int c = 0; c < 4; ++c) {
        // A channel the format lacks gets three zeros; counting the trailing zeros of an empty
        // mask would give 32, too far to shift by.
        if (masks[c] == 0) {
            info.mask[c] = info.bits[c] = info.position[c] = 0;
            continue;
        }
        // A red mask of 0x0F00 has 8 trailing zeros, so position is 8, the shifted mask is 0x0F
        // and bits is 4.
        int position = std::countr_zero(masks[c]);
        uint32_t shifted = masks[c] >> position;
        info.mask[c] = static_cast<uint8_t>(shifted & 0xFF);
        info.bits[c] = static_cast<uint8_t>(std::popcount(shifted));
        info.position[c] = static_cast<uint8_t>(position);
    }
    return true;
}

// Asks for an exact match in all four channels: a width of 0 means the channel must be absent, not
// that it is ignored. Palette formats never match.
bool RMTEXTUREMANAGER::HasTextureFormat(int r, int g, int b, int a) const
{
    const int want[4] = { r, g, b, a };
    for (int i = 0; i < formatCount; ++i) {
        TextureMaskInfo info;
        GetTextureMaskInfo(i, info);
        bool match = true;
        for (int c = 0; c < 4 && match; ++c) {
            // A width of 4 expects (1 << 4) - 1 = 15, and a width of 0 expects an empty mask.
            uint32_t expected = want[c] > 0 ? (1u << want[c]) - 1 : 0;
            match = info.mask[c] == expected;
        }
        if (match && !formats[i].paletteIndexed8)
            return true;
    }
    return false;
}

// Compares exactly, so the caller must pass a name that has been through UpperCopy, as the stored
// names have.
int RMTEXTUREMANAGER::FindName(const char* upperName) const
{
    for (int i = 0; i < textureCount; ++i) {
        if (std::strcmp(names[i], upperName) == 0)
            return i;
    }
    return -1;
}

int RMTEXTUREMANAGER::FindTexture(const rm::Texture* texture) const
{
    for (int i = 0; i < textureCount; ++i) {
        if (textures[i] == texture)
            return i;
    }
    return -1;
}

int RMTEXTUREMANAGER::RefCountOf(const char* name) const
{
    char upper[128];
    UpperCopy(name, upper, sizeof(upper));
    int i = FindName(upper);
    return i < 0 ? -1 : refCounts[i];
}

// Fills the two slots only after everything has succeeded, so a failed try leaves them as they
// were and the next folder can be tried. It sets no name or use count and does not raise
// textureCount; LoadTextureWithSize does that to make the entry visible.
bool RMTEXTUREMANAGER::LoadPalatizedTexture(const char* path, int slot)
{
    if (slot < 0 || slot >= kMaxTextures)
        return false;
    std::vector<uint8_t> bytes;
    if (!ReadWholeCatFile(path, bytes, kMaxTextureBytes))
        return false;
    IndexedPicture picture;
    // The lambda captures nothing, so it turns into the same plain function pointer type as
    // errorBox.
    if (!ReadIndexedBmp(
            path, bytes, picture, errorBox ? errorBox : [](const char* t) { platform::DebugPrintf("%s\n", t); }))
        return false;
    rm::Surface* surface = rm::Surface::CreatePalette8(picture.width, picture.height);
    if (!surface)
        return false;
    // Surface row j is file row j: the picture's bottom row is on top, as the game's textures are drawn.
    std::memcpy(surface->Pixels8(), picture.indices.data(), picture.indices.size());
    for (int i = 0; i < 256; ++i)
        surface->Palette()[i] = { picture.palette[i][0], picture.palette[i][1], picture.palette[i][2] };
    // Pixels and palette are both written before the surface is marked and the texture made from
    // it.
    surface->MarkChanged();
    rm::Texture* texture = rm::Texture::CreateFromSurface(surface);
    if (!texture) {
        // No entry holds the surface yet, so it must be released here or nobody would.
        surface->Release();
        return false;
    }
    surfaces[slot] = surface;
    textures[slot] = texture;
    return true;
}

bool RMTEXTUREMANAGER::LoadTexture(const char* name, rm::Texture** out, bool videoMemory)
{
    return LoadTextureWithSize(name, out, nullptr, nullptr, videoMemory);
}

// Width and height may be null when the caller does not need them; they are written only on
// success.
bool RMTEXTUREMANAGER::LoadTextureWithSize(
    const char* name, rm::Texture** out, int* width, int* height, bool videoMemory)
{
    if (!name || !out)
        return false;
    char upper[128];
    UpperCopy(name, upper, sizeof(upper));
    auto giveSize = [&](rm::Texture* t) {
        if (width)
            *width = t->Width();
        if (height)
            *height = t->Height();
    };

    // The alpha path comes before the cache lookup because CreateTexture does its own and counts
    // the new use. When the device has no 4-4-4-4 format, an "XX" name falls through and is loaded
    // as a plain 8-bit texture.
    if (std::strncmp(upper, "XX", 2) == 0 && HasTextureFormat(4, 4, 4, 4)) {
        if (!CreateTexture(upper, out, 4, 4, 4, 4, videoMemory))
            return false;
        giveSize(*out);
        return true;
    }

    int hit = FindName(upper);
    if (hit >= 0) {
        // A hit adds one reference to each object along with the count, so the three stay in step
        // and DestoyTexture can take one off each.
        textures[hit]->AddRef();
        surfaces[hit]->AddRef();
        ++refCounts[hit];
        *out = textures[hit];
        giveSize(*out);
        return true;
    }

    char text[200];
    std::snprintf(text, sizeof(text), "Couldn't Find Texture: %s\n", upper);
    // A name that is too long or unsafe, or a full cache, is only logged; the error box is kept
    // for a file that no folder could supply. The name is checked before it becomes part of a
    // path.
    if (std::strlen(upper) > static_cast<size_t>(kMaxNameLength) || textureCount >= kMaxTextures
        || !NameIsSafe(upper)) {
        platform::DebugOutput(text);
        return false;
    }

    // The next free entry. It stays unseen by lookups until textureCount is raised below.
    int slot = textureCount;
    bool loaded = false;
    for (int i = 0; i < searchPathCount && !loaded; ++i) {
        std::string path = std::string(searchPaths[i]) + "\\" + upper;
        loaded = LoadPalatizedTexture(path.c_str(), slot);
    }
    if (!loaded) {
        ShowError(text);
        platform::DebugOutput(text);
        return false;
    }
    UpperCopy(upper, names[slot], sizeof(names[slot]));
    // One leading X is enough for colour 0 to be see-through, so this also covers "XX" names that
    // came here for want of an alpha format.
    if (upper[0] == 'X') {
        textures[slot]->SetDecalTransparency(true);
        textures[slot]->SetDecalTransparentColor(0);
    }
    refCounts[slot] = 1;
    ++textureCount;
    *out = textures[slot];
    giveSize(*out);
    return true;
}

// Does the whole job for alpha textures: cache lookup, file search, format choice, then merging
// the colour picture with its alpha picture into 16-bit words. Each failure return comes before
// the entry is written, so the cache is unchanged by it.
bool RMTEXTUREMANAGER::CreateTexture(const char* name, rm::Texture** out, int r, int g, int b, int a, bool videoMemory)
{
    if (!name || !out)
        return false;
    char upper[128];
    UpperCopy(name, upper, sizeof(upper));
    int hit = FindName(upper);
    if (hit >= 0) {
        textures[hit]->AddRef();
        surfaces[hit]->AddRef();
        ++refCounts[hit];
        *out = textures[hit];
        return true;
    }
    // The four-character minimum is there for the alpha name below, which cuts a four-character
    // extension off the path.
    if (std::strlen(upper) > static_cast<size_t>(kMaxNameLength) || textureCount >= kMaxTextures || !NameIsSafe(upper)
        || std::strlen(upper) < 4) {
        platform::DebugPrintf("Couldn't Find Texture: %s\n", upper);
        return false;
    }

    std::string path;
    std::vector<uint8_t> bytes;
    for (int i = 0; i < searchPathCount; ++i) {
        std::string candidate = std::string(searchPaths[i]) + "\\" + upper;
        if (ReadWholeCatFile(candidate.c_str(), bytes, kMaxTextureBytes)) {
            path = candidate;
            break;
        }
    }
    if (path.empty())
        return false;

    // Stays -1 until a format has exactly the wanted bit counts; the loop then stops, so the first
    // fit wins.
    int format = -1;
    const int want[4] = { r, g, b, a };
    for (int i = 0; i < formatCount && format < 0; ++i) {
        TextureMaskInfo info;
        GetTextureMaskInfo(i, info);
        bool match = !formats[i].paletteIndexed8;
        for (int c = 0; c < 4 && match; ++c)
            match = info.bits[c] == want[c];
        if (match)
            format = i;
    }
    if (format < 0) {
        char text[200];
        std::snprintf(text, sizeof(text), "Tried Creating Unsupported Texture Format %d,%d,%d,%d", r, g, b, a);
        // A renderer that cannot make the textures it was built around cannot go on.
        platform::FatalError(text);
    }

    auto show = errorBox ? errorBox : [](const char* t) { platform::DebugPrintf("%s\n", t); };
    IndexedPicture picture;
    if (!ReadIndexedBmp(upper, bytes, picture, show))
        return false;
    // "XXSMOKE.BMP" becomes "XXSMOKEAlpha.bmp" in the same folder the colour file came from; other
    // folders are not searched for it.
    std::string alphaPath = path.substr(0, path.size() - 4) + "Alpha.bmp";
    std::vector<uint8_t> alphaBytes;
    IndexedPicture alpha;
    if (!ReadWholeCatFile(alphaPath.c_str(), alphaBytes, kMaxTextureBytes)
        || !ReadIndexedBmp(alphaPath.c_str(), alphaBytes, alpha, show))
        return false;
    // One index walks both pictures in the loop below, so their sizes must agree.
    if (alpha.width != picture.width || alpha.height != picture.height)
        return false;

    rm::Surface* surface = rm::Surface::CreateWord16(picture.width, picture.height, formats[format]);
    if (!surface)
        return false;
    TextureMaskInfo info;
    GetTextureMaskInfo(format, info);
    uint16_t* words = surface->Pixels16();
    // Each 8-bit channel keeps its top bits and moves to its place: red 200 in a 4-bit channel at
    // position 8 gives 200 >> 4 = 12, then 12 << 8 = 0x0C00. Alpha is the companion's raw pixel
    // index, not a palette colour, so its palette has no effect. A channel of 0 bits is shifted by
    // 8 and adds nothing.
    for (size_t i = 0; i < picture.indices.size(); ++i) {
        const uint8_t* c = picture.palette[picture.indices[i]];
        uint32_t word = static_cast<uint32_t>(c[0] >> (8 - info.bits[0])) << info.position[0]
            | static_cast<uint32_t>(c[1] >> (8 - info.bits[1])) << info.position[1]
            | static_cast<uint32_t>(c[2] >> (8 - info.bits[2])) << info.position[2]
            | static_cast<uint32_t>(alpha.indices[i] >> (8 - info.bits[3])) << info.position[3];
        words[i] = static_cast<uint16_t>(word);
    }
    surface->MarkChanged();
    rm::Texture* texture = rm::Texture::CreateFromSurface(surface);
    if (!texture) {
        surface->Release();
        return false;
    }
    int slot = textureCount;
    textures[slot] = texture;
    surfaces[slot] = surface;
    UpperCopy(upper, names[slot], sizeof(names[slot]));
    refCounts[slot] = 1;
    ++textureCount;
    *out = texture;
    return true;
}

// Closes the gap so the entries stay packed: removing entry 1 of 4 moves 2 and 3 down and clears
// 3. Indexes found earlier may then name another entry. It releases nothing; the caller holds the
// pointers for that.
void RMTEXTUREMANAGER::RemoveEntry(int index)
{
    for (int i = index; i + 1 < textureCount; ++i) {
        textures[i] = textures[i + 1];
        surfaces[i] = surfaces[i + 1];
        refCounts[i] = refCounts[i + 1];
        std::memcpy(names[i], names[i + 1], sizeof(names[i]));
    }
    --textureCount;
    textures[textureCount] = nullptr;
    surfaces[textureCount] = nullptr;
    refCounts[textureCount] = 0;
    names[textureCount][0] = '\0';
}

// Ends one use. A null or unknown texture is ignored.
void RMTEXTUREMANAGER::DestoyTexture(rm::Texture* texture)
{
    int i = FindTexture(texture);
    if (i < 0 || !texture)
        return;
    --refCounts[i];
    if (refCounts[i] < 0)
        platform::DebugPrintf(
            "RMTEXTUREMANAGER::DestoyTexture(%s) - Our Refcount was less than zero!!(%d)\n", names[i], refCounts[i]);
    // Read before RemoveEntry, which may move another entry's surface into this index.
    rm::Surface* surface = surfaces[i];
    bool last = refCounts[i] < 1;
    if (last)
        RemoveEntry(i);
    texture->Release();
    surface->Release();
}

// Ends one use of the named texture, in any letter case, and not all of them.
void RMTEXTUREMANAGER::DestroyTextureName(const char* name)
{
    for (int i = 0; name && i < textureCount; ++i) {
        if (strcasecmp(names[i], name) == 0) {
            DestoyTexture(textures[i]);
            return;
        }
    }
    platform::DebugPrintf("DestroyTextureName() - Texture not found:%s\n", name ? name : "");
}

// Counts one more use for a caller that copied a texture pointer; each call needs its own
// DestoyTexture.
void RMTEXTUREMANAGER::CopiedPointer(rm::Texture* texture)
{
    int i = FindTexture(texture);
    if (i < 0 || !texture) {
        platform::DebugOutput("RMTEXTUREMANAGER::CopiedPointer() Could not find a texture!!\n");
        return;
    }
    textures[i]->AddRef();
    surfaces[i]->AddRef();
    ++refCounts[i];
}

rm::Surface* RMTEXTUREMANAGER::GetSurface(rm::Texture* texture) const
{
    int i = FindTexture(texture);
    return i < 0 ? nullptr : surfaces[i];
}

// Ends all remaining uses and empties the cache, whoever still holds the textures; folders and
// formats are kept.
void RMTEXTUREMANAGER::Reset()
{
    platform::DebugOutput("RMTEXTUREMANAGER::Reset() - Start\n");
    for (int i = 0; i < textureCount; ++i) {
        while (refCounts[i] > 0) {
            platform::DebugPrintf("RMTEXTUREMANAGER::Reset(%s) - Releasing texture. (DX: %d %d) (totaltex = %d)\n",
                names[i], textures[i]->RefCount(), surfaces[i]->RefCount(), refCounts[i]);
            // The texture may go first and take its own hold on the surface with it.
            rm::Surface* surface = surfaces[i];
            // Settled before the releases, because after the last one the texture pointer must not
            // be used again. It is cleared at once and the loop left, so the log line above cannot
            // touch a texture that is gone.
            bool lastUse = refCounts[i] == 1;
            textures[i]->Release();
            if (lastUse)
                textures[i] = nullptr;
            surface->Release();
            --refCounts[i];
            if (lastUse)
                break;
        }
        textures[i] = nullptr;
        surfaces[i] = nullptr;
        refCounts[i] = 0;
        names[i][0] = '\0';
    }
    textureCount = 0;
    platform::DebugOutput("RMTEXTUREMANAGER::Reset() - End\n");
}
