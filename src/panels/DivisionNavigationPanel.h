#pragma once
// The division navigation panel (id 1): plots the next turn leg of the
// selected ship's division (direction, angle, column or simultaneous turn,
// emergency turn, back into line), executes or cancels it, sets the ordered
// speed, switches evasive steering and opens the smoke and lights selections.
// It shows the plotted turn on a compass relative to the lead ship's heading,
// the formation turning, a speed gauge and a small plot of the ships around.
// Everything shown is read from the division each frame; every command
// writes to it.

#include "engine/Menu.h"
#include "platform/Surface.h"
#include "platform/Types.h"

#include <cstdint>

class Ship;

namespace panels {

class DivisionNavigationPanel {
public:
    void Load();
    // Loads the part bitmaps unless the plot icons are loaded already.
    void LoadParts();
    void Release();
    // Graphics, text, then the three state signs.
    void Draw(platform::Surface& dest, Ship* selected);
    void DrawGraphics(platform::Surface& dest, Ship* selected);
    void DrawText(platform::Surface& dest, Ship* selected);
    void HandleMouse(int32_t id, int32_t value, Ship* selected);
    // A click that hit no control while this panel is open: the turn angle from the compass.
    void HandlePlotClick(int x, int y, Ship* selected);
    // The plot box around the viewing ship; the icons drawn.
    int DrawPlot(platform::Surface& dest, const Ship* viewer);

    // At most one is set: the ship popup lists the division's ships for smoke or lights.
    uint8_t smokeSelection = 0;
    uint8_t lightsSelection = 0;

    enum Part : int {
        AbreastCW,
        AbreastCCW,
        LineCW,
        LineCCW,
        ConvoyCW,
        ConvoyCCW,
        LineCWPlot,
        LineCCWPlot,
        AbreastCWPlot,
        AbreastCCWPlot,
        PlotCWNormal,
        PlotCCWNormal,
        PlotCWHard,
        PlotCCWHard,
        Locked,
        PlayX,
        NoTransmit,
        SideArrows,
        EmergencyTurn,
        GetBackInLine,
        GetBackInLineBright,
        StrategyInLine,
        StrategyInLineBright,
        StrategyTogether,
        StrategyTogetherBright,
        SmokeOn,
        RunningLightsOn,
        EvasiveSteeringOn,
        DotGreen,
        DotRed,
        DotInline,
        Sign1,
        Sign2,
        Sign3,
        SpeedMax,
        SpeedTarget,
        SpeedCurrent,
        ShipDots,
        PartCount
    };
    bool PartsLoaded() const { return parts[ShipDots] && parts[ShipDots]->HasSurface(); }

private:
    void Blit(platform::Surface& dest, Part part) const;
    void BlitKeyed(platform::Surface& dest, Part part, const Rect& dst) const;
    Point PartSize(Part part) const;

    MenuItem* parts[PartCount] = {};
};

DivisionNavigationPanel& TheDivisionNavigationPanel();

// What the compass shows for a lead heading L, an ordered heading O, the turn direction
// (0 clockwise, 1 counter-clockwise) and the formation heading, by compass point.
struct CompassMarks {
    bool green[36] = {}; // the clockwise arc
    bool red[36] = {}; // the counter-clockwise arc
    bool inLine[36] = {}; // the formation's line and its reverse
    int cardinalPoint[4] = { -1, -1, -1, -1 }; // north, east, south, west; -1 when left out
    bool currentSign = false; // Sign2 at point 0
    int orderedPoint = 0; // Sign3
};
CompassMarks ComputeCompassMarks(float lead, float ordered, int direction, float formationHeading);

// Point i of the compass: the heading 10i degrees clockwise from the lead ship's, as a
// rectangle whose two corners are both that point.
Rect GetNavigationPanelPoint(int index);
// The speed gauge's point of a speed in knots.
Point GetSpeedGaugePoint(float knots);
// The speed a click on the dial orders in knots, 1 to 40; false off the gauge line.
bool SpeedDialKnots(int x, int y, float& knots);

} // namespace panels
