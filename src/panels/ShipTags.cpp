#include "panels/ShipTags.h"

#include "battleview/Tags.h"
#include "ships/Ship.h"

namespace panels {

namespace {

// The ship's tag with its images composed from the ship as it is now; null for a ship without a slot.
TAG* ComposedTag(const Ship* ship)
{
    if (!ship)
        return nullptr;
    // Tags are display state kept beside the ships; composing one changes nothing of the battle.
    TAG* tag = TagOf(const_cast<Ship&>(*ship));
    if (tag)
        tag->Update(*ship);
    return tag;
}

} // namespace

void BltTag(const Ship* ship, platform::Surface& dest, int x, int y, int image)
{
    if (TAG* tag = ComposedTag(ship))
        tag->BltTag(dest, x, y, image);
}

void BltBigTagStrip(const Ship* ship, platform::Surface& dest, int x, int y)
{
    TAG* tag = ComposedTag(ship);
    if (!tag)
        return;
    if (!tag->big.IsValid())
        return;
    const Rect strip { 0, 0, kTagBigWidth, 35 };
    dest.BltFast(x, y, tag->big, &strip, 0);
}

} // namespace panels
