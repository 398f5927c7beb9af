// Runs seamwright-host.exe (beside the test program) the way a user would,
// with its output captured, in a scratch folder of its own.
#pragma once

#include <map>
#include <string>
#include <vector>

struct CToolRun {
    int m_nExit = -1;
    std::string m_strOut;
    std::string m_strErr;
};

class CToolRunner {
  public:
    CToolRunner();
    ~CToolRunner();
    CToolRunner(const CToolRunner&) = delete;
    CToolRunner& operator=(const CToolRunner&) = delete;

    // A file in the scratch folder, written with the given text.
    std::string WriteFile(const std::string& strName, const std::string& strText) const;
    std::string PathOf(const std::string& strName) const;
    std::string ReadFile(const std::string& strName) const;

    // Environment variables are set for the tool (and the worker it starts)
    // during this run only.
    CToolRun Run(const std::vector<std::string>& arrArgs,
                 const std::map<std::string, std::string>& mapEnvironment = {}) const;
    // Writes the job to job.txt and runs the tool on it with --out out.txt.
    CToolRun RunJob(const std::string& strJob, std::vector<std::string> arrArgs = {}) const;

    static std::string ProgramFolder();

  private:
    std::string m_strFolder;
};
