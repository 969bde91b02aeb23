#pragma once
// The close codes the start-up loop acts on: what the login and main windows return from
// their modal runs. One set of numbers for every window (the dialogs' own codes are in
// ui/dialogs/WndCloseCode.h).

constexpr int CLOSE_CODE_NONE = 0;  // closed by the system without a code: counts as quit
constexpr int CLOSE_CODE_QUIT = 18;
constexpr int CLOSE_CODE_RELOGIN = 218;  // login: signed in; main window: logged out
constexpr int CLOSE_CODE_SIGNED_IN_ELSEWHERE = 219;
constexpr int CLOSE_CODE_IM_USER_NOT_FOUND = 220;
constexpr int CLOSE_CODE_LOGIN_ERROR_4002 = 221;
constexpr int CLOSE_CODE_PASSWORD_CHANGED = 223;
constexpr int CLOSE_CODE_ACCOUNT_DELETED = 224;
constexpr int CLOSE_CODE_INSTALL_UPDATE = 225;      // quit, then start the downloaded installer
constexpr int CLOSE_CODE_RESTART = 227;             // quit, then start the program again
constexpr int CLOSE_CODE_SIGNED_IN_VERIFIED = 307;  // signed in on the verification-code page
constexpr int CLOSE_CODE_VERIFY_SIGNED_IN = CLOSE_CODE_SIGNED_IN_VERIFIED;

// The login window's link modes.
constexpr int LOGIN_MODE_JOIN_BY_NUMBER = 0;
constexpr int LOGIN_MODE_LOGIN_KEY = 1;
constexpr int LOGIN_MODE_NO_LINK = 3;
