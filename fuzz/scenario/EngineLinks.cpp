// The fuzz build links no display: the engine object and its error box are
// reduced to what the battle state touches.

#include "engine/Engine3D.h"
#include "engine/ErrorScreen.h"
#include "engine/Input.h"
#include "engine/VKTLIB.h"
#include "platform/Log.h"

VKTLIB::VKTLIB() = default;
VKTLIB::~VKTLIB() = default;
INPUT::~INPUT() = default;
Engine3D::~Engine3D() = default;

void VKTLIB::SetViewport(int left, int top, int right, int bottom)
{
    requestedView = Rect { left, top, right, bottom };
}

ErrorScreen::ErrorScreen() = default;

void ErrorScreen::ShowMessage(const char* text)
{
    platform::DebugOutput(text ? text : "");
}

void VKTLIB::ResetScene()
{
}

bool IsGeneralPopupOpen()
{
    return false;
}
