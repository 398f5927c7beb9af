/*
 * Turns the argument list into a filled CHostOptions or one error text, in a single pass from left
 * to right followed by checks on how the options combine. Parsing stops at the first problem and
 * leaves the options partly filled, so they are of use only after a true result. Help also returns
 * true at once and skips the final checks, so a caller has to test m_bHelp before it counts on a
 * job or a word file being named. No file is opened here.
 */
#include "host_options.h"

#include <cerrno>
#include <cstdlib>

const char* HostUsage() {
    return "usage: seamwright-host [--worker PATH] [--svg OUT.svg] [--out OUT.txt] [--timeout-ms N]\n"
           "                       [--raw-words FILE] [--summary] [--dry-run] JOB.txt\n"
           "       seamwright-host [options] --send-words FILE\n"
           "  --worker PATH      the worker to start (default: Seamwright.exe beside this tool)\n"
           "  --svg OUT.svg      draw the input sets and the result\n"
           "  --out OUT.txt      write the result text there instead of to standard output\n"
           "  --timeout-ms N     give up and end the worker after N ms (default 300000, 0 = never)\n"
           "  --raw-words FILE   also write the words sent to the worker to FILE (32-bit little-endian)\n"
           "  --send-words FILE  send the words of FILE as they stand instead of a job\n"
           "  --summary          print what went in and came out, and the time taken\n"
           "  --dry-run          encode the job (for --raw-words) without starting the worker\n";
}

bool ParseHostOptions(int argc, const char* const* argv, CHostOptions& options, std::string& strError) {
    // Back to the defaults, so nothing from an earlier parse survives.
    options = CHostOptions();
    struct CValueOption {
        const char* pszName;
        std::string* pValue;
    };
    // Pairs each option name with the member that receives its text. The value is taken as it
    // stands, even if it begins with a dash, and a repeated option overwrites the earlier value.
    const CValueOption kValues[] = {{"--worker", &options.m_strWorker},
                                    {"--svg", &options.m_strSvg},
                                    {"--out", &options.m_strOut},
                                    {"--raw-words", &options.m_strRawWords},
                                    {"--send-words", &options.m_strSendWords}};
    for (int i = 0; i < argc; ++i) {
        const std::string strArg = argv[i];
        if (strArg == "--help" || strArg == "-h") {
            options.m_bHelp = true;
            return true;
        }
        if (strArg == "--summary") {
            options.m_bSummary = true;
            continue;
        }
        if (strArg == "--dry-run") {
            options.m_bDryRun = true;
            continue;
        }
        bool bTaken = false;
        for (const CValueOption& opt : kValues) {
            if (strArg != opt.pszName)
                continue;
            // An empty value is refused because an empty string in these members means that the
            // option was not given.
            if (i + 1 >= argc || argv[i + 1][0] == '\0') {
                strError = strArg + " needs a value";
                return false;
            }
            *opt.pValue = argv[++i];
            bTaken = true;
        }
        if (bTaken)
            continue;
        if (strArg == "--timeout-ms") {
            if (i + 1 >= argc) {
                strError = "--timeout-ms needs a value";
                return false;
            }
            const std::string strValue = argv[++i];
            char* pEnd = nullptr;
            // strtoll sets errno on overflow but does not clear it on success, so an old ERANGE
            // would look like a failure.
            errno = 0;
            const long long n = std::strtoll(strValue.c_str(), &pEnd, 10);
            // "250ms" stops at the "m" and is refused. An empty text needs its own test, since it
            // converts to 0 with pEnd already at the end.
            if (strValue.empty() || *pEnd != '\0' || errno == ERANGE || n < 0 || n > 0x7FFFFFFF) {
                strError = "--timeout-ms takes milliseconds from 0 to 2147483647, not '" + strValue + "'";
                return false;
            }
            options.m_nTimeoutMs = static_cast<uint32_t>(n);
            continue;
        }
        // A lone "-" passes this test and is taken as the job file name.
        if (strArg.size() > 1 && strArg[0] == '-') {
            strError = "unknown option " + strArg;
            return false;
        }
        if (!options.m_strJob.empty()) {
            strError = "more than one job file: " + options.m_strJob + " and " + strArg;
            return false;
        }
        options.m_strJob = strArg;
    }
    // Equal means both are empty or both are set; exactly one source of words is required.
    if (options.m_strJob.empty() == options.m_strSendWords.empty()) {
        strError = options.m_strJob.empty() ? "no job file given"
                                            : "give either a job file or --send-words, not both";
        return false;
    }
    if (options.m_bDryRun && options.m_strRawWords.empty()) {
        strError = "--dry-run only makes sense with --raw-words";
        return false;
    }
    return true;
}
