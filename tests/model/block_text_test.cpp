// Reading clipboard text as a block of numbers: the line ends and decimal separators spreadsheets
// write, blanks around fields, trailing line ends; and the texts refused with the line and field
// of the first fault: empty, not numbers (empty fields, exponents, grouping, units), ragged rows,
// and three decimals that another language reads as thousands where thousands can be meant.
#include "model/block_text.h"

#include <gtest/gtest.h>

#include <string_view>
#include <vector>

namespace fenrola {
namespace {

using Rows = std::vector<std::vector<double>>;

TEST(BlockTextParse, ReadsWhatSpreadsheetsWrite) {
    struct Case {
        std::string_view text;
        Rows rows;
        bool thousands = true;  // the values pasted into can be 1000 or more
    };
    const Case cases[] = {
        {"1\t2\n3\t4\n", {{1, 2}, {3, 4}}},
        {"1\t2\r\n3\t4\r\n", {{1, 2}, {3, 4}}},
        {"1\t2\n3\t4", {{1, 2}, {3, 4}}},
        {"1\t2\r\n\r\n", {{1, 2}}},
        {" 12,5 \t -3.25\n", {{12.5, -3.25}}},
        {"+7\t.5\t0,25", {{7, 0.5, 0.25}}},
        {"250", {{250}}},
        {"100\n104\n120\n", {{100}, {104}, {120}}},
        // Three decimals after a leading zero or after four digits cannot be a thousands group.
        {"0,500\t1234.500\t1.5000\t1000,000", {{0.5, 1234.5, 1.5, 1000}}},
        // Where no value reaches 1000 they cannot be thousands anywhere.
        {"102,250\t-12.500\t1.500", {{102.25, -12.5, 1.5}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const BlockText parsed = ParseBlockText(c.text, c.thousands);
        EXPECT_EQ(parsed.error, BlockTextError::kNone);
        EXPECT_EQ(parsed.rows, c.rows);
    }
}

TEST(BlockTextParse, RefusesWhatIsNotABlockOfNumbers) {
    struct Case {
        std::string_view text;
        BlockTextError error;
        int line, field;
    };
    const Case cases[] = {
        {"", BlockTextError::kEmpty, 0, 0},
        {"\r\n\n", BlockTextError::kEmpty, 0, 0},
        {"   ", BlockTextError::kEmpty, 0, 0},
        {"1\tx\n", BlockTextError::kNotANumber, 1, 2},
        {"1\t\t2", BlockTextError::kNotANumber, 1, 2},
        {"1\t2\t", BlockTextError::kNotANumber, 1, 3},
        {"1\n\n2", BlockTextError::kNotANumber, 2, 1},
        {"1.2.3", BlockTextError::kNotANumber, 1, 1},
        {"1,000.5", BlockTextError::kNotANumber, 1, 1},
        {"1e3", BlockTextError::kNotANumber, 1, 1},
        {"12%", BlockTextError::kNotANumber, 1, 1},
        {"1 000", BlockTextError::kNotANumber, 1, 1},
        // One, two or three digits and a group of three: 4500 rpm with grouping in one language,
        // 4.5 in another; refused rather than taken as 4.5.
        {"4,500", BlockTextError::kThousands, 1, 1},
        {"4000\t4.500", BlockTextError::kThousands, 1, 2},
        {"-12,500", BlockTextError::kThousands, 1, 1},
        {"250.000", BlockTextError::kThousands, 1, 1},
        {"-", BlockTextError::kNotANumber, 1, 1},
        {"5\t6\n7\t-\n", BlockTextError::kNotANumber, 2, 2},
        {"1;2", BlockTextError::kNotANumber, 1, 1},
        {"1\t2\n3\n", BlockTextError::kRagged, 2, 0},
        {"1\n2\t3\n", BlockTextError::kRagged, 2, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const BlockText parsed = ParseBlockText(c.text);
        EXPECT_EQ(parsed.error, c.error);
        EXPECT_EQ(parsed.line, c.line);
        EXPECT_EQ(parsed.field, c.field);
        EXPECT_TRUE(parsed.rows.empty());
    }
}

}  // namespace
}  // namespace fenrola
