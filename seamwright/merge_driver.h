// One worker process from start to end: connect to the host's pipes, build
// the database and the engine, read the host's commands, merge once, write
// the result polygons and the closing 0 word, shut down.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "tessaline/imerger.h"

class CamCallBack;
class Corvane;
class DBD_GeomHdr;
class DFF_Database;
class SDB_Database;

class CMergeDriver {
  public:
    using MergerFactory = IMerger* (*)(SDB_Database*, CamCallBack*, int);

    // The worker runs on Corvane::ProcessInstance(); tests hand in a transport
    // over a scripted platform. The engine comes from the host's library
    // unless a test hands in its own.
    CMergeDriver(const char* pszCommandLine, Corvane& transport,
                 MergerFactory pfnCreateMerger = &CreateIMerger);
    ~CMergeDriver();

    CMergeDriver(const CMergeDriver&) = delete;
    CMergeDriver& operator=(const CMergeDriver&) = delete;

    // Runs the whole job; returns the process exit code.
    int Run();

  private:
    struct CMergerRelease {
        void operator()(IMerger* pMerger) const { pMerger->Release(); }
    };

    // Reads commands up to the closing one; returns its operation code, or 0
    // when it asks for no merge.
    int32_t ReadCommands();
    int32_t ReadWord();
    void ReadBlock(int32_t nWords);
    void DropWords(int64_t nWords);
    void ReadSettings();
    DBD_GeomHdr* RunMerge(int32_t nOperation);
    void WriteResult(const DBD_GeomHdr* pFirst);

    std::string m_strBaseName;
    Corvane& m_transport;
    MergerFactory m_pfnCreateMerger;
    std::unique_ptr<DFF_Database> m_pDatabase;
    std::unique_ptr<IMerger, CMergerRelease> m_pMerger;
    int32_t m_nParameter = 1;
    int64_t m_nWordsRead = 0;
    int64_t m_nWordsWritten = 0;
    // Set when an input block was lost; the job then answers with no result.
    bool m_bInputLost = false;
};
