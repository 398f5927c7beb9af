// The protocol's words are a contract with hosts outside this tree. Every
// other test spells them by name, so their values on the pipe are held here.
#include "protocol_words.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>

namespace {

// The last column holds plain numbers, so a value changed in the header fails its row here.
// kCommandNoMerge and kResultEnd are both 0, so that word's meaning depends on where it is read.
TEST(ProtocolWords, KeepTheirValuesOnThePipe) {
    const struct {
        const char* pszName;
        int32_t nName;
        int32_t nOnThePipe;
    } kCases[] = {
        {"kCommandNoMerge", kCommandNoMerge, 0},
        {"kCommandSettings", kCommandSettings, -1},
        {"kCommandMergeUnion", kCommandMergeUnion, -2},
        {"kCommandMergeXor", kCommandMergeXor, -3},
        {"kCommandMergeIntersection", kCommandMergeIntersection, -4},
        {"kCommandMergeDifference", kCommandMergeDifference, -5},
        {"kCommandParameter", kCommandParameter, -6},
        {"kOperationUnion", kOperationUnion, 1},
        {"kOperationIntersection", kOperationIntersection, 2},
        {"kOperationDifference", kOperationDifference, 3},
        {"kOperationXor", kOperationXor, 4},
        {"kResultEnd", kResultEnd, 0},
    };
    for (const auto& c : kCases)
        EXPECT_EQ(c.nName, c.nOnThePipe) << c.pszName;
}

// The array holds zero-based setting indices in sending order: its second entry is 4, so the fifth
// setting travels second and the second one fifth.
TEST(ProtocolWords, SettingsTravelAsS1S5S6S7S2S3S4) {
    EXPECT_EQ(kSettingsWords, 7);
    EXPECT_THAT(kSettingsWireOrder, ::testing::ElementsAre(0, 4, 5, 6, 1, 2, 3));
}

// The rows sit on both sides of each boundary. A positive word announces that many words, so 14 is
// followed by 14. -1 is followed by the seven settings and -6 by one word. 0 and -2 to -5 carry
// nothing and close, while words below -6 carry nothing and don't close.
TEST(ProtocolWords, WordsAfterEachCommandAndWhichOnesClose) {
    const struct {
        int32_t nWord;
        uint32_t nFollowing;
        bool bClosing;
    } kCases[] = {
        {INT32_MIN, 0, false}, {-7, 0, false}, {-6, 1, false},  {-5, 0, true},
        {-4, 0, true},         {-3, 0, true},  {-2, 0, true},   {-1, 7, false},
        {0, 0, true},          {1, 1, false},  {14, 14, false}, {INT32_MAX, INT32_MAX, false},
    };
    for (const auto& c : kCases) {
        EXPECT_EQ(WordsAfterCommand(c.nWord), c.nFollowing) << c.nWord;
        EXPECT_EQ(IsClosingCommand(c.nWord), c.bClosing) << c.nWord;
    }
}

} // namespace
