/*
 * Turns stored settings into plain values on demand. Each accessor passes its settings key to one
 * helper, which reads the text, converts it to the stored byte form and de-scrambles that with the
 * key word, itself a setting. The settings must therefore be readable before the first call.
 */
#include "core/HiddenValues.h"

#include "core/Scrambler.h"
#include "core/Settings.h"

namespace {

std::string DescrambleSetting(const char* key) {
    return DescrambleText(StoredFormFromText(settings::Get(key)));
}

}  // namespace

// Supplies the key word and hands over to the two-argument overload from the scrambler, which does
// the actual work.
std::string DescrambleText(const std::string& stored) {
    return DescrambleText(stored, settings::Get(settings::key::kHiddenKeyWord));
}

namespace hidden {

std::string RsaPublicKey() {
    return DescrambleSetting(settings::key::kHiddenRsaPublicKey);
}

std::string ContactApiKey() {
    return DescrambleSetting(settings::key::kHiddenContactApiKey);
}

std::string ContactApiIv() {
    return DescrambleSetting(settings::key::kHiddenContactApiIv);
}

std::string DatabaseKey() {
    return DescrambleSetting(settings::key::kHiddenDatabaseKey);
}

std::string MeetingAppKey() {
    return DescrambleSetting(settings::key::kHiddenMeetingAppKey);
}

std::string MeetingAppSecret() {
    return DescrambleSetting(settings::key::kHiddenMeetingAppSecret);
}

std::string SkinPassword() {
    return DescrambleSetting(settings::key::kHiddenSkinPassword);
}

}  // namespace hidden
