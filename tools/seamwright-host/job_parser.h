// The job text and its parser.
#pragma once

#include <string>

#include "job.h"

struct CJobError {
    int m_nLine = 0; // 0 when the error is not tied to one line
    std::string m_strMessage;
};

// Parses a job text; on failure fills error with the first problem found.
//
// The job text is line-oriented; '#' starts a comment, blank lines are
// skipped, tokens are separated by blanks. Lines, in any order and number,
// until exactly one closing merge line, which must be the last:
//   settings S1 S2 S3 S4 S5 S6 S7      the settings record, in record order
//   parameter N                        the merge parameter (output form)
//   polygon A|B [hole] X0 Y0 X1 Y1 ... a closed polygon of at least 3 points
//       "arc cw|ccw CX CY" between two points makes the segment to the
//       next point an arc about (CX, CY); the closing segment is straight
//   words W1 W2 ...                    words sent exactly as they stand
//   merge union|intersection|difference|xor|none
// Numbers are signed 32-bit decimal integers.
bool ParseJob(const std::string& strText, CJob& job, CJobError& error);
