/*
 * Starts the tool as a child process and hands back its exit code and what it printed. The output
 * travels through two files in the runner's own folder: Run creates them, gives them to the child
 * as its standard handles and reads them back once the wait for the child is over. The folder
 * lives only as long as the object, so a test must read what it wants before the runner goes out
 * of scope.
 */
#include "tool_runner.h"

#include <windows.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace {

// An empty argument becomes a pair of quotes, as it would otherwise vanish from the command line.
std::string Quote(const std::string& s) {
    return s.find_first_of(" \t") == std::string::npos && !s.empty() ? s : "\"" + s + "\"";
}

HANDLE CreateCaptureFile(const std::string& strPath) {
    // TRUE makes the handle inheritable, without which the child could not write to it.
    // CREATE_ALWAYS empties the file left by an earlier run of the same runner.
    SECURITY_ATTRIBUTES sa{sizeof sa, nullptr, TRUE};
    return ::CreateFileA(strPath.c_str(), GENERIC_WRITE, FILE_SHARE_READ, &sa, CREATE_ALWAYS,
                         FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

std::string CToolRunner::ProgramFolder() {
    char szPath[MAX_PATH] = {};
    ::GetModuleFileNameA(nullptr, szPath, MAX_PATH);
    std::string strPath = szPath;
    return strPath.substr(0, strPath.find_last_of("\\/") + 1);
}

CToolRunner::CToolRunner() {
    static std::atomic<int> s_nCounter{0};
    char szTemp[MAX_PATH] = {};
    ::GetTempPathA(MAX_PATH, szTemp);
    // The process id keeps test programs running at the same time apart, the counter keeps runners
    // within one program apart.
    m_strFolder = std::string(szTemp) + "seamwright-host-e2e-" + std::to_string(::GetCurrentProcessId()) +
                  "-" + std::to_string(s_nCounter++) + "\\";
    std::filesystem::create_directories(m_strFolder);
}

CToolRunner::~CToolRunner() {
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(m_strFolder, ec);
}

std::string CToolRunner::PathOf(const std::string& strName) const {
    return m_strFolder + strName;
}

std::string CToolRunner::WriteFile(const std::string& strName, const std::string& strText) const {
    // Binary mode keeps "\n" as one byte. The stream closes on return, so the text is on file
    // before the caller uses the path.
    std::ofstream out(PathOf(strName), std::ios::binary);
    out << strText;
    return PathOf(strName);
}

std::string CToolRunner::ReadFile(const std::string& strName) const {
    std::ifstream in(PathOf(strName), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

CToolRun CToolRunner::Run(const std::vector<std::string>& arrArgs,
                          const std::map<std::string, std::string>& mapEnvironment) const {
    CToolRun run;
    const std::string strTool = ProgramFolder() + "seamwright-host.exe";
    std::string strCommandLine = Quote(strTool);
    for (const std::string& strArg : arrArgs)
        strCommandLine += " " + Quote(strArg);

    const std::string strOutPath = PathOf("stdout.txt");
    const std::string strErrPath = PathOf("stderr.txt");
    HANDLE hOut = CreateCaptureFile(strOutPath);
    HANDLE hErr = CreateCaptureFile(strErrPath);
    STARTUPINFOA si{};
    si.cb = sizeof si;
    si.dwFlags = STARTF_USESTDHANDLES;
    si.hStdInput = nullptr;
    si.hStdOutput = hOut;
    si.hStdError = hErr;
    PROCESS_INFORMATION pi{};
    // The child gets its copy of the environment when it starts, so the variables have to be in
    // place before CreateProcessA.
    for (const auto& entry : mapEnvironment)
        ::SetEnvironmentVariableA(entry.first.c_str(), entry.second.c_str());
    std::vector<char> arrCommandLine(strCommandLine.begin(), strCommandLine.end());
    arrCommandLine.push_back('\0');
    const BOOL bStarted = ::CreateProcessA(strTool.c_str(), arrCommandLine.data(), nullptr, nullptr, TRUE, 0,
                                           nullptr, nullptr, &si, &pi);
    for (const auto& entry : mapEnvironment)
        ::SetEnvironmentVariableA(entry.first.c_str(), nullptr);
    ::CloseHandle(hOut);
    ::CloseHandle(hErr);
    // The exit code stays at -1 here, so a tool that never started does not pass for a success.
    if (!bStarted) {
        run.m_strErr = "cannot start " + strTool;
        return run;
    }
    ::CloseHandle(pi.hThread);
    // A hung tool must not hang the test run.
    if (::WaitForSingleObject(pi.hProcess, 120000) != WAIT_OBJECT_0) {
        ::TerminateProcess(pi.hProcess, 99);
        ::WaitForSingleObject(pi.hProcess, 5000);
    }
    DWORD nExit = 0;
    ::GetExitCodeProcess(pi.hProcess, &nExit);
    ::CloseHandle(pi.hProcess);
    run.m_nExit = static_cast<int>(nExit);
    run.m_strOut = ReadFile("stdout.txt");
    run.m_strErr = ReadFile("stderr.txt");
    return run;
}

CToolRun CToolRunner::RunJob(const std::string& strJob, std::vector<std::string> arrArgs) const {
    arrArgs.push_back("--out");
    arrArgs.push_back(PathOf("out.txt"));
    arrArgs.push_back(WriteFile("job.txt", strJob));
    return Run(arrArgs);
}
