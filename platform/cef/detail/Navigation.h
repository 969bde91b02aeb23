#pragma once
// How frames load, on the user-interface thread. A navigation asks the client
// (OnBeforeBrowse), replaces the frame's load in progress (which reports ERR_ABORTED), and
// fetches the page on a loader thread; the page arrives (OnLoadStart), the renderer makes
// its context and runs its inline scripts, its inner frames load the same way, and the frame
// ends (OnLoadEnd) once they are all done; a page that cannot be had ends in OnLoadError.
// Only http and https are fetched; "about:blank" is an empty page, DevTools' page is the
// runtime's own.

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "cef/detail/BrowserImpl.h"

namespace cef::detail {

class Runtime;

struct Navigation {
    CefString url;
    TransitionType transition = TT_EXPLICIT;
    bool userGesture = false;
    bool askClient = true;  // false for the runtime's own pages
};

void Navigate(Runtime& runtime, CefRefPtr<FrameImpl> frame, const Navigation& navigation);

// What the renderer found in a page once its scripts ran.
struct PageFacts {
    CefString title;
    struct InnerFrame {
        CefString url;
        CefString name;
    };
    std::vector<InnerFrame> frames;
};
void OnPageReady(Runtime& runtime, int browserId, int64_t frameId, uint64_t navigation,
                 const PageFacts& facts);

// Puts a load's authentication challenge to the client of the frame's browser on the
// user-interface thread; the loader thread that calls it waits for the answer (nullopt:
// refused, or the load aborted).
std::optional<Credentials> AskClient(Runtime& runtime, CefRefPtr<FrameImpl> frame,
                                     const std::shared_ptr<LoadControl>& control, const Challenge& challenge);

// Aborts the frame's fetch without telling anyone (the frame goes away).
void CancelLoad(FrameImpl& frame);

// Stops the frame's load in progress: a fetch under way reports ERR_ABORTED.
void StopLoading(CefRefPtr<FrameImpl> frame);

// A page's request for a new window (window.open, a link to another window).
void RequestPopup(Runtime& runtime, CefRefPtr<BrowserImpl> opener, CefRefPtr<FrameImpl> frame,
                  const CefString& url, const CefString& name, WindowOpenDisposition disposition,
                  bool userGesture);

}  // namespace cef::detail
