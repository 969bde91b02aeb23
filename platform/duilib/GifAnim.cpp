/*
 * Tracks whether the animation counts as playing: initialisation and visibility changes switch one
 * flag according to autoPlay_, and pausing and stopping have the same effect on it.
 */
#include "duilib/GifAnim.h"

#include <cwchar>

#include "duilib/Attributes.h"

namespace DuiLib {

LPCTSTR CGifAnimUI::GetClass() const {
    return L"GifAnimUI";
}

LPVOID CGifAnimUI::GetInterface(LPCTSTR name) {
    if (name != nullptr && std::wcscmp(name, L"GifAnim") == 0) {
        return this;
    }
    return CControlUI::GetInterface(name);
}

void CGifAnimUI::PlayGif() {
    playing_ = true;
}

void CGifAnimUI::PauseGif() {
    playing_ = false;
}

void CGifAnimUI::StopGif() {
    playing_ = false;
}

void CGifAnimUI::DoInit() {
    if (autoPlay_ && IsVisible()) {
        PlayGif();
    }
}

void CGifAnimUI::SetVisible(bool visible) {
    CControlUI::SetVisible(visible);
    if (!visible) {
        PauseGif();
    } else if (autoPlay_) {
        // With autoplay, showing the control resumes it even after an explicit StopGif; without
        // it, a control that was hidden stays paused.
        PlayGif();
    }
}

void CGifAnimUI::SetAttribute(LPCTSTR name, LPCTSTR value) {
    if (name != nullptr && std::wcscmp(name, L"autoplay") == 0) {
        SetAutoPlay(ParseBool(value));
    } else {
        CControlUI::SetAttribute(name, value);
    }
}

}  // namespace DuiLib
