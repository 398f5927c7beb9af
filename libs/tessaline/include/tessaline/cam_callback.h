// The host's progress and cancel callback. The worker always passes null.
#pragma once

class CamCallBack {
  public:
    virtual ~CamCallBack() = default;
    virtual int Progress(int nPercent) = 0;
    virtual int IsCancelled() = 0;
};
