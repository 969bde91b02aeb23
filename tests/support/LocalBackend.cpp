/*
 * Assembles one HTTPS backend from the test service and its modules. Construction order carries
 * the route precedence: the service, then the wildcard route, then the login, session and page
 * modules. The constructor body then fills the pages and gives both account modules the same user,
 * and WriteSettings points a program at the result.
 */
#include "support/LocalBackend.h"

#include <fstream>

#include "support/TestCertificates.h"

namespace testsupport {

namespace {

// Returns a value only so that it can initialise a member, which runs the registration between the
// service's construction and the modules'.
bool AnswerEverythingQuietly(TestService& service) {
    service.On("*", "*", Reply::Json(R"({"Code":0,"Message":"ok","Data":{}})"));
    return true;
}

// A page of the portal: its title and a line of text, nothing the headless browser needs.
std::string SamplePage(const std::string& path) {
    return "<html><head><title>Halvo " + path + "</title></head><body><p>" + path + "</p></body></html>";
}

}  // namespace

LocalBackend::LocalBackend(std::uint16_t port)
    : service_(TestService::Https, TestService::Certificate::Trusted, port),
      catchAll_(AnswerEverythingQuietly(service_)),
      login_(service_),
      session_(service_),
      pages_(service_) {
    for (const std::string& page : PortalPages())
        pages_.Add(page, SamplePage(page));
    login_.SetUser(SampleUser());
    // The same user as the login module's, so session answers agree with what the sign-in
    // returned.
    session_.SetUser(SampleUser());
}

const std::vector<std::string>& LocalBackend::PortalPages() {
    static const std::vector<std::string> pages = {"/win/WebIm/index", "/win/meeting", "/win/contact",
                                                   "/win/schedule", "/win/file"};
    return pages;
}

Json::Value LocalBackend::SampleUser() {
    Json::Value user;
    user["UserId"] = "u-demo";
    user["UserName"] = "Erin";
    user["Email"] = "erin@example.test";
    user["EnterpriseId"] = "e-1";
    user["Token"] = "tok-demo-5f3a9c";
    return user;
}

void LocalBackend::WriteSettings(const std::filesystem::path& folder, std::uint16_t port) {
    std::filesystem::create_directories(folder);
    const std::string host = "127.0.0.1:" + std::to_string(port);
    // The stream is a temporary, so the settings are flushed and the file closed when this
    // statement ends; an earlier file is overwritten.
    std::ofstream(folder / "settings.ini")
        << "[Endpoints]\nApiHost = " << host << "\nWebHost = " << host << "\nLogHost = " << host
        << "\nLogServiceHost = " << host << "\nIpReportHost = " << host
        << "\n[Tls]\nCaFile = " << TestCertificates::Get().caFile << "\n";
}

}  // namespace testsupport
