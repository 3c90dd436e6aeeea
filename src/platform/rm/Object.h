#pragma once
// Reference-counted base of every object of the 3D layer. A creator holds one
// reference; frames hold one on each child, visual and light they carry.

#include <cstdint>

namespace rm {

class Object {
public:
    Object() = default;
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    int AddRef() { return ++refCount; }
    // Gives one reference back; returns the count left (0: the object is gone).
    int Release()
    {
        int left = --refCount;
        if (left <= 0)
            delete this;
        return left < 0 ? 0 : left;
    }
    int RefCount() const { return refCount; }

protected:
    virtual ~Object() = default;

private:
    int refCount = 1;
};

// Releases and clears a pointer when it is set.
template <typename T> void SafeRelease(T*& object)
{
    if (object) {
        object->Release();
        object = nullptr;
    }
}

// What a frame can show: a mesh, a texture drawn as a decal, or a shadow.
class Visual : public Object {
public:
    enum class Kind { Mesh, Texture, Shadow };
    explicit Visual(Kind kind)
        : visualKind(kind)
    {
    }
    Kind VisualKind() const { return visualKind; }

private:
    Kind visualKind;
};

// GPU names of objects live in the objects themselves; when an object dies its
// names are queued here and freed by the GL back end with its context current.
namespace detail {
enum class GpuKind { Texture, Buffer };
void QueueGpuDelete(GpuKind kind, uint32_t name, uint32_t generation);
} // namespace detail

} // namespace rm
