// The command-line options of seamwright-host.
#pragma once

#include <cstdint>
#include <string>

struct CHostOptions {
    std::string m_strWorker;    // empty: Seamwright.exe beside the tool
    std::string m_strSvg;       // picture of inputs and result
    std::string m_strOut;       // result text; empty: standard output
    std::string m_strRawWords;  // copy of the words sent, as a word file
    std::string m_strSendWords; // send this word file instead of a job
    std::string m_strJob;
    uint32_t m_nTimeoutMs = 300000; // 0: wait without limit
    bool m_bSummary = false;
    bool m_bDryRun = false; // encode only, start no worker
    bool m_bHelp = false;
};

const char* HostUsage();

// argv without the program name. False with an error text on bad usage.
bool ParseHostOptions(int argc, const char* const* argv, CHostOptions& options, std::string& strError);
