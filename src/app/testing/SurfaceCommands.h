#pragma once
// The commands of the test surface, one JSON object each, run on the thread that owns the
// windows. Every answer has "ok" (and "error" with the reason when false).
//
//   {"op":"windows"}                                   every open window: class, type, title, shown
//   {"op":"control","window":W,"control":C}            exists, visible, enabled, selected, text
//   {"op":"click"|"hover"|"close","window":W[,"control":C]}
//   {"op":"type","window":W,"control":C,"text":T}
//   {"op":"select","window":W,"control":C,"selected":B}
//   {"op":"key","window":W,"key":VK}
//   {"op":"page","window":W,"control":C[,"code":JS]}    a browser control: url, made, loading;
//                                                      "code" runs in its page first
//   {"op":"engine.*", ...}                             the engine stand-in's script (EngineCommands.h)
//
// W names a window by its class ("HLVForm") or by its object's type ("CFrameWnd"); the frontmost
// open one matching is used. Text goes both ways as UTF-8.

#include <string>

#include <json/value.h>

namespace app_testing {

Json::Value RunSurfaceCommand(const Json::Value& request);

// An answer that succeeded ({"ok":true}, to be filled), and one that failed for `why`.
Json::Value Accepted();
Json::Value Refusal(const std::string& why);

}  // namespace app_testing
