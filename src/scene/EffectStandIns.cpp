#include "scene/EffectStandIns.h"

#include "scene/SCENE.h"
#include "scene/SceneServices.h"

#include <algorithm>
#include <vector>

namespace standin {

namespace {

template <class T> std::vector<T*>& List()
{
    static std::vector<T*> list;
    return list;
}

template <class T> void Unlink(T* object)
{
    auto& list = List<T>();
    list.erase(std::remove(list.begin(), list.end(), object), list.end());
}

template <class T> void DeleteAll()
{
    while (!List<T>().empty())
        delete List<T>().back();
}

// A frame of its own lets the scene file the object; it holds no visual.
void MakeEmptyFrame(SCENEOBJECT& object, int32_t kind)
{
    object.kind = kind;
    object.frame = rm::Frame::Create(nullptr);
}

void ReleaseFrame(SCENEOBJECT& object)
{
    if (object.frame && object.frame->GetParent())
        object.frame->GetParent()->DeleteChild(object.frame);
    rm::SafeRelease(object.frame);
}

} // namespace

MOON::MOON()
{
    List<MOON>().push_back(this);
}

MOON::~MOON()
{
    Unlink(this);
}

void DeleteAllMoons()
{
    DeleteAll<MOON>();
}

int MoonCount()
{
    return static_cast<int>(List<MOON>().size());
}

OCEAN::OCEAN(float scale)
    : scale(scale)
{
    MakeEmptyFrame(*this, kOcean);
}

OCEAN::~OCEAN()
{
    ReleaseFrame(*this);
}

SKY::SKY()
{
    MakeEmptyFrame(*this, kSky);
}

SKY::~SKY()
{
    ReleaseFrame(*this);
}

void UpdateOceanGrid(float)
{
}

void DestroyOceanGrid()
{
}

RUNNINGLIGHT::RUNNINGLIGHT()
{
    MakeEmptyFrame(*this, kDecal);
}

RUNNINGLIGHT::~RUNNINGLIGHT()
{
    ReleaseFrame(*this);
}

void RUNNINGLIGHT::Show(bool show)
{
    shown = show;
    if (show)
        GetScene()->AddObject(this);
    else
        GetScene()->RemoveObject(this);
}

} // namespace standin
