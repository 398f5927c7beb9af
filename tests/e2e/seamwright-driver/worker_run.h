// One run of the real worker the way the host drives it: the test creates the
// two pipes, starts the worker beside the recording engine with the pipes'
// base name as its whole command line, sends the words, reads the answer on
// another thread and follows the worker's debug channel as its debugger.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

struct CWorkerRunOptions {
    std::vector<int32_t> input;
    // TESTENGINE_* settings for the child besides the log.
    std::vector<std::pair<std::string, std::string>> engineEnv;
    bool bCreatePipes = true;
    // The host connects the answer pipe and closes it without reading.
    bool bCloseAnswerUnread = false;
    // Used instead of the base name when not empty.
    std::string strCommandLine;
};

struct CWorkerRunResult {
    bool bStarted = false;
    bool bEnded = false; // ended by itself before the deadline
    unsigned long nExitCode = 0;
    std::vector<int32_t> answer;
    std::vector<std::string> engineLog;
    std::vector<std::string> debugLines;
    std::string strError;
};

CWorkerRunResult RunWorker(const CWorkerRunOptions& options);

// Folder of Seamwright.exe and the recording engine, as a Windows path.
std::string RecordingFolder();
