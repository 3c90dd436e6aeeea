/*
 * Plays a numbered series of textures as a decal by hanging one texture at a time on a frame of
 * its own. Init loads the series through the texture manager, or CopyTo shares one already loaded;
 * Start attaches a first frame and Update swaps frames as time passes. Update does nothing until
 * the decal is both running and in a scene, so its owner must add it there as well as start it.
 */
#include "scene/DecalAnimation.h"

#include "platform/Fatal.h"
#include "platform/Log.h"
#include "scene/ObjectTracker.h"
#include "scene/RMTEXTUREMANAGER.h"
#include "scene/SCENE.h"
#include "scene/SceneServices.h"

#include <cstdio>

DecalAnimation::DecalAnimation()
{
    kind = kDecal;
    visible = 1;
}

DecalAnimation::DecalAnimation(const char* baseName, int count, const float* sizes, float fps, uint8_t loopFlag)
{
    visible = 1;
    Init(baseName, count, sizes, fps, loopFlag);
    kind = kDecal;
}

DecalAnimation::~DecalAnimation()
{
    if (tracked)
        UntrackObjectName(name);
    RMTEXTUREMANAGER* cache = Services().textureManager;
    // Each texture comes off the frame before it is handed back to the texture manager. Copies do
    // the same for their share, which CopyTo registered with CopiedPointer.
    for (rm::Texture* texture : frameTextures) {
        if (!texture)
            continue;
        if (animationFrame)
            animationFrame->DeleteVisual(texture);
        if (cache)
            cache->DestoyTexture(texture);
    }
    frameTextures.clear();
    if (animationFrame && animationFrame->GetParent())
        animationFrame->GetParent()->DeleteChild(animationFrame);
    rm::SafeRelease(animationFrame);
    // This is the same pointer as animationFrame, so it must not outlive the release above.
    frame = nullptr;
}

void DecalAnimation::Init(const char* baseName, int count, const float* sizes, float fps, uint8_t loopFlag)
{
    frameCount = count < 0 ? 0 : count;
    loop = loopFlag;
    currentFrame = 0;
    framePeriod = 1.0f / fps;
    running = 0;
    std::snprintf(name, sizeof(name), "(Decal) %s", baseName ? baseName : "");
    TrackObjectName(name);
    tracked = true;
    if (!animationFrame)
        animationFrame = rm::Frame::Create(nullptr);
    frameTextures.assign(static_cast<size_t>(frameCount), nullptr);
    frameSizes.assign(static_cast<size_t>(frameCount), 1.0f);
    for (int i = 0; sizes && i < frameCount; ++i)
        frameSizes[i] = sizes[i];
    RMTEXTUREMANAGER* cache = Services().textureManager;
    for (int i = 0; i < frameCount; ++i) {
        char bitmap[128];
        // File numbers start at 1, so index 0 of a base name xExplo loads xExplo1.bmp. A bitmap
        // that fails to load leaves a null entry, which shows nothing but still takes up its
        // period.
        std::snprintf(bitmap, sizeof(bitmap), "%s%d.bmp", baseName ? baseName : "", i + 1);
        int width = 0, height = 0;
        rm::Texture* texture = nullptr;
        if (!cache || !cache->LoadTextureWithSize(bitmap, &texture, &width, &height))
            continue;
        texture->SetDecalOrigin(width / 2, height / 2);
        float size = sizes ? sizes[i] : 1.0f;
        texture->SetDecalSize(size, size);
        texture->SetDecalTransparency(true);
        frameTextures[i] = texture;
    }
    frame = animationFrame;
}

// Frames beyond count keep the sizes they had. A running decal takes its new size at once, the
// others when a frame is next attached.
void DecalAnimation::SetSizes(const float* sizes, int count)
{
    frameSizes.resize(static_cast<size_t>(frameCount), 1.0f);
    for (int i = 0; sizes && i < frameCount && i < count; ++i)
        frameSizes[i] = sizes[i];
    if (running && currentFrame >= 0 && currentFrame < frameCount && animationFrame)
        animationFrame->SetDecalSize(frameSizes[currentFrame], frameSizes[currentFrame]);
}

void DecalAnimation::CopyTo(DecalAnimation* copy)
{
    if (!copy)
        return;
    if (!copy->animationFrame)
        copy->animationFrame = rm::Frame::Create(nullptr);
    copy->frameCount = frameCount;
    std::snprintf(copy->name, sizeof(copy->name), "%s", name);
    TrackObjectName(copy->name);
    copy->tracked = true;
    copy->loop = loop;
    copy->currentFrame = currentFrame;
    copy->framePeriod = framePeriod;
    copy->running = running;
    // Overwriting the list would lose textures that the copy has yet to hand back, so the target
    // must be empty.
    if (!copy->frameTextures.empty()) {
        platform::FatalError("Exiting DecalAnimation.cpp");
    }
    copy->frameTextures = frameTextures;
    copy->frameSizes = frameSizes;
    RMTEXTUREMANAGER* cache = Services().textureManager;
    // One registration per texture matches the one DestoyTexture call the copy's destructor makes
    // for it.
    for (rm::Texture* texture : copy->frameTextures) {
        if (texture && cache)
            cache->CopiedPointer(texture);
    }
    copy->frame = copy->animationFrame;
}

void DecalAnimation::Attach(int index)
{
    if (index >= 0 && index < frameCount && frameTextures[index] && animationFrame) {
        // The size is set on this decal's own frame, not on the shared texture, which is how
        // copies can differ in size.
        if (static_cast<size_t>(index) < frameSizes.size())
            animationFrame->SetDecalSize(frameSizes[index], frameSizes[index]);
        animationFrame->AddVisual(frameTextures[index]);
    }
}

void DecalAnimation::Detach(int index)
{
    if (index >= 0 && index < frameCount && frameTextures[index] && animationFrame)
        animationFrame->DeleteVisual(frameTextures[index]);
}

// A negative start frame is a delay: nothing is attached until Update has counted up to 0. With a
// period of 0.2, starting at -3 shows frame 0 after 0.6 seconds.
void DecalAnimation::Start(int startFrame)
{
    if (running)
        return;
    currentFrame = startFrame;
    frameTimer = 0.0f;
    running = 1;
    if (startFrame >= 0)
        Attach(startFrame);
}

void DecalAnimation::Stop()
{
    if (!running)
        return;
    running = 0;
    if (currentFrame >= 0)
        Detach(currentFrame);
}

void DecalAnimation::Update(float frameTime)
{
    if (!running || !inScene)
        return;
    frameTimer += frameTime;
    // At most one frame passes per call. With a period of 0.2, a step of 0.5 leaves 0.3 on the
    // timer, and the next call advances again.
    if (frameTimer >= framePeriod) {
        if (currentFrame >= 0)
            Detach(currentFrame);
        ++currentFrame;
        if (currentFrame >= frameCount) {
            currentFrame = 0;
            // The last texture is already detached here, so a run that ends leaves nothing on the
            // frame.
            if (!loop) {
                running = 0;
                return;
            }
        }
        frameTimer -= framePeriod;
        if (currentFrame < 0)
            return;
        if (visible)
            Attach(currentFrame);
    }
    SCENE* scene = Services().scene;
    if (animationFrame && animationFrame->GetParent())
        animationFrame->SetPosition(scene ? scene->decalFrame : animationFrame->GetParent(), decalPosition);
    position = decalPosition;
}
