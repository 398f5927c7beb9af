// Points where a build of the library may observe the section's life.
// The shipped library does nothing here; a test build records the calls.
#pragma once

class CamCallBack;

namespace vantorel {

void OnSectionCreated(CamCallBack* pCallBack);
void OnControllersConstructed();
void OnControllersDestructed();
void OnSectionDestroyed();

} // namespace vantorel
