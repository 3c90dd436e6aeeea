#pragma once
// SDL scancodes to the game's key codes and back.

#include <SDL.h>
#include <cstdint>

namespace platform::detail {

uint8_t KeyCodeFromScancode(SDL_Scancode scancode);
SDL_Scancode ScancodeFromKeyCode(uint8_t code);

} // namespace platform::detail
