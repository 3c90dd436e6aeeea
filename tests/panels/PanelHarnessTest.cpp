// The panel harness as a program: presses reach the panel's commands, the
// orders it prints follow, a picture is written, and drawing alone leaves the
// battle's checksum where the battle left it.

#include "support/TestSupport.h"

#include <gtest/gtest.h>
#include <string>

namespace {

class PanelHarness : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string bytes;
        if (!testsupport::ReadFile(testsupport::GamedataPath("DemoThalassomachia.cat"), bytes))
            GTEST_SKIP() << "the generated data set is not built";
        // Loading inflates beside the file: each run reads its own copy.
        ASSERT_TRUE(testsupport::ReadFile(testsupport::FixturePath("panels/night.sav"), bytes));
        ASSERT_TRUE(testsupport::WriteFile(dir.File("night.sav"), bytes));
    }
    std::string Run(const std::string& arguments, int* status)
    {
        return testsupport::RunCommand(testsupport::BinPath("panelharness") + " " + testsupport::GamedataPath("")
                + " --load " + dir.File("night.sav") + " " + arguments + " 2>&1",
            status);
    }
    static std::string Checksum(const std::string& out)
    {
        const size_t at = out.find("checksum: ");
        return at == std::string::npos ? "" : out.substr(at, 18);
    }
    testsupport::ScratchDir dir;
};

TEST_F(PanelHarness, PressesBecomeOrdersAndPicturesChangeNothing)
{
    int status = -1;
    const std::string still = Run("--ship 4 --panel 7 --out " + dir.File("page.bmp"), &status);
    EXPECT_EQ(status, 0) << still;
    std::string bmp;
    EXPECT_TRUE(testsupport::ReadFile(dir.File("page.bmp"), bmp));
    EXPECT_EQ(bmp.substr(0, 2), "BM");
    const std::string drawn = Run("--ship 4 --allships 2", &status);
    EXPECT_EQ(status, 0) << drawn;
    EXPECT_FALSE(Checksum(still).empty());
    EXPECT_EQ(Checksum(still), Checksum(drawn));

    const std::string ordered = Run("--ship 4 --panel 2 --click 20,380 --click 460,420", &status);
    EXPECT_EQ(status, 0) << ordered;
    EXPECT_NE(ordered.find("click: 20,380 command 245"), std::string::npos) << ordered;
    EXPECT_NE(ordered.find("click: 460,420 command 251"), std::string::npos) << ordered;
    // AP, automatic ammunition off, hold fire on every ship of the division.
    EXPECT_NE(ordered.find("\"ATLANTA\" main 1/0/0"), std::string::npos) << ordered;
    EXPECT_NE(ordered.find("\"JUNEAU\" main 1/0/0"), std::string::npos) << ordered;
}

TEST_F(PanelHarness, RefusesWhatItCannotDo)
{
    int status = -1;
    Run("--ship 4", &status);
    EXPECT_NE(status, 0);
    Run("--ship 13 --panel 1", &status);
    EXPECT_NE(status, 0);
    Run("--ship 4 --panel 11", &status);
    EXPECT_NE(status, 0);
    Run("--ship 4 --panel 1 --click 12", &status);
    EXPECT_NE(status, 0);
}

} // namespace
