#pragma once
// The ship-model descriptions of data/models: one section per class, read
// line by line. Positions along the ship are fractions of the length from
// the bow (0) to the stern (1); heights are metres above the deck there.

#include <string>
#include <vector>

struct HullDesc {
    double length = 0, beam = 0, freeboard = 0, draught = 0;
    double sheer = -1; // rise of the deck at the bow; -1: a quarter of the freeboard
    double forecastleEnd = 0; // fraction where a raised forecastle ends, 0 for a flush deck
    double forecastleStep = 0; // its height above the main deck
    std::string bow = "raked"; // raked, clipper, straight
    std::string stern = "cruiser"; // cruiser, transom
    bool bulge = false; // torpedo bulges: the deck edge stands inside the widest beam
    std::string deck; // wood, steel or linoleum; empty: by navy and type
};

struct BlockDesc {
    double at = 0, length = 0, width = 0, height = 0, on = 0;
    int levels = 1;
    // Bridges only: block (stepped houses), tower, pagoda, open (a destroyer's
    // bridge with wings), tiered (a massive stepped front); empty: by type.
    std::string form;
};

struct FunnelDesc {
    double at = 0, length = 0, width = 0, height = 0, rake = 0;
    std::string shape = "oval"; // oval, round, trunk (two uptakes leaning into one)
    bool cap = false; // a cap plate standing over the top
};

struct MastDesc {
    double at = 0, height = 0;
    std::string kind = "pole"; // pole, tripod, cage, lattice
};

// Fittings placed by position along the ship; on= is the height above the deck.
struct FittingDesc {
    std::string kind; // catapult, crane, director
    double at = 0, on = 0;
    double offset = 0; // metres to port (negative: starboard)
    double angle = 0; // catapults: degrees from the centreline, 90 athwartships
    int planes = 0; // catapults: aircraft carried on it
    double size = 1; // directors: scale
};

// A gun mount: a main turret (letter) or a secondary mount (side letter and number).
struct MountDesc {
    std::string letter; // main: the turret letter; secondary: P, S, F or V
    int number = 0; // secondary mounts only, 1 to 10
    double at = 0, raise = 0, offset = -1;
    bool hasSideOffset = false; // offset given per mount, signed: + port, - starboard
    int guns = 1;
    int calibre = 0; // millimetres
    bool casemate = false;
    int line = 0;
};

struct TorpedoDesc {
    char side = 'C'; // P, S or C
    double at = 0, raise = 0, offset = -1;
    int tubes = 0;
    int line = 0;
};

struct SearchlightDesc {
    char side = 'P'; // P or S
    int number = 1;
    double at = 0, raise = 0, offset = -1;
};

struct ClassDesc {
    std::string key, navy, type;
    std::string file;
    int line = 0;
    bool hasHull = false;
    HullDesc hull;
    bool hasBridge = false;
    BlockDesc bridge;
    std::vector<BlockDesc> houses;
    std::vector<FunnelDesc> funnels;
    std::vector<MastDesc> masts;
    std::vector<MountDesc> mainTurrets;
    std::vector<MountDesc> secondaries;
    std::vector<TorpedoDesc> torpedoes;
    std::vector<SearchlightDesc> searchlights;
    std::vector<FittingDesc> fittings;
    std::string radar; // none, bedspring, mattress, dipole; empty: the navy's fit of 1942
};

// Reads one description file and appends its classes; false with
// "file:line: text" in error at the first fault.
bool ReadDescriptions(const std::string& path, std::vector<ClassDesc>& classes, std::string& error);

// The main-turret letters in slot order.
extern const char mainTurretLetters[21];
