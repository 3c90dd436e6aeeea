#pragma once
// Paint of the hull sides and gun houses: one texture per navy, plus the
// eight camouflage schemes that the loader asks for as "<name>_1.BMP" to
// "<name>_8.BMP" when a ship has a texture variant.

#include <string>

constexpr int camouflageSchemes = 8;

// Texture file names the models use ("HULLKM.BMP", "GUNKM.BMP").
std::string HullTexture(const std::string& navy);
std::string GunTexture(const std::string& navy);
// Deck covering: "wood", "linoleum" or "steel" (steel takes the navy's deck paint).
std::string DeckTexture(const std::string& covering, const std::string& navy);
// Every deck texture name DeckTexture can give.
const char* const* DeckTextureNames(int& count);

// The hull texture's rows: v from the deck edge (0) to the waterline (1); the
// boot-topping band starts here.
constexpr double bootTopping = 0.9;

// Writes the plain and the camouflaged textures of every navy into the folder.
bool WriteCamouflage(const std::string& textureFolder, std::string& error);
