/*
 * Checks the conversion between a comma-separated code list and a vector of codes. A table drives
 * the splitting cases, and a final test sends a vector through join and back.
 */
#include "rpc/code_list.h"

#include <gtest/gtest.h>

namespace rpc {
namespace {

struct SplitCase {
    const char* list;
    std::vector<std::string> codes;
};

class CodeListSplit : public testing::TestWithParam<SplitCase> {};

// Blanks around a code are trimmed and empty items dropped, so ",,0001,," gives one code and " , "
// gives none.
TEST_P(CodeListSplit, GivesTheCodesInOrder)
{
    EXPECT_EQ(splitCodeList(GetParam().list), GetParam().codes);
}

INSTANTIATE_TEST_SUITE_P(CodeList, CodeListSplit,
                         testing::Values(SplitCase{"", {}}, SplitCase{"0001", {"0001"}},
                                         SplitCase{"0001,0002,0015", {"0001", "0002", "0015"}},
                                         SplitCase{" 0001 , 0002 ", {"0001", "0002"}},
                                         SplitCase{",,0001,,", {"0001"}}, SplitCase{" , ", {}}));

TEST(CodeList, JoinIsTheInverseOfSplit)
{
    // Deliberately unsorted, so sorting in either function would show. The inverse holds from
    // codes to text and back; a list with blanks or spare commas does not return to its original
    // text.
    const std::vector<std::string> codes{"0002", "0001", "0015"};
    EXPECT_EQ(joinCodeList(codes), "0002,0001,0015");
    EXPECT_EQ(splitCodeList(joinCodeList(codes)), codes);
    EXPECT_EQ(joinCodeList({}), "");
}

}  // namespace
}  // namespace rpc
