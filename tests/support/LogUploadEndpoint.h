#pragma once
// The log uploads as a module of the test service: the log-upload service's
// POST /CollectLog/UploadFile (start-up upload) and the backend's POST /log/client/upload
// (on-demand upload). Each post is read as the multipart form it must be; what arrived is
// kept per upload: the form's fields in order, its file part and the names of the files in
// the zip archive it carries. Thread-safe; the routes keep only a weak reference to the
// endpoint's state (once the endpoint is gone they answer 503).
//
//   testsupport::TestService service(testsupport::TestService::Https);
//   testsupport::LogUploadEndpoint logs(service);
//   logs.SetAnswer(R"({"Code":1,"Message":"no"})");
//   ... client uploads ...
//   ASSERT_TRUE(logs.WaitForUploads(1));
//   EXPECT_EQ(logs.Uploads()[0].Field("platform"), "window");

#include <chrono>
#include <cstddef>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "support/RecordedRequest.h"
#include "support/TestService.h"

namespace testsupport {

struct LogUpload {
    RecordedRequest request;
    bool multipart = false;  // the body parsed as multipart/form-data with the announced boundary
    std::vector<std::pair<std::string, std::string>> fields;  // in arrival order
    std::string filePartName;                                 // "file"
    std::string fileName;                                     // "log.zip", "file.zip"
    std::string fileContentType;
    std::string fileBytes;
    std::vector<std::string> archivedNames;  // the zip's entries; empty when it is none

    // The first field of that name, "" when there is none.
    std::string Field(const std::string& name) const;
    std::vector<std::string> FieldNames() const;
};

class LogUploadEndpoint {
public:
    static constexpr const char* kStartupPath = "/CollectLog/UploadFile";
    static constexpr const char* kOnDemandPath = "/log/client/upload";

    explicit LogUploadEndpoint(TestService& service);

    // The reply to every upload from now on; the default is {"Code":0,"Message":"ok"}.
    void SetAnswer(Reply reply);

    // Uploads in arrival order; `path` (one of the two above) filters.
    std::vector<LogUpload> Uploads(const std::string& path = std::string()) const;
    bool WaitForUploads(std::size_t count,
                        std::chrono::milliseconds timeout = std::chrono::seconds(20)) const;

private:
    struct State;
    TestService& service_;
    std::shared_ptr<State> state_;
};

}  // namespace testsupport
