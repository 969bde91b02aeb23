/*
 * Builds service addresses from the host settings and keeps a switchable API and web pair. A
 * WorkingEndpoints fills its pair through SelectForUser, at construction with no user, and the
 * getters return copies under the same mutex.
 */
#include "core/Endpoints.h"

#include "core/LoginUserInfo.h"
#include "core/Settings.h"

DefaultEndpoints GetDefaultEndpoints() {
    const std::wstring api = settings::GetWide(settings::key::kApiHost);
    DefaultEndpoints endpoints;
    endpoints.CapiBaseUrl = L"https://" + api + L"/";
    endpoints.AppBaseUrl = L"https://" + settings::GetWide(settings::key::kWebHost) + L"/";
    endpoints.ClientLogUploadUrl = L"https://" + api + L"/log/client/upload";
    endpoints.IpServerBaseUrl = L"https://" + settings::GetWide(settings::key::kIpReportHost);
    endpoints.LogServerBaseUrl = L"http://" + settings::GetWide(settings::key::kLogHost) + L"/";
    endpoints.LogServiceBaseUrl = L"https://" + settings::GetWide(settings::key::kLogServiceHost) + L"/";
    return endpoints;
}

WorkingEndpoints::WorkingEndpoints() {
    SelectForUser(nullptr);
}

std::wstring WorkingEndpoints::CurrentCapiBaseUrl() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return currentCapiBaseUrl_;
}

std::wstring WorkingEndpoints::CurrentAppBaseUrl() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return currentAppBaseUrl_;
}

// A VIP user's domains get no scheme here, unlike the defaults, so they must already contain it.
// The defaults are rebuilt from the settings on each call.
void WorkingEndpoints::SelectForUser(const LoginUserInfo* user) {
    std::wstring api;
    std::wstring web;
    if (user && user->IsVip) {
        api = user->ApiDomain + L"/";
        web = user->H5Domain + L"/";
    } else {
        DefaultEndpoints defaults = GetDefaultEndpoints();
        api = defaults.CapiBaseUrl;
        web = defaults.AppBaseUrl;
    }
    // Taken only after both texts are built, so settings are not read under the lock and both
    // halves change together. A reader calling the two getters in turn can still see a switch
    // between them.
    std::lock_guard<std::mutex> lock(mutex_);
    currentCapiBaseUrl_ = std::move(api);
    currentAppBaseUrl_ = std::move(web);
}
