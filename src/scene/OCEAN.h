#pragma once
// The sea: a flat textured plane that stays under the camera, moved in whole
// texture tiles so its texture keeps still on the water, and the swell grid,
// 31 x 31 cells of 100 m whose heights follow a field of wave phases and the
// weather, hung in the scene's wave frame while the swell preference is on.

#include "platform/rm/Mesh.h"
#include "platform/rm/Texture.h"
#include "scene/SCENEOBJECT.h"

#include <cstdint>

class OCEAN : public SCENEOBJECT {
public:
    // World size of one repeat of the sea texture, in metres.
    static constexpr float kTileMetres = 240.0f;

    explicit OCEAN(float parameter);
    ~OCEAN() override;

    // Rebuilds the plane textured or plainly coloured (the ocean-texture preference).
    void SetOcean(uint8_t textured);
    // Keeps the plane under the viewport's camera.
    void Update();
    void Update(const Vec3& camera);
    void SetStormy(int flag);

    uint8_t textured = 1;
    float oceanParameter = 1.0f;
    float halfSize = 0.0f;
    rm::Frame* oceanFrame = nullptr;
    rm::Mesh* oceanMesh = nullptr;
    rm::Texture* seaTexture = nullptr;
    rm::Texture* stormTexture = nullptr;
    int32_t stormy = 0;
    int32_t previousStormy = 0;
    float tileSize = kTileMetres;

private:
    void BuildOcean(float half, uint8_t withTexture);
};

// Half the plane's side for a view distance; never less than one tile.
float OceanHalfSize(float viewDistance);

// The swell preference ("O_Gameseaswells"); the options set it, on by default.
void SetSeaSwells(bool on);
bool SeaSwellsOn();

// The battle step: builds the grid when the preference is on (and a texture cache exists),
// recentres it on the camera, advances the phases unless paused and rewrites the heights
// from the scenario's weather level. Destroys it when the preference is off.
void UpdateOceanGrid(float dt, bool paused, int weatherLevel);
void DestroyOceanGrid();
bool OceanGridBuilt();
// Tests and the frame read these: the grid frame and mesh, and the height a grid point has now.
rm::Frame* OceanGridFrame();
rm::Mesh* OceanGridMesh();
float OceanGridPointHeight(int a, int b);
// The phase of entry e (0..1088), degrees; tests set phases to probe the lookup.
float& OceanGridPhase(int e);
// Recentres the grid on a camera position (the step does it with the viewport's camera).
void RecenterOceanGrid(const Vec3& camera);
