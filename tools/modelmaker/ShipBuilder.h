#pragma once
// Builds the part tree of a ship model from its description. All three
// levels of detail share one tree of the same parts in the same order, so
// a part index means the same part at every level; the lower levels carry
// coarser meshes and leave the small or hidden parts empty.

#include "Description.h"
#include "Geometry.h"

#include <memory>

std::unique_ptr<ModelNode> BuildShip(const ClassDesc& desc, int lod);
// The most faces a ship model may hold at each level of detail, and the count of a tree.
int ShipFaceBudget(int lod);
int CountFaces(const ModelNode& root);

// The other models of the data set.
std::unique_ptr<ModelNode> BuildSky();
std::unique_ptr<ModelNode> BuildDestroyedTurret();
std::unique_ptr<D3dMeshNode> BuildSearchlightBeam();
