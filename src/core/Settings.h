#pragma once
// The client's settings: service hosts and bases, credentials and the stored forms of the
// hidden values, read once from an INI file over the compiled defaults below. Reads are
// safe on every thread; Reload() re-reads the file (tests). No value is ever logged.
//
// The file: $HALVO_SETTINGS when set, else <per-user folder>/OrsenTest/settings.ini. Keys
// are "Section.Name" as in the table (an INI file writes "[Section]" then "Name = value";
// names are case-insensitive; a UTF-8 byte-order mark may open the file). A missing file
// gives the defaults; so, with one log line, does a file that is refused (not a regular
// file, over 1 MiB, unreadable) or malformed (a line that is no section, key = value pair
// or ";"/"#" comment, or text that is not UTF-8); an unknown key is logged by name and
// ignored. Values in the file are literal text ("${...}" stays as written); a compiled
// default may take another setting's value as ${Section.Name} (see the table).
//
// Hidden values ("Hidden.*") hold a stored, scrambled form, never the plain value: every
// byte 0x80 + n of the stored form is written as the hex digit n. Their defaults are the
// development values, scrambled at build time (tools/). Read them through the accessors of
// core/HiddenValues.h, which de-scramble at each call.

#include <string>
#include <string_view>

namespace settings {

namespace key {
// Hosts of the service (a host may carry ":port"); the scheme and paths are fixed by
// the code that builds the addresses.
inline constexpr char kApiHost[] = "Endpoints.ApiHost";  // https://<host>/ : REST API, client log upload
inline constexpr char kWebHost[] = "Endpoints.WebHost";  // https://<host>/ : portal pages
inline constexpr char kIpReportHost[] = "Endpoints.IpReportHost";  // https://<host> : IP report
inline constexpr char kLogHost[] = "Endpoints.LogHost";  // http://<host>/ : request-quality feedback
inline constexpr char kLogServiceHost[] = "Endpoints.LogServiceHost";  // https://<host>/ : log-upload service
inline constexpr char kLinkHost[] = "Endpoints.LinkHost";              // host of "orsen://" launch links
inline constexpr char kLiveApiBaseUrl[] = "Endpoints.LiveApiBaseUrl";  // live-streaming API, no trailing "/"
inline constexpr char kOutsideIpBaseUrl[] = "Endpoints.OutsideIpBaseUrl";  // API base with trailing "/"

inline constexpr char kMeetingWebDomain[] = "Meeting.WebDomain";  // the engine's web domain, an https URL
inline constexpr char kImAccountDomain[] = "Im.AccountDomain";    // IM account domain of room systems

inline constexpr char kMiniAppBaseUrl[] = "MiniApp.BaseUrl";
inline constexpr char kMiniAppId[] = "MiniApp.Id";    // 19 decimal digits
inline constexpr char kMiniAppKey[] = "MiniApp.Key";  // secret: 32 lower-case hex digits

// Network detection probes (bases without a trailing "/").
inline constexpr char kLauncherProbeBaseUrl[] = "Probe.LauncherBaseUrl";
inline constexpr char kH5ProbeBaseUrl[] = "Probe.H5BaseUrl";
inline constexpr char kImProbeBaseUrl[] = "Probe.ImBaseUrl";
inline constexpr char kCapiProbeBaseUrl[] = "Probe.CapiBaseUrl";
inline constexpr char kAccountProbeBaseUrl[] = "Probe.AccountBaseUrl";

// Speech recognition websocket (no host is built in). The scheme is "ws" or "wss"; a wss
// connection verifies the service's certificate as HTTPS does.
inline constexpr char kSpeechScheme[] = "Speech.Scheme";
inline constexpr char kSpeechHost[] = "Speech.Host";  // IPv4 address text
inline constexpr char kSpeechPort[] = "Speech.Port";
inline constexpr char kSpeechSecretId[] = "Speech.SecretId";            // secret
inline constexpr char kSpeechSigningKey[] = "Speech.SigningKey";        // secret
inline constexpr char kSpeechTransactionId[] = "Speech.TransactionId";  // 32 upper-case hex digits

// Hosts besides the web host and the signed-in user's own page domain whose https pages may
// call the page object `app`: a comma-separated list of host[:port] or of URLs.
inline constexpr char kPagesAllowedHosts[] = "Pages.AllowedHosts";

// TLS: a PEM file of extra trusted CAs, besides the system store ("" for none).
inline constexpr char kTlsCaFile[] = "Tls.CaFile";

// The longest reply body the request layer reads, in bytes; a longer one fails the request.
inline constexpr char kHttpMaxReplyBytes[] = "Http.MaxReplyBytes";

// Telemetry service host and access token (the client's telemetry bridge sends nothing).
inline constexpr char kTelemetryHost[] = "Telemetry.Host";
inline constexpr char kTelemetryToken[] = "Telemetry.Token";  // secret

// Stored (scrambled) forms, see above, and the key word they are scrambled with.
inline constexpr char kHiddenKeyWord[] = "Hidden.KeyWord";              // nine ASCII letters, plain
inline constexpr char kHiddenRsaPublicKey[] = "Hidden.RsaPublicKey";    // Base64 X.509 key, 216 characters
inline constexpr char kHiddenContactApiKey[] = "Hidden.ContactApiKey";  // 32 characters
inline constexpr char kHiddenContactApiIv[] = "Hidden.ContactApiIv";    // 16 characters
inline constexpr char kHiddenDatabaseKey[] = "Hidden.DatabaseKey";      // 32 characters
inline constexpr char kHiddenMeetingAppKey[] = "Hidden.MeetingAppKey";  // 36 characters
inline constexpr char kHiddenMeetingAppSecret[] = "Hidden.MeetingAppSecret";  // 36 characters
inline constexpr char kHiddenSkinPassword[] = "Hidden.SkinPassword";          // 14 characters
}  // namespace key

struct Definition {
    const char* key;
    const char* defaultValue;  // nullptr: generated at build time (the hidden values)
    bool secret;               // never logged, never shown
};

// Every setting with its compiled default. Hosts under "halvo.example" are development
// placeholders: a deployment names its own hosts in the settings file.
inline constexpr Definition kDefinitions[] = {
    {key::kApiHost, "capi.halvo.example", false},
    {key::kWebHost, "app.halvo.example", false},
    {key::kIpReportHost, "ip.halvo.example", false},
    {key::kLogHost, "log.halvo.example", false},
    {key::kLogServiceHost, "logs.halvo.example", false},
    {key::kLinkHost, "halvo.example", false},
    {key::kLiveApiBaseUrl, "https://live.halvo.example", false},
    {key::kOutsideIpBaseUrl, "https://${Endpoints.ApiHost}/", false},
    {key::kMeetingWebDomain, "https://meeting.halvo.example", false},
    {key::kImAccountDomain, "im.halvo.example", false},
    {key::kMiniAppBaseUrl, "https://drive.halvo.example", false},
    {key::kMiniAppId, "1000000000000000001", false},
    {key::kMiniAppKey, "0123456789abcdef0123456789abcdef", true},
    {key::kLauncherProbeBaseUrl, "${Meeting.WebDomain}", false},
    {key::kH5ProbeBaseUrl, "https://${Endpoints.WebHost}", false},
    {key::kImProbeBaseUrl, "https://imcloud.halvo.example", false},
    {key::kCapiProbeBaseUrl, "https://${Endpoints.ApiHost}", false},
    {key::kAccountProbeBaseUrl, "http://account.halvo.example", false},
    {key::kSpeechScheme, "ws", false},
    {key::kSpeechHost, "", false},
    {key::kSpeechPort, "19092", false},
    {key::kSpeechSecretId, "", true},
    {key::kSpeechSigningKey, "", true},
    {key::kSpeechTransactionId, "", false},
    {key::kPagesAllowedHosts, "${MiniApp.BaseUrl}", false},
    {key::kTlsCaFile, "", false},
    {key::kHttpMaxReplyBytes, "16777216", false},
    {key::kTelemetryHost, "", false},
    {key::kTelemetryToken, "", true},
    {key::kHiddenKeyWord, "QorvimTal", true},
    {key::kHiddenRsaPublicKey, nullptr, true},
    {key::kHiddenContactApiKey, nullptr, true},
    {key::kHiddenContactApiIv, nullptr, true},
    {key::kHiddenDatabaseKey, nullptr, true},
    {key::kHiddenMeetingAppKey, nullptr, true},
    {key::kHiddenMeetingAppSecret, nullptr, true},
    {key::kHiddenSkinPassword, nullptr, true},
};

// The value of a setting ("" for a key not in the table), its wide form, or a number
// (`fallback` when the value is no integer).
std::string Get(std::string_view key);
std::wstring GetWide(std::string_view key);
int GetInt(std::string_view key, int fallback);

// The file the settings are read from.
std::string FilePath();

// Reads the file again (for tests that change it or $HALVO_SETTINGS).
void Reload();

}  // namespace settings
