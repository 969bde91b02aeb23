// The room-system call-out queue: its own operations, and a run of call-outs against the engine
// stand-in driven the way the main window drives it (dial, then dial again on each final
// status), where devices that cannot be dialled or that the engine refuses never hold it up.

#include <thread>

#include "core/Text.h"
#include "meeting/H323CallManager.h"
#include "meeting/MeetingFixture.h"

namespace meetingtest {
namespace {

// front() and pop() may be called on an empty queue: the first gives a blank record with type 0,
// the second does nothing.
TEST(H323CallManagerTest, QueueOperationsAndTheirEmptyStates) {
    CH323CallManager queue;
    H323CallRecord empty = queue.front();
    EXPECT_EQ(empty.deviceName, L"");
    EXPECT_EQ(empty.deviceAddress, L"");
    EXPECT_EQ(empty.reserved, L"");
    EXPECT_EQ(empty.deviceType, 0);
    queue.pop();  // nothing to remove
    EXPECT_EQ(queue.size(), 0);
    EXPECT_TRUE(queue.isSameMeeting()) << "both numbers start at 0";

    // The type is assigned after construction here, so the values 3 and -1 would slip through if
    // only the constructor replaced unknown types. The record pushed after the loop takes the
    // constructor's path with type 9.
    for (int type : {0, 1, 2, 3, -1}) {
        H323CallRecord record;
        record.deviceName = L"Room " + std::to_wstring(type);
        record.deviceAddress = L"192.0.2.1";
        record.deviceType = type;
        queue.push(record);
    }
    queue.push(H323CallRecord(L"Room 9", L"192.0.2.9", L"", 9));
    std::vector<int> types;
    while (queue.size() > 0) {
        types.push_back(queue.front().deviceType);
        queue.pop();
    }
    EXPECT_EQ(types, (std::vector<int>{0, 1, 2, 0, 0, 0})) << "unknown device types are queued as 0";

    // Two numbers are compared: the meeting the call-outs were queued for and the one the user is
    // in. After clear() the first is still 4242, so setting only the current number to 4242 makes
    // them match again.
    queue.setCallMeetingNo(4242);
    queue.setCurrentMeetingNo(4242);
    EXPECT_TRUE(queue.isSameMeeting());
    queue.push(H323CallRecord(L"Room", L"192.0.2.1", L"", 1));
    queue.setCalling(true);
    queue.clear();
    EXPECT_EQ(queue.size(), 0);
    EXPECT_FALSE(queue.isCalling()) << "a status that never came does not hold up the next meeting";
    EXPECT_FALSE(queue.isSameMeeting()) << "the current number is forgotten, the call-out number kept";
    queue.setCurrentMeetingNo(4242);
    EXPECT_TRUE(queue.isSameMeeting());
}

// Four threads push 250 records each, so a push lost to a race would leave fewer than 1000. The
// size is read after the joins, when no thread is still writing.
TEST(H323CallManagerTest, TheLockGuardsTheQueueAcrossThreads) {
    CH323CallManager queue;
    std::vector<std::thread> fillers;
    for (int t = 0; t < 4; ++t) {
        fillers.emplace_back([&queue, t] {
            for (int i = 0; i < 250; ++i)
                queue.push(H323CallRecord(L"Room " + std::to_wstring(t), L"192.0.2.1", L"", 1));
        });
    }
    for (std::thread& filler : fillers)
        filler.join();
    EXPECT_EQ(queue.size(), 1000);
}

// Plays the main window: each final status of a call-out dials the next device.
struct CalloutDriver : MeetingSink {
    // The name is read before OnCalloutStatus(), because a final status removes the front record
    // and the next device would be noted instead. The base call keeps the event in the list that
    // Heard() searches.
    void onCalloutStatusNotify(int status) override {
        MeetingSink::onCalloutStatusNotify(status);
        statuses.push_back(std::to_string(status) + " " + WideToUtf8(queue->front().deviceName));
        // True means that the call-out is over. Status 2 for Room A leaves it in front, while
        // status 1 ends it, and the next device is dialled from inside this callback.
        if (queue->OnCalloutStatus(status))
            queue->DialNext(manager->GetH323Helper());
    }
    // Both pointers are borrowed from the fixture and used without a null check, so they must be
    // set before the driver becomes the event sink.
    CH323CallManager* queue = nullptr;
    CMeetingServiceMgr* manager = nullptr;
    std::vector<std::string> statuses;
};

class H323CallOutTest : public MeetingFixture {
protected:
    // The driver gets its pointers before SetEvent(), since a status may call it from then on.
    void SetUp() override {
        MeetingFixture::SetUp();
        EnterMeeting(true);
        driver_.queue = &queue_;
        driver_.manager = meeting_.get();
        meeting_->SetEvent(&driver_);
    }

    std::vector<std::string> Dialled() {
        std::vector<std::string> dialled;
        for (const fake::Call& call : fake::Calls()) {
            if (call.operation == "h323.CallOutH323")
                dialled.push_back(call.arguments);
        }
        return dialled;
    }

    CH323CallManager queue_;
    CalloutDriver driver_;
};

// Six records give four engine calls and three devices with statuses. The ones without a name or
// an address never reach the engine; Room D reaches it and is refused, so it appears among the
// dialled but has no status. Room F goes out with type 0 because 7 is not a known type.
TEST_F(H323CallOutTest, DevicesAreCalledOneAfterAnotherAndUnusableOrRefusedOnesAreSkipped) {
    queue_.push(H323CallRecord(L"Room A", L"192.0.2.10", L"", 1));
    queue_.push(H323CallRecord(L"", L"192.0.2.11", L"", 1));            // no name
    queue_.push(H323CallRecord(L"Room C", L"", L"", 1));                // no address
    queue_.push(H323CallRecord(L"Room D", L"room-d.example", L"", 2));  // the engine refuses it
    queue_.push(H323CallRecord(L"Room E", L"2001:db8::e", L"", 2));
    queue_.push(H323CallRecord(L"Room F", L"192.0.2.15", L"", 7));
    fake::ClearCalls();

    EXPECT_TRUE(queue_.DialNext(meeting_->GetH323Helper()));
    EXPECT_TRUE(queue_.isCalling());
    // While a call-out is in progress DialNext() returns true and leaves the queue alone, so a
    // second request cannot ring two devices at once.
    EXPECT_TRUE(queue_.DialNext(meeting_->GetH323Helper())) << "a call-out in progress: nothing more";
    EXPECT_EQ(Dialled().size(), 1u);

    // One wait covers the whole run, because each final status dials the next device. The device
    // being called stays in the queue until its final status, so an empty queue means that the
    // last one has ended.
    ASSERT_TRUE(PumpUntil([this] { return queue_.size() == 0 && !queue_.isCalling(); }));
    EXPECT_EQ(Dialled(), (std::vector<std::string>{"Room A,192.0.2.10,1", "Room D,room-d.example,2",
                                                   "Room E,2001:db8::e,2", "Room F,192.0.2.15,0"}));
    // Each device rang and ended before the next one was dialled.
    EXPECT_EQ(driver_.statuses, (std::vector<std::string>{"2 Room A", "1 Room A", "2 Room E", "1 Room E",
                                                          "2 Room F", "1 Room F"}));
}

// A single DialNext() walks past three unusable records and stops at the first one the engine
// accepts. Room E is not handed over: it stays in front as the call-out in progress.
TEST_F(H323CallOutTest, EachDroppedRecordIsHandedOverInItsTurn) {
    queue_.push(H323CallRecord(L"", L"192.0.2.11", L"", 1));
    queue_.push(H323CallRecord(L"Room C", L"", L"", 1));
    queue_.push(H323CallRecord(L"Room D", L"room-d.example", L"", 2));
    queue_.push(H323CallRecord(L"Room E", L"192.0.2.14", L"", 2));
    std::vector<std::wstring> dropped;
    const auto note = [&](const H323CallRecord& record) {
        dropped.push_back(record.deviceName + L"|" + record.deviceAddress);
    };
    EXPECT_TRUE(queue_.DialNext(meeting_->GetH323Helper(), note));
    EXPECT_EQ(dropped, (std::vector<std::wstring>{L"|192.0.2.11", L"Room C|", L"Room D|room-d.example"}));
    EXPECT_EQ(queue_.front().deviceName, L"Room E");
    // Without a helper every record is dropped, each handed over.
    queue_.clear();
    dropped.clear();
    queue_.push(H323CallRecord(L"Room F", L"192.0.2.15", L"", 1));
    // The clear() above also ended Room E's call-out. With that still in progress, DialNext()
    // would return before looking at Room F.
    EXPECT_FALSE(queue_.DialNext(nullptr, note));
    EXPECT_EQ(dropped, std::vector<std::wstring>{L"Room F|192.0.2.15"});
}

TEST_F(H323CallOutTest, FailuresMoveOnAndAStatusWithoutACallOutDropsNothing) {
    fake::SetCalloutSequence({HLVSDK::H323_CALLOUT_RINGING, HLVSDK::H323_CALLOUT_TIMEOUT});
    queue_.push(H323CallRecord(L"Room A", L"192.0.2.10", L"", 1));
    queue_.push(H323CallRecord(L"Room B", L"192.0.2.11", L"", 1));
    ASSERT_TRUE(queue_.DialNext(meeting_->GetH323Helper()));
    ASSERT_TRUE(PumpUntil([this] { return queue_.size() == 0 && !queue_.isCalling(); }));
    EXPECT_EQ(driver_.statuses, (std::vector<std::string>{"2 Room A", "3 Room A", "2 Room B", "3 Room B"}));

    // A call-out whose status never comes holds the queue until the meeting ends.
    fake::SetCalloutSequence({});
    queue_.push(H323CallRecord(L"Room C", L"192.0.2.12", L"", 1));
    ASSERT_TRUE(queue_.DialNext(meeting_->GetH323Helper()));
    // Clearing drops Room C and the calling state while its status is still outstanding, as at the
    // end of a meeting.
    queue_.clear();
    queue_.push(H323CallRecord(L"Room D", L"192.0.2.13", L"", 1));
    // No call-out is in progress when this final status arrives, so it must not remove the front
    // record. Otherwise Room D would be lost without having been dialled.
    fake::RaiseCalloutStatus(HLVSDK::H323_CALLOUT_FAILED);  // the lost status, late
    // The queue is expected not to change, so the wait looks for the event itself, status 4.
    ASSERT_TRUE(PumpUntil([this] { return driver_.Heard("onCalloutStatusNotify(4)"); }));
    EXPECT_EQ(queue_.size(), 1) << "Room D was never dialled, so it stays";
    EXPECT_EQ(queue_.front().deviceName, L"Room D");
}

// DialNext() returns false when the queue runs out without a call-out under way. Both halves end
// that way, but with a null helper the engine is never called, while a refusing engine is called
// once for Room B.
TEST_F(H323CallOutTest, WithoutAnH323HelperNothingIsDialledAndTheQueueEmpties) {
    queue_.push(H323CallRecord(L"Room A", L"192.0.2.10", L"", 1));
    fake::ClearCalls();
    EXPECT_FALSE(queue_.DialNext(nullptr));
    EXPECT_EQ(queue_.size(), 0);
    EXPECT_FALSE(queue_.isCalling());
    EXPECT_TRUE(Dialled().empty());

    queue_.push(H323CallRecord(L"Room B", L"192.0.2.11", L"", 1));
    fake::SetResult("h323.CallOutH323", HLVSDK::SDKERR_WRONG_STATE);
    EXPECT_FALSE(queue_.DialNext(meeting_->GetH323Helper()));
    EXPECT_EQ(queue_.size(), 0);
    EXPECT_EQ(Dialled().size(), 1u);
}

}  // namespace
}  // namespace meetingtest
