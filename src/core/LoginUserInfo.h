#pragma once
// The signed-in user as the backend describes it, and one of the user's groups. Plain
// values: the login-data parsers fill them, the session state publishes the current one
// as an immutable shared copy, so any thread may read a record it holds.

#include <cstdint>
#include <string>
#include <vector>

struct UserGroup {
    std::wstring Id;
    std::wstring Name;
    std::wstring AreaBelong;
};

struct LoginUserInfo {
    bool HaveContacts = false;
    bool IsPersonal = false;
    bool UpdatePwd = false;
    bool MultimediaPaused = false;  // set by the main window from an IM notice
    bool IDVerifyRequired = false;
    bool AllowCustomLive = false;
    int32_t WebinarCapability = 0;
    int32_t MeetingCapability = 0;
    int32_t ContactExpires = 0;
    int64_t PMI = 0;
    std::wstring UserId;
    std::wstring Email;
    std::wstring TamsuId;
    std::wstring IMId;
    std::wstring EnterpriseId;
    std::wstring UserName;
    std::wstring ApiTicket;
    std::wstring Token;
    std::wstring ContactToken;
    std::wstring AccountPassword;  // derived while parsing; the IM and meeting-engine password
    std::wstring VAK;
    std::wstring Authority;
    std::vector<UserGroup> Groups;
    int32_t MeetingUserId = 0;  // own participant id in the meeting in progress
    std::wstring ApiDomain;
    std::wstring H5Domain;
    bool IsVip = false;
    bool Is1080P = false;
    bool BindingPellum = false;
    bool ShowContacts = false;
};
