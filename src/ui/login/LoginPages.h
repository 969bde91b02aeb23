#pragma once
// The login window's pages (the tab layout's indexes) and the login modes beside the link
// modes of core/CloseCodes.h. The mode says which request a sign-in sends, which input page
// a failure returns to, which error label shows texts and which close code success gives.

#include "core/CloseCodes.h"

enum LoginPage : int {
    PAGE_LOGIN = 0,
    PAGE_RESET_PASSWORD = 1,
    PAGE_PROXY = 2,
    PAGE_SIGN_UP = 3,
    PAGE_VERIFY = 4,
    PAGE_LOGGING_IN = 5,
};

// 0 (a join link) and 1 (a login key) are the link modes; 3 is the password login.
constexpr int LOGIN_MODE_UNUSED = 2;  // set by nothing; treated like 3, or like a link at start-up
constexpr int LOGIN_MODE_PASSWORD = LOGIN_MODE_NO_LINK;
constexpr int LOGIN_MODE_SMS_CODE = 4;
constexpr int LOGIN_MODE_VERIFY_REGISTERED = 5;  // verify page, the number is registered
constexpr int LOGIN_MODE_VERIFY_NEW = 6;         // verify page, the number is registered by the step
constexpr int LOGIN_MODE_SIGN_UP = 7;

inline bool IsVerifyMode(int mode) {
    return mode == LOGIN_MODE_VERIFY_REGISTERED || mode == LOGIN_MODE_VERIFY_NEW;
}

// The modes whose sign-in is the password login.
inline bool IsPasswordMode(int mode) {
    return mode == LOGIN_MODE_JOIN_BY_NUMBER || mode == LOGIN_MODE_UNUSED || mode == LOGIN_MODE_PASSWORD;
}
