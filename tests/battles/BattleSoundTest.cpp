// Sound is display: a battle played with the sound system live (on OpenAL
// Soft's null output, with its upkeep thread) is the battle played silent.

#include "BattleRuns.h"
#include "engine/Sounds.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

using namespace battleruns;

namespace {

TEST(BattleSound, GoldenBattlesAreTheSameWithSoundOnOrOff)
{
    if (!GamedataBuilt())
        GTEST_SKIP() << "the generated data set is not built";
    for (int i = 0; i < kGoldenBattleCount; ++i) {
        const GoldenBattle& battle = kGoldenBattles[i];
        if (battle.accelerate)
            continue; // run to the end, the battle plays no sound at all
        std::string silent = RunInProcess(battle, 0.1);
        ASSERT_NE(silent.find("checksum: "), std::string::npos) << battle.name;
        int before = 0;
        {
            InGamedata here;
            ASSERT_TRUE(here.ok);
            ASSERT_TRUE(InitSound(true)) << "OpenAL Soft's null output did not open";
            before = platform::sound::Sounds().LastSerial();
        }
        std::string heard = RunInProcess(battle, 0.1);
        int made = platform::sound::Sounds().LastSerial() - before;
        ShutdownSound();
        EXPECT_EQ(silent, heard) << battle.name << ": " << FirstDifference(silent, heard);
        EXPECT_GT(made, 0) << battle.name << " played no sound";
    }
}

} // namespace
