#pragma once
// The test surface's commands that script the meeting-engine stand-in, on the thread that
// started the engine (the main thread):
//
//   {"op":"engine.state"}                              authenticated, account, in meeting, self id
//   {"op":"engine.status","status":S[,"result":R]}     raises a meeting status now
//   {"op":"engine.joinSequence","statuses":[[S,R],...]}
//   {"op":"engine.auth","result":R} / {"op":"engine.login","status":S}
//   {"op":"engine.participant","name":N[,"host":B]}    adds one; answers its "id"
//   {"op":"engine.chat","senderId":I,"senderName":N,"content":T}
//   {"op":"engine.calls","operation":O}                how often the client called it, last arguments

#include <json/value.h>

namespace app_testing {

// Null when the request's op is not an engine command.
Json::Value RunEngineCommand(const Json::Value& request);

}  // namespace app_testing
