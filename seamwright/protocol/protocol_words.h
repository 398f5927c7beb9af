// The words of the worker's pipe protocol, shared by the worker, the host
// tool and the tests so that no side spells them as bare numbers. Every word
// is a signed 32-bit integer.
#pragma once

#include <cstdint>

// Host to worker. A positive command word is the size of the input block
// that follows it; the others are these. Words below kCommandParameter are
// ignored. The input ends with kCommandNoMerge or one of the four merges.
enum ECommandWord : int32_t {
    kCommandNoMerge = 0,
    // Followed by kSettingsWords words, in kSettingsWireOrder.
    kCommandSettings = -1,
    kCommandMergeUnion = -2,
    kCommandMergeXor = -3,
    kCommandMergeIntersection = -4,
    kCommandMergeDifference = -5,
    // Followed by one word, the merge parameter.
    kCommandParameter = -6,
};

// The operation code each merge command hands to the engine.
enum EMergeOperation : int32_t {
    kOperationUnion = 1,
    kOperationIntersection = 2,
    kOperationDifference = 3,
    kOperationXor = 4,
};

// Fields of the settings record, in record order.
enum ESettingsField {
    kSettingS1,
    kSettingS2,
    kSettingS3,
    kSettingS4,
    kSettingS5,
    kSettingS6,
    kSettingS7,
    kSettingsWords
};

// The field that each word after kCommandSettings fills, in pipe order.
inline constexpr ESettingsField kSettingsWireOrder[kSettingsWords] = {
    kSettingS1, kSettingS5, kSettingS6, kSettingS7, kSettingS2, kSettingS3, kSettingS4,
};

// Worker to host: one block per result polygon (its size word, then its
// encoding), then this word.
inline constexpr int32_t kResultEnd = 0;

// Whether the word ends the input: no merge, or one of the merges.
constexpr bool IsClosingCommand(int32_t nWord) {
    return nWord == kCommandNoMerge || (nWord <= kCommandMergeUnion && nWord >= kCommandMergeDifference);
}

// How many words belong to the command word nWord after it.
constexpr uint32_t WordsAfterCommand(int32_t nWord) {
    if (nWord > 0)
        return static_cast<uint32_t>(nWord);
    if (nWord == kCommandSettings)
        return kSettingsWords;
    return nWord == kCommandParameter ? 1 : 0;
}
