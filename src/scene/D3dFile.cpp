/*
 * Reads a binary model file into tables of mesh, frame and light nodes plus string tables, and
 * refuses it as a whole at the first inconsistency. Load fetches the bytes and hands them to
 * Parse, which calls ReadNode for each root; ReadNode recurses into the children with one shared
 * Reader, so records are consumed strictly in file order. Counts are tested against the bytes left
 * before memory is sized from them. Errors pass through Fail, which keeps the message and empties
 * the tables. The lookups at the end search the finished tables.
 */
#include "scene/D3dFile.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <strings.h>

static_assert(std::endian::native == std::endian::little, "file records are read in place");

// A cursor over bytes it does not own. offset stays at or below size, which keeps the subtraction
// in Left from wrapping, and a failed read or skip leaves it where it was.
struct D3dFile::Reader {
    const uint8_t* data;
    size_t size;
    size_t offset = 0;

    size_t Left() const { return size - offset; }
    template <typename T> bool Read(T& out)
    {
        if (Left() < sizeof(T)) {
            return false;
        }
        // Copying avoids an unaligned access, since text of odd length can leave the next record
        // at an odd offset.
        std::memcpy(&out, data + offset, sizeof(T));
        offset += sizeof(T);
        return true;
    }
    bool Skip(size_t count)
    {
        if (Left() < count) {
            return false;
        }
        offset += count;
        return true;
    }
};

namespace {

// Accepts a fixed-width field when it holds a terminator, and ignores the bytes after it. On
// failure out is left as it was.
bool FixedText(const char* field, size_t length, std::string& out)
{
    const void* end = std::memchr(field, '\0', length);
    if (!end) {
        return false;
    }
    out.assign(field, static_cast<const char*>(end) - field);
    return true;
}

Vec3 ToVec3(const D3dVector& v)
{
    return { v.x, v.y, v.z };
}

// Whether count records of recordSize bytes can still follow.
bool Fits(int32_t count, size_t recordSize, size_t left)
{
    // The sign is tested before the cast, as -1 would turn into a huge unsigned number. The
    // product is taken in 64 bits: 2147483647 records of 36 bytes would wrap in 32.
    return count >= 0 && static_cast<uint64_t>(count) * recordSize <= left;
}

int FindByName(const std::vector<D3dNode>& nodes, std::string_view name)
{
    for (size_t i = 0; i < nodes.size(); ++i) {
        // Equal sizes are required first, or a name that merely begins with the wanted one would
        // match. The given length is used because a string_view need not be terminated.
        if (nodes[i].name.size() == name.size() && strncasecmp(nodes[i].name.c_str(), name.data(), name.size()) == 0) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

// Used for error messages; the default covers both frame kinds.
const char* KindName(int32_t kind)
{
    switch (kind) {
    case d3dMesh:
        return "mesh";
    case d3dLight:
        return "light";
    case d3dBox:
        return "box";
    default:
        return "frame";
    }
}

} // namespace

// Leaves error and source alone, because Fail clears the tables after it has composed its message.
void D3dFile::Clear()
{
    meshNodes.clear();
    frameNodes.clear();
    lightNodes.clear();
    stringTables.clear();
    kind6Nodes.clear();
    least = greatest = Vec3 {};
    boundsEmpty = true;
}

// Returns false in all cases so that callers can write return Fail(...). Nodes read before the
// error are dropped, so a failed parse exposes no partial model.
bool D3dFile::Fail(std::string text)
{
    error = source + ": " + text;
    platform::DebugPrintf("D3dFile::Parse() - %s\n", error.c_str());
    Clear();
    return false;
}

bool D3dFile::Load(std::string_view gamePath)
{
    Clear();
    error.clear();
    std::vector<uint8_t> bytes;
    bool opened = false;
    // opened tells a file that could not be opened from one that failed while being read, and
    // picks the message. Here error is set directly, as source is not filled in until Parse.
    if (!platform::ReadWholeFile(gamePath, bytes, &opened)) {
        error = (opened ? "read error in " : "Cant Open File: ") + std::string(gamePath);
        platform::DebugPrintf("D3dFile::Load() - %s\n", error.c_str());
        return false;
    }
    return Parse(bytes.data(), bytes.size(), gamePath);
}

bool D3dFile::Parse(const uint8_t* data, size_t size, std::string_view sourceName)
{
    Clear();
    error.clear();
    source = std::string(sourceName);
    Reader reader { data, size };
    int32_t rootCount = 0;
    if (!reader.Read(rootCount)) {
        return Fail("file too short for its root count");
    }
    // A node takes at least its name and kind.
    if (!Fits(rootCount, 36, reader.Left())) {
        // The 36 bytes are 32 of name and 4 of kind, so a root count of 10 needs at least 360
        // bytes to follow.
        return Fail("root count " + std::to_string(rootCount) + " does not fit the file");
    }
    for (int32_t i = 0; i < rootCount; ++i) {
        if (!ReadNode(reader, -1, 0, 0)) {
            return false;
        }
    }
    // The roots must use up the file exactly; leftover bytes refuse it even though the nodes
    // themselves were read.
    if (reader.Left() != 0) {
        return Fail(std::to_string(reader.Left()) + " bytes after the last node");
    }
    // Bounds cover the first mesh of each mesh node, which exists because a mesh node needs an
    // item. The vertices are taken as stored, without adding the mesh position. The first vertex
    // seeds both corners, so a box away from the origin does not stretch to zero.
    for (const D3dNode& node : meshNodes) {
        for (const Vec3& p : node.meshes.front().vertices) {
            if (boundsEmpty) {
                least = greatest = p;
                boundsEmpty = false;
                continue;
            }
            least = { std::min(least.x, p.x), std::min(least.y, p.y), std::min(least.z, p.z) };
            greatest = { std::max(greatest.x, p.x), std::max(greatest.y, p.y), std::max(greatest.z, p.z) };
        }
    }
    return true;
}

// Reads one node and its subtree. A text block and then a string table may come before the real
// node, at most one of each and in that order; each is followed by a fresh name and kind that
// replace the earlier ones. A second text block, or one after the table, ends as an unknown kind.
bool D3dFile::ReadNode(Reader& reader, int parentIndex, int32_t parentKind, int depth)
{
    const std::string where = "node at offset " + std::to_string(reader.offset);
    // The limit bounds the recursion, so a file of deeply nested nodes ends in an error, not in an
    // exhausted stack.
    if (depth >= maxDepth) {
        return Fail(where + ": nodes nested deeper than " + std::to_string(maxDepth));
    }
    char nameField[32];
    int32_t kind = 0;
    std::string name;
    auto readNameAndKind = [&]() -> bool {
        if (!reader.Read(nameField) || !reader.Read(kind)) {
            return Fail(where + ": name and kind run past the end of the file");
        }
        if (!FixedText(nameField, sizeof(nameField), name)) {
            return Fail(where + ": node name is not terminated within 32 bytes");
        }
        return true;
    };
    if (!readNameAndKind()) {
        return false;
    }
    if (kind == d3dText) {
        int32_t length = 0;
        if (!reader.Read(length) || !Fits(length, 1, reader.Left())) {
            return Fail(where + ": text block of " + std::to_string(length) + " bytes does not fit the file");
        }
        // The text is stepped over and not kept.
        reader.Skip(static_cast<size_t>(length));
        if (!readNameAndKind()) {
            return false;
        }
    }
    if (kind == d3dStringTable) {
        if (static_cast<int>(stringTables.size()) >= maxStringTables) {
            return Fail(where + ": more than " + std::to_string(maxStringTables) + " string tables");
        }
        D3dStringTable table;
        // This is the index the next frame node will get. With three frames already read, a table
        // in front of a frame node stores 3, which is that node's own index.
        table.frameNodeIndex = static_cast<int>(frameNodes.size());
        int32_t rows = 0;
        // A row takes at least its 4-byte entry count, and an entry at least 8 bytes for key and
        // length. These minimums limit the resizes below to what the file could hold.
        if (!reader.Read(rows) || !Fits(rows, 4, reader.Left())) {
            return Fail(where + ": string table of " + std::to_string(rows) + " rows does not fit the file");
        }
        table.rows.resize(static_cast<size_t>(rows));
        for (auto& row : table.rows) {
            int32_t entries = 0;
            if (!reader.Read(entries) || !Fits(entries, 8, reader.Left())) {
                return Fail(
                    where + ": string table row of " + std::to_string(entries) + " entries does not fit the file");
            }
            row.resize(static_cast<size_t>(entries));
            for (D3dStringEntry& entry : row) {
                int32_t length = 0;
                if (!reader.Read(entry.key) || !reader.Read(length) || !Fits(length, 1, reader.Left())) {
                    return Fail(where + ": string of " + std::to_string(length) + " bytes does not fit the file");
                }
                const char* text = reinterpret_cast<const char*>(reader.data + reader.offset);
                // Texts are kept up to their terminator, as a C string would read them.
                entry.text.assign(text, strnlen(text, static_cast<size_t>(length)));
                // The full stored length is skipped even when the text ended earlier at a
                // terminator, or the next entry would be read from the wrong place.
                reader.Skip(static_cast<size_t>(length));
            }
        }
        stringTables.push_back(std::move(table));
        if (!readNameAndKind()) {
            return false;
        }
    }
    // An end marker adds no node and has no counts after its kind, but it still uses up one of the
    // parent's children or one of the roots.
    if (kind == d3dEnd) {
        return true;
    }
    if (kind != d3dMesh && kind != d3dLight && kind != d3dBox && kind != d3dFrame && kind != d3dFrame6) {
        return Fail(where + " (\"" + name + "\"): unknown kind " + std::to_string(kind));
    }
    const std::string label = where + " (\"" + name + "\")";
    int32_t childCount = 0;
    int32_t itemCount = 0;
    if (!reader.Read(childCount) || !reader.Read(itemCount)) {
        return Fail(label + ": child and item counts run past the end of the file");
    }
    if (!Fits(childCount, 36, reader.Left())) {
        return Fail(label + ": child count " + std::to_string(childCount) + " does not fit the file");
    }
    if (kind == d3dBox && childCount != 0) {
        return Fail(label + ": a box node cannot have children");
    }
    // Consumers take item 0 of mesh, light and frame nodes without looking, so an empty one is
    // refused here. A box may have none.
    if (kind != d3dBox && itemCount < 1) {
        return Fail(
            label + ": a " + KindName(kind) + " node needs at least one item, has " + std::to_string(itemCount));
    }
    // Indexed by kind, which is why unknown kinds are turned away first. A mesh item counts the 4
    // bytes skipped before its header; its materials, vertices and faces are checked once the
    // header is read.
    static constexpr size_t smallestItem[] = { 0, 4 + sizeof(D3dMeshHeader), sizeof(D3dLightRecord),
        sizeof(D3dBoxRecord), sizeof(D3dFrameRecord), 0, sizeof(D3dFrameRecord) };
    if (!Fits(itemCount, smallestItem[kind], reader.Left())) {
        return Fail(label + ": item count " + std::to_string(itemCount) + " does not fit the file");
    }

    D3dNode node;
    node.name = name;
    node.kind = kind;
    node.parentKind = parentKind;
    node.parentIndex = parentIndex;
    for (int32_t item = 0; item < itemCount; ++item) {
        const std::string itemLabel = label + ", item " + std::to_string(item);
        if (kind == d3dMesh) {
            D3dMeshHeader header;
            if (!reader.Skip(4) || !reader.Read(header)) {
                return Fail(itemLabel + ": mesh header runs past the end of the file");
            }
            // Each count is compared with the same remaining bytes, so together they can still ask
            // for too much; the checked reads below catch that. A vertex counts twice, for its
            // position and its normal.
            if (!Fits(header.materialCount, sizeof(D3dMaterialRecord), reader.Left())
                || !Fits(header.vertexCount, 2 * sizeof(D3dVector), reader.Left())
                || !Fits(header.faceCount, sizeof(D3dFaceRecord), reader.Left())) {
                return Fail(itemLabel + ": counts of " + std::to_string(header.materialCount) + " materials, "
                    + std::to_string(header.vertexCount) + " vertices and " + std::to_string(header.faceCount)
                    + " faces do not fit the file");
            }
            D3dMesh mesh;
            mesh.position = { header.x, header.y, header.z };
            mesh.materials.resize(static_cast<size_t>(header.materialCount));
            for (int32_t m = 0; m < header.materialCount; ++m) {
                D3dMaterialRecord record;
                if (!reader.Read(record)) {
                    return Fail(itemLabel + ": material " + std::to_string(m) + " runs past the end of the file");
                }
                D3dMaterial& material = mesh.materials[static_cast<size_t>(m)];
                if (!FixedText(record.texture, sizeof(record.texture), material.texture)) {
                    return Fail(itemLabel + ": texture name of material " + std::to_string(m)
                        + " is not terminated within 40 bytes");
                }
                material.red = record.red;
                material.green = record.green;
                material.blue = record.blue;
                material.transparency = record.transparency;
            }
            mesh.vertices.resize(static_cast<size_t>(header.vertexCount));
            mesh.normals.resize(static_cast<size_t>(header.vertexCount));
            // The file holds all positions first and then all normals, not pairs, so the order of
            // this list matters.
            for (auto* list : { &mesh.vertices, &mesh.normals }) {
                for (Vec3& v : *list) {
                    D3dVector record;
                    if (!reader.Read(record)) {
                        return Fail(itemLabel + ": vertices run past the end of the file");
                    }
                    v = ToVec3(record);
                }
            }
            mesh.faces.resize(static_cast<size_t>(header.faceCount));
            for (int32_t f = 0; f < header.faceCount; ++f) {
                D3dFaceRecord record;
                if (!reader.Read(record)) {
                    return Fail(itemLabel + ": face " + std::to_string(f) + " runs past the end of the file");
                }
                const int32_t corners[3] = { record.a, record.b, record.c };
                for (int32_t corner : corners) {
                    // Corners index both vertices and normals, and later code uses them unchecked.
                    // With 8 vertices, 0 to 7 pass and 8 is refused.
                    if (corner < 0 || corner >= header.vertexCount) {
                        return Fail(itemLabel + ": face " + std::to_string(f) + " refers to vertex "
                            + std::to_string(corner) + " of " + std::to_string(header.vertexCount));
                    }
                }
                // A mesh without materials can therefore have no faces.
                if (record.material < 0 || record.material >= header.materialCount) {
                    return Fail(itemLabel + ": face " + std::to_string(f) + " refers to material "
                        + std::to_string(record.material) + " of " + std::to_string(header.materialCount));
                }
                D3dFace& face = mesh.faces[static_cast<size_t>(f)];
                std::memcpy(face.corner, corners, sizeof(corners));
                face.material = record.material;
                std::memcpy(face.uv, record.uv, sizeof(face.uv));
            }
            node.meshes.push_back(std::move(mesh));
        } else if (kind == d3dLight) {
            D3dLightRecord record;
            if (!reader.Read(record)) {
                return Fail(itemLabel + ": light setting runs past the end of the file");
            }
            node.lights.push_back({ record.type, ToVec3(record.up), ToVec3(record.direction), ToVec3(record.position),
                ToVec3(record.colour) });
        } else if (kind == d3dBox) {
            // The box is read to move past it, and its contents are dropped.
            D3dBoxRecord record;
            if (!reader.Read(record)) {
                return Fail(itemLabel + ": box runs past the end of the file");
            }
        } else {
            D3dFrameRecord record;
            if (!reader.Read(record)) {
                return Fail(itemLabel + ": transform key runs past the end of the file");
            }
            node.keys.push_back({ ToVec3(record.up), ToVec3(record.direction), ToVec3(record.position) });
        }
    }

    if (kind == d3dBox) {
        return true;
    }
    // Both frame kinds share one table, so an index has a meaning just together with the kind of
    // its node.
    std::vector<D3dNode>& table = kind == d3dMesh ? meshNodes : kind == d3dLight ? lightNodes : frameNodes;
    if (static_cast<int>(table.size()) >= maxTableNodes) {
        return Fail(label + ": more than " + std::to_string(maxTableNodes) + " " + KindName(kind) + " nodes");
    }
    const int index = static_cast<int>(table.size());
    if (kind == d3dFrame6) {
        // Records the position in frameNodes, since the node is about to be stored there beside
        // the ordinary frames.
        kind6Nodes.push_back(index);
    }
    // The node is stored before its children are read, so a parent comes before its descendants
    // and its index is fixed. Children are given the index, not a reference, because adding nodes
    // can move the table's memory.
    table.push_back(std::move(node));
    for (int32_t child = 0; child < childCount; ++child) {
        if (!ReadNode(reader, index, kind, depth + 1)) {
            return false;
        }
    }
    return true;
}

int D3dFile::FindMeshNode(std::string_view name) const
{
    return FindByName(meshNodes, name);
}
int D3dFile::FindFrameNode(std::string_view name) const
{
    return FindByName(frameNodes, name);
}
int D3dFile::FindLightNode(std::string_view name) const
{
    return FindByName(lightNodes, name);
}

// Returns the first match in row order, or null for a bad table number or an absent key. The
// pointer refers to the table itself, so the next Load or Parse ends it. An empty text is still a
// match and is not null.
const std::string* D3dFile::FindString(int table, int32_t key) const
{
    if (table < 0 || table >= static_cast<int>(stringTables.size())) {
        return nullptr;
    }
    for (const auto& row : stringTables[static_cast<size_t>(table)].rows) {
        for (const D3dStringEntry& entry : row) {
            if (entry.key == key) {
                return &entry.text;
            }
        }
    }
    return nullptr;
}
