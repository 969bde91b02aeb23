// The CBusinessLogic instance, the expected values of the login-data check, and the check
// that makes a login reply's user the session's user.

#include "net/BusinessLogic.h"

#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/LoginUserInfo.h"
#include "core/Text.h"

CBusinessLogic& CBusinessLogic::GetInstance() {
    // Never deleted: reply threads may still use it while the process exits.
    static CBusinessLogic* instance = new CBusinessLogic();
    return *instance;
}

CBusinessLogic::~CBusinessLogic() = default;

void CBusinessLogic::SetCheckMobile(const std::string& mobile) {
    std::lock_guard<std::mutex> lock(checkMutex_);
    checkMobile_ = mobile;
}

void CBusinessLogic::SetCheckToken(const std::string& token) {
    std::lock_guard<std::mutex> lock(checkMutex_);
    checkToken_ = token;
}

void CBusinessLogic::ClearExpectedValues() {
    std::lock_guard<std::mutex> lock(checkMutex_);
    checkMobile_.clear();
    checkToken_.clear();
}

bool CBusinessLogic::ApplyLoginData(const Json::Value& loginData, std::string& plainData) {
    // The expected values hold for this one check, whichever way it ends.
    struct ClearOnExit {
        CBusinessLogic& logic;
        ~ClearOnExit() { logic.ClearExpectedValues(); }
    } clearOnExit{*this};

    LoginUserInfo outer;
    LoginUserInfo user;
    bool subtitleVisible = false;
    const bool accepted = ParseLoginUserInfo(JsonToString(loginData), outer) &&
                          ParseCiphertextLoginDataAndCheckConsistency(loginData, plainData) &&
                          ParseLoginUserInfo(plainData, user) &&
                          ReadSubtitleVisible(plainData, subtitleVisible) && !outer.IDVerifyRequired;
    if (!accepted) {
        plainData.clear();
        LOGI << "ApplyLoginData: the login data was refused";
        return false;
    }
    gdata::GlobalData& session = gdata::GlobalData::getInstance();
    session.setLoginInfo(user);
    session.updateOptionFlags(
        [subtitleVisible](OptionFlags& options) { options.SubtitleAndSummary = subtitleVisible; });
    return true;
}
