// The viewer on a 128 KiB file: the text view, the dump set in one step (as
// the dialog does) and the dump appended line by line, side by side.

#include "details/crash_detail.h"
#include "details/hex_dump.h"
#include "resources/details_resource.h"
#include "report/report_contents.h"

#include <cstdio>
#include <string>
#include <vector>

namespace {
// A private message in the application's own range, handled by the table at the end of the class.
constexpr UINT WM_BENCH_RUN = WM_APP + 1;
const int kRuns = 5;
const double kLineBudget = 30.0; // seconds

double Seconds(LARGE_INTEGER start, LARGE_INTEGER end) {
    LARGE_INTEGER frequency;
    ::QueryPerformanceFrequency(&frequency);
    // Counter ticks divided by ticks per second. Both sides become double first, as an integer
    // division would turn runs shorter than a second into 0.
    return static_cast<double>(end.QuadPart - start.QuadPart) / static_cast<double>(frequency.QuadPart);
}

class CBenchDetail : public CCrashDetail {
  public:
    using CCrashDetail::CCrashDetail;
    DECLARE_MESSAGE_TABLE()

  protected:
    // The run is posted, not called, so it starts from the dialog's message loop after the
    // initialisation here has returned and the controls exist.
    BOOL OnInitDialog() override {
        CCrashDetail::OnInitDialog();
        ::PostMessageW(m_hWnd, WM_BENCH_RUN, 0, 0);
        return TRUE;
    }

    // Best of kRuns, in seconds, and the length of the text left in the viewer.
    template <class Fn> double Best(Fn fn, size_t& nLength) {
        // A start value far above a plausible run time, so the first run replaces it.
        double dBest = 1e9;
        for (int i = 0; i < kRuns; ++i) {
            LARGE_INTEGER start, end;
            ::QueryPerformanceCounter(&start);
            fn();
            ::QueryPerformanceCounter(&end);
            dBest = std::min(dBest, Seconds(start, end));
        }
        // Read once after the last run and outside the timed stretch, so asking the control for
        // its length does not count towards the result.
        nLength = static_cast<size_t>(::GetWindowTextLengthW(::GetDlgItem(m_hWnd, IDC_FILE_VIEWER)));
        return dBest;
    }

    // Measures in three stages on one dialog, then prints and closes it. The two ShowFile(0)
    // measurements differ just in the radio button checked before them, so the button has to be
    // set before Best is called.
    LRESULT OnRun(WPARAM, LPARAM) {
        HWND hViewer = ::GetDlgItem(m_hWnd, IDC_FILE_VIEWER);
        size_t nText = 0, nHex = 0, nLines = 0;
        ::CheckRadioButton(m_hWnd, IDC_VIEW_AS_TEXT, IDC_VIEW_AS_HEX, IDC_VIEW_AS_TEXT);
        const double dText = Best([&] { ShowFile(0); }, nText);
        ::CheckRadioButton(m_hWnd, IDC_VIEW_AS_TEXT, IDC_VIEW_AS_HEX, IDC_VIEW_AS_HEX);
        const double dHex = Best([&] { ShowFile(0); }, nHex);

        // The same dump appended one line at a time at the end of the text;
        // once only and stopped after kLineBudget seconds, as it is slow.
        const std::string strBytes = m_strBytes;
        const size_t nCount = strBytes.size();
        const auto* pBytes = reinterpret_cast<const unsigned char*>(strBytes.data());
        const size_t nAllLines = HexLineCount(nCount);
        size_t nAppended = 0;
        LARGE_INTEGER start, now;
        ::QueryPerformanceCounter(&start);
        ::SetWindowTextW(hViewer, L"");
        double dLines = 0;
        for (; nAppended < nAllLines; ++nAppended) {
            // Gets the whole buffer and a line index, not a slice, so the formatter can work out
            // the offset of the line and where the data ends.
            const std::string strLine = FormatHexLine(pBytes, nCount, nAppended);
            // Widens char by char without a code page, which is right for ASCII text.
            const std::wstring strWide(strLine.begin(), strLine.end());
            ::SendMessageW(hViewer, EM_SETSEL, static_cast<WPARAM>(-1), 0);
            ::SendMessageW(hViewer, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(strWide.c_str()));
            ::QueryPerformanceCounter(&now);
            // Counted from the start of the whole loop, so after the last line this is the total
            // time and not the time of one line.
            dLines = Seconds(start, now);
            if (dLines > kLineBudget) {
                // The break skips the loop's own increment, and this line is already in the
                // viewer. Stopping at index 1499 thus gives 1500 appended lines, the number the
                // average below divides by.
                ++nAppended;
                break;
            }
        }
        nLines = static_cast<size_t>(::GetWindowTextLengthW(hViewer));

        std::printf("ShowFile on a %zu-byte file (best of %d, inside the process)\n", nCount, kRuns);
        std::printf("  %-36s %10s %12s\n", "view", "time (ms)", "characters");
        std::printf("  %-36s %10.1f %12zu\n", "text", dText * 1000, nText);
        std::printf("  %-36s %10.1f %12zu\n", "hex, whole text set at once", dHex * 1000, nHex);
        std::printf("  %-36s %10.1f %12zu  (%zu of %zu lines%s)\n", "hex, appended line by line",
                    dLines * 1000, nLines, nAppended, nAllLines, nAppended < nAllLines ? ", stopped" : "");
        std::printf("  %-36s %10.1f\n", "time per line, line by line (ms)", dLines * 1000 / nAppended);
        std::printf("  %-36s %10.4f\n", "time per line, at once (ms)", dHex * 1000 / nAllLines);
        std::fflush(stdout);
        // Ends DoModal in main, so the benchmark finishes without a user.
        EndDialog(IDCANCEL);
        return 0;
    }

  public:
    // Must be set before DoModal and match the file on disk, as the line-by-line stage dumps these
    // bytes while ShowFile works on the attachment.
    std::string m_strBytes;
};

const SMessageMap* CBenchDetail::GetThisMessageMap() {
    static const SMessageEntry s_entries[] = {
        Msg::OnMessage<&CBenchDetail::OnRun>(WM_BENCH_RUN),
    };
    // Chains to the base class's map, so the dialog's ordinary messages still reach CCrashDetail.
    // The tables are static because the returned pointer is used after this call ends.
    static const SMessageMap s_map = {CCrashDetail::GetThisMessageMap(), s_entries, std::size(s_entries)};
    return &s_map;
}
} // namespace

int main() {
    wchar_t szTemp[MAX_PATH] = {};
    ::GetTempPathW(MAX_PATH, szTemp);
    const std::wstring strPath = std::wstring(szTemp) + L"fp-bench-viewer.txt";
    // 128 * 1024 bytes in lines of 64: 63 letters and a line feed, which makes 2048 lines in the
    // text view.
    std::string strBytes(131072, '\0');
    for (size_t i = 0; i < strBytes.size(); ++i)
        strBytes[i] = (i % 64 == 63) ? '\n' : static_cast<char>('a' + i % 26);
    // CREATE_ALWAYS overwrites a file left by an earlier run. The share mode of 0 blocks other
    // opens, so the handle is closed before the size is read and the dialog gets the path.
    HANDLE hFile = ::CreateFileW(strPath.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    DWORD nWritten = 0;
    ::WriteFile(hFile, strBytes.data(), static_cast<DWORD>(strBytes.size()), &nWritten, nullptr);
    ::CloseHandle(hFile);

    CAttachmentList attachments;
    std::wstring strSize;
    GetFileSizeText(strPath, strSize);
    attachments.Add(strPath, strSize, false);
    {
        // The inner block destroys the dialog before the file is deleted.
        CBenchDetail dlg(attachments);
        dlg.m_strBytes = strBytes;
        dlg.DoModal();
    }
    ::DeleteFileW(strPath.c_str());
    return 0;
}
