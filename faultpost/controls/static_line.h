// A separator line (an etched horizontal static) that takes the look of the
// visual style's group-box edge while visual styles are on.
#pragma once

#include "framework/static_ctrl.h"

class CStaticLine : public CStatic {
  public:
    DECLARE_MESSAGE_TABLE()

  protected:
    void OnNcPaint(HRGN hRgn);

  private:
    // The style's group-box edge; false when the style cannot draw it.
    bool DrawStyledLine();
};
