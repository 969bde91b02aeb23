/*
 * Downloads URLs to disk and reports their progress to the client. Each transfer runs as a job on
 * a loader thread, which stops after the response head until the client has named a path, then
 * writes a partial file beside that path and renames it at the end. Requests from the client set
 * flags under the job's mutex and wake that thread. News travels the other way as snapshots posted
 * to the user-interface thread. A registry keeps the jobs alive until their end is told or they
 * are dropped, and its ticker thread sends progress that arrived too soon after the last update.
 */
#include "cef/detail/Download.h"

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <Poco/Exception.h>
#include <Poco/String.h>
#include <Poco/URI.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <vector>

#include "cef/DownloadHandler.h"
#include "cef/detail/Log.h"
#include "cef/detail/Navigation.h"
#include "cef/detail/Network.h"
#include "cef/detail/Runtime.h"

namespace cef::detail {
namespace {

using Clock = std::chrono::steady_clock;
// Spaces the updates caused by arriving data and is also the ticker's period. The update at the
// start of writing and the one at the end don't wait for it.
constexpr auto kUpdateInterval = std::chrono::milliseconds(100);
constexpr char kPartialSuffix[] = ".download";

// Shared by the whole process. Start increments before use, so the first download gets 1 and 0
// stays the default of an unfilled DownloadFacts.
std::atomic<uint32_t> g_downloadIds{0};

// A download as it was at one moment: what an item shows.
struct DownloadFacts {
    uint32_t id = 0;
    bool inProgress = false;
    bool complete = false;
    bool canceled = false;
    bool interrupted = false;
    cef_download_interrupt_reason_t reason = CEF_DOWNLOAD_INTERRUPT_REASON_NONE;
    int64_t speed = 0;
    int64_t total = 0;
    int64_t received = 0;
    CefString fullPath;
    CefString url;
    CefString originalUrl;
    CefString suggestedName;
    CefString contentDisposition;
    CefString mimeType;
};

// An immutable copy of the facts, so it needs no lock and stays readable after the job is gone. It
// doesn't follow the download: each update brings a new item.
class DownloadItemImpl final : public CefDownloadItem {
public:
    explicit DownloadItemImpl(DownloadFacts facts) : facts_(std::move(facts)) {}

    bool IsValid() override { return true; }
    bool IsInProgress() override { return facts_.inProgress; }
    bool IsComplete() override { return facts_.complete; }
    bool IsCanceled() override { return facts_.canceled; }
    bool IsInterrupted() override { return facts_.interrupted; }
    cef_download_interrupt_reason_t GetInterruptReason() override { return facts_.reason; }
    int64_t GetCurrentSpeed() override { return facts_.speed; }
    // Whole percent, rounded down: 512 of 2048 bytes gives 25, and 2047 of 2048 gives 99. An
    // unknown size is stored as total 0 and gives -1, which also avoids dividing by zero.
    int GetPercentComplete() override {
        return facts_.total > 0 ? static_cast<int>(facts_.received * 100 / facts_.total) : -1;
    }
    int64_t GetTotalBytes() override { return facts_.total; }
    int64_t GetReceivedBytes() override { return facts_.received; }
    CefString GetFullPath() override { return facts_.fullPath; }
    uint32_t GetId() override { return facts_.id; }
    CefString GetURL() override { return facts_.url; }
    CefString GetOriginalUrl() override { return facts_.originalUrl; }
    CefString GetSuggestedFileName() override { return facts_.suggestedName; }
    CefString GetContentDisposition() override { return facts_.contentDisposition; }
    CefString GetMimeType() override { return facts_.mimeType; }

private:
    const DownloadFacts facts_;
    IMPLEMENT_REFCOUNTING(DownloadItemImpl);
};

std::string Trimmed(std::string text) {
    Poco::trimInPlace(text);
    return text;
}

// Undoes percent encoding, so "a%20b" becomes "a b". Text with a malformed escape comes back
// unchanged, because a bad name from a server should not end the transfer with an exception.
std::string Decoded(const std::string& text) {
    std::string decoded;
    try {
        Poco::URI::decode(text, decoded);
    } catch (const Poco::Exception&) {
        return text;
    }
    return decoded;
}

// The name a server's answer suggests: the Content-Disposition's file name (its UTF-8 form
// first), else the URL's last path segment, as a leaf name; "download" when neither gives one.
std::string SuggestedName(const std::string& disposition, const std::string& url) {
    const std::string lower = Poco::toLower(disposition);
    std::string name;
    // Positions found in the lowercase copy also fit the original, whose case the name must keep.
    // For filename*=UTF-8''a%20b.txt the value starts 10 characters on, the quotes are at index 5,
    // and the text from index 7 decodes to "a b.txt". Another charset leaves name empty, so the
    // plain form below gets its turn.
    if (size_t at = lower.find("filename*="); at != std::string::npos) {
        std::string value = Trimmed(disposition.substr(at + 10, disposition.find(';', at) - at - 10));
        const size_t quote = value.find("''");
        if (quote != std::string::npos && Poco::icompare(value.substr(0, quote), "utf-8") == 0)
            name = Decoded(value.substr(quote + 2));
    }
    if (name.empty()) {
        if (size_t at = lower.find("filename="); at != std::string::npos) {
            std::string value = disposition.substr(at + 9);
            // A quoted name may contain semicolons: "a;b.txt" in quotes stays whole, while
            // unquoted it would end at the semicolon. If the closing quote is missing, the rest of
            // the header is taken.
            if (!value.empty() && value.front() == '"')
                name = value.substr(1, value.find('"', 1) - 1);
            else
                name = Trimmed(value.substr(0, value.find(';')));
        }
    }
    if (name.empty()) {
        try {
            const std::string path = Poco::URI(url).getPath();
            name = path.substr(path.rfind('/') + 1);
        } catch (const Poco::Exception&) {
        }
    }
    // Cutting to the leaf has to follow the decoding, since an encoded slash only shows up then:
    // "..%2Fnotes.txt" decodes to "../notes.txt" and ends as "notes.txt". Backslashes count as
    // separators too.
    const size_t separator = name.find_last_of("/\\");
    if (separator != std::string::npos)
        name.erase(0, separator + 1);
    if (name.empty() || name == "." || name == "..")
        name = "download";
    return name;
}

// Groups network errors into the coarser reasons a client sees. An error not listed counts as a
// general network failure, so a new code needs a case here only if it deserves a more exact
// reason.
cef_download_interrupt_reason_t ReasonOfError(cef_errorcode_t error) {
    switch (error) {
        case ERR_TIMED_OUT:
        case ERR_CONNECTION_TIMED_OUT:
            return CEF_DOWNLOAD_INTERRUPT_REASON_NETWORK_TIMEOUT;
        case ERR_CONNECTION_CLOSED:
        case ERR_CONNECTION_RESET:
        case ERR_CONNECTION_ABORTED:
        case ERR_EMPTY_RESPONSE:
        case ERR_INCOMPLETE_CHUNKED_ENCODING:
            return CEF_DOWNLOAD_INTERRUPT_REASON_NETWORK_DISCONNECTED;
        case ERR_CONTENT_LENGTH_MISMATCH:
            return CEF_DOWNLOAD_INTERRUPT_REASON_SERVER_CONTENT_LENGTH_MISMATCH;
        case ERR_CERT_COMMON_NAME_INVALID:
        case ERR_CERT_DATE_INVALID:
        case ERR_CERT_AUTHORITY_INVALID:
        case ERR_CERT_INVALID:
            return CEF_DOWNLOAD_INTERRUPT_REASON_SERVER_CERT_PROBLEM;
        case ERR_INVALID_RESPONSE:
        case ERR_RESPONSE_HEADERS_TOO_BIG:
        case ERR_TOO_MANY_REDIRECTS:
        case ERR_UNSAFE_REDIRECT:
            return CEF_DOWNLOAD_INTERRUPT_REASON_SERVER_FAILED;
        default:
            return CEF_DOWNLOAD_INTERRUPT_REASON_NETWORK_FAILED;
    }
}

// Called only for a status outside 200 to 299, so the default takes in server errors such as 500
// as well as any other status without its own case.
cef_download_interrupt_reason_t ReasonOfStatus(int status) {
    switch (status) {
        case 401:
        case 407:
            return CEF_DOWNLOAD_INTERRUPT_REASON_SERVER_UNAUTHORIZED;
        case 403:
            return CEF_DOWNLOAD_INTERRUPT_REASON_SERVER_FORBIDDEN;
        case 404:
        case 410:
            return CEF_DOWNLOAD_INTERRUPT_REASON_SERVER_BAD_CONTENT;
        default:
            return CEF_DOWNLOAD_INTERRUPT_REASON_SERVER_FAILED;
    }
}

// Takes an errno value. A partial file that already exists gives EEXIST, which falls to the
// default and is reported as FILE_FAILED.
cef_download_interrupt_reason_t ReasonOfFileError(int error) {
    switch (error) {
        case EACCES:
        case EPERM:
        case EROFS:
            return CEF_DOWNLOAD_INTERRUPT_REASON_FILE_ACCESS_DENIED;
        case ENOSPC:
        case EDQUOT:
            return CEF_DOWNLOAD_INTERRUPT_REASON_FILE_NO_SPACE;
        default:
            return CEF_DOWNLOAD_INTERRUPT_REASON_FILE_FAILED;
    }
}

}  // namespace

// One download, from its request to its end. Its loader thread runs the transfer and owns the
// partial file; the client's callbacks come from any thread; the updates go out on the
// user-interface thread, at most one waiting at a time (it shows the download as it is when it
// runs), and the end is told exactly once.
class DownloadJob : public std::enable_shared_from_this<DownloadJob> {
public:
    DownloadJob(Runtime& runtime, uint32_t id, CefRefPtr<BrowserImpl> browser, CefString url)
        : runtime_(runtime), id_(id), browser_(std::move(browser)), originalUrl_(std::move(url)) {}

    uint32_t Id() const { return id_; }
    int BrowserId() const { return browser_->GetIdentifier(); }
    std::shared_ptr<LoadControl> Control() const { return control_; }

    void Run();
    void Decide(bool proceed, const CefString& path);
    void Cancel();
    void SetPaused(bool paused);
    void Drop();
    void Tick();

private:
    // A job moves forward through the first three and stops in one of the last four. Dropped is
    // the silent end: the client hears of the other three but not of this one.
    enum class Phase { Connecting, Deciding, InProgress, Complete, Canceled, Interrupted, Dropped };
    enum class Decision { Waiting, Proceed, Decline };

    static bool HasEnded(Phase phase) {
        return phase == Phase::Complete || phase == Phase::Canceled || phase == Phase::Interrupted ||
               phase == Phase::Dropped;
    }
    bool OnHead(const ResponseHead& head);
    bool OnData(const char* data, size_t size);
    void Finish(const LoadResult& result);
    void AskWhereTo();
    void Notify();
    void DeliverUpdate();
    void Wake();
    DownloadFacts FactsLocked() const;
    CefRefPtr<CefDownloadHandler> Handler() const;

    Runtime& runtime_;
    const uint32_t id_;
    const CefRefPtr<BrowserImpl> browser_;
    const CefString originalUrl_;
    const std::shared_ptr<LoadControl> control_ = std::make_shared<LoadControl>();
    int fd_ = -1;  // the partial file; loader thread only

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    Phase phase_ = Phase::Connecting;
    Decision decision_ = Decision::Waiting;
    // Written by Decide on whichever thread answers; the loader thread copies it to path_ once it
    // has accepted the decision.
    std::string decidedPath_;
    std::string path_;  // UTF-8, once continued
    CefString url_;
    CefString suggestedName_;
    CefString contentDisposition_;
    CefString mimeType_;
    int64_t total_ = 0;
    int64_t received_ = 0;
    Clock::time_point started_;
    cef_download_interrupt_reason_t reason_ = CEF_DOWNLOAD_INTERRUPT_REASON_NONE;
    bool paused_ = false;
    bool cancelRequested_ = false;
    // Set from outside when the browser goes or everything stops. A declined download reaches
    // Phase::Dropped without this flag, so Finish checks both.
    bool dropped_ = false;
    // True from posting an update until it runs. Changes made meanwhile need no post of their own,
    // since the waiting update reads the state when it runs.
    bool updatePending_ = false;
    bool owed_ = false;  // bytes arrived that no update showed yet
    Clock::time_point lastUpdate_;
    bool endTold_ = false;
};

namespace {

// Passes on the client's answer to where the file should go, once. Letting go of the last
// reference without answering counts as a refusal, so a handler that ignores the question can't
// leave the loader thread waiting. The second argument of Continue is ignored.
class BeforeDownloadCallbackImpl final : public CefBeforeDownloadCallback {
public:
    explicit BeforeDownloadCallbackImpl(std::weak_ptr<DownloadJob> job) : job_(std::move(job)) {}
    ~BeforeDownloadCallbackImpl() override { Settle(false, CefString()); }
    void Continue(const CefString& download_path, bool) override { Settle(true, download_path); }

private:
    void Settle(bool proceed, const CefString& path) {
        // The exchange lets one caller through even if two threads answer together, and keeps the
        // destructor from refusing after Continue has been called.
        if (settled_.exchange(true))
            return;
        if (std::shared_ptr<DownloadJob> job = job_.lock())
            job->Decide(proceed, path);
    }

    std::weak_ptr<DownloadJob> job_;
    std::atomic<bool> settled_{false};
    IMPLEMENT_REFCOUNTING(BeforeDownloadCallbackImpl);
};

// Holds the job weakly: a client may keep this callback as long as it likes without keeping the
// download alive, and its calls do nothing once the job is gone.
class DownloadItemCallbackImpl final : public CefDownloadItemCallback {
public:
    explicit DownloadItemCallbackImpl(std::weak_ptr<DownloadJob> job) : job_(std::move(job)) {}
    void Cancel() override {
        if (std::shared_ptr<DownloadJob> job = job_.lock())
            job->Cancel();
    }
    void Pause() override {
        if (std::shared_ptr<DownloadJob> job = job_.lock())
            job->SetPaused(true);
    }
    void Resume() override {
        if (std::shared_ptr<DownloadJob> job = job_.lock())
            job->SetPaused(false);
    }

private:
    std::weak_ptr<DownloadJob> job_;
    IMPLEMENT_REFCOUNTING(DownloadItemCallbackImpl);
};

}  // namespace

// Runs on the loader thread for the whole transfer: Load calls OnHead and OnData from here, and
// its result goes to Finish. The request's callbacks may hold a bare this because the caller's
// shared pointer outlives the call.
void DownloadJob::Run() {
    std::weak_ptr<DownloadJob> weak = weak_from_this();
    // The hook holds the job weakly because the job owns control_; a strong pointer stored there
    // would make a cycle. Waking matters because OnHead and OnData may be asleep when the abort
    // comes.
    control_->OnAbort([weak] {
        if (std::shared_ptr<DownloadJob> job = weak.lock())
            job->Wake();
    });
    LoadRequest request;
    request.url = originalUrl_.ToString();
    request.userAgent = runtime_.Settings().user_agent.ToString();
    request.acceptLanguage = runtime_.Settings().locale.ToString();
    request.proxy = runtime_.Net().Proxy();
    Runtime* runtime = &runtime_;
    CefRefPtr<BrowserImpl> browser = browser_;
    std::shared_ptr<LoadControl> control = control_;
    request.askCredentials = [runtime, browser,
                              control](const Challenge& challenge) -> std::optional<Credentials> {
        CefRefPtr<FrameImpl> frame = browser->MainFrame();
        if (!frame)
            return std::nullopt;
        return AskClient(*runtime, frame, control, challenge);
    };
    request.onHead = [this](const ResponseHead& head) { return OnHead(head); };
    request.onData = [this](const char* data, size_t size) { return OnData(data, size); };
    Finish(Load(request, *control_));
}

// Records what the head says, then holds the loader thread until the client has decided, so no
// body byte arrives before there is a file for it. Returning false ends the transfer; where a
// reason was set, Finish reports it.
bool DownloadJob::OnHead(const ResponseHead& head) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        url_ = CefString(head.finalUrl);
        contentDisposition_ = CefString(head.contentDisposition);
        // Keeps the type without its parameters: "Text/HTML; charset=utf-8" becomes "text/html".
        mimeType_ = CefString(Poco::toLower(Trimmed(head.contentType.substr(0, head.contentType.find(';')))));
        total_ = head.contentLength > 0 ? head.contentLength : 0;
        suggestedName_ = CefString(SuggestedName(head.contentDisposition, head.finalUrl));
        // The phase stays Connecting here, so Finish can't take the transfer for a success. A 404,
        // for instance, ends as Interrupted with SERVER_BAD_CONTENT, and the client is never asked
        // for a path.
        if (head.status < 200 || head.status > 299) {
            reason_ = ReasonOfStatus(head.status);
            return false;
        }
        phase_ = Phase::Deciding;
    }
    std::shared_ptr<DownloadJob> self = shared_from_this();
    // If the post fails nobody will be asked, so the job answers itself with a refusal; otherwise
    // the wait below would have nothing to end it.
    if (!runtime_.Ui().Post([self] { self->AskWhereTo(); }))
        Decide(false, CefString());

    std::unique_lock<std::mutex> lock(mutex_);
    // Cancel ends this wait through the abort. A download cancelled before it was continued
    // therefore ends as Dropped, not Canceled.
    changed_.wait(lock, [&] { return decision_ != Decision::Waiting || dropped_ || control_->Aborted(); });
    if (decision_ != Decision::Proceed || dropped_ || control_->Aborted()) {
        phase_ = Phase::Dropped;  // not continued: nothing is written, nobody is told
        return false;
    }
    path_ = decidedPath_;
    if (path_.empty() || path_.front() != '/') {
        Log(LOGSEVERITY_WARNING, "download " + std::to_string(id_) + " was continued to no absolute path");
        reason_ = CEF_DOWNLOAD_INTERRUPT_REASON_FILE_FAILED;
        return false;
    }
    // A partial file of that name that exists already belongs to somebody else: never
    // written through, never a link followed.
    const std::string partial = path_ + kPartialSuffix;
    fd_ = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd_ < 0) {
        const int error = errno;
        Log(LOGSEVERITY_WARNING,
            "download " + std::to_string(id_) + " cannot write its file: " + std::to_string(error));
        reason_ = ReasonOfFileError(error);
        return false;
    }
    // From here on a load without error counts as complete. The clock starts now, so the time the
    // client took to decide doesn't lower the reported speed.
    phase_ = Phase::InProgress;
    started_ = Clock::now();
    // Notify locks the same mutex, which is not recursive.
    lock.unlock();
    Notify();
    return true;
}

// Writes the chunk in full before counting it, so received_ never runs ahead of the file. The
// write happens without the lock, leaving the client's calls free to proceed during slow disk
// access.
bool DownloadJob::OnData(const char* data, size_t size) {
    const size_t total = size;
    while (size > 0) {
        // A write may take less than asked: if 4096 of 10000 bytes go out, the loop continues with
        // the remaining 5904. An interrupted call is simply repeated.
        const ssize_t written = ::write(fd_, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            std::lock_guard<std::mutex> lock(mutex_);
            reason_ = ReasonOfFileError(errno);
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    bool notifyNow = false;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        received_ += static_cast<int64_t>(total);
        // Pausing works by holding the loader thread here, after the current chunk has been
        // stored. The other conditions let a paused download still be cancelled or dropped.
        changed_.wait(lock, [&] { return !paused_ || dropped_ || cancelRequested_ || control_->Aborted(); });
        // With an update waiting or sent less than 100 ms ago, the bytes are only marked as owed.
        // The ticker shows them later, even if no further data comes.
        if (!updatePending_ && Clock::now() - lastUpdate_ >= kUpdateInterval)
            notifyNow = true;
        else
            owed_ = true;
    }
    if (notifyNow)
        Notify();
    return true;
}

// Settles the outcome after Load has returned: closes the file, picks the final phase under the
// lock, removes what is left of a failed transfer, then tells the client or leaves silently.
void DownloadJob::Finish(const LoadResult& result) {
    // Remembered because fd_ is reset below. It stays false when opening failed, which keeps the
    // cleanup from deleting a partial file that belonged to somebody else.
    const bool wroteFile = fd_ >= 0;
    bool closed = true;
    if (fd_ >= 0) {
        // Closing can report a write error that showed up late, so the rename depends on it.
        closed = ::close(fd_) == 0;
        fd_ = -1;
    }
    const std::string partial = path_ + kPartialSuffix;
    Phase phase;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The order of these branches sets the priority: a drop beats everything, a transfer that
        // finished beats a late Cancel, and a cancel beats the error its own abort caused.
        if (dropped_ || phase_ == Phase::Dropped) {
            phase_ = Phase::Dropped;
        } else if (result.error == ERR_NONE && phase_ == Phase::InProgress) {
            // Both names are in the same directory, so the rename puts the whole file in place in
            // one step. It replaces a file already at path_.
            if (closed && ::rename(partial.c_str(), path_.c_str()) == 0) {
                phase_ = Phase::Complete;
            } else {
                reason_ = ReasonOfFileError(errno);
                phase_ = Phase::Interrupted;
            }
        } else if (cancelRequested_) {
            reason_ = CEF_DOWNLOAD_INTERRUPT_REASON_USER_CANCELED;
            phase_ = Phase::Canceled;
        } else {
            // A reason set by OnHead or OnData is more exact than the load's error and is kept. An
            // abort that came from neither Cancel nor Drop is reported as a shutdown.
            if (reason_ == CEF_DOWNLOAD_INTERRUPT_REASON_NONE)
                reason_ = result.error == ERR_ABORTED ? CEF_DOWNLOAD_INTERRUPT_REASON_USER_SHUTDOWN
                                                      : ReasonOfError(result.error);
            phase_ = Phase::Interrupted;
        }
        phase = phase_;
    }
    if (wroteFile && phase != Phase::Complete)
        ::unlink(partial.c_str());
    if (phase == Phase::Interrupted)
        Log(LOGSEVERITY_INFO, "download " + std::to_string(id_) + " interrupted: " + ErrorText(result.error) +
                                  ", reason " + std::to_string(reason_));
    // A dropped job sends no update, and the last update is what normally removes a job from the
    // registry, so it is removed here.
    if (phase == Phase::Dropped)
        runtime_.Transfers().Remove(id_);
    else
        Notify();
}

// Runs on the user-interface thread while the loader thread waits in OnHead.
void DownloadJob::AskWhereTo() {
    // Created outside the locked block: if the early return destroys it, its destructor calls
    // Decide, which needs the mutex to be free again.
    CefRefPtr<CefBeforeDownloadCallback> callback = new BeforeDownloadCallbackImpl(weak_from_this());
    DownloadFacts facts;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (dropped_)
            return;
        facts = FactsLocked();
    }
    if (CefRefPtr<CefDownloadHandler> handler = Handler())
        handler->OnBeforeDownload(browser_.get(), new DownloadItemImpl(facts), facts.suggestedName, callback);
    // A callback the handler did not keep goes here: the download is not continued.
}

// The first answer stands and later ones are ignored. The path is checked by the loader thread,
// not here.
void DownloadJob::Decide(bool proceed, const CefString& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (decision_ != Decision::Waiting)
        return;
    decision_ = proceed ? Decision::Proceed : Decision::Decline;
    decidedPath_ = path.ToString();
    changed_.notify_all();
}

void DownloadJob::Cancel() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (HasEnded(phase_) || dropped_)
            return;
        // Set before the abort, so that Finish finds it when the load ends and reports a cancel
        // instead of a shutdown.
        cancelRequested_ = true;
        changed_.notify_all();
    }
    control_->Abort();
}

// Takes effect when the next chunk has been written, or at once for a loader thread already
// waiting in OnData. Pausing does not stop the wait for the client's decision.
void DownloadJob::SetPaused(bool paused) {
    std::lock_guard<std::mutex> lock(mutex_);
    paused_ = paused;
    changed_.notify_all();
}

// Ends the job without telling the client. The flag is set before the abort, so updates that are
// already posted see it and return.
void DownloadJob::Drop() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped_ = true;
        changed_.notify_all();
    }
    control_->Abort();
}

void DownloadJob::Wake() {
    // An abort is not recorded under this mutex. Taking it here keeps the notification from
    // falling between a waiter's check and its sleep, where it would be lost.
    std::lock_guard<std::mutex> lock(mutex_);
    changed_.notify_all();
}

// Called by the registry's ticker. Sends the owed progress once the interval has passed, for
// instance when a transfer stalls or is paused just after an update.
void DownloadJob::Tick() {
    bool due = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        due = owed_ && !updatePending_ && !endTold_ && Clock::now() - lastUpdate_ >= kUpdateInterval;
    }
    if (due)
        Notify();
}

// Posts one update unless one is waiting. Finish may rely on that: it sets the final phase before
// calling, so an update already waiting will carry the end.
void DownloadJob::Notify() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (updatePending_ || endTold_ || dropped_)
            return;
        updatePending_ = true;
        owed_ = false;
        lastUpdate_ = Clock::now();
    }
    std::shared_ptr<DownloadJob> self = shared_from_this();
    if (!runtime_.Ui().Post([self] { self->DeliverUpdate(); }))
        runtime_.Transfers().Remove(id_);  // the runtime stops: nobody is told any more
}

void DownloadJob::DeliverUpdate() {
    DownloadFacts facts;
    bool end = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Cleared under the same lock that reads the facts, so a change after this point posts a
        // new update and none is missed.
        updatePending_ = false;
        if (dropped_ || endTold_)
            return;
        facts = FactsLocked();
        end = HasEnded(phase_);
        // Marked before the handler runs, so nothing the handler triggers can announce the end
        // again.
        endTold_ = end;
    }
    // The lock is released by now because the handler may call Cancel or Pause on the spot, and
    // both take it.
    if (CefRefPtr<CefDownloadHandler> handler = Handler())
        handler->OnDownloadUpdated(browser_.get(), new DownloadItemImpl(facts),
                                   new DownloadItemCallbackImpl(weak_from_this()));
    // Happens even without a handler, or finished jobs would stay in the registry.
    if (end)
        runtime_.Transfers().Remove(id_);
}

// Needs mutex_ held by the caller.
DownloadFacts DownloadJob::FactsLocked() const {
    DownloadFacts facts;
    facts.id = id_;
    facts.inProgress =
        phase_ == Phase::Connecting || phase_ == Phase::Deciding || phase_ == Phase::InProgress;
    facts.complete = phase_ == Phase::Complete;
    facts.canceled = phase_ == Phase::Canceled;
    facts.interrupted = phase_ == Phase::Interrupted;
    // reason_ can already be set while the phase still counts as running, between a failure and
    // Finish; it is hidden until the phase says so.
    facts.reason = facts.inProgress || facts.complete ? CEF_DOWNLOAD_INTERRUPT_REASON_NONE : reason_;
    facts.total = total_;
    facts.received = received_;
    if (phase_ == Phase::InProgress) {
        const auto elapsed =
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - started_).count();
        // The average since writing began, pauses included, in bytes per second: 1500000 bytes in
        // 3000 ms gives 500000. In the first millisecond it is 0, which avoids a division by zero.
        facts.speed = elapsed > 0 ? received_ * 1000 / elapsed : 0;
    }
    facts.fullPath = CefString(path_);
    facts.url = url_.empty() ? originalUrl_ : url_;
    facts.originalUrl = originalUrl_;
    facts.suggestedName = suggestedName_;
    facts.contentDisposition = contentDisposition_;
    facts.mimeType = mimeType_;
    return facts;
}

CefRefPtr<CefDownloadHandler> DownloadJob::Handler() const {
    // A closed browser's client gets no more calls, though the job still runs its course until it
    // is dropped.
    if (!browser_->IsOpen())
        return nullptr;
    CefRefPtr<CefClient> client = browser_->GetClient();
    return client ? client->GetDownloadHandler() : nullptr;
}

Downloads::~Downloads() {
    StopAll();
}

// Does nothing once StopAll has run.
void Downloads::Start(Runtime& runtime, CefRefPtr<BrowserImpl> browser, const CefString& url) {
    auto job = std::make_shared<DownloadJob>(runtime, ++g_downloadIds, std::move(browser), url);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (stopped_)
            return;
        // Registered before the load starts: a transfer that ends at once must find its entry to
        // remove, or the entry would be added afterwards and stay.
        jobs_[job->Id()] = job;
        // The ticker thread starts with the first download. Checking under the lock keeps two
        // simultaneous calls from starting two.
        if (!ticker_.joinable())
            ticker_ = std::thread([this] { Tick(); });
        changed_.notify_all();
    }
    runtime.Net().Start(job->Control(), [job] { job->Run(); });
    if (job->Control()->Aborted())
        Remove(job->Id());  // the network takes no more loads
}

void Downloads::DropBrowser(int browserId) {
    std::vector<std::shared_ptr<DownloadJob>> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        for (auto it = jobs_.begin(); it != jobs_.end();) {
            if (it->second->BrowserId() == browserId) {
                dropped.push_back(it->second);
                it = jobs_.erase(it);
            } else {
                ++it;
            }
        }
    }
    // Dropped after the registry's lock is released, so no job's lock or abort hook is taken while
    // it is held.
    for (const auto& job : dropped)
        job->Drop();
}

// Final: stopped_ is never cleared. A second call, such as the destructor's, finds no jobs and no
// thread left to join.
void Downloads::StopAll() {
    std::map<uint32_t, std::shared_ptr<DownloadJob>> jobs;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopped_ = true;
        jobs.swap(jobs_);
        changed_.notify_all();
    }
    for (const auto& entry : jobs)
        entry.second->Drop();
    // A thread can't join itself, so a call from the ticker leaves the join out.
    if (ticker_.joinable() && ticker_.get_id() != std::this_thread::get_id())
        ticker_.join();
}

size_t Downloads::Count() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return jobs_.size();
}

void Downloads::Remove(uint32_t id) {
    std::lock_guard<std::mutex> lock(mutex_);
    jobs_.erase(id);
}

// The ticker's loop. It sleeps without a timeout while there are no jobs and otherwise looks at
// them every 100 ms; StopAll wakes it from either wait.
void Downloads::Tick() {
    pthread_setname_np(pthread_self(), "cef-downloads");
    std::unique_lock<std::mutex> lock(mutex_);
    while (!stopped_) {
        if (jobs_.empty()) {
            changed_.wait(lock, [this] { return stopped_ || !jobs_.empty(); });
            continue;
        }
        if (changed_.wait_for(lock, kUpdateInterval, [this] { return stopped_; }))
            break;
        // The copied pointers keep the jobs alive during the round, even if one is removed
        // meanwhile.
        std::vector<std::shared_ptr<DownloadJob>> jobs;
        for (const auto& entry : jobs_)
            jobs.push_back(entry.second);
        // Released because a job's Tick can lead, through Notify, to Remove, which takes this
        // lock.
        lock.unlock();
        for (const auto& job : jobs)
            job->Tick();
        lock.lock();
    }
}

}  // namespace cef::detail
