// A gauge with known errors in front of the real vornel-sim, checked as found
// by the real vornel-cli from a points file, and the table computed from the
// medians the check file keeps, against a hand calculation; written, it
// passes as left.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cli/CliFixture.h"
#include "files/CalFile.h"
#include "files/CheckFile.h"
#include "model/unit/LinTable.h"
#include "model/adjust/TableAdjustment.h"
#include "support/CheckedChild.h"
#include "support/SampleRecords.h"

#ifndef VORNEL_CLI_PATH
#error "VORNEL_CLI_PATH must name the vornel-cli program"
#endif

namespace {

// 0, 40 and 100 bar at 225.0, 333.0 and 135.0 deg: 40 % of the 270 deg is 108 deg.
CalParams ThreePointTable() {
    CalParams p = FactoryRecord();
    ClearPointsFrom(p, 0);
    p.no_of_points = 3;
    const uint16_t pos[] = {2250, 3330, 1350};
    const int16_t reading[] = {0, 400, 1000};
    const uint16_t current[] = {512, 1331, 2560};
    for (int i = 0; i < 3; ++i) {
        p.point_pos[i] = pos[i];
        p.point_reading[i] = reading[i];
        p.point_current[i] = current[i];
    }
    SetText(p.units, "bar");
    return p;
}

}  // namespace

// The gauge puts 0 bar at 226.0 deg, 25 at 295.0, 50 at 1.5, 75 at 68.0 and
// 100 at 134.0. As found the unit reads 25 bar at 295.0 deg as 700 x 400 /
// 1080 = 259.3 -> 25.9 bar: 0.9 % off, a failed check. The new table: 0 bar on
// the 0 bar test point, 2260; 100 bar on the 100 bar one, 1340; 40 bar between
// 25 and 50 bar, where the pointer turned from 295.0 deg across 0 to 1.5 deg,
// 66.5 deg: 2950 + 15 / 25 x 665 = 2950 + 399 = 3349.
TEST(CliProgram, AGaugeWithErrorsFailsAsFoundTakesTheHandCalculatedTableAndPassesAsLeft) {
    CliTempDir dir;
    Sim sim({"--factory", "--gauge-error", "0:226.0,25:295.0,50:1.5,75:68.0,100:134.0", "--apply", "0"});
    const std::string table = dir.File("three.cal");
    ASSERT_EQ(SaveCalFile(table, ThreePointTable(), nullptr), CalFileResult::Ok);
    Child write(VORNEL_CLI_PATH, {"write", table, "--port", sim.Device()});
    ASSERT_EQ(write.Wait(), 0) << write.out << write.err;

    const std::string points = dir.File("points.csv");
    std::ofstream(points) << "target,reference\n0,0\n25,25\n50,50\n75,75\n100,100\n";
    const std::string saved = dir.File("as-found.json");
    Child cli(VORNEL_CLI_PATH,
              {"check", "--points-file", points, "--settle", "0.3s", "-o", saved, "--port", sim.Device()});
    // Each reference applied once the point before it is taken.
    const char* const next[] = {"25", "50", "75", "100"};
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(cli.WaitForOutput(std::to_string(i + 1) + "/5 ", COMMAND_MS)) << cli.out << cli.err;
        ASSERT_TRUE(sim.CommandUntil(std::string("apply ") + next[i], "ok apply")) << sim.out;
    }
    EXPECT_EQ(cli.Wait(), 12) << cli.out << cli.err;
    EXPECT_NE(cli.out.find("check as found: FAIL"), std::string::npos) << cli.out;

    CheckRecord check;
    std::string error;
    ASSERT_EQ(LoadCheckRecord(saved, check, &error), CheckFileResult::Ok) << error;
    ASSERT_TRUE(check.unit.has_value());
    std::vector<double> medians;
    for (const PointResult& p : check.points) medians.push_back(p.position);
    EXPECT_EQ(medians, (std::vector<double>{2260, 2950, 15, 680, 1340}));
    const TableAdjustment adjusted = AdjustTable(check.unit->params, check.plan, check.points);
    ASSERT_EQ(adjusted.error, TableAdjustmentError::None) << adjusted.message;
    const std::vector<uint16_t> positions(adjusted.table.point_pos, adjusted.table.point_pos + 3);
    EXPECT_EQ(positions, (std::vector<uint16_t>{2260, 3349, 1340}));
    EXPECT_EQ(CheckTable(adjusted.table), TABLE_OK);

    // Written, the same gauge checks as left within tolerance.
    const std::string left = dir.File("adjusted.cal");
    ASSERT_EQ(SaveCalFile(left, adjusted.table, nullptr), CalFileResult::Ok);
    Child writeLeft(VORNEL_CLI_PATH, {"write", left, "--port", sim.Device()});
    ASSERT_EQ(writeLeft.Wait(), 0) << writeLeft.out << writeLeft.err;
    ASSERT_TRUE(sim.CommandUntil("apply 0", "ok apply")) << sim.out;
    Child asLeft(VORNEL_CLI_PATH,
                 {"check", "--as-left", "--points-file", points, "--settle", "0.3s", "--port", sim.Device()});
    for (int i = 0; i < 4; ++i) {
        ASSERT_TRUE(asLeft.WaitForOutput(std::to_string(i + 1) + "/5 ", COMMAND_MS)) << asLeft.out << asLeft.err;
        ASSERT_TRUE(sim.CommandUntil(std::string("apply ") + next[i], "ok apply")) << sim.out;
    }
    EXPECT_EQ(asLeft.Wait(), 0) << asLeft.out << asLeft.err;
    EXPECT_NE(asLeft.out.find("check as left: pass, 5 of 5 points within tolerance"), std::string::npos) << asLeft.out;
}
