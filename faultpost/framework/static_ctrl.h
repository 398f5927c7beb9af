// The static control wrapper: a taken-over "Static" window of a dialog.
#pragma once

#include "framework/wnd.h"

class CStatic : public CWnd {};
