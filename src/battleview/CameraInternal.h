#pragma once
// What the camera's files share beyond Camera.h.

#include "platform/rm/RmMath.h"

class Ship;

using rm::Length;
using rm::operator+;
using rm::operator-;
using rm::operator*;

// Seconds since the battle began, for the salvo and firing memory of the event camera.
extern float cameraEventClock;

// The selected ship of the player's side while it is active, else null.
Ship* SelectedActiveShip();
// The ship at the player's selected index, whether or not it is active.
Ship* SelectedShipSlot();
// The detection level at which the player's side knows the ship; 0 for none.
int DetectionLevel(const Ship* ship);
