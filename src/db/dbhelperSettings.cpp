// dbhelper: the cached login data (LocalUser) and the subtitle settings (SubtitleConfig), each
// one protected JSON text in the row with id 1.

#include <json/reader.h>

#include <sqlite3.h>
#include <memory>

#include "core/GlobalData.h"
#include "core/Log.h"
#include "core/SessionRecords.h"
#include "core/Text.h"
#include "db/ProtectedText.h"
#include "db/SQLiteStatement.h"
#include "db/Transaction.h"
#include "db/dbhelper.h"

namespace {

// Both rows have the id "1", which is also the entropy of their protection.
const char kRowId[] = "1";

}  // namespace

// Each save replaces the previous text, so the table holds the latest login data only.
bool dbhelper::saveLocalUser(const std::string& userJson) {
    return SaveProtectedJson("LocalUser", userJson);
}

bool dbhelper::getLocalUser(std::string& userJson) {
    return GetProtectedJson("LocalUser", userJson);
}

bool dbhelper::deleteLocalUser() {
    return DeleteAllRows("Delete FROM LocalUser");
}

bool dbhelper::SaveSubtitleConfig(const std::string& configJson) {
    return SaveProtectedJson("SubtitleConfig", configJson);
}

bool dbhelper::GetSubtitleConfig(std::string& configJson) {
    return GetProtectedJson("SubtitleConfig", configJson);
}

bool dbhelper::DeleteSubtitleConfig() {
    return DeleteAllRows("Delete FROM SubtitleConfig");
}

// Builds the JSON under the same key names that UpdateSubtitleConfig looks up; a key renamed on
// one side only would silently load as false, 0 or an empty text.
bool dbhelper::SaveSubtitleStyle(const SubtitleStyle& style) {
    Json::Value config(Json::objectValue);
    config["isOpenSubtitles"] = style.isOpenSubtitles;
    config["isShowSubtitles"] = style.isShowSubtitles;
    config["fontSize"] = style.fontSize;
    config["textColor"] = style.textColor;
    config["position"] = style.position;
    config["isOpenSummary"] = style.isOpenSummary;
    config["isShowPopSubtitles"] = style.isShowPopSubtitles;
    return SaveSubtitleConfig(JsonToString(config));
}

// Copies the stored subtitle settings into the in-memory style. With no stored row the text stays
// empty, the parser rejects it, and the style is left as it was.
void dbhelper::UpdateSubtitleConfig() {
    std::string text;
    GetSubtitleConfig(text);

    Json::Value config;
    Json::CharReaderBuilder builder;
    std::unique_ptr<Json::CharReader> reader(builder.newCharReader());
    std::string errors;
    bool parsed = reader->parse(text.data(), text.data() + text.size(), &config, &errors);
    // The object check has to come before the lookups below, because JsonCpp does not allow a
    // string key on an array or a plain value.
    if (!parsed || config.isNull() || !config.isObject()) {
        LOGE << " parse local subtitle config json error! content: " << text;
        return;
    }
    // These readers check the type before converting, so a missing or mistyped member gives a
    // default instead of an exception: a fontSize stored as the text "18" loads as 0.
    auto flag = [&](const char* key) { return config[key].isBool() && config[key].asBool(); };
    auto number = [&](const char* key) { return config[key].isInt() ? config[key].asInt() : 0; };
    auto textOf = [&](const char* key) {
        return config[key].isString() ? config[key].asString() : std::string();
    };
    // Six fields are assigned; isShowSubtitles is not among them and keeps its in-memory value.
    gdata::GlobalData::getInstance().updateSubtitleStyle([&](SubtitleStyle& style) {
        style.isOpenSubtitles = flag("isOpenSubtitles");
        style.fontSize = number("fontSize");
        style.textColor = textOf("textColor");
        style.position = number("position");
        style.isOpenSummary = flag("isOpenSummary");
        style.isShowPopSubtitles = flag("isShowPopSubtitles");
    });
}

// SQLite cannot bind a table name as a parameter, so it is joined into the SQL. It must therefore
// be a constant from the code, naming a table with the columns ID and UserJson.
bool dbhelper::SaveProtectedJson(const char* table, const std::string& json) {
    std::string stored;
    // Done before the old row is deleted, so a failed protection loses nothing.
    if (!dbstore::ProtectText(json, AnsiToWide(kRowId), stored))
        return false;

    std::lock_guard<std::recursive_mutex> hold(mainUse_);
    ndb::Transaction transaction(main_);
    // The temporary string lives until the whole condition is evaluated, so the pointer stays
    // valid during the call.
    if (!transaction.Begun() || !DeleteAllRows((std::string("Delete FROM ") + table).c_str()))
        return false;
    const std::string sql = std::string("Insert INTO ") + table + "(ID,UserJson) VALUES (?, ?);";
    ndb::SQLiteStatement insert;
    main_.Prepare(insert, sql.c_str(), -1);
    insert.BindString(1, kRowId);
    insert.BindString(2, stored);
    int nRes = insert.Step();
    LOGI << "nRes = " << nRes;
    // Without the commit the delete is rolled back with the insert, and the previous text remains.
    return nRes == SQLITE_DONE && transaction.Commit();
}

// False covers both a missing row and a text that cannot be restored.
bool dbhelper::GetProtectedJson(const char* table, std::string& json) {
    std::string id;
    std::string stored;
    {
        std::lock_guard<std::recursive_mutex> hold(mainUse_);
        const std::string sql = std::string("SELECT ID,UserJson FROM ") + table + " limit 1;";
        ndb::SQLiteStatement select;
        main_.Prepare(select, sql.c_str(), -1);
        int nRes = select.Step();
        LOGI << "nRes = " << nRes;
        if (nRes != SQLITE_ROW)
            return false;
        // The entropy is taken from the row itself; it matches because the save writes the same id
        // that it protects with.
        id = select.GetString(0);
        stored = select.GetString(1);
    }
    return dbstore::RestoreText(stored, AnsiToWide(id), json);
}
