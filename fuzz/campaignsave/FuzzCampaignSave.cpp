// Campaign saves from anywhere (an edited file, a damaged disk) through the
// reader: the plain bytes straight in, and the same bytes stored as a save
// (plain header, deflated rest, a CRC made to fit) through the whole check. A
// campaign that loads then closes a turn. The tables and master list are the
// test fixture's.

#include "base/Compressor.h"
#include "base/Utilities.h"
#include "battle/GameWorld.h"
#include "campaign/Campaign.h"
#include "fuzz/BattleFuzzSetup.h"

#include <cstdlib>
#include <vector>

namespace {

void CheckLoaded()
{
    const CampaignState& cs = Campaign();
    if (cs.navies[0] < 0 || cs.navies[0] > 3 || cs.navies[1] < 0 || cs.navies[1] > 3 || cs.turn < 0
        || cs.turn > kScheduleEntries || cs.repairClass < 0 || cs.repairClass > 2 || cs.quotaMisses < 0)
        std::abort();
    for (const MasterShipTable& t : masterShipList) {
        for (int i = 0; i < t.count; ++i) {
            const MasterShip& s = t.ships[i];
            if (s.status < 0 || s.status > 4 || s.crewQuality < 2 || s.crewQuality > 5)
                std::abort();
        }
    }
    Campaign().campaignActive = 1;
    CountAvailableShips();
    EndCampaignTurn();
    Campaign().campaignActive = 0;
    WriteCampaignBytes("fuzz");
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    InitBattleFuzzing();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    SeedRandom(1);
    if (ReadCampaignBytes(data, size))
        CheckLoaded();
    if (size < static_cast<size_t>(kCampaignPlainHeader))
        return 0;

    std::vector<uint8_t> stored(data, data + kCampaignPlainHeader);
    const int body = static_cast<int>(size) - kCampaignPlainHeader;
    stored.resize(static_cast<size_t>(kCampaignPlainHeader + Compressor::PackedBound(body)));
    int packed = 0;
    if (compressor.CompressBuffer(data + kCampaignPlainHeader, body, stored.data() + kCampaignPlainHeader,
            Compressor::PackedBound(body), packed)
        != Compressor::kStreamEnd)
        return 0;
    stored.resize(static_cast<size_t>(kCampaignPlainHeader + packed));
    uint32_t crc = UpdateCrc(static_cast<int>(stored.size()), 0, stored.data());
    for (int i = 0; i < 4; ++i)
        stored.push_back(static_cast<uint8_t>(crc >> (8 * i)));
    if (ReadStoredCampaign(stored.data(), stored.size()))
        CheckLoaded();
    return 0;
}
