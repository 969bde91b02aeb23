/*
 * Turns each upload post into a LogUpload record and answers it with the reply currently set. The
 * route handler parses the body, stores the record under the mutex and wakes waiters; the query
 * methods read the same state and hand out copies. Malformed forms and archives are recorded too,
 * with the multipart flag or the list of archived names showing how far the reading got.
 */
#include "support/LogUploadEndpoint.h"

#include <Poco/Net/MessageHeader.h>
#include <Poco/Net/MultipartReader.h>
#include <Poco/Net/NameValueCollection.h>
#include <Poco/StreamCopier.h>
#include <Poco/Zip/ZipArchive.h>

#include <condition_variable>
#include <mutex>
#include <sstream>

namespace testsupport {

namespace {

// "form-data; name="file"; filename="log.zip"" -> its parameters.
Poco::Net::NameValueCollection DispositionParameters(const Poco::Net::MessageHeader& header) {
    // Receives the leading "form-data", which splitParameters separates from the parameters; only
    // the parameters are returned.
    std::string value;
    Poco::Net::NameValueCollection parameters;
    Poco::Net::MessageHeader::splitParameters(header.get("Content-Disposition", ""), value, parameters);
    return parameters;
}

// Fills archivedNames from fileBytes and lets no Poco exception out, so an upload that isn't a zip
// is still recorded.
void ReadArchive(LogUpload& upload) {
    try {
        std::istringstream in(upload.fileBytes);
        Poco::Zip::ZipArchive archive(in);
        for (auto it = archive.fileInfoBegin(); it != archive.fileInfoEnd(); ++it)
            upload.archivedNames.push_back(it->first);
    } catch (const Poco::Exception&) {
        // Drops names gathered before the failure, so the list is either the whole directory or
        // empty.
        upload.archivedNames.clear();
    }
}

// Reads the form in one pass over the parts. The request is stored first, so even a body that
// can't be parsed leaves a record with multipart false.
LogUpload Parse(const RecordedRequest& request) {
    LogUpload upload;
    upload.request = request;
    try {
        std::string mediaType;
        Poco::Net::NameValueCollection parameters;
        Poco::Net::MessageHeader::splitParameters(request.Header("Content-Type"), mediaType, parameters);
        // Without a boundary the parts can't be told apart, so the upload returns with no fields
        // and no file.
        if (mediaType != "multipart/form-data" || !parameters.has("boundary"))
            return upload;
        std::istringstream body(request.body);
        Poco::Net::MultipartReader reader(body, parameters.get("boundary"));
        while (reader.hasNextPart()) {
            Poco::Net::MessageHeader header;
            reader.nextPart(header);
            std::string content;
            // The part's stream must be read to its end here, before the loop asks the reader for
            // the next part.
            Poco::StreamCopier::copyToString(reader.stream(), content);
            Poco::Net::NameValueCollection disposition = DispositionParameters(header);
            // A filename parameter marks the file part; a part without one is a plain field. If
            // several parts carry a filename, the last one wins.
            if (disposition.has("filename")) {
                upload.filePartName = disposition.get("name", "");
                upload.fileName = disposition.get("filename");
                upload.fileContentType = header.get("Content-Type", "");
                upload.fileBytes = std::move(content);
            } else {
                upload.fields.emplace_back(disposition.get("name", ""), std::move(content));
            }
        }
        // Set only after the last part was read, so a form that breaks off midway keeps its
        // earlier fields but stays false.
        upload.multipart = true;
    } catch (const Poco::Exception&) {
        upload.multipart = false;
    }
    // Also reached after a broken form, with whatever file part was complete by then.
    ReadArchive(upload);
    return upload;
}

}  // namespace

std::string LogUpload::Field(const std::string& name) const {
    for (const auto& [key, value] : fields)
        if (key == name)
            return value;
    return std::string();
}

std::vector<std::string> LogUpload::FieldNames() const {
    std::vector<std::string> names;
    for (const auto& field : fields)
        names.push_back(field.first);
    return names;
}

// Shared between the endpoint and its routes; the mutex guards both the answer and the uploads.
struct LogUploadEndpoint::State {
    mutable std::mutex mutex;
    mutable std::condition_variable changed;
    Reply answer = Reply::Json(R"({"Code":0,"Message":"ok"})");
    std::vector<LogUpload> uploads;
};

LogUploadEndpoint::LogUploadEndpoint(TestService& service)
    : service_(service), state_(std::make_shared<State>()) {
    std::weak_ptr<State> weak = state_;
    for (const char* path : {kStartupPath, kOnDemandPath}) {
        service_.On("POST", path, [weak](const RecordedRequest& request) {
            // Holding the shared pointer keeps the state alive until this request is answered,
            // even if the endpoint is destroyed meanwhile.
            std::shared_ptr<State> state = weak.lock();
            if (!state)
                return Reply::Status(503);
            // Parsed before the lock is taken, so a large archive doesn't block the other route or
            // a waiting test.
            LogUpload upload = Parse(request);
            std::lock_guard<std::mutex> lock(state->mutex);
            // Stored before the reply is returned, so a client that has its answer is already in
            // Uploads().
            state->uploads.push_back(std::move(upload));
            state->changed.notify_all();
            return state->answer;
        });
    }
}

void LogUploadEndpoint::SetAnswer(Reply reply) {
    std::lock_guard<std::mutex> lock(state_->mutex);
    state_->answer = std::move(reply);
}

std::vector<LogUpload> LogUploadEndpoint::Uploads(const std::string& path) const {
    std::lock_guard<std::mutex> lock(state_->mutex);
    std::vector<LogUpload> out;
    for (const LogUpload& upload : state_->uploads)
        if (path.empty() || upload.request.path == path)
            out.push_back(upload);
    return out;
}

// Counts the uploads of both paths together since construction, so a second wait for one more
// upload needs a count of 2. Returns at once when enough have arrived.
bool LogUploadEndpoint::WaitForUploads(std::size_t count, std::chrono::milliseconds timeout) const {
    std::unique_lock<std::mutex> lock(state_->mutex);
    return state_->changed.wait_for(lock, timeout, [&] { return state_->uploads.size() >= count; });
}

}  // namespace testsupport
