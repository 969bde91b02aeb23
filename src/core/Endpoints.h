#pragma once
// The service's default addresses, built from the host settings (core/Settings.h), and the
// working API/web pair that each component keeps. Only the main window moves its pair to a
// VIP user's own domains; everything else keeps the defaults for the whole run.
// GetDefaultEndpoints is safe on every thread; a WorkingEndpoints guards its own pair.

#include <mutex>
#include <string>

struct LoginUserInfo;

struct DefaultEndpoints {
    std::wstring CapiBaseUrl;         // "https://<api host>/": REST paths ("v22/...") are appended
    std::wstring AppBaseUrl;          // "https://<web host>/": portal page paths are appended
    std::wstring ClientLogUploadUrl;  // "https://<api host>/log/client/upload"
    std::wstring IpServerBaseUrl;     // "https://<ip host>", no trailing slash
    std::wstring LogServerBaseUrl;    // "http://<log host>/": request-quality feedback
    std::wstring LogServiceBaseUrl;   // "https://<log service host>/": log uploads, usage data points
};

DefaultEndpoints GetDefaultEndpoints();

class WorkingEndpoints {
public:
    WorkingEndpoints();  // starts at the defaults

    std::wstring CurrentCapiBaseUrl() const;
    std::wstring CurrentAppBaseUrl() const;

    // The main window's rule: a VIP user's ApiDomain and H5Domain, each followed by "/"
    // (appended unconditionally); otherwise, or without a user, the defaults again.
    void SelectForUser(const LoginUserInfo* user);

private:
    mutable std::mutex mutex_;
    std::wstring currentCapiBaseUrl_;
    std::wstring currentAppBaseUrl_;
};
