#pragma once
// The static control wrapper: a taken-over "Static" window of a dialog.

#include "framework/wnd.h"

class CStatic : public CWnd {};
