#pragma once
// An animated billboard: a numbered series of textures shown one at a time,
// always facing the camera, each frame with its own size, at a fixed rate,
// looping or stopping after the last. Copies share their template's textures
// but keep sizes of their own, so one copy's sizes never change another's.

#include "platform/rm/Texture.h"
#include "scene/SCENEOBJECT.h"

#include <cstdint>
#include <vector>

class DecalAnimation : public SCENEOBJECT {
public:
    DecalAnimation();
    DecalAnimation(const char* baseName, int frameCount, const float* sizes, float framesPerSecond, uint8_t loop);
    ~DecalAnimation() override;

    void Init(const char* baseName, int frameCount, const float* sizes, float framesPerSecond, uint8_t loop);
    // Sizes of this decal's frames only.
    void SetSizes(const float* sizes, int count);
    // Seconds a non-looping run lasts from frame 0.
    float RunTime() const { return static_cast<float>(frameCount) * framePeriod; }
    void CopyTo(DecalAnimation* copy);
    void Start(int frame);
    void Stop();
    void Update(float frameTime);

    int32_t frameCount = 0;
    int32_t currentFrame = 0;
    float frameTimer = 0.0f;
    float framePeriod = 0.0f;
    uint8_t loop = 0;
    char name[103] = "DECAL_UNINIT";
    rm::Frame* animationFrame = nullptr;
    std::vector<rm::Texture*> frameTextures;
    std::vector<float> frameSizes;
    uint8_t running = 0;
    Vec3 decalPosition;

private:
    void Attach(int frame);
    void Detach(int frame);
    bool tracked = false;
};
