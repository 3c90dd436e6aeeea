// The texture cache: sharing by name, reference counts, folder order, alpha textures, bad files.
#include "BmpWrite.h"
#include "platform/Log.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "support/TestSupport.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace {

// These tests write small bitmaps into a scratch folder, load them through the texture cache on a
// device with the null backend, and compare pointers, counts, pixels and log text. The fixture
// gives each test a fresh cache with two search folders, and whatever a test leaves loaded is
// given back by Reset in TearDown. The error box is replaced by a plain function, which carries no
// state of its own, so its messages land in this file-level list. SetUp empties the list before
// installing the function, and TearDown takes the function out again.
std::vector<std::string> boxMessages;
void RecordBox(const char* text)
{
    boxMessages.push_back(text);
}

class TextureCacheTest : public testing::Test {
protected:
    void SetUp() override
    {
        // One call makes both levels, Textures and the Software folder inside it; Write8 needs
        // them to exist.
        std::filesystem::create_directories(dir.File("Textures/Software"));
        device = rm::Device::Create(64, 64, rm::BackendKind::Null);
        cache = new RMTEXTUREMANAGER(device);
        cache->EnumTextureFormats(device);
        // The order of these two calls is the search order: a name present in both folders comes
        // from Textures.
        cache->AddSearchPath((dir.Path() + "/Textures").c_str());
        cache->AddSearchPath((dir.Path() + "/Textures/Software").c_str());
        boxMessages.clear();
        RMTEXTUREMANAGER::SetErrorBoxFunction(RecordBox);
    }
    void TearDown() override
    {
        // The cache is emptied and deleted while the fixture still holds its device reference.
        cache->Reset();
        delete cache;
        device->Release();
        RMTEXTUREMANAGER::SetErrorBoxFunction(nullptr);
    }
    // An 8-bit picture whose index at (x, y) from the top is (x + y * w) & 255, colour i -> (i, 255 - i, 7).
    void Write8(const std::string& relative, int w, int h, int indexOffset = 0)
    {
        // Indices run row by row from the top, so i equals x + y * w. The offset shifts them all,
        // which lets a test tell two files of one size apart by their first pixel.
        std::vector<uint8_t> indices(static_cast<size_t>(w) * h);
        for (int i = 0; i < w * h; ++i)
            indices[i] = static_cast<uint8_t>((i + indexOffset) & 255);
        std::vector<bmp::Rgb> palette(256);
        for (int i = 0; i < 256; ++i)
            palette[i] = { static_cast<uint8_t>(i), static_cast<uint8_t>(255 - i), 7 };
        // A fatal assertion returns from this helper only; the calling test carries on.
        ASSERT_TRUE(bmp::Write8(dir.File(relative), w, h, indices, palette));
    }

    testsupport::ScratchDir dir;
    rm::Device* device = nullptr;
    RMTEXTUREMANAGER* cache = nullptr;
};

TEST_F(TextureCacheTest, SharedByNameAndRemovedWithItsLastUser)
{
    Write8("Textures/SMOKE.BMP", 4, 2);
    Write8("Textures/WAKE.BMP", 2, 2);
    rm::Texture* a = nullptr;
    rm::Texture* b = nullptr;
    rm::Texture* wake = nullptr;
    // The files are written in upper case and asked for in lower and mixed case: neither finding a
    // file nor matching an entry depends on case.
    ASSERT_TRUE(cache->LoadTexture("smoke.bmp", &a));
    ASSERT_TRUE(cache->LoadTexture("wake.bmp", &wake));
    // The counts are noted after the first load, so the checks below measure what one more load
    // adds and do not depend on how many references the first one took.
    int texRefs = a->RefCount(), surfRefs = a->GetSurface()->RefCount();
    ASSERT_TRUE(cache->LoadTexture("Smoke.BMP", &b));
    EXPECT_EQ(a, b);
    EXPECT_EQ(cache->RefCountOf("SMOKE.BMP"), 2);
    EXPECT_EQ(a->RefCount(), texRefs + 1);
    // A repeated load adds a reference to the surface as well as to the texture, so both have to
    // be given back per use.
    EXPECT_EQ(a->GetSurface()->RefCount(), surfRefs + 1);
    EXPECT_EQ(cache->GetSurface(a), a->GetSurface());

    cache->DestoyTexture(a);
    EXPECT_EQ(cache->RefCountOf("SMOKE.BMP"), 1);
    EXPECT_EQ(cache->TextureCount(), 2);
    cache->DestoyTexture(b);
    // A name that is no longer held answers -1, not 0.
    EXPECT_EQ(cache->RefCountOf("SMOKE.BMP"), -1);
    EXPECT_EQ(cache->TextureCount(), 1);
    // The later entry moved down and still answers.
    EXPECT_EQ(cache->RefCountOf("WAKE.BMP"), 1);
    rm::Texture* again = nullptr;
    // This is the second use of WAKE.BMP, so it takes two removals by name to drop the entry: the
    // first leaves a count of 1, the second empties the cache.
    cache->LoadTexture("WAKE.BMP", &again);
    EXPECT_EQ(again, wake);
    cache->DestroyTextureName("wake.bmp");
    cache->DestroyTextureName("WAKE.BMP");
    EXPECT_EQ(cache->TextureCount(), 0);

    platform::LogCapture log;
    // Removing a name that is not held is only logged.
    cache->DestroyTextureName("NEVER.BMP");
    EXPECT_TRUE(log.Contains("DestroyTextureName() - Texture not found:NEVER.BMP"));
}

TEST_F(TextureCacheTest, FoldersAreSearchedInOrderAndSurfaceRowsFollowTheFile)
{
    Write8("Textures/Software/ONLYSOFT.BMP", 3, 2);
    Write8("Textures/BOTH.BMP", 2, 1, 10);
    Write8("Textures/Software/BOTH.BMP", 2, 1, 20);
    rm::Texture* t = nullptr;
    int w = 0, h = 0;
    // Textures has no such file, so the search goes on to the second folder.
    ASSERT_TRUE(cache->LoadTextureWithSize("onlysoft.bmp", &t, &w, &h));
    EXPECT_EQ(w, 3);
    EXPECT_EQ(h, 2);
    // Surface row 0 is the file's first stored row, the picture's bottom row (indices 3, 4, 5).
    EXPECT_EQ(t->GetSurface()->Pixels8()[0], 3);
    // Palette entry 3 comes from Write8 as (3, 255 - 3, 7).
    EXPECT_EQ(t->GetSurface()->Palette()[3], (std::array<uint8_t, 3> { 3, 252, 7 }));
    // These start at zero so that a load answered from the cache must fill in the size too.
    int w2 = 0, h2 = 0;
    rm::Texture* hit = nullptr;
    cache->LoadTextureWithSize("ONLYSOFT.BMP", &hit, &w2, &h2);
    EXPECT_EQ(w2, 3);
    EXPECT_EQ(h2, 2);
    rm::Texture* both = nullptr;
    ASSERT_TRUE(cache->LoadTexture("both.bmp", &both));
    // The copy in Textures starts at index 10 and the one in Software at 20, so 10 shows that the
    // first folder won.
    EXPECT_EQ(both->GetSurface()->Pixels8()[0], 10);
    // Plain names are opaque; names beginning with X leave black out.
    EXPECT_FALSE(both->DecalTransparency());
}

TEST_F(TextureCacheTest, AlphaTexturesNeedTheFormatAndAMatchingCompanion)
{
    Write8("Textures/XXPUFF.BMP", 2, 2);
    // With offset 0x80 the companion's indices are 0x80 to 0x83. The alpha comes from the index
    // itself, not from the palette colour.
    Write8("Textures/XXPUFFAlpha.bmp", 2, 2, 0x80);
    ASSERT_TRUE(cache->HasTextureFormat(4, 4, 4, 4));
    EXPECT_FALSE(cache->HasTextureFormat(8, 8, 8, 8));
    rm::Texture* t = nullptr;
    ASSERT_TRUE(cache->LoadTexture("xxPuff.bmp", &t));
    ASSERT_EQ(t->GetSurface()->Format(), rm::PixelFormat::Word16);
    // Index 1 has colour (1, 254, 7) and its alpha index is 0x81: top four bits of each.
    uint16_t word = t->GetSurface()->Pixels16()[1];
    // From the top four bits down the word holds alpha, red, green and blue, here 0x80F0. All four
    // pixels of this picture reduce to the same word, so the check does not depend on row order.
    EXPECT_EQ(word, static_cast<uint16_t>(0x8 << 12 | 0x0 << 8 | 0xF << 4 | 0x0));

    // Without a 4-4-4-4 format the same name loads as a keyed 8-bit texture.
    rm::TextureFormat palette;
    palette.paletteIndexed8 = true;
    palette.bitsPerPixel = 8;
    // The second format has 5, 6 and 5 bits of colour and an alpha mask of 0, so no format with
    // alpha is left.
    device->SetTextureFormats({ palette, { false, 16, 0xF800, 0x07E0, 0x001F, 0 } });
    // A second cache lists the formats anew and has no entry for the name, so the file is loaded
    // again under the new list.
    RMTEXTUREMANAGER plain(device);
    plain.EnumTextureFormats(device);
    plain.AddSearchPath((dir.Path() + "/Textures").c_str());
    rm::Texture* p = nullptr;
    ASSERT_TRUE(plain.LoadTexture("XXPUFF.BMP", &p));
    EXPECT_EQ(p->GetSurface()->Format(), rm::PixelFormat::Palette8);
    EXPECT_TRUE(p->DecalTransparency());
    plain.Reset();

    // A companion of another size, or none at all, gives no texture and leaves the output alone.
    Write8("Textures/XXODD.BMP", 2, 2);
    Write8("Textures/XXODDAlpha.bmp", 4, 2);
    Write8("Textures/XXLONE.BMP", 2, 2);
    // A marker address that is compared but never dereferenced. It shows that a failed load does
    // not even write null to the output.
    rm::Texture* untouched = reinterpret_cast<rm::Texture*>(0x1);
    EXPECT_FALSE(cache->LoadTexture("XXODD.BMP", &untouched));
    EXPECT_FALSE(cache->LoadTexture("XXLONE.BMP", &untouched));
    EXPECT_EQ(untouched, reinterpret_cast<rm::Texture*>(0x1));
}

TEST_F(TextureCacheTest, ResetReleasesEveryUse)
{
    Write8("Textures/A.BMP", 1, 1);
    Write8("Textures/B.BMP", 1, 1);
    Write8("Textures/C.BMP", 1, 1);
    rm::Texture* t = nullptr;
    for (const char* name : { "A.BMP", "A.BMP", "B.BMP", "C.BMP" })
        cache->LoadTexture(name, &t);
    // Capturing starts after the loads, so the messages counted below come from Reset.
    platform::LogCapture log;
    cache->Reset();
    EXPECT_EQ(cache->TextureCount(), 0);
    size_t releases = 0;
    // Stepping one past the start of each match lets the next search move on. A.BMP was loaded
    // twice, so four loads give four releases from three entries.
    for (size_t at = 0; (at = log.Text().find("Releasing texture", at)) != std::string::npos; ++at)
        ++releases;
    EXPECT_EQ(releases, 4u);
    EXPECT_TRUE(log.Contains("RMTEXTUREMANAGER::Reset(A.BMP) - Releasing texture. (DX: 2 3) (totaltex = 2)"));
    EXPECT_TRUE(log.Contains("RMTEXTUREMANAGER::Reset() - End"));
}

TEST_F(TextureCacheTest, MissingAndBadFilesAreRefusedWithAMessage)
{
    std::string bytes;
    Write8("Textures/GOOD.BMP", 8, 8);
    ASSERT_TRUE(testsupport::ReadFile(dir.File("Textures/GOOD.BMP"), bytes));
    // Five bytes short at the end means the headers and palette are whole and the last pixels are
    // missing; 30 bytes end inside the headers.
    ASSERT_TRUE(testsupport::WriteFile(dir.File("Textures/CUT.BMP"), bytes.substr(0, bytes.size() - 5)));
    ASSERT_TRUE(testsupport::WriteFile(dir.File("Textures/TINY.BMP"), bytes.substr(0, 30)));
    std::string huge = bytes;
    // The width is a little-endian 32-bit field at bytes 18 to 21. It becomes 0x7F000010, and
    // multiplied by the height of 8 it no longer fits in 32 bits.
    huge[18] = 0x10; // width 0x10 + 0x7F000000 ...
    huge[21] = 0x7F;
    ASSERT_TRUE(testsupport::WriteFile(dir.File("Textures/HUGE.BMP"), huge));

    struct Case {
        const char* name;
        bool boxed; // the missing-texture box is shown
        const char* logged;
    } cases[] = {
        { "NOWHERE.BMP", true, "Couldn't Find Texture: NOWHERE.BMP" },
        { "CUT.BMP", true, "is cut short" },
        { "TINY.BMP", true, "too short for a bitmap" },
        { "HUGE.BMP", true, "bad size" },
        { "..\\..\\ESCAPE.BMP", false, "Couldn't Find Texture" },
        { "A_NAME_OF_SIXTY_FOUR_CHARACTERS_IS_ONE_MORE_THAN_THE_CACHE_KEEPS.BMP", false, "Couldn't Find Texture" },
    };
    // Log and box list start empty for each case, so a message from an earlier one cannot satisfy
    // it. The last two names are refused without the box, the others with it.
    for (const Case& c : cases) {
        platform::LogCapture log;
        boxMessages.clear();
        rm::Texture* out = nullptr;
        EXPECT_FALSE(cache->LoadTexture(c.name, &out)) << c.name;
        EXPECT_EQ(out, nullptr);
        EXPECT_EQ(!boxMessages.empty(), c.boxed) << c.name;
        EXPECT_TRUE(log.Contains(c.logged)) << c.name << ": " << log.Text();
    }
    // GOOD.BMP was only read as bytes, never loaded, and a refused file leaves no entry behind.
    EXPECT_EQ(cache->TextureCount(), 0);
    // A 24-bit file is reported in the box and read as 8-bit when it is long enough.
    std::vector<uint8_t> rgb(4 * 4 * 3, 200);
    ASSERT_TRUE(bmp::Write24(dir.File("Textures/DEEP.BMP"), 4, 4, rgb));
    boxMessages.clear();
    rm::Texture* deep = nullptr;
    // Only the message is checked here, not whether the load succeeds.
    cache->LoadTexture("DEEP.BMP", &deep);
    ASSERT_FALSE(boxMessages.empty());
    EXPECT_NE(boxMessages[0].find("Is Compressed Bitmap Or != 8 Bit"), std::string::npos);
}

TEST_F(TextureCacheTest, CopiedPointersCountAsUsers)
{
    Write8("Textures/XSPARK.BMP", 2, 2);
    rm::Texture* t = nullptr;
    // No alpha companion was written, and none is needed: one leading X asks for the colour key,
    // unlike the XX names above.
    ASSERT_TRUE(cache->LoadTexture("xspark.bmp", &t));
    EXPECT_TRUE(t->DecalTransparency());
    // Whoever copies a texture pointer must report it here. Without the added count the first
    // DestoyTexture would drop the entry while the other copy was still in use.
    cache->CopiedPointer(t);
    EXPECT_EQ(cache->RefCountOf("XSPARK.BMP"), 2);
    cache->DestoyTexture(t);
    EXPECT_EQ(cache->RefCountOf("XSPARK.BMP"), 1);
    platform::LogCapture log;
    cache->CopiedPointer(nullptr);
    EXPECT_TRUE(log.Contains("CopiedPointer() Could not find a texture"));
}

TEST_F(TextureCacheTest, FolderListIsBounded)
{
    // SetUp has already added two folders, so the list is asked to take 32.
    for (int i = 0; i < 30; ++i)
        cache->AddSearchPath("Elsewhere");
    EXPECT_EQ(cache->SearchPathCount(), RMTEXTUREMANAGER::kMaxSearchPaths);
    std::string longFolder(600, 'f');
    RMTEXTUREMANAGER fresh(device);
    fresh.AddSearchPath(longFolder.c_str());
    // An overlong folder name of 600 characters is shortened to 511, not refused.
    EXPECT_EQ(std::string(fresh.SearchPath(0)).size(), 511u);
}

} // namespace
