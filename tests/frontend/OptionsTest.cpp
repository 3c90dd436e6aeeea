// The options file, ApplyOptions and the realism bits, on the shipped page records.

#include "frontend/Options.h"

#include "battle/GameWorld.h"
#include "support/TestSupport.h"

#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

using namespace options;

// Fixture for tests that change the option pages and read or write Options.dat. The file name is
// relative, so each test works in a scratch directory of its own, and the page records are global,
// so they are reset before and after each test.
class OptionsFileTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The working directory belongs to the whole process; the old one is kept so that TearDown
        // can leave the scratch directory before it is destroyed.
        oldCwd = std::filesystem::current_path();
        std::filesystem::current_path(scratch.Path());
        ResetOptionsToDefaults();
    }
    void TearDown() override
    {
        ResetOptionsToDefaults();
        // Drops hooks whose lambdas refer to a test's local variables.
        SetOptionsHooks({});
        std::filesystem::current_path(oldCwd);
    }

    // Formats whatever the controls hold now, so it gives the default file only when called right
    // after a reset.
    static std::vector<uint8_t> ShippedFile() { return FormatOptionsFile(CaptureOptions(), CurrentOptionsLayout()); }
    void WriteBytes(const std::vector<uint8_t>& bytes)
    {
        // A failed assertion returns from this helper alone; the calling test carries on. Building
        // the string from iterators keeps zero bytes.
        ASSERT_TRUE(testsupport::WriteFile("Options.dat", std::string(bytes.begin(), bytes.end())));
    }
    static void PutInt(std::vector<uint8_t>& bytes, size_t at, int32_t value)
    {
        // Writes the low byte first: 41 becomes 29 00 00 00 in hex, and -1 becomes four FF bytes.
        // The caller must make sure that four bytes exist from at onwards.
        for (int i = 0; i < 4; ++i)
            bytes[at + i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
    }
    // Offset of control c of screen s in a file of every screen.
    static size_t ControlAt(int s, int c)
    {
        const OptionsLayout layout = CurrentOptionsLayout();
        // The header is followed by a four-byte screen count, then for each screen a four-byte
        // control count and its records. With the 50-byte header the screen count is at 50, the
        // first control count at 54 and the first record at 58. Subtracting 4 from a screen's
        // control 0 therefore gives its control count.
        size_t at = kOptionsHeaderSize + 4;
        for (int i = 0; i < s; ++i)
            at += 4 + kOptionsRecordSize * layout.controlCount[i];
        return at + 4 + kOptionsRecordSize * c;
    }
    static bool SameControls(const OptionsImage& a, const OptionsImage& b)
    {
        // Compares states and parameter words of the controls in the layout. The screen count and
        // unused slots of the image play no part.
        const OptionsLayout layout = CurrentOptionsLayout();
        for (int s = 0; s < kOptionScreens; ++s) {
            for (int c = 0; c < layout.controlCount[s]; ++c) {
                if (a.controls[s][c].state != b.controls[s][c].state
                    || std::memcmp(a.controls[s][c].params, b.controls[s][c].params, sizeof a.controls[s][c].params))
                    return false;
            }
        }
        return true;
    }

    testsupport::ScratchDir scratch;
    std::filesystem::path oldCwd;
};

TEST_F(OptionsFileTest, WithoutAFileTheDefaultsAreApplied)
{
    // False means that no file was accepted, not that nothing happened: the current controls are
    // still applied, as the checks below show.
    EXPECT_FALSE(ReadOptionsFile());
    const OptionSettings& o = AppliedOptions();
    EXPECT_EQ(o.oceanTextureOn, 1);
    EXPECT_EQ(o.skyTextureOn, 1);
    EXPECT_EQ(o.smokestacksOn, 0);
    EXPECT_EQ(o.seaSwellsOn, 0);
    EXPECT_EQ(o.rollingShipsOn, 0);
    EXPECT_EQ(o.messagesShown, 1);
    EXPECT_EQ(o.autoSaveInterval, 0);
    EXPECT_EQ(o.autoIdTags, 1);
    EXPECT_FLOAT_EQ(o.effectsVolume, 0.95f);
    EXPECT_FLOAT_EQ(o.voiceVolume, 0.95f);
    EXPECT_FLOAT_EQ(o.musicVolume, 0.70f);
    // Bit n stands for control n + 1 of the realism page. 0x7A has bits 1, 3, 4, 5 and 6 set, so
    // controls 2, 4, 5, 6 and 7 are on.
    EXPECT_EQ(GetRealismBits(), 0x7Au);
    // Restricted visibility, ammunition, dud torpedoes and national characteristics are the realistic defaults.
    EXPECT_EQ(World().restrictedVisibility, 1);
    EXPECT_EQ(World().restrictedAmmunition, 1);
    EXPECT_EQ(World().dudTorpedoes, 1);
    EXPECT_EQ(World().nationalCharacteristics, 1);
    EXPECT_EQ(World().mistakenManeuvers, 0);
    EXPECT_EQ(World().autosaveInterval, 0);
    EXPECT_EQ(World().gameMessageText, 1);
}

TEST_F(OptionsFileTest, EveryStateAndWordSurvivesAWriteAndARead)
{
    const OptionsLayout layout = CurrentOptionsLayout();
    // Runs on across screens, so that no two controls are given the same pattern of ordinary
    // words.
    int n = 0;
    for (int s = 0; s < kOptionScreens; ++s) {
        for (int c = 0; c < layout.controlCount[s]; ++c, ++n) {
            ScreenElement& e = OptionsScreen(s).elements[c];
            // Stays within 0 and the count less one. With three states, n = 0 gives 2, n = 4 gives
            // 1, and a control with one state gets 0.
            e.state = layout.stateCount[s][c] - 1 - n % layout.stateCount[s][c];
            for (int w = 0; w < 8; ++w) {
                // A set bit marks a word that belongs to the page and is not taken from a file, so
                // a changed value there would not come back.
                if (layout.fixedWords[s][c] & (1u << w))
                    continue;
                // A volume must lie within -100 and 100 or the file is refused, hence 64 and -37.
                // Other words show their place: control 12, word 3 gets 12003, so a swapped or
                // shifted word is noticed.
                e.handlerData[w] = layout.isVolume[s][c] && w == 0 ? (n % 2 ? -37 : 64) : 1000 * n + w;
            }
        }
    }
    const OptionsImage written = CaptureOptions();
    ASSERT_TRUE(WriteOptionsFile());
    EXPECT_EQ(std::filesystem::file_size("Options.dat"), 2794u);
    // Without this reset the controls would still hold the written values and the comparison would
    // pass even if the read did nothing.
    ResetOptionsToDefaults();
    ASSERT_TRUE(ReadOptionsFile());
    EXPECT_TRUE(SameControls(CaptureOptions(), written));
}

TEST_F(OptionsFileTest, AutoSaveIntervalsAndTransitionsFollowTheirControls)
{
    Screen& game = OptionsScreen(kGamePage);
    // Control 7 switches automatic saving on and control 9 picks the interval. Both are needed,
    // because with control 7 off the interval is 0 whatever control 9 says.
    game.elements[7].state = 1;
    // The steps are not even: state 3 means 20 minutes, but state 4 means 30, not 25.
    const int minutes[5] = { 5, 10, 15, 20, 30 };
    for (int state = 0; state < 5; ++state) {
        game.elements[9].state = state;
        ApplyOptions();
        EXPECT_EQ(AppliedOptions().autoSaveInterval, minutes[state]) << "interval state " << state;
        EXPECT_EQ(World().autosaveInterval, minutes[state]);
    }
    game.elements[7].state = 0;
    // Control 9 is still at state 4 here, yet the applied interval must drop to 0.
    ApplyOptions();
    EXPECT_EQ(AppliedOptions().autoSaveInterval, 0);

    const struct {
        int state;
        int fluid, immediate;
    } transitions[] = { { 0, 1, 0 }, { 1, 0, 1 }, { 2, 0, 0 } };
    for (const auto& t : transitions) {
        OptionsScreen(kCameraPage).elements[5].state = t.state;
        ApplyOptions();
        EXPECT_EQ(AppliedOptions().fluidTransitions, t.fluid) << "state " << t.state;
        EXPECT_EQ(AppliedOptions().immediateTransitions, t.immediate) << "state " << t.state;
    }
    // The automatic ID tags follow their control.
    OptionsScreen(kCameraPage).elements[1].state = 0;
    ApplyOptions();
    EXPECT_EQ(AppliedOptions().autoIdTags, 0);
}

TEST_F(OptionsFileTest, StoringBackGivesTheSameControls)
{
    OptionsScreen(kGamePage).elements[7].state = 1;
    OptionsScreen(kGamePage).elements[9].state = 3;
    OptionsScreen(kCameraPage).elements[5].state = 1;
    OptionsScreen(kAutoCameraPage).elements[9].state = 0;
    OptionsScreen(kRealismPage).elements[4].state = 0;
    OptionsScreen(kAudioPage).elements[2].handlerData[0] = -40;
    // Applying goes from controls to settings, and storing below goes the other way. The reset in
    // between must change the controls but leave the applied settings, since these are the source
    // for the store.
    ApplyOptions();
    const OptionsImage before = CaptureOptions();
    ResetOptionsToDefaults();
    // This is the one control set again by hand; the other changed controls have to come back from
    // the applied settings.
    OptionsScreen(kGamePage).elements[7].state = 1;
    StoreOptionsInScreens();
    EXPECT_TRUE(SameControls(CaptureOptions(), before));
}

TEST_F(OptionsFileTest, AFileOfThreeScreensRestoresThoseThree)
{
    OptionsScreen(kCameraPage).elements[3].state = 0;
    OptionsScreen(kRealismPage).elements[1].state = 1;
    OptionsImage image = CaptureOptions();
    // The file then ends after screens 0 to 2, which include the camera page but not the realism
    // page.
    image.screenCount = 3;
    WriteBytes(FormatOptionsFile(image, CurrentOptionsLayout()));
    ResetOptionsToDefaults();
    EXPECT_TRUE(ReadOptionsFile());
    EXPECT_EQ(OptionsScreen(kCameraPage).elements[3].state, 0);
    // The realism change was left out of the file, so the control keeps its default from the
    // reset.
    EXPECT_EQ(OptionsScreen(kRealismPage).elements[1].state, 0);
}

TEST_F(OptionsFileTest, ABadFileChangesNoControl)
{
    const std::vector<uint8_t> good = ShippedFile();
    struct Case {
        const char* what;
        size_t at;
        int32_t value;
    };
    // Each row overwrites one four-byte integer in a good file. A record starts with its state,
    // and its parameter words start 20 bytes in, which is where a slider keeps its volume. Many
    // values are just past a limit, such as 41 controls or a volume of 101.
    const Case cases[] = {
        { "screen count 0", 50, 0 },
        { "screen count 7", 50, 7 },
        { "base screen's control count", 54, 5 },
        { "Game page's control count above 40", ControlAt(1, 0) - 4, 41 },
        { "an ocean texture state of 2", ControlAt(1, 1), 2 },
        { "a negative state", ControlAt(2, 5), -1 },
        { "an interval state of 5", ControlAt(1, 9), 5 },
        { "a preset state of 4", ControlAt(4, 10), 4 },
        { "a picture's state of 1", ControlAt(0, 0), 1 },
        { "an effects volume of 101", ControlAt(5, 1) + 20, 101 },
        { "a music volume of -101", ControlAt(5, 3) + 20, -101 },
        { "an effects volume far out", ControlAt(5, 1) + 20, 2000000000 },
        { "the end marker", good.size() - 16, 0x20646e58 },
    };
    for (const Case& c : cases) {
        ResetOptionsToDefaults();
        // Moves one control off its default, so the checks can tell controls left alone from
        // controls reset. The last check also shows that a refused file still leads to the current
        // controls being applied.
        OptionsScreen(kGamePage).elements[3].state = 1;
        const OptionsImage before = CaptureOptions();
        // Starts from the good bytes each time, so that a refusal is due to this one change.
        std::vector<uint8_t> bad = good;
        PutInt(bad, c.at, c.value);
        WriteBytes(bad);
        EXPECT_FALSE(ReadOptionsFile()) << c.what;
        EXPECT_TRUE(SameControls(CaptureOptions(), before)) << c.what;
        EXPECT_EQ(AppliedOptions().smokestacksOn, 1) << c.what;
    }
    // The version 14 header, a longer file and every shorter one are refused the same way.
    std::vector<std::vector<uint8_t>> others;
    std::vector<uint8_t> old = good;
    old[36] = '4';
    others.push_back(old);
    std::vector<uint8_t> longer = good;
    longer.push_back(0);
    others.push_back(longer);
    // The lengths are an empty file, one byte short of the header, one byte short of the end of
    // the screen count, half a file and a file lacking its last byte.
    for (size_t length : { size_t { 0 }, size_t { 49 }, size_t { 53 }, good.size() / 2, good.size() - 1 })
        others.emplace_back(good.begin(), good.begin() + static_cast<long>(length));
    for (const std::vector<uint8_t>& bytes : others) {
        ResetOptionsToDefaults();
        OptionsScreen(kGamePage).elements[3].state = 1;
        const OptionsImage before = CaptureOptions();
        WriteBytes(bytes);
        EXPECT_FALSE(ReadOptionsFile()) << "a file of " << bytes.size() << " bytes";
        EXPECT_TRUE(SameControls(CaptureOptions(), before)) << "a file of " << bytes.size() << " bytes";
    }
    const OptionsLayout layout = CurrentOptionsLayout();
    // Tries each cut in memory through the parser, without touching the disk. The full length is
    // left out because it would be accepted.
    for (size_t length = 0; length < good.size(); ++length) {
        OptionsImage image = CaptureOptions();
        std::string fault;
        EXPECT_FALSE(ParseOptionsFile(good.data(), length, layout, image, fault)) << "cut to " << length << " bytes";
    }
}

TEST_F(OptionsFileTest, TheAudioPageKeepsItsLinksWhateverTheFileSays)
{
    // Links are numbers of controls on the same page: slider 1 names mute button 5, and button 5
    // and knob 8 name slider 1. The file must be accepted with its volume while the altered links
    // are ignored.
    std::vector<uint8_t> bytes = ShippedFile();
    PutInt(bytes, ControlAt(5, 1) + 20 + 4, 1); // drag flag
    PutInt(bytes, ControlAt(5, 1) + 20 + 8, 39); // mute button
    PutInt(bytes, ControlAt(5, 5) + 20, -7); // the mute button's slider
    PutInt(bytes, ControlAt(5, 8) + 20, 12); // the knob's slider
    PutInt(bytes, ControlAt(5, 1) + 20, 40); // the volume itself is taken
    WriteBytes(bytes);
    ASSERT_TRUE(ReadOptionsFile());
    const Screen& audio = OptionsScreen(kAudioPage);
    EXPECT_EQ(audio.elements[1].handlerData[0], 40);
    EXPECT_EQ(audio.elements[1].handlerData[1], 0);
    EXPECT_EQ(audio.elements[1].handlerData[2], 5);
    EXPECT_EQ(audio.elements[5].handlerData[0], 1);
    EXPECT_EQ(audio.elements[8].handlerData[0], 1);
}

TEST_F(OptionsFileTest, AFailedWriteLeavesTheOldFile)
{
    ASSERT_TRUE(WriteOptionsFile());
    std::string before;
    ASSERT_TRUE(testsupport::ReadFile("Options.dat", before));
    // A directory takes the name that the new file would be written under, which makes the write
    // fail. The entry inside it keeps a plain remove from clearing the way.
    std::filesystem::create_directory("Options.dat.new");
    std::filesystem::create_directory("Options.dat.new/x");
    // Makes the new contents differ from the old, so an overwritten file would show in the
    // comparison.
    OptionsScreen(kGamePage).elements[3].state = 1;
    EXPECT_FALSE(WriteOptionsFile());
    std::string after;
    ASSERT_TRUE(testsupport::ReadFile("Options.dat", after));
    EXPECT_EQ(after, before);
}

TEST_F(OptionsFileTest, RealismBitsTravelBetweenHostAndJoiner)
{
    EXPECT_EQ(GetRealismBits(), 0x7Au);
    SetRealismBits(0x1FF);
    for (int c = 1; c <= 9; ++c)
        EXPECT_EQ(OptionsScreen(kRealismPage).elements[c].state, 1) << "control " << c;
    EXPECT_EQ(GetRealismBits(), 0x1FFu);

    int role = 1;
    std::vector<uint32_t> sent;
    OptionsHooks hooks;
    // The lambdas hold references, so assigning role later changes what the options code sees: 1
    // is the host, 2 a joiner.
    hooks.multiplayerRole = [&] { return role; };
    hooks.sendRealism = [&](uint32_t mask) { sent.push_back(mask); };
    SetOptionsHooks(hooks);
    SendRealismSettings();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], 0x1FFu);

    // The host ignores a received mask; a joiner stores it and keeps it in the file.
    const uint8_t message[8] = { 113, 0, 0, 0, 0x7A, 0, 0, 0 };
    // The first four bytes are the message type and the next four the mask, low byte first. True
    // means that the message was recognised, not that its mask was used.
    EXPECT_TRUE(ReceiveRealismMessage(message, sizeof message));
    EXPECT_EQ(GetRealismBits(), 0x1FFu);
    EXPECT_FALSE(std::filesystem::exists("Options.dat"));
    role = 2;
    EXPECT_TRUE(ReceiveRealismMessage(message, sizeof message));
    EXPECT_EQ(GetRealismBits(), 0x7Au);
    EXPECT_TRUE(std::filesystem::exists("Options.dat"));
    SendRealismSettings();
    // A joiner sends nothing, so the count stays at one.
    EXPECT_EQ(sent.size(), 1u);
    // Only the nine choices are taken: the joiner's preset selector (bit 9) and OK button (bit 10) stay its own.
    const uint8_t wide[8] = { 113, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF };
    EXPECT_TRUE(ReceiveRealismMessage(wide, sizeof wide));
    EXPECT_EQ(GetRealismBits(), 0x1FFu);
    SetRealismBits(0x200 | 0x7A);
    const uint8_t pagesOnly[8] = { 113, 0, 0, 0, 0x01, 0x04, 0, 0 };
    EXPECT_TRUE(ReceiveRealismMessage(pagesOnly, sizeof pagesOnly));
    // The mask received is 0x401. Bit 10 is dropped, bit 0 replaces the nine choices, and the
    // joiner's own bit 9 stays, giving 0x200 + 0x001.
    EXPECT_EQ(GetRealismBits(), 0x201u);
    // A host whose page shows a preset sends its nine choices only.
    role = 1;
    SetRealismBits(0x600 | 0x7A);
    SendRealismSettings();
    ASSERT_EQ(sent.size(), 2u);
    // 0x67A cut to the lowest nine bits is 0x7A.
    EXPECT_EQ(sent[1], 0x7Au);
    const uint8_t other[8] = { 112, 0, 0, 0, 0, 0, 0, 0 };
    EXPECT_FALSE(ReceiveRealismMessage(other, sizeof other));
    // The type is right here, but seven bytes cannot hold the whole mask.
    EXPECT_FALSE(ReceiveRealismMessage(message, 7));
}

} // namespace
