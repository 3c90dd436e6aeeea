#pragma once
// A small box with a message and one to three choice buttons that any part of
// the program raises over whatever is on screen. The engine's flip draws it
// once per frame while it is open; the caller later asks which button was chosen.

#include "engine/Screen.h"

#include <cstdint>

constexpr int kPopupTextSize = 256;
constexpr int kPopupLineSize = 128;
constexpr int kPopupMaxButtons = 3;

struct GeneralPopupState {
    char texts[kPopupMaxButtons + 1][kPopupTextSize] = {};
    int32_t count = 0;
    bool open = false;
    int32_t result = -1;
    char lines[2][kPopupLineSize] = {};
};

extern GeneralPopupState generalPopup;
extern Screen generalPopupScreen;

// Registers the popup's record for the start-up check of every screen record.
void RegisterGeneralPopupScreen();

// Labels and message longer than 255 characters are cut; count is kept to 1..3.
void OpenGeneralPopup(int32_t count, const char* message, const char* const* labels, int32_t x, int32_t y);
void UpdateGeneralPopup();
int32_t GetGeneralPopupResult();
void CloseGeneralPopup();
bool IsGeneralPopupOpen();
int32_t GeneralPopupHandler(int32_t x, int32_t y, int32_t element, int32_t event);
void WrapPopupText(const char* message);
