// The report dialog: apologises in the host's name, gathers the report's
// attachments and builds the archive at once, and ends only through Send
// Report or Don't Send.
#pragma once

#include "controls/color_static.h"
#include "controls/static_line.h"
#include "framework/dialog.h"
#include "handles/unique_handle.h"
#include "report/attachment.h"

#include <string>

class CFaultpostDlg : public CDialog {
  public:
    explicit CFaultpostDlg(CWnd* pParent = nullptr);

    // Rebuilds the archive from the attachment list; answers the files packed.
    int BuildReport();

    CStaticLine m_lineTop;       // 1023, under the heading band
    CStaticLine m_lineBottom;    // 1022, above the buttons
    CColorStatic m_linkDetails;  // 1011, "click here."
    CColorStatic m_labelIcon;    // 1005, the host's icon
    CColorStatic m_labelPrompt;  // 1006, bold prompt
    CColorStatic m_labelHeading; // 1004, heading on the white band
    BOOL m_bRestart = FALSE;
    std::wstring m_strReportZip;
    int m_nPackedFiles = 0;
    HICON m_hIcon;
    std::wstring m_strModuleDir;
    std::wstring m_strTempDir;
    // Gathered files left when the dialog never ran to its end stay.
    CAttachmentList m_attachments;

    DECLARE_MESSAGE_TABLE()

  protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Neither Return nor Escape nor a close request ends this dialog.
    void OnOK() override;
    void OnCancel() override;

    BOOL OnHelpInfo(HELPINFO* pHelpInfo);
    void OnDontSend();
    void OnSendReport();
    void OnSaveReport();
    void OnDetails();
    void OnHostProperties();

  private:
    std::wstring HostPath() const { return m_strModuleDir + HostExe(); }
    static const std::wstring& HostExe();
    void SetNameTextsAndIcon();
    void ShowHostSummary(const std::wstring& strHostPath);
    // Formats the control's own text with the title as %1.
    void FillTitleInsert(int nId, const std::wstring& strTitle);

    UniqueIcon m_hostIcon; // the icon taken from the host's executable, if any
};
