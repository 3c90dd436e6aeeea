/*
 * Reads a binary model file into a flat list of parts that form a tree. Load fetches the bytes and
 * Parse walks them node by node: a header, then its materials, vertices and faces, with its
 * children following depth first. Counts and indices are checked against the file before they are
 * used, and a failure goes through Fail, which empties the result. Parents therefore stand before
 * their children in the list, which OffsetFromRoot relies on when it climbs. BuildVertexTable
 * turns a part's per-corner texture coordinates into per-vertex ones, and Parse runs it as a last
 * check on each part.
 */
#include "scene/Z3dFile.h"

#include "platform/Files.h"
#include "platform/Log.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstring>
#include <unordered_map>
#include <utility>

static_assert(std::endian::native == std::endian::little, "file records are read in place");

namespace {

// Hands out records only while they lie wholly inside the buffer.
class ByteReader {
public:
    ByteReader(const uint8_t* data, size_t size)
        : data(data)
        , size(size)
    {
    }
    size_t Offset() const { return offset; }
    size_t Left() const { return size - offset; }
    template <typename T> bool Read(T& out)
    {
        // offset moves only after this test passes, so it cannot go beyond size and Left cannot
        // wrap around.
        if (Left() < sizeof(T)) {
            return false;
        }
        // Copied rather than cast, since a record may start at any offset, aligned or not. T has
        // to match the file's layout byte for byte.
        std::memcpy(&out, data + offset, sizeof(T));
        offset += sizeof(T);
        return true;
    }

private:
    const uint8_t* data;
    size_t size;
    size_t offset = 0;
};

// A fixed text field holds its terminator; returns false when it does not.
bool FixedText(const char* field, size_t length, std::string& out)
{
    const void* end = std::memchr(field, '\0', length);
    if (!end) {
        return false;
    }
    out.assign(field, static_cast<const char*>(end) - field);
    return true;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        char a = text[i];
        char b = prefix[i];
        if (a >= 'a' && a <= 'z') {
            a = static_cast<char>(a - 'a' + 'A');
        }
        if (b >= 'a' && b <= 'z') {
            b = static_cast<char>(b - 'a' + 'A');
        }
        if (a != b) {
            return false;
        }
    }
    return true;
}

struct TableKey {
    uint32_t bits[5];
    // Compares bits, not float values: 0.0 and -0.0 are different keys, and a NaN equals itself.
    // The hash works on the same bits, so equal keys hash alike.
    bool operator==(const TableKey& other) const { return std::memcmp(bits, other.bits, sizeof(bits)) == 0; }
};

struct TableKeyHash {
    size_t operator()(const TableKey& key) const
    {
        uint64_t h = 1469598103934665603ull;
        for (uint32_t b : key.bits) {
            h = (h ^ b) * 1099511628211ull;
        }
        return static_cast<size_t>(h);
    }
};

TableKey KeyOf(const Z3dTableVertex& v)
{
    return TableKey { { std::bit_cast<uint32_t>(v.x), std::bit_cast<uint32_t>(v.y), std::bit_cast<uint32_t>(v.z),
        std::bit_cast<uint32_t>(v.u), std::bit_cast<uint32_t>(v.v) } };
}

// Cannot come from a file: a 16-bit value over 4095 stays within about -8 to 8.
constexpr float unsetCoordinate = -255.0f;

} // namespace

// Says whether a four-cornered damage plate needs its second and fourth corners exchanged. The
// prefix matches in any case, but the letters at the end must be capitals. A name ending in _T
// also needs P or S fifth from the end: "DamageP12_T" passes, while "Damage_T" has an "a" there
// and does not.
bool Z3dFile::SwapsPlateCorners(std::string_view name, size_t vertexCount)
{
    if (vertexCount != 4 || !StartsWithNoCase(name, "Damage")) {
        return false;
    }
    size_t length = name.size();
    if (length <= 4 || name[length - 2] != '_') {
        return false;
    }
    char last = name[length - 1];
    if (last == 'L' || last == 'R' || last == 'B') {
        return true;
    }
    return last == 'T' && (name[length - 5] == 'P' || name[length - 5] == 'S');
}

// Replaces the last four characters, taken to be the extension, and adds the variant for the hull
// and guns alone. "hull01.tga" for part "Hull" gives "HULL01_2.BMP" with variant 2 and
// "HULL01.BMP" with -1.
std::string Z3dFile::TextureFileName(std::string_view materialTexture, std::string_view partName, int variant)
{
    std::string name(materialTexture);
    for (char& c : name) {
        if (c >= 'a' && c <= 'z') {
            c = static_cast<char>(c - 'a' + 'A');
        }
    }
    // Names shorter than an extension are refused when the file is read.
    name.erase(name.size() >= 4 ? name.size() - 4 : 0);
    if (variant != -1 && (partName == "Hull" || StartsWithNoCase(partName, "Gun"))) {
        return name + "_" + std::to_string(variant) + ".BMP";
    }
    return name + ".BMP";
}

float Z3dFile::MeshTexCoord(int16_t stored)
{
    // Coordinates at the very edges are moved inwards: 4095 becomes 0.995 and 0 becomes 0.005.
    // BuildVertexTable divides without this shift, so its values differ from these near the edges.
    float value = static_cast<float>(stored) / 4095.0f;
    if (value >= 0.995f) {
        value -= 0.005f;
    }
    if (value <= 0.005f) {
        value += 0.005f;
    }
    return value;
}

// Gives each distinct pair of position and texture coordinates one table entry, and each face
// corner the index of its entry. The table opens with one entry per vertex, in order; the first
// corner to use a vertex fills in its coordinates, and a later corner that differs gets an entry
// at the end. The corner indices must already be within part.vertices, which Parse checks
// beforehand.
bool Z3dFile::BuildVertexTable(
    const Z3dPart& part, std::vector<Z3dTableVertex>& table, std::vector<uint32_t>& cornerEntries)
{
    const size_t limit = part.vertices.size() * 4;
    table.clear();
    cornerEntries.clear();
    table.reserve(part.vertices.size());
    cornerEntries.reserve(part.faces.size() * 3);
    for (const Vec3& p : part.vertices) {
        table.push_back({ p.x, p.y, p.z, unsetCoordinate, unsetCoordinate });
    }
    // The search for the first equal entry, kept as a map to its lowest index.
    std::unordered_map<TableKey, uint32_t, TableKeyHash> firstEntry;
    auto remember = [&firstEntry](const Z3dTableVertex& v, uint32_t index) {
        auto [it, added] = firstEntry.emplace(KeyOf(v), index);
        if (!added && index < it->second) {
            // Entries are not filled in index order. If vertex 5 is filled first and vertex 2
            // later gets the same values, the key moves from 5 to 2; corners already assigned keep
            // 5.
            it->second = index;
        }
    };
    for (const Z3dFace& face : part.faces) {
        for (int k = 0; k < 3; ++k) {
            const uint16_t vertex = face.corner[k];
            const float u = static_cast<float>(face.uv[k * 2]) / 4095.0f;
            const float v = static_cast<float>(face.uv[k * 2 + 1]) / 4095.0f;
            Z3dTableVertex& own = table[vertex];
            if (own.u == unsetCoordinate || own.v == unsetCoordinate) {
                if (own.u == unsetCoordinate) {
                    own.u = u;
                }
                if (own.v == unsetCoordinate) {
                    own.v = v;
                }
                remember(own, vertex);
            }
            // A copy is needed because push_back below may move the table and leave own dangling.
            // The search can also land on another vertex's entry, when two vertices share a place
            // and coordinates.
            Z3dTableVertex wanted { own.x, own.y, own.z, u, v };
            auto found = firstEntry.find(KeyOf(wanted));
            if (found != firstEntry.end()) {
                cornerEntries.push_back(found->second);
                continue;
            }
            // Tested just before an entry is added, so a table of exactly four times the vertices
            // still passes: 4 vertices may become 16 entries.
            if (table.size() >= limit) {
                return false;
            }
            const uint32_t index = static_cast<uint32_t>(table.size());
            table.push_back(wanted);
            remember(wanted, index);
            cornerEntries.push_back(index);
        }
    }
    return true;
}

bool Z3dFile::Fail(std::string text)
{
    // The message is complete before parts is cleared, so callers may build it from a part's name.
    // A failed parse leaves no parts or bounds behind.
    error = source + ": " + text;
    platform::DebugPrintf("Z3dFile::Parse() - %s\n", error.c_str());
    parts.clear();
    bounds = Z3dBox {};
    return false;
}

bool Z3dFile::Load(std::string_view gamePath)
{
    parts.clear();
    bounds = Z3dBox {};
    error.clear();
    std::vector<uint8_t> bytes;
    bool opened = false;
    // opened tells a file that could not be opened from one that failed while being read.
    if (!platform::ReadWholeFile(gamePath, bytes, &opened)) {
        error = (opened ? "read error in " : "Cant Open File: ") + std::string(gamePath);
        platform::DebugPrintf("Z3dFile::Load() - %s\n", error.c_str());
        return false;
    }
    return Parse(bytes.data(), bytes.size(), gamePath);
}

bool Z3dFile::Parse(const uint8_t* data, size_t size, std::string_view sourceName)
{
    parts.clear();
    bounds = Z3dBox {};
    error.clear();
    source = std::string(sourceName);
    if (size == 0) {
        return Fail("empty file, no node");
    }
    ByteReader reader(data, size);
    // Parts whose children are still to come, with how many remain.
    std::vector<std::pair<int, int>> open;
    while (true) {
        // Looped because one node can complete several levels: when the last child of a last child
        // is read, both owners are closed.
        while (!open.empty() && open.back().second == 0) {
            open.pop_back();
        }
        // Ending here is valid only between nodes with no children owed. If bytes remain while
        // open is empty, the next node starts another tree.
        if (reader.Left() == 0) {
            if (!open.empty()) {
                const Z3dPart& owner = parts[static_cast<size_t>(open.back().first)];
                return Fail("file ends before the last " + std::to_string(open.back().second) + " children of part \""
                    + owner.nodeName + "\"");
            }
            break;
        }
        const int index = static_cast<int>(parts.size());
        const std::string where = "node " + std::to_string(index) + " at offset " + std::to_string(reader.Offset());
        // Checked before the header is read, so the list cannot grow past maxParts however long
        // the file is.
        if (index >= maxParts) {
            return Fail(where + ": more than " + std::to_string(maxParts) + " parts");
        }
        Z3dNodeHeader header;
        if (!reader.Read(header)) {
            return Fail(where + ": " + std::to_string(reader.Left()) + " bytes left, a node header needs 52");
        }
        Z3dPart part;
        if (!FixedText(header.name, sizeof(header.name), part.nodeName)) {
            return Fail(where + ": node name is not terminated within 32 bytes");
        }
        const std::string label = where + " (\"" + part.nodeName + "\")";
        if (StartsWithNoCase(part.nodeName, "Dummy_")) {
            part.isDummy = true;
            // Six is the length of the prefix: "Dummy_Mast" is found as "Mast", while nodeName
            // keeps the full text for messages.
            part.name = part.nodeName.substr(6);
        } else {
            part.name = part.nodeName;
        }
        if (!open.empty()) {
            part.parent = open.back().first;
            // The owner is charged for this child now, and the node's own children are put on the
            // stack after it, which gives the depth-first order.
            open.back().second -= 1;
        }
        part.childCount = header.childCount;
        // The file holds thousandths: 1500 becomes 1.5.
        part.position = { header.x * 0.001f, header.y * 0.001f, header.z * 0.001f };

        // Room only for what the rest of the file can hold, whatever the header claims.
        part.materials.resize(std::min<size_t>(header.materialCount, reader.Left() / sizeof(Z3dMaterialRecord)));
        for (uint16_t m = 0; m < header.materialCount; ++m) {
            Z3dMaterialRecord record;
            if (!reader.Read(record)) {
                return Fail(label + ": material " + std::to_string(m) + " of " + std::to_string(header.materialCount)
                    + " runs past the end of the file");
            }
            // m is within the vector: the resize counted the whole records left, and a successful
            // read means this was one of them. The vertices and faces below rest on the same rule.
            Z3dMaterial& material = part.materials[m];
            if (!FixedText(record.texture, sizeof(record.texture), material.texture)) {
                return Fail(
                    label + ": texture name of material " + std::to_string(m) + " is not terminated within 20 bytes");
            }
            // TextureFileName cuts four characters off, so a shorter name has nothing usable. An
            // empty name is let through.
            if (!material.texture.empty() && material.texture.size() < 4) {
                return Fail(label + ": texture name \"" + material.texture + "\" of material " + std::to_string(m)
                    + " is shorter than its extension");
            }
            material.red = record.red;
            material.green = record.green;
            material.blue = record.blue;
        }

        part.vertices.resize(std::min<size_t>(header.vertexCount, reader.Left() / sizeof(Z3dVertexRecord)));
        for (uint16_t v = 0; v < header.vertexCount; ++v) {
            Z3dVertexRecord record;
            if (!reader.Read(record)) {
                return Fail(label + ": vertex " + std::to_string(v) + " of " + std::to_string(header.vertexCount)
                    + " runs past the end of the file");
            }
            part.vertices[v] = { record.x * 0.001f, record.y * 0.001f, record.z * 0.001f };
        }
        // Done before the faces are read, and their indices are not adjusted, so a face naming
        // corner 1 now gets the point stored as corner 3. The order round the plate is reversed.
        if (SwapsPlateCorners(part.name, part.vertices.size())) {
            std::swap(part.vertices[1], part.vertices[3]);
        }

        part.faces.resize(std::min<size_t>(header.faceCount, reader.Left() / sizeof(Z3dFaceRecord)));
        for (uint16_t f = 0; f < header.faceCount; ++f) {
            Z3dFaceRecord record;
            if (!reader.Read(record)) {
                return Fail(label + ": face " + std::to_string(f) + " of " + std::to_string(header.faceCount)
                    + " runs past the end of the file");
            }
            const uint16_t corners[3] = { record.a, record.b, record.c };
            for (int k = 0; k < 3; ++k) {
                // BuildVertexTable indexes the table with these values unchecked, so a bad one has
                // to stop here.
                if (corners[k] >= header.vertexCount) {
                    return Fail(label + ": face " + std::to_string(f) + " refers to vertex "
                        + std::to_string(corners[k]) + " of " + std::to_string(header.vertexCount));
                }
            }
            // It follows that a part without materials cannot have faces.
            if (record.material >= header.materialCount) {
                return Fail(label + ": face " + std::to_string(f) + " refers to material "
                    + std::to_string(record.material) + " of " + std::to_string(header.materialCount));
            }
            Z3dFace& face = part.faces[f];
            std::memcpy(face.corner, corners, sizeof(corners));
            face.material = record.material;
            std::memcpy(face.uv, record.uv, sizeof(face.uv));
        }

        std::vector<Z3dTableVertex> table;
        std::vector<uint32_t> cornerEntries;
        // The table itself is thrown away. The call proves that a part which is kept can be split
        // within the limit, so building its table again from the same data will succeed.
        if (!BuildVertexTable(part, table, cornerEntries)) {
            return Fail(label + ": texture coordinates split its " + std::to_string(header.vertexCount)
                + " vertices into more than four times as many");
        }

        // The box covers the vertices as stored, without adding part.position. The first vertex
        // sets both corners, so the box does not stretch to the origin by accident.
        for (const Vec3& p : part.vertices) {
            if (bounds.empty) {
                bounds.least = p;
                bounds.greatest = p;
                bounds.empty = false;
                continue;
            }
            bounds.least
                = { std::min(bounds.least.x, p.x), std::min(bounds.least.y, p.y), std::min(bounds.least.z, p.z) };
            bounds.greatest = { std::max(bounds.greatest.x, p.x), std::max(bounds.greatest.y, p.y),
                std::max(bounds.greatest.z, p.z) };
        }

        parts.push_back(std::move(part));
        // part has been moved from, so the count is taken from the header. index is the place the
        // part has just taken in the list.
        if (header.childCount > 0) {
            open.emplace_back(index, header.childCount);
        }
    }
    return true;
}

// Exact, case-sensitive match on the name without its dummy prefix. The first in file order wins
// when names repeat, and -1 means none.
int Z3dFile::FindPart(std::string_view name) const
{
    for (size_t i = 0; i < parts.size(); ++i) {
        if (parts[i].name == name) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

Vec3 Z3dFile::OffsetFromRoot(int index) const
{
    Vec3 sum;
    // Adds the part's own position and those of its ancestors, root included: a part at x = 1
    // under a root at x = 2 gives 3. It ends because a parent's index is lower than its child's;
    // an index outside the list adds nothing.
    while (index >= 0 && index < PartCount()) {
        const Z3dPart& part = parts[static_cast<size_t>(index)];
        sum = { sum.x + part.position.x, sum.y + part.position.y, sum.z + part.position.z };
        index = part.parent;
    }
    return sum;
}
