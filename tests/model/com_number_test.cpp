// COM numbers: the list's rows, the names people read, and numbers outside the
// list carried as they are.

#include <gtest/gtest.h>

#include <climits>

#include "model/unit/ComNumber.h"
#include "support/ComNumberPrinting.h"

namespace {

// Row and number differ by one, so row 0 is COM1 and row 15 is COM16. A default-constructed number
// is COM1, the first row.
TEST(ComNumber, RowsOfTheListAreTheNumbersLessOne) {
    EXPECT_EQ(ComNumber::COUNT, 16);
    EXPECT_EQ(ComNumber(), ComNumber(1));
    for (int row = 0; row < ComNumber::COUNT; ++row) {
        const ComNumber number = ComNumber::AtRow(row);
        EXPECT_EQ(number.Value(), row + 1);
        EXPECT_TRUE(number.IsListed());
        EXPECT_EQ(number.Row(), row);
    }
}

TEST(ComNumber, TheListedNumbersAreCom1ToCom16InOrder) {
    const auto listed = ComNumber::Listed();
    ASSERT_EQ(listed.size(), 16u);
    for (std::size_t row = 0; row < listed.size(); ++row) {
        EXPECT_EQ(listed[row], ComNumber(static_cast<int32_t>(row) + 1));
        EXPECT_EQ(listed[row].Row(), static_cast<int>(row));
    }
    // This holds at compile time, so Listed() and the comparison have to stay constexpr.
    static_assert(ComNumber::Listed().front() == ComNumber(1) && ComNumber::Listed().back() == ComNumber(16));
}

// The cases 0 and 17 sit just beyond the two ends of the list. INT_MIN guards the row calculation:
// subtracting one before checking the range would overflow. The row is -1 for all of them, yet the
// value and name are not clamped.
TEST(ComNumber, NumbersOutsideTheListHaveNoRowAndKeepTheirValueAndName) {
    struct Case {
        int32_t value;
        const char* name;
    };
    const Case cases[] = {
        {0, "COM0"}, {17, "COM17"}, {-1, "COM-1"}, {INT_MIN, "COM-2147483648"}, {INT_MAX, "COM2147483647"}};
    for (const Case& c : cases) {
        const ComNumber number(c.value);
        EXPECT_FALSE(number.IsListed()) << c.name;
        EXPECT_EQ(number.Row(), -1) << c.name;
        EXPECT_EQ(number.Value(), c.value) << c.name;
        EXPECT_EQ(number.Name(), c.name);
    }
}

TEST(ComNumber, NamesAndOrder) {
    EXPECT_EQ(ComNumber(1).Name(), "COM1");
    EXPECT_EQ(ComNumber(16).Name(), "COM16");
    // The order is by number; compared as texts, "COM10" would come before "COM2".
    EXPECT_LT(ComNumber(2), ComNumber(10));
    EXPECT_NE(ComNumber(2), ComNumber(3));
}

}  // namespace
