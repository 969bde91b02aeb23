#pragma once
// CGifAnimUI: an animated image (its "bkimage") that plays, pauses and stops. Nothing is
// drawn, so playing needs no timer: the control adds none to its window. With
// "autoplay" (the default) it plays from its initialisation. Window thread only.

#include "duilib/Control.h"

namespace DuiLib {

class CGifAnimUI : public CControlUI {
public:
    LPCTSTR GetClass() const override;
    LPVOID GetInterface(LPCTSTR name) override;

    void PlayGif();
    void PauseGif();
    void StopGif();
    bool IsPlaying() const { return playing_; }
    bool IsAutoPlay() const { return autoPlay_; }
    void SetAutoPlay(bool autoPlay = true) { autoPlay_ = autoPlay; }

    void DoInit() override;
    void SetVisible(bool visible = true) override;
    void SetAttribute(LPCTSTR name, LPCTSTR value) override;

private:
    bool autoPlay_ = true;
    bool playing_ = false;
};

}  // namespace DuiLib
