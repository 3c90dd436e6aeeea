#pragma once
// Mesh builder: vertices (with their texture coordinates), normals and faces
// that name a vertex and a normal per corner, with a colour and texture per
// face. CreateMesh turns it into a Mesh, one group per texture.
// Faces are front faces when their corners run clockwise as seen by the viewer.

#include "platform/rm/Mesh.h"

#include <vector>

namespace rm {

class MeshBuilder : public Object {
public:
    static MeshBuilder* Create();

    void Reserve(int vertexCount, int normalCount, int faceCount);
    int AddVertex(const Vec3& position);
    int AddNormal(const Vec3& normal);
    bool SetTextureCoordinates(int vertex, float u, float v);
    bool GetTextureCoordinates(int vertex, float& u, float& v) const;
    int VertexCount() const { return static_cast<int>(positions.size()); }
    int FaceCount() const { return static_cast<int>(faces.size()); }

    // A new face without corners; returns its index.
    int AddFace();
    // Adds a corner to a face; false when an index is out of range.
    bool AddFaceCorner(int face, int vertex, int normal);
    // Sets the coordinates of the face's corner'th vertex (they belong to the vertex, shared by every face using it).
    bool SetFaceTextureCoordinates(int face, int corner, float u, float v);
    bool SetFaceColor(int face, uint32_t argb);
    bool SetFaceTexture(int face, Texture* texture);

    // Whole-builder settings: a texture for every face, a colour for every face.
    void SetTexture(Texture* texture);
    void SetColor(uint32_t argb);
    void SetPerspective(bool on) { perspective = on; }
    void SetQuality(Quality q) { quality = q; }
    // Replaces the normals: each corner gets the mean normal of the faces at its position whose
    // normals lie within creaseRadians of its own face's normal.
    void GenerateNormals(float creaseRadians);
    void Scale(float sx, float sy, float sz);
    bool GetBox(Vec3& least, Vec3& greatest) const;

    // A new mesh of the builder's faces: one group per texture, in order of first use.
    Mesh* CreateMesh() const;

private:
    MeshBuilder() = default;
    ~MeshBuilder() override;

    struct Corner {
        int vertex;
        int normal;
    };
    struct Face {
        std::vector<Corner> corners;
        uint32_t color = 0xFFFFFFFF;
        Texture* texture = nullptr;
    };
    Vec3 FaceNormal(const Face& face) const;

    std::vector<Vec3> positions;
    std::vector<float> us, vs;
    std::vector<Vec3> normals;
    std::vector<Face> faces;
    Quality quality;
    bool perspective = false;
};

} // namespace rm
