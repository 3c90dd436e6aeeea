/*
 * Holds the replaceable function that creates new part models, and computes the box over a whole
 * model from its parts. The maker sits in a function-local static, so it is set up on first use.
 */
#include "scene/PartModel.h"

#include <algorithm>

namespace {

PartModelMaker& CurrentMaker()
{
    static PartModelMaker maker = MakeHeadlessModel;
    return maker;
}

} // namespace

PartModel* MakePartModel()
{
    return CurrentMaker()();
}

void SetPartModelMaker(PartModelMaker maker)
{
    CurrentMaker() = maker ? maker : MakeHeadlessModel;
}

void PartModel::ClearPlacedBox()
{
    for (Vec3& c : placedBox)
        c = Vec3 {};
}

void PartModel::ComputePlacedBox()
{
    Vec3 lo { 0, 0, 0 }, hi { 0, 0, 0 };
    // Marks whether a part with a mesh has been seen. Without it the zero start would count as a
    // point: a single mesh from x = 5 to 8 would give a box from 0 to 8.
    bool any = false;
    for (int i = 0; i < PartCount(); ++i) {
        Vec3 meshLeast, meshGreatest;
        if (!PartMeshBounds(i, meshLeast, meshGreatest))
            continue;
        Vec3 offset = PartOffset(i);
        Vec3 a { meshLeast.x + offset.x, meshLeast.y + offset.y, meshLeast.z + offset.z };
        Vec3 b { meshGreatest.x + offset.x, meshGreatest.y + offset.y, meshGreatest.z + offset.z };
        if (!any) {
            lo = a;
            hi = b;
            any = true;
        } else {
            lo = { std::min(lo.x, a.x), std::min(lo.y, a.y), std::min(lo.z, a.z) };
            hi = { std::max(hi.x, b.x), std::max(hi.y, b.y), std::max(hi.z, b.z) };
        }
    }
    SetBoxCorners(placedBox, lo, hi);
}
