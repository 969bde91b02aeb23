/*
 * Keeps the session state of the process behind one mutex. Getters copy a field out under the
 * lock, setters overwrite it whole, and the update functions run a caller's change while the lock
 * is held, so read-modify-write steps cannot interleave. The signed-in user is handled
 * differently: readers share an immutable object and a change publishes a new one, so a snapshot
 * already handed out never alters. The JSON builders rely on this, taking one snapshot and then
 * working without the lock. The mutex is not recursive, so methods that call other members here do
 * not hold it while doing so.
 */
#include "core/GlobalData.h"

#include <json/json.h>

#include "core/Log.h"
#include "core/Text.h"

namespace gdata {

// The language guarantees that a function's static is initialised once even when several threads
// make the first call together, so no lock is needed here.
GlobalData& GlobalData::getInstance() {
    // Heap-allocated and never deleted: HTTP reply threads and the page bridge may still
    // reach the session while the process exits.
    static GlobalData* instance = new GlobalData();
    return *instance;
}

// Only the pointer is copied under the lock. The caller shares ownership, so its user object stays
// alive and unchanged after a new login or resetSession(); a caller that wants current data must
// ask again.
std::shared_ptr<const LoginUserInfo> GlobalData::getLoginInfo() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return loginInfo_;
}

void GlobalData::setLoginInfo(const LoginUserInfo& user) {
    // The user's strings are copied before the lock is taken, which keeps the critical section
    // down to a pointer swap.
    auto copy = std::make_shared<const LoginUserInfo>(user);
    std::lock_guard<std::mutex> lock(mutex_);
    loginInfo_ = std::move(copy);
}

void GlobalData::updateLoginInfo(const std::function<void(LoginUserInfo&)>& change) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!loginInfo_)
        return;
    // The published object is const and other threads may be reading it, so the change goes to a
    // private copy. If the callback throws, the swap below is never reached and the old user stays
    // published.
    auto changed = std::make_shared<LoginUserInfo>(*loginInfo_);
    change(*changed);
    loginInfo_ = std::move(changed);
}

// Takes no lock itself, because updateLoginInfo() does and a second lock on the same thread would
// deadlock. Without a signed-in user the name is dropped. Capturing by reference is fine since the
// callback runs before the call returns.
void GlobalData::setUserName(const std::wstring& name) {
    updateLoginInfo([&name](LoginUserInfo& user) { user.UserName = name; });
}

// An empty result means either that nobody is signed in or that the user has no IMId; callers who
// must tell these apart need getLoginInfo().
std::wstring GlobalData::getIMId() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return loginInfo_ ? loginInfo_->IMId : std::wstring();
}

// The lock covers reading the pointer, not using the manager behind it. The result can be null, as
// the field starts that way, and the caller must not keep it across a release of the manager.
CAuthServiceMgr* GlobalData::getAuthServiceMgr() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return authServiceMgr_;
}

CMeetingServiceMgr* GlobalData::getMeetingServiceMgr() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return meetingServiceMgr_;
}

HWND GlobalData::getMainWnd() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return mainWnd_;
}

// Only the handle value is stored; the window is not owned here. resetSession() sets it back to
// null.
void GlobalData::setMainWnd(HWND window) {
    std::lock_guard<std::mutex> lock(mutex_);
    mainWnd_ = window;
}

JoinMeetingInfo GlobalData::getCurrentMeetingInfo() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return currentMeeting_;
}

void GlobalData::setCurrentMeetingInfo(const JoinMeetingInfo& meeting) {
    std::lock_guard<std::mutex> lock(mutex_);
    currentMeeting_ = meeting;
}

// The record is edited in place, not through a copy as with the signed-in user, so a callback that
// throws leaves the edits it had already made.
void GlobalData::updateCurrentMeetingInfo(const std::function<void(JoinMeetingInfo&)>& change) {
    std::lock_guard<std::mutex> lock(mutex_);
    change(currentMeeting_);
}

void GlobalData::resetCurrentMeetingInfo() {
    std::lock_guard<std::mutex> lock(mutex_);
    currentMeeting_.reset();
}

// There is no separate flag to maintain: the answer is derived from the record on each call, so
// setting, updating or resetting the current meeting changes it at once.
bool GlobalData::isMeetingInProgress() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return currentMeeting_.namesMeeting();
}

JoinMeetingInfo GlobalData::getJoinMeetingInfo() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return deferredJoin_;
}

// Replaces a join that was already waiting; there is one slot, not a queue.
void GlobalData::setJoinMeetingInfo(const JoinMeetingInfo& meeting) {
    std::lock_guard<std::mutex> lock(mutex_);
    deferredJoin_ = meeting;
}

void GlobalData::resetJoinMeetingInfo() {
    std::lock_guard<std::mutex> lock(mutex_);
    deferredJoin_.reset();
}

JoinMeetingInfo GlobalData::getJoinMeetingInfo2() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return pendingRequest_;
}

// Checking and storing share one lock. If two threads try at once, the first stores its request
// and gets true, and the second sees Pending set and gets false. Separate get and set calls would
// let both through.
bool GlobalData::tryBeginPendingRequest(const JoinMeetingInfo& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (pendingRequest_.Pending)
        return false;
    pendingRequest_ = request;
    // Must follow the assignment, which overwrites the flag with the caller's value; a request
    // passed in with Pending false would otherwise leave the slot looking free.
    pendingRequest_.Pending = true;
    return true;
}

// Unconditional, unlike tryBeginPendingRequest(): it replaces a request under way, and Pending
// becomes whatever the argument holds. Storing a record with Pending false therefore lets the next
// tryBeginPendingRequest() succeed.
void GlobalData::setJoinMeetingInfo2(const JoinMeetingInfo& request) {
    std::lock_guard<std::mutex> lock(mutex_);
    pendingRequest_ = request;
}

void GlobalData::updateJoinMeetingInfo2(const std::function<void(JoinMeetingInfo&)>& change) {
    std::lock_guard<std::mutex> lock(mutex_);
    change(pendingRequest_);
}

void GlobalData::resetJoinMeetingInfo2() {
    std::lock_guard<std::mutex> lock(mutex_);
    pendingRequest_.reset();
}

// Copy and reset happen under one lock, so of two threads taking at the same time only one
// receives the request; the other gets the record as reset() left it.
JoinMeetingInfo GlobalData::takeJoinMeetingInfo2() {
    std::lock_guard<std::mutex> lock(mutex_);
    JoinMeetingInfo taken = pendingRequest_;
    pendingRequest_.reset();
    return taken;
}

AutoJoinParam GlobalData::getAutoJoinParam() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return autoJoinParam_;
}

void GlobalData::setAutoJoinParam(const AutoJoinParam& link) {
    std::lock_guard<std::mutex> lock(mutex_);
    autoJoinParam_ = link;
}

void GlobalData::resetAutoJoinParam() {
    std::lock_guard<std::mutex> lock(mutex_);
    autoJoinParam_.reset();
}

HWND GlobalData::getBrowserWindow(int browserId) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Uses find() because operator[] would insert an entry for an unknown id and is not available
    // in a const method. Null is returned for an id that was never set or has been removed.
    auto found = browserWindows_.find(browserId);
    return found == browserWindows_.end() ? nullptr : found->second;
}

void GlobalData::setBrowserWindow(int browserId, HWND window) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Inserts the id or replaces its earlier window, so setting the same id twice keeps the last
    // handle.
    browserWindows_[browserId] = window;
}

void GlobalData::removeBrowserWindow(int browserId) {
    std::lock_guard<std::mutex> lock(mutex_);
    // Erasing an id that is not in the map does nothing, so removing twice is harmless.
    browserWindows_.erase(browserId);
}

OptionFlags GlobalData::getOptionFlags() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return optionFlags_;
}

void GlobalData::setOptionFlags(const OptionFlags& options) {
    std::lock_guard<std::mutex> lock(mutex_);
    optionFlags_ = options;
}

void GlobalData::updateOptionFlags(const std::function<void(OptionFlags&)>& change) {
    std::lock_guard<std::mutex> lock(mutex_);
    change(optionFlags_);
}

SubtitleStyle GlobalData::getSubtitleStyle() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return subtitleStyle_;
}

void GlobalData::setSubtitleStyle(const SubtitleStyle& style) {
    std::lock_guard<std::mutex> lock(mutex_);
    subtitleStyle_ = style;
}

void GlobalData::updateSubtitleStyle(const std::function<void(SubtitleStyle&)>& change) {
    std::lock_guard<std::mutex> lock(mutex_);
    change(subtitleStyle_);
}

std::wstring GlobalData::getTelephoneID() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return telephoneId_;
}

void GlobalData::setTelephoneID(const std::wstring& id) {
    std::wstring old;
    {
        // Reading the old value and storing the new one under one lock gives the log line a
        // matching pair even when two threads set the id. The line is written after the block so
        // that log output does not hold up other users of the session.
        std::lock_guard<std::mutex> lock(mutex_);
        old = telephoneId_;
        telephoneId_ = id;
    }
    LOGI << "TelephoneID Changed: New(" << id << ") Old(" << old << ")";
}

std::wstring GlobalData::getStoredData() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return storedData_;
}

void GlobalData::setStoredData(const std::wstring& text) {
    std::lock_guard<std::mutex> lock(mutex_);
    storedData_ = text;
}

std::wstring GlobalData::getInstallerPath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return installerPath_;
}

void GlobalData::setInstallerPath(const std::wstring& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    installerPath_ = path;
}

int GlobalData::getFraudDetect() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return fraudDetect_;
}

void GlobalData::setFraudDetect(int value) {
    std::lock_guard<std::mutex> lock(mutex_);
    fraudDetect_ = value;
}

bool GlobalData::getLiveStreaming() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return liveStreaming_;
}

void GlobalData::setLiveStreaming(bool streaming) {
    std::lock_guard<std::mutex> lock(mutex_);
    liveStreaming_ = streaming;
}

std::wstring GlobalData::getLivePlatformUrl() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return livePlatformUrl_;
}

void GlobalData::setLivePlatformUrl(const std::wstring& url) {
    std::lock_guard<std::mutex> lock(mutex_);
    livePlatformUrl_ = url;
}

int GlobalData::getRememberPwd() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rememberPwd_;
}

void GlobalData::setRememberPwd(int remember) {
    std::lock_guard<std::mutex> lock(mutex_);
    rememberPwd_ = remember;
}

namespace {

// Page texts are compact UTF-8 JSON, widened for the bridge. The conversions throw only
// when the system conversion itself fails; the pages then get the empty text they treat
// as "no answer".
std::wstring PageJson(const std::function<Json::Value()>& build) {
    try {
        // The builder runs inside the try as well, so a conversion failure in a single field is
        // caught here and the page gets no partial JSON.
        return Utf8ToWide(JsonToString(build()));
    } catch (const std::exception& error) {
        LOGE << "page JSON not convertible: " << error.what();
        return std::wstring();
    }
}

}  // namespace

std::wstring GlobalData::getGroupsJson() const {
    auto user = getLoginInfo();
    // No user and a user without groups look the same to the page: an empty array. Only a failed
    // conversion gives the empty text.
    if (!user || user->Groups.empty())
        return L"[]";
    return PageJson([&user] {
        Json::Value groups(Json::arrayValue);
        for (const UserGroup& group : user->Groups) {
            Json::Value item(Json::objectValue);
            item["Id"] = WideToUtf8(group.Id);
            item["Name"] = WideToUtf8(group.Name);
            item["AreaBelong"] = WideToUtf8(group.AreaBelong);
            groups.append(item);
        }
        return groups;
    });
}

// The fields come from one snapshot, so they belong to the same user even if another login is
// published meanwhile. The two booleans are written as the numbers 1 and 0, not as true and false.
std::wstring GlobalData::getUserInfoJson() const {
    auto user = getLoginInfo();
    if (!user)
        return std::wstring();
    return PageJson([&user] {
        Json::Value info(Json::objectValue);
        info["Email"] = WideToUtf8(user->Email);
        info["UserName"] = WideToUtf8(user->UserName);
        info["UserId"] = WideToUtf8(user->UserId);
        info["IsPersonal"] = user->IsPersonal ? 1 : 0;
        info["BindingPellum"] = user->BindingPellum ? 1 : 0;
        return info;
    });
}

// Wraps the user in a reply-shaped object with a fixed Code of 0 and the fields under Data. There
// is no failure form: without a user the text is empty.
std::wstring GlobalData::getLoginResultJson() const {
    auto user = getLoginInfo();
    if (!user)
        return std::wstring();
    return PageJson([&user] {
        Json::Value result(Json::objectValue);
        result["Code"] = 0;
        result["Message"] = "Success";
        Json::Value data(Json::objectValue);
        data["Email"] = WideToUtf8(user->Email);
        data["UserName"] = WideToUtf8(user->UserName);
        data["UserId"] = WideToUtf8(user->UserId);
        result["Data"] = data;
        return result;
    });
}

// Clears under a single lock, so no other thread can see a state with, say, the user gone but the
// meeting still set. The user object itself lives on until the last holder of a snapshot lets go.
void GlobalData::resetSession() {
    std::lock_guard<std::mutex> lock(mutex_);
    currentMeeting_.reset();
    deferredJoin_.reset();
    autoJoinParam_.reset();
    loginInfo_.reset();
    mainWnd_ = nullptr;
    storedData_.clear();
}

}  // namespace gdata
