#pragma once
// The column of water a shell or torpedo throws up where it strikes the sea:
// a flat mesh of 4 x 4 cells whose nine inner points shoot up and fall back.
// Splashes live in one list, stepped by the battle. A multiplayer battle's
// session batches this machine's splashes for the peer itself.

#include "platform/Types.h"
#include "platform/rm/Frame.h"
#include "platform/rm/Mesh.h"

#include <cstdint>

class Splash {
public:
    static constexpr int kVertices = 84;
    static constexpr int kFaces = 28;

    Splash();
    Splash(const Splash&) = delete;
    Splash& operator=(const Splash&) = delete;
    ~Splash();

    void LoadTexture();
    // Size 0.05 to 1.5 (outside: held to it).
    void Start(float size, const Vec3& point);
    void Update(float dt);

    float cellSize = 3.0f;
    float speed[kVertices] = {};
    uint8_t active = 0;
    rm::Mesh* mesh = nullptr;
    rm::Frame* frame = nullptr;
    rm::Vertex vertices[kVertices];
    Splash* next = nullptr;
    uint8_t finished = 0;
    // Seconds since the start: a splash that could not be built goes after a few seconds.
    float age = 0.0f;

    static Splash* head;
};

void UpdateSplashes(float dt);
void DestroyAllSplashes();
int SplashCount();
