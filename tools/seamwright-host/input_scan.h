// What a host word stream holds, read the way the worker reads it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "job.h"

struct CInputScan {
    size_t m_nBlocks = 0;
    size_t m_nSetA = 0;
    size_t m_nSetB = 0;
    size_t m_nHoles = 0;
    size_t m_nSettings = 0;
    size_t m_nParameters = 0;
    // The closing command (kCommandNoMerge or a merge) and how many words
    // came before and with it; words after it are never used by the worker.
    bool m_bClosed = false;
    int32_t m_nClosingWord = 0;
    size_t m_nWordsUsed = 0;
};

// False with an error when the stream ends inside a command or without a
// closing command.
bool ScanInputWords(const std::vector<int32_t>& arrWords, CInputScan& scan, std::string& strError);

// Reads a word stream back into a job: blocks with a valid set word and
// encoding become polygons, anything else is kept as raw words.
bool DecodeInputWords(const std::vector<int32_t>& arrWords, CJob& job, std::string& strError);
