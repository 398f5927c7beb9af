// Vantorel's fabrication-check section, and VANTOREL_API: what Vantorel.dll
// exports and the programs linking it import.
#pragma once

#if !defined(_WIN32)
#define VANTOREL_API
#elif defined(VANTOREL_BUILD)
#define VANTOREL_API __declspec(dllexport)
#else
#define VANTOREL_API __declspec(dllimport)
#endif

class CamCallBack;
class SDB_Database;

// The fabrication-check section: a set of check controllers over the
// geometry database that the derived object supplies through GetDatabase.
class VANTOREL_API DFF_Section {
  public:
    explicit DFF_Section(CamCallBack* pCallBack);
    virtual ~DFF_Section();

    DFF_Section(const DFF_Section&) = delete;
    DFF_Section& operator=(const DFF_Section&) = delete;

    virtual int SetRegion(int nLeft, int nTop, int nRight, int nBottom);
    virtual int SetRegionCM(int nLeft, int nTop, int nRight, int nBottom);
    virtual int SetMaskRegion(int nLayer);
    virtual int SetThermalRegions(int nCount);
    virtual int WriteErrors(const char* pszPath);
    virtual SDB_Database* GetDatabase();

    void ConstructControllers();
    void DestructControllers();
    int GetControllerCount() const;
    CamCallBack* GetCallBack() const;

  private:
    struct Controllers;
    CamCallBack* m_pCallBack;
    Controllers* m_pControllers;
};
