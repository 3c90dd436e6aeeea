#include "battle/ServiceStandIns.h"

#include "base/SavedSections.h"
#include "battle/GameWorld.h"
#include "platform/Log.h"

#include <cstring>

namespace standin {

MULTIPLAYER* multiplayerSession = nullptr;

bool CAMERA::WriteSaved(FILE* file) const
{
    uint8_t record[kSavedRecordSize] = {};
    return PutBytes(file, record, sizeof record);
}

bool CAMERA::ReadSaved(SectionReader& in)
{
    if (!in.Skip(kSavedRecordSize))
        return in.Refuse("the camera record is cut short");
    return true;
}

CAMERA* GetCamera()
{
    static CAMERA camera;
    return &camera;
}

void Record_Sighting(const ::Ship*)
{
}
void SetTagRadarSymbol(::Ship*, bool)
{
}

void ClearTickerMessages()
{
}

void Init_Ship_List()
{
}

bool ReadOptionsFile()
{
    return false;
}

void ApplyOptions()
{
}
} // namespace standin
