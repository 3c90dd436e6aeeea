// Every texture the 3D view asks for is in the generated data set, with its alpha companion,
// so no missing-texture box ever shows.
#include "scene/RMTEXTUREMANAGER.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

// The error-box hook receives only the text and no context argument, so the messages have to land
// in a variable that both the hook and the test can reach.
std::vector<std::string> boxes;
void RecordBox(const char* text)
{
    boxes.push_back(text);
}

TEST(GamedataTextures, EveryNamedTextureLoadsWithAndWithoutAlphaFormats)
{
    struct Series {
        const char* name;
        int frames; // 0: one file without a number
    } series[] = {
        { "NewOcean1", 0 },
        { "OceanD1", 0 },
        { "xxCloud", 0 },
        { "xxSplashtex", 0 },
        { "xxBackWake1", 0 },
        { "xxWake1", 0 },
        { "xxWake2", 0 },
        { "xxWake3", 0 },
        { "xxDamage", 0 },
        { "xxSpreadTex", 0 },
        { "xxComb", 9 },
        { "xComb", 9 },
        { "xxSmoke", 8 },
        { "xSmoke", 8 },
        { "xxExplo", 15 },
        { "xExplo", 15 },
        { "xxBlackSmoke", 8 },
        { "xBlackSmoke", 8 },
        { "xxFlare", 5 },
        { "xFlare", 5 },
        { "xxStarShell", 10 },
        { "xxTracer", 1 },
        { "xxSS", 15 },
        { "xxHitParticle", 5 },
        { "xxParticle", 5 },
        { "xxRunningLight", 1 },
        { "xxFullMoon", 1 },
        { "xxHalfMoon", 1 },
        { "xxQuarterMoon", 1 },
    };
    rm::Device* device = rm::Device::Create(16, 16, rm::BackendKind::Null);
    RMTEXTUREMANAGER::SetErrorBoxFunction(RecordBox);
    // The pass with alpha formats must come first: the other one strips them from the same device,
    // and nothing puts them back.
    for (bool alphaFormat : { true, false }) {
        if (!alphaFormat) {
            std::vector<rm::TextureFormat> formats;
            for (const rm::TextureFormat& f : device->TextureFormats()) {
                if (!f.alphaMask)
                    formats.push_back(f);
            }
            device->SetTextureFormats(formats);
        }
        // Built anew in each pass, after the format list is settled, so that the enumeration below
        // sees the reduced list.
        RMTEXTUREMANAGER cache(device);
        cache.EnumTextureFormats(device);
        cache.AddSearchPath(testsupport::GamedataPath("Textures").c_str());
        boxes.clear();
        for (const Series& s : series) {
            // With 0 frames this runs once and adds no number, giving "xxCloud.bmp"; with 9 it
            // runs from 1 to 9, "xxComb1.bmp" to "xxComb9.bmp".
            for (int i = s.frames == 0 ? 0 : 1; i <= s.frames; ++i) {
                std::string file = std::string(s.name) + (s.frames == 0 ? "" : std::to_string(i)) + ".bmp";
                rm::Texture* t = nullptr;
                EXPECT_TRUE(cache.LoadTexture(file.c_str(), &t)) << file;
                if (!t)
                    continue;
                bool xx = file.rfind("xx", 0) == 0;
                // Checked both ways: a single-x or sea texture must not be Word16 even with alpha
                // formats on offer, nor an xx one without them.
                EXPECT_EQ(t->GetSurface()->Format() == rm::PixelFormat::Word16, xx && alphaFormat) << file;
                // Effects are see-through somewhere: alpha or the black key.
                if (file[0] == 'x') {
                    EXPECT_TRUE(t->HasTranslucency()) << file;
                }
            }
        }
        // The message is evaluated only on failure, so front() is never called on an empty list.
        EXPECT_TRUE(boxes.empty()) << boxes.front();
        cache.Reset();
    }
    RMTEXTUREMANAGER::SetErrorBoxFunction(nullptr);
    device->Release();
}

} // namespace
