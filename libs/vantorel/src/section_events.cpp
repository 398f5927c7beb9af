/*
 * Defines the section's life-cycle hooks as empty functions.
 */
#include "section_events.h"

namespace vantorel {

void OnSectionCreated(CamCallBack*) {}
void OnControllersConstructed() {}
void OnControllersDestructed() {}
void OnSectionDestroyed() {}

} // namespace vantorel
