/*
 * Holds the settings of a set of check controllers behind a pointer that stays null until
 * ConstructControllers succeeds. The setters store checked arguments in that set and return 1;
 * without a set, or with an argument out of range, they return 0 and change nothing.
 * DestructControllers drops the set with its settings, so they must be given again after a
 * rebuild.
 */
#include "vantorel/dff_section.h"

#include <memory>
#include <new>

#include "section_events.h"

namespace {

// One fabrication check over the database. The stand-in keeps what a check
// is set up with; it finds no errors of its own.
struct CCheckController {
    const char* m_pszName;
    int m_nLayer;
};

const char* const kCheckNames[] = {"clearance", "width", "annular-ring"};
const int kCheckCount = sizeof(kCheckNames) / sizeof(kCheckNames[0]);

} // namespace

struct DFF_Section::Controllers {
    std::unique_ptr<CCheckController> m_checks[kCheckCount];
    int m_nLeft = 0, m_nTop = 0, m_nRight = 0, m_nBottom = 0;
    int m_nMaskLayer = -1;
    int m_nThermalRegions = 0;
};

DFF_Section::DFF_Section(CamCallBack* pCallBack) : m_pCallBack(pCallBack), m_pControllers(nullptr) {
    vantorel::OnSectionCreated(pCallBack);
}

// Frees the set directly instead of through DestructControllers, so OnControllersDestructed is not
// raised here.
DFF_Section::~DFF_Section() {
    delete m_pControllers;
    vantorel::OnSectionDestroyed();
}

void DFF_Section::ConstructControllers() {
    // Raised before the check below, so a repeated call is reported too, although it keeps the
    // existing set.
    vantorel::OnControllersConstructed();
    if (m_pControllers) {
        return;
    }
    // Owned locally until complete: a failed allocation below frees the partial set and leaves
    // m_pControllers null.
    std::unique_ptr<Controllers> pControllers(new (std::nothrow) Controllers);
    if (!pControllers) {
        return;
    }
    for (int i = 0; i < kCheckCount; ++i) {
        pControllers->m_checks[i].reset(new (std::nothrow) CCheckController{kCheckNames[i], 0});
        if (!pControllers->m_checks[i]) {
            return;
        }
    }
    m_pControllers = pControllers.release();
}

void DFF_Section::DestructControllers() {
    vantorel::OnControllersDestructed();
    delete m_pControllers;
    m_pControllers = nullptr;
}

int DFF_Section::GetControllerCount() const {
    return m_pControllers ? kCheckCount : 0;
}

CamCallBack* DFF_Section::GetCallBack() const {
    return m_pCallBack;
}

SDB_Database* DFF_Section::GetDatabase() {
    return nullptr;
}

int DFF_Section::SetRegion(int nLeft, int nTop, int nRight, int nBottom) {
    // Equal edges pass, so 5, 5, 5, 5 is accepted.
    if (!m_pControllers || nLeft > nRight || nTop > nBottom) {
        return 0;
    }
    m_pControllers->m_nLeft = nLeft;
    m_pControllers->m_nTop = nTop;
    m_pControllers->m_nRight = nRight;
    m_pControllers->m_nBottom = nBottom;
    return 1;
}

int DFF_Section::SetRegionCM(int nLeft, int nTop, int nRight, int nBottom) {
    // SetRegion is virtual, so an override in a derived class receives these calls as well.
    return SetRegion(nLeft, nTop, nRight, nBottom);
}

int DFF_Section::SetMaskRegion(int nLayer) {
    if (!m_pControllers || nLayer < 0) {
        return 0;
    }
    m_pControllers->m_nMaskLayer = nLayer;
    // No null test is needed, since ConstructControllers publishes only a set whose checks were
    // all allocated.
    for (auto& pCheck : m_pControllers->m_checks) {
        pCheck->m_nLayer = nLayer;
    }
    return 1;
}

int DFF_Section::SetThermalRegions(int nCount) {
    if (!m_pControllers || nCount < 0) {
        return 0;
    }
    m_pControllers->m_nThermalRegions = nCount;
    return 1;
}

// The stand-in runs no checks, so it has no error report to write.
int DFF_Section::WriteErrors(const char*) {
    return 0;
}
