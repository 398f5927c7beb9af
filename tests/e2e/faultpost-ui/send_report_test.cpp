// Send Report through Simple MAPI: with a recording stand-in of the mail
// library beside the program, every field handed over, the results that count
// as done, the messages for a failed send, a missing library or entry point,
// and nothing to send; the restart choice after every send; and once through
// Wine's own mail library to the desktop's mail client.

#include "ui_driver.h"

#include <gtest/gtest.h>

namespace {
// The recipient as the failure messages show it. The field test and the mailto test spell the same
// address out in narrow literals, so a change of recipient has to be made in all three places.
const std::wstring kAddress = L"crash-reports@holmvik.example";

// The defaults describe a plain successful send with an archive and no restart; a test sets just
// what differs from that.
struct SSendSetup {
    const wchar_t* pszMapi = L"fp_test_mapi.dll"; // placed as MAPI32.DLL; null for none
    const wchar_t* pszHost = L"fp_host_full.exe";
    // The name the host is placed under, also passed to the program; without its extension it
    // begins the archive's name.
    std::wstring strHostName = L"Editor.exe";
    // What the recording library is told to return. The tests expect 0, 1 and 3 to count as done
    // and 2 as a failed send.
    unsigned nResult = 0;
    std::wstring strDescription = L"Line one\r\nLine two";
    bool bTickRestart = false;
    // Affects just how long RunSend waits for the host to record; the tests check the number of
    // starts themselves.
    bool bRestartExpected = true; // with the box ticked
    bool bNothingToPack = false;  // no file to gather, and the registry export cannot be written
    std::wstring strCurrentFolder;
};

// What is left to check after the program has ended. If the dialog never appeared, the fields
// after hDialog keep their defaults, so bExited is false.
struct SSendOutcome {
    HWND hDialog = nullptr;
    std::vector<SMessageBox> arrBoxes;
    CRecord record;
    bool bExited = false;
    size_t nHostStarts = 0;
    // Worked out from the host's name, not looked up on disk, so it is filled in even when no
    // archive was made.
    std::wstring strArchive;
};

// Runs one send and answers every message box with OK until the program ends.
SSendOutcome RunSend(const CWorkspace& workspace, const SSendSetup& setup) {
    SSendOutcome outcome;
    workspace.AddProgram();
    if (setup.pszHost)
        workspace.AddBuilt(setup.pszHost, setup.strHostName);
    if (setup.pszMapi)
        workspace.AddBuilt(setup.pszMapi, L"MAPI32.DLL");
    // A file cannot be created where a folder has the same name, so the registry export fails.
    // With no crash files written either, nothing is left to put into an archive.
    if (setup.bNothingToPack) {
        // A folder where the export of the host's key would go.
        ::CreateDirectoryW((workspace.m_strTemp + L"Registry.txt").c_str(), nullptr);
    } else {
        workspace.Write(workspace.m_strApp + L"CrashLog.txt", "the host's crash log\r\n");
        workspace.Write(workspace.m_strApp + L"Crash.dmp", std::string(4000, 'd'));
    }
    // The library is loaded into the program's process, out of the test's reach, so the wanted
    // result travels in the environment as decimal text.
    std::map<std::wstring, std::wstring> environment = {
        {L"FAULTPOST_TEST_MAPI_RESULT", std::to_wstring(setup.nResult)}};

    CFaultpostRun run;
    // EXPECT is used since the ASSERT macros return without a value and do not compile in a
    // function that returns one. The missing dialog is therefore handled by an explicit return.
    EXPECT_TRUE(run.Start(workspace, setup.strHostName, environment, L"", setup.strCurrentFolder));
    outcome.hDialog = run.WaitForDialog();
    EXPECT_NE(outcome.hDialog, nullptr);
    if (!outcome.hDialog)
        return outcome;
    ::SendMessageW(::GetDlgItem(outcome.hDialog, 1002), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(setup.strDescription.c_str()));
    // The text and the tick are sent, so they are in place before the click. The click itself is
    // posted: sending it would block this thread until the handler returned, and the message boxes
    // raised in between could not be answered.
    if (setup.bTickRestart)
        ::SendMessageW(::GetDlgItem(outcome.hDialog, 1003), BM_SETCHECK, BST_CHECKED, 0);
    ::PostMessageW(outcome.hDialog, WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED),
                   reinterpret_cast<LPARAM>(::GetDlgItem(outcome.hDialog, 1000)));

    // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to 0x100 it
    // gives 0x200, or 512 ms.
    const DWORD nStart = ::GetTickCount();
    while (run.Running() && ::GetTickCount() - nStart < 120000) {
        // Waits in slices of five seconds, so that the loop soon notices a program that ended
        // without a box. A slice without a box gives a null window.
        SMessageBox box = run.WaitForMessageBox(5000);
        if (!box.hWnd)
            continue;
        outcome.arrBoxes.push_back(box);
        ::PostMessageW(box.hWnd, WM_COMMAND, IDOK, 0);
        // Without this wait the next round could find the same box still closing and list it
        // twice.
        WaitUntil([&] { return !::IsWindow(box.hWnd); }, 30000);
        // Nothing to send leaves the dialog open: end it the other way.
        if (outcome.arrBoxes.size() == 1 && box.strText.find(L"Please select") == 0) {
            // Reached for the first box only, so Don't Send is posted once. A program that ended,
            // or hid its dialog, after the request for text fails here.
            EXPECT_TRUE(run.Running());
            EXPECT_TRUE(::IsWindowVisible(outcome.hDialog));
            ::PostMessageW(outcome.hDialog, WM_COMMAND, MAKEWPARAM(1001, BN_CLICKED), 0);
        }
        // Gives up at the sixth box, so a program that keeps raising them cannot hold the test for
        // the full two minutes.
        if (outcome.arrBoxes.size() > 5)
            break;
    }
    // The record is read after the exit, when the program can add nothing more to it.
    outcome.bExited = run.WaitForExit();
    outcome.record = ReadMapiRecord(workspace.MapiRecord());
    // A restart is issued just before the program ends; the host records soon after.
    const bool bExpected = setup.bTickRestart && setup.bRestartExpected;
    // The result is ignored because no start may be the right outcome. An expected start ends the
    // wait early; otherwise three seconds are allowed for an unwanted one to show up in the count
    // below.
    WaitUntil([&] { return !ReadLines(workspace.HostRecord()).empty(); }, bExpected ? 30000 : 3000);
    outcome.nHostStarts = ReadLines(workspace.HostRecord()).size();
    // "Editor.exe" gives "Editor v2.0.1.7.zip". The version is that of fp_host_full.exe, so tests
    // with another host must check the recorded file name and not strArchive.
    outcome.strArchive =
        workspace.m_strTemp + setup.strHostName.substr(0, setup.strHostName.rfind(L'.')) + L" v2.0.1.7.zip";
    return outcome;
}

// Matches the notation of the library's record, lower case and without padding: 10 gives "0xa" and
// 0 gives "0x0". The widening cast makes the format fit 32-bit and 64-bit builds alike.
std::string Hex(ULONG_PTR n) {
    char sz[32];
    std::snprintf(sz, sizeof(sz), "0x%llx", static_cast<unsigned long long>(n));
    return sz;
}

// The exact text of the long message, with bare line feeds; the request for text in another box
// has a carriage return as well.
std::wstring NotSentText(const std::wstring& strArchive) {
    return L"The error report was not sent. Please send the file\n'" + strArchive + L"'\nto " + kAddress +
           L".";
}

void ExpectBoxes(const SSendOutcome& outcome,
                 const std::vector<std::pair<std::wstring, std::wstring>>& expected) {
    // Must be an ASSERT, as the loop indexes arrBoxes by the expected count. It leaves this helper
    // only; the calling test carries on with its other checks.
    ASSERT_EQ(outcome.arrBoxes.size(), expected.size());
    // Boxes are compared by position, so the order in which the program shows them is checked too.
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(outcome.arrBoxes[i].strCaption, expected[i].first) << "box " << i;
        EXPECT_EQ(outcome.arrBoxes[i].strText, expected[i].second) << "box " << i;
    }
}
} // namespace

TEST(SendReport, HandsEveryFieldToSimpleMapi) {
    CWorkspace workspace;
    SSendSetup setup;
    SSendOutcome outcome = RunSend(workspace, setup);
    ASSERT_TRUE(outcome.bExited);
    EXPECT_TRUE(outcome.arrBoxes.empty());
    const CRecord& r = outcome.record;
    // The record doubles every backslash.
    std::string strArchive;
    // A path such as C:\a is recorded as C:\\a, so the expected path gets the same treatment
    // before the comparison.
    for (char ch : Narrow(outcome.strArchive))
        strArchive += ch == '\\' ? std::string("\\\\") : std::string(1, ch);

    // The values are texts as recorded: the line break in the body shows up as the visible
    // characters \r\n. The owner can be compared with the handle found by the test because window
    // handles have the same value in every process. Rows are looked up by name, so their order
    // does not matter.
    struct {
        const char* pszField;
        std::string strValue;
    } expected[] = {
        {"call", "MAPISendMail"},
        {"session", "0x0"},
        {"owner", Hex(reinterpret_cast<ULONG_PTR>(outcome.hDialog))},
        {"flags", "0x20009"},
        {"reserved", "0x0"},
        // While the mail client has the user: owner disabled (which also ends
        // its mouse capture), no focus anywhere, no longer above every window.
        {"owner.enabled", "0"},
        {"focus", "0x0"},
        {"owner.topmost", "0"},
        {"msg.reserved", "0x0"},
        {"msg.subject", "Error report for Board Editor v2.0.1.7"},
        {"msg.body", "Line one\\r\\nLine two"},
        {"msg.type", "<null>"},
        {"msg.date", "<null>"},
        {"msg.conversation", "<null>"},
        {"msg.flags", "0x0"},
        {"msg.originator", "0x0"},
        {"msg.recipcount", "0x1"},
        {"msg.filecount", "0x1"},
        {"recip.reserved", "0x0"},
        {"recip.class", "0x1"},
        {"recip.name", "Brenvar Crash Reports"},
        {"recip.address", "SMTP:crash-reports@holmvik.example"},
        {"recip.eidsize", "0x0"},
        {"recip.eid", "0x0"},
        {"file.reserved", "0x0"},
        {"file.flags", "0x0"},
        {"file.position", "0xffffffff"},
        {"file.path", strArchive},
        {"file.name", "Editor v2.0.1.7.zip"},
        {"file.type", "0x0"},
        {"file.exists", "1"},
    };
    for (const auto& field : expected)
        EXPECT_EQ(Field(r, field.pszField), field.strValue) << field.pszField;
    // The library was loaded for the send only; MAPILogon and MAPILogoff were never called.
    size_t nCalls = 0;
    // Walks the whole record, since a lookup by name would not show that a second call was made.
    for (const auto& field : r)
        nCalls += field.first == "call";
    EXPECT_EQ(nCalls, 1u);
    // The archive stays for the user; the gathered files are gone.
    EXPECT_TRUE(FileExists(outcome.strArchive));
    // The crash log is deleted once sent, while the box left unticked means that no host may
    // start.
    EXPECT_FALSE(FileExists(workspace.m_strApp + L"CrashLog.txt"));
    EXPECT_EQ(outcome.nHostStarts, 0u);
}

TEST(SendReport, ResultsThatCountAsDoneCloseSilentlyAndHonourTheRestartChoice) {
    struct {
        unsigned nResult;
        bool bTick;
    } cases[] = {{0, true}, {1, false}, {1, true}, {3, true}, {3, false}};
    // A fresh workspace for each case keeps the records of one send out of the counts of the next.
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "result " << c.nResult << (c.bTick ? ", restart ticked" : ""));
        CWorkspace workspace;
        SSendSetup setup;
        setup.nResult = c.nResult;
        setup.bTickRestart = c.bTick;
        SSendOutcome outcome = RunSend(workspace, setup);
        EXPECT_TRUE(outcome.bExited);
        EXPECT_TRUE(outcome.arrBoxes.empty());
        EXPECT_EQ(Field(outcome.record, "result"), Hex(c.nResult));
        // The starts follow the tick alone: results 1 and 3 with the box ticked restart the host
        // just as 0 does.
        EXPECT_EQ(outcome.nHostStarts, c.bTick ? 1u : 0u);
    }
}

TEST(SendReport, AFailedSendNamesTheArchiveToSendByHand) {
    CWorkspace workspace;
    SSendSetup setup;
    // Unlike 1 and 3, this result brings up a message. The archive it names has to survive, and
    // the failure must not cancel the restart.
    setup.nResult = 2;
    setup.bTickRestart = true;
    SSendOutcome outcome = RunSend(workspace, setup);
    EXPECT_TRUE(outcome.bExited);
    ExpectBoxes(outcome, {{L"Faultpost", NotSentText(outcome.strArchive)}});
    EXPECT_TRUE(FileExists(outcome.strArchive));
    EXPECT_EQ(outcome.nHostStarts, 1u);
}

TEST(SendReport, AnEmptyDescriptionIsANullBody) {
    CWorkspace workspace;
    SSendSetup setup;
    setup.strDescription = L"";
    SSendOutcome outcome = RunSend(workspace, setup);
    EXPECT_TRUE(outcome.bExited);
    // A null pointer, which the record tells apart from an empty text. The archive alone is enough
    // for a send, so no request for text appears.
    EXPECT_EQ(Field(outcome.record, "msg.body"), "<null>");
    EXPECT_EQ(Field(outcome.record, "msg.filecount"), "0x1");
}

TEST(SendReport, AnEmptyFileDescriptionLeavesTwoBlanksInTheSubject) {
    CWorkspace workspace;
    SSendSetup setup;
    setup.pszHost = L"fp_host_product.exe";
    setup.strHostName = L"Product.exe";
    SSendOutcome outcome = RunSend(workspace, setup);
    EXPECT_TRUE(outcome.bExited);
    EXPECT_EQ(Field(outcome.record, "msg.subject"), "Error report for  v3.1.4.1");
    EXPECT_EQ(Field(outcome.record, "file.name"), "Product v3.1.4.1.zip");
}

TEST(SendReport, AHostWithoutVersionInformationGivesVersionZero) {
    CWorkspace workspace;
    SSendSetup setup;
    setup.pszHost = L"fp_host_plain.exe";
    setup.strHostName = L"Plain.exe";
    SSendOutcome outcome = RunSend(workspace, setup);
    EXPECT_TRUE(outcome.bExited);
    // The missing version is filled in as four zeros, and the description is empty as in the test
    // above.
    EXPECT_EQ(Field(outcome.record, "msg.subject"), "Error report for  v0.0.0.0");
}

TEST(SendReport, WithoutArchiveTheTextGoesAloneAndAFailureShowsTheShortMessage) {
    CWorkspace workspace;
    SSendSetup setup;
    // Text without files is still worth sending. The failing result is there to bring up the
    // message, which here has no archive to name.
    setup.bNothingToPack = true;
    setup.nResult = 2;
    setup.bTickRestart = true;
    SSendOutcome outcome = RunSend(workspace, setup);
    EXPECT_TRUE(outcome.bExited);
    EXPECT_EQ(Field(outcome.record, "msg.filecount"), "0x0");
    EXPECT_EQ(Field(outcome.record, "msg.files"), "<null>");
    EXPECT_EQ(Field(outcome.record, "msg.body"), "Line one\\r\\nLine two");
    ExpectBoxes(outcome, {{L"Faultpost", L"The error report was not sent."}});
    EXPECT_EQ(outcome.nHostStarts, 1u);
}

TEST(SendReport, NothingToSendAsksForTextAndTheDialogStays) {
    CWorkspace workspace;
    SSendSetup setup;
    setup.bNothingToPack = true;
    setup.strDescription = L"";
    // Ticked to show that Don't Send ignores it. RunSend presses that button once the box is
    // answered, and bRestartExpected keeps its wait for a host short.
    setup.bTickRestart = true;
    setup.bRestartExpected = false;
    SSendOutcome outcome = RunSend(workspace, setup);
    EXPECT_TRUE(outcome.bExited);
    ExpectBoxes(outcome, {{L"Faultpost",
                           L"Please select a file to send, or enter\r\na message describing the problem."}});
    // The mail library was never loaded; Don't Send ended the dialog without a restart.
    EXPECT_FALSE(FileExists(workspace.MapiRecord()));
    EXPECT_EQ(outcome.nHostStarts, 0u);
}

TEST(SendReport, AMissingEntryPointIsReportedThenTheArchive) {
    // The same text is expected for all three variants, with MAPISendMail named whichever library
    // is in place. The library's own error comes first, then the usual message of a failed send.
    for (const wchar_t* pszVariant :
         {L"fp_test_mapi_nosend.dll", L"fp_test_mapi_nologon.dll", L"fp_test_mapi_nologoff.dll"}) {
        SCOPED_TRACE(Narrow(pszVariant));
        CWorkspace workspace;
        SSendSetup setup;
        setup.pszMapi = pszVariant;
        setup.bTickRestart = true;
        SSendOutcome outcome = RunSend(workspace, setup);
        EXPECT_TRUE(outcome.bExited);
        ExpectBoxes(outcome, {{L"Error", L"Invalid MAPI32.DLL, cannot find MAPISendMail."},
                              {L"Faultpost", NotSentText(outcome.strArchive)}});
        // Loaded, looked at, and let go without a call.
        EXPECT_EQ(Field(outcome.record, "loaded"), "");
        EXPECT_EQ(Field(outcome.record, "call"), "<missing>");
        EXPECT_EQ(outcome.nHostStarts, 1u);
    }
}

TEST(SendReport, AMissingLibraryIsReportedThenTheShortOrLongMessage) {
    struct {
        bool bNothingToPack;
        const char* pszCase;
    } cases[] = {{false, "with archive"}, {true, "without archive"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pszCase);
        CWorkspace workspace;
        SSendSetup setup;
        // No library is placed beside the program, so the load fails as long as the test
        // environment offers no other MAPI32.DLL.
        setup.pszMapi = nullptr;
        setup.bNothingToPack = c.bNothingToPack;
        setup.bTickRestart = true;
        SSendOutcome outcome = RunSend(workspace, setup);
        EXPECT_TRUE(outcome.bExited);
        ExpectBoxes(outcome,
                    {{L"Error", L"Failed to load library : MAPI32.DLL"},
                     {L"Faultpost", c.bNothingToPack ? std::wstring(L"The error report was not sent.")
                                                     : NotSentText(outcome.strArchive)}});
        // Even without a library the send counts as finished: the program ends and the ticked box
        // is honoured.
        EXPECT_EQ(outcome.nHostStarts, 1u);
    }
}

TEST(SendReport, ALibraryPlantedInTheCurrentFolderIsNeverLoaded) {
    CWorkspace workspace;
    const std::wstring strPlantFolder = workspace.m_strRoot + L"current\\";
    ::CreateDirectoryW(strPlantFolder.c_str(), nullptr);
    ASSERT_TRUE(::CopyFileW((BinFolder() + L"fp_test_mapi.dll").c_str(),
                            (strPlantFolder + L"MAPI32.DLL").c_str(), FALSE));
    SSendSetup setup;
    // Leaves the copy in the current folder as the one the test provides. Were it loaded, its
    // default result 0 would close the dialog without a box and leave a record, so the boxes and
    // the missing record both show that it was not.
    setup.pszMapi = nullptr;
    setup.strCurrentFolder = strPlantFolder;
    SSendOutcome outcome = RunSend(workspace, setup);
    EXPECT_TRUE(outcome.bExited);
    ExpectBoxes(outcome, {{L"Error", L"Failed to load library : MAPI32.DLL"},
                          {L"Faultpost", NotSentText(outcome.strArchive)}});
    EXPECT_FALSE(FileExists(workspace.MapiRecord()));
}

namespace {
// A Unix path as a Windows path of the Wine session, empty outside Wine.
std::wstring DosPath(const std::string& strUnix) {
    using PFN = WCHAR*(CDECL*)(LPCSTR);
    // The export exists in Wine alone, so on Windows the lookup gives null and the function
    // returns an empty path. The step through void* avoids compiler warnings about casts between
    // unlike function types.
    auto pfn = reinterpret_cast<PFN>(reinterpret_cast<void*>(
        ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_dos_file_name")));
    if (!pfn || strUnix.empty())
        return std::wstring();
    WCHAR* pszDos = pfn(strUnix.c_str());
    // Copied first, because the buffer belongs to the process heap and is freed here.
    std::wstring strDos = pszDos ? pszDos : L"";
    if (pszDos)
        ::HeapFree(::GetProcessHeap(), 0, pszDos);
    return strDos;
}

std::string Variable(const char* pszName) {
    char szValue[MAX_PATH] = {};
    DWORD nLength = ::GetEnvironmentVariableA(pszName, szValue, MAX_PATH);
    // The call returns 0 for an unset variable and the needed size for one that does not fit. A
    // value of 259 characters is accepted; one of 260 returns 261 and is treated as unset.
    return nLength > 0 && nLength < MAX_PATH ? std::string(szValue, nLength) : std::string();
}

// Percent-decoded, without the quotes Wine puts around each value.
std::string DecodeMailtoValue(const std::string& strValue) {
    std::string strOut;
    for (size_t i = 0; i < strValue.size(); ++i) {
        // Needs two more characters after the percent sign, so one at the very end is kept as it
        // is. For "%41b" the digits 41 give 'A', i moves on to the 1, and the loop continues with
        // 'b'. Characters that are not hexadecimal make std::stoi throw.
        if (strValue[i] == '%' && i + 2 < strValue.size()) {
            strOut += static_cast<char>(std::stoi(strValue.substr(i + 1, 2), nullptr, 16));
            i += 2;
        } else {
            strOut += strValue[i];
        }
    }
    // Done after decoding, so quotes written as %22 are removed too. The size check keeps a single
    // quote from being taken for a pair.
    if (strOut.size() >= 2 && strOut.front() == '"' && strOut.back() == '"')
        strOut = strOut.substr(1, strOut.size() - 2);
    return strOut;
}

// The parts of a mailto: link: "to" and each header of the query.
std::map<std::string, std::string> ParseMailto(const std::string& strLink) {
    std::map<std::string, std::string> parts;
    // Any other text gives an empty map, and the caller's comparisons then fail on empty values.
    if (strLink.compare(0, 7, "mailto:") != 0)
        return parts;
    size_t nQuery = strLink.find('?');
    parts["to"] =
        DecodeMailtoValue(strLink.substr(7, nQuery == std::string::npos ? std::string::npos : nQuery - 7));
    // Each round takes the text between one separator and the next. In "mailto:a?subject=b&body=c"
    // the first runs from 8 to 18 and gives "subject=b"; the last finds no '&', takes the rest and
    // ends the loop.
    while (nQuery != std::string::npos) {
        size_t nNext = strLink.find('&', nQuery + 1);
        std::string strPair =
            strLink.substr(nQuery + 1, nNext == std::string::npos ? std::string::npos : nNext - nQuery - 1);
        size_t nEquals = strPair.find('=');
        // The pair is split at its first '=' and decoded afterwards, so an encoded '&' or '='
        // stays part of the value. A part without '=' is dropped, and a repeated header keeps its
        // last value.
        if (nEquals != std::string::npos)
            parts[strPair.substr(0, nEquals)] = DecodeMailtoValue(strPair.substr(nEquals + 1));
        nQuery = nNext;
    }
    return parts;
}
} // namespace

// Registered on its own: it needs Wine's own MAPI32.DLL, which the other cases
// keep out. Wine's library hands the mail on as a mailto: link, which reaches
// the desktop's mail client, xdg-email, through Wine's browser launcher; a
// recording stand-in of xdg-email is first on the PATH of this registration.
TEST(SendReport, DISABLED_WinesOwnMailLibraryHandsTheMailToTheDesktopsClient) {
    // GoogleTest skips a DISABLED_ test unless told to run those as well, so a plain run passes it
    // by. The record is deleted before the start, so that lines of an earlier run cannot pass for
    // this one.
    const std::wstring strRecord = DosPath(Variable("FAULTPOST_TEST_XDG_RECORD"));
    ASSERT_FALSE(strRecord.empty()) << "run through its ctest registration, under Wine";
    ::DeleteFileW(strRecord.c_str());

    CWorkspace workspace;
    workspace.AddProgram();
    // No MAPI32.DLL is placed beside the program here, which leaves the load to find Wine's.
    workspace.AddBuilt(L"fp_host_full.exe", L"Editor.exe");
    workspace.Write(workspace.m_strApp + L"CrashLog.txt", "the host's crash log\r\n");
    CFaultpostRun run;
    ASSERT_TRUE(run.Start(workspace, L"Editor.exe"));
    HWND hDialog = run.WaitForDialog();
    ASSERT_NE(hDialog, nullptr);
    const std::wstring strDescription = L"It stopped while routing the second layer.";
    ::SendMessageW(::GetDlgItem(hDialog, 1002), WM_SETTEXT, 0,
                   reinterpret_cast<LPARAM>(strDescription.c_str()));
    ::PostMessageW(hDialog, WM_COMMAND, MAKEWPARAM(1000, BN_CLICKED), 0);
    std::vector<SMessageBox> arrBoxes;
    const DWORD nStart = ::GetTickCount();
    // No box is expected, but one that appears is still answered, so the program can end and the
    // text of the first box can go into the failure message.
    while (run.Running() && ::GetTickCount() - nStart < 120000) {
        SMessageBox box = run.WaitForMessageBox(5000);
        if (!box.hWnd)
            continue;
        arrBoxes.push_back(box);
        ::PostMessageW(box.hWnd, WM_COMMAND, IDOK, 0);
        WaitUntil([&] { return !::IsWindow(box.hWnd); }, 30000);
    }
    EXPECT_FALSE(run.Running());
    EXPECT_TRUE(arrBoxes.empty()) << (arrBoxes.empty() ? "" : Narrow(arrBoxes[0].strText));

    // The client is started by way of other processes and may write its record after the program
    // has ended.
    ASSERT_TRUE(WaitUntil([&] { return !ReadLines(strRecord).empty(); }, 30000))
        << "the mail client was not started";
    const std::vector<std::string> arrArguments = ReadLines(strRecord);
    // The link must arrive as one single argument; a subject or body split at its blanks would
    // give more lines.
    ASSERT_EQ(arrArguments.size(), 1u);
    std::map<std::string, std::string> mail = ParseMailto(arrArguments[0]);
    // The address comes without the "SMTP:" that the program puts in front of it for the mail
    // library.
    EXPECT_EQ(mail["to"], "crash-reports@holmvik.example") << arrArguments[0];
    EXPECT_EQ(mail["subject"], "Error report for Board Editor v2.0.1.7") << arrArguments[0];
    EXPECT_EQ(mail["body"], Narrow(strDescription)) << arrArguments[0];
}
