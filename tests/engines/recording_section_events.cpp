// The section hooks of the recording Vantorel.dll: one log line each.
#include "section_events.h"

#include "test_log.h"

namespace vantorel {

void OnSectionCreated(CamCallBack* pCallBack) {
    CTestLog::Refresh();
    CTestLog::Write(pCallBack ? "DFF_Section callback=set" : "DFF_Section callback=null");
}

void OnControllersConstructed() {
    CTestLog::Write("ConstructControllers");
}

void OnControllersDestructed() {
    CTestLog::Write("DestructControllers");
}

void OnSectionDestroyed() {
    CTestLog::Write("~DFF_Section");
}

} // namespace vantorel
