#pragma once
// Speed limits of the sea state by ship type.

// Knots a ship of the type (0 BB .. 5 TR) can make at the sea state; states above 13 count as 13.
float SeaStateSpeedLimit(int seaState, int shipType);
