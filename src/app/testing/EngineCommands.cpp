/*
 * Turns a JSON request whose op names an engine command into calls on the fake meeting engine and
 * wraps the outcome in an Accepted answer. RunEngineCommand compares the op with one name after
 * the other; State and Calls only read what the engine has recorded, while the other branches
 * script it or raise something in it. An op it does not know yields a null value, which
 * RunSurfaceCommand turns into a refusal.
 */
#include "app/testing/EngineCommands.h"

#include <string>
#include <utility>
#include <vector>

#include "app/testing/SurfaceCommands.h"
#include "core/Text.h"
#include "meetingsdk/testing/FakeEngine.h"

namespace app_testing {

namespace engine = HLVSDK::testing;

namespace {

Json::Value State() {
    Json::Value answer = Accepted();
    answer["authenticated"] = engine::IsAuthenticated();
    answer["account"] = WideToUtf8(engine::LoggedInAccount());
    answer["inMeeting"] = engine::MeetingWindow() != nullptr;
    answer["selfUserId"] = engine::SelfUserId();
    return answer;
}

Json::Value Calls(const std::string& operation) {
    Json::Value answer = Accepted();
    answer["count"] = engine::CallCount(operation);
    // Without a recorded call "lastArguments" is left out altogether, so a test has to look at
    // "count" or at the member's presence first.
    if (auto last = engine::LastCall(operation))
        answer["lastArguments"] = last->arguments;
    return answer;
}

}  // namespace

Json::Value RunEngineCommand(const Json::Value& request) {
    // A missing "op" reads as an empty string in jsoncpp; that matches no name below and ends in
    // the null answer.
    const std::string op = request["op"].asString();
    if (op == "engine.state")
        return State();
    if (op == "engine.status") {
        engine::RaiseMeetingStatus(request["status"].asInt(), request.get("result", 0).asInt());
        return Accepted();
    }
    if (op == "engine.joinSequence") {
        std::vector<std::pair<int, int>> statuses;
        // Each entry is read by position, status first and result second: [[3,0],[4,1]] becomes
        // the pairs (3,0) and (4,1), in the order given.
        for (const Json::Value& status : request["statuses"])
            statuses.emplace_back(status[0].asInt(), status[1].asInt());
        engine::SetJoinSequence(std::move(statuses));
        return Accepted();
    }
    if (op == "engine.auth") {
        engine::SetAuthResult(request["result"].asInt());
        return Accepted();
    }
    if (op == "engine.login") {
        engine::SetLoginStatus(request["status"].asInt());
        return Accepted();
    }
    if (op == "engine.participant") {
        engine::Person person;
        person.name = Utf8ToWide(request["name"].asString());
        person.host = request.get("host", false).asBool();
        Json::Value answer = Accepted();
        answer["id"] = engine::AddParticipant(person);
        return answer;
    }
    if (op == "engine.chat") {
        engine::ChatMessage message;
        message.senderId = request["senderId"].asUInt();
        message.senderName = Utf8ToWide(request["senderName"].asString());
        // The receiver is always the client's own user, so the request carries no receiver id.
        message.receiverId = engine::SelfUserId();
        message.content = Utf8ToWide(request["content"].asString());
        message.timeStamp = request.get("time", 0).asInt64();
        engine::DeliverChat(message);
        return Accepted();
    }
    if (op == "engine.calls")
        return Calls(request["operation"].asString());
    return Json::Value();
}

}  // namespace app_testing
