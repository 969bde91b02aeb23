#pragma once
// What the tests of the start-up configuration, the request trace, the proxy reader and the
// data-point upload share: one HALVO_HOME for the whole test program (the process-wide store
// lives there, opened as at start-up), a known machine GUID, the verifying TLS context that
// trusts only the test CA, and the service hosts pointed at the test's own servers.
//
//   // at file scope of the test program, once:
//   const auto* const kHome = ::testing::AddGlobalTestEnvironment(new nettest::ClientServicesHome);
//   nettest::PointEndpointsAt({{"ApiHost", api.Port()}, {"LogHost", log.Port()}});
//   nettest::PointSettingsAt({{"Probe.H5BaseUrl", "https://127.0.0.1:" + port}});
//   nettest::ClearStore();  // in SetUp: no proxy row, traces or data points

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/Settings.h"
#include "db/QualityTraceRecord.h"
#include "db/dbhelper.h"
#include "net/TlsClientContext.h"
#include "support/ScratchHome.h"
#include "support/TestCertificates.h"
#include "win32/testing/Registry.h"

namespace nettest {

inline const std::string kMachineGuid = "00112233-4455-6677-8899-AABBCCDDEEFF";

class ClientServicesHome : public ::testing::Environment {
public:
    void SetUp() override {
        home_ = std::make_unique<testsupport::ScratchHome>();
        ASSERT_TRUE(win32::testing::SeedRegistryString(HKEY_LOCAL_MACHINE,
                                                       L"SOFTWARE\\Microsoft\\Cryptography", L"MachineGuid",
                                                       L"00112233-4455-6677-8899-aabbccddeeff"));
        ASSERT_TRUE(dbhelper::GetInstance().initDB());
        ASSERT_TRUE(net::InstallClientTlsContext(testsupport::TestCertificates::Get().caFile));
    }
    void TearDown() override {
        dbhelper::GetInstance().CloseDB();
        unsetenv("HALVO_SETTINGS");
        settings::Reload();
        home_.reset();
    }

private:
    std::unique_ptr<testsupport::ScratchHome> home_;
};

// Writes settings ("Section.Name" = value, in the order given) and the test CA as the extra
// trusted CA into a settings file of the home and reads the settings again.
inline void PointSettingsAt(const std::vector<std::pair<std::string, std::string>>& values) {
    const std::string file = std::string(std::getenv("HALVO_HOME")) + "/settings.ini";
    std::ofstream out(file, std::ios::trunc);
    std::string section;
    for (const auto& [key, value] : values) {
        const std::string keySection = key.substr(0, key.find('.'));
        if (keySection != section) {
            out << "[" << keySection << "]\n";
            section = keySection;
        }
        out << key.substr(key.find('.') + 1) << " = " << value << "\n";
    }
    out << "[Tls]\nCaFile = " << testsupport::TestCertificates::Get().caFile << "\n";
    out.close();
    setenv("HALVO_SETTINGS", file.c_str(), 1);
    settings::Reload();
}

// Writes the "[Endpoints]" hosts as 127.0.0.1:<port> the same way.
inline void PointEndpointsAt(const std::vector<std::pair<std::string, int>>& hosts) {
    std::vector<std::pair<std::string, std::string>> values;
    for (const auto& [name, port] : hosts)
        values.emplace_back("Endpoints." + name, "127.0.0.1:" + std::to_string(port));
    PointSettingsAt(values);
}

inline std::vector<QualityTraceRecord> StoredTraces() {
    std::vector<QualityTraceRecord> rows;
    dbhelper::GetInstance().getTraceTimeOuts(rows);
    std::sort(rows.begin(), rows.end(), [](const QualityTraceRecord& a, const QualityTraceRecord& b) {
        return a.TimeStamp < b.TimeStamp;
    });
    return rows;
}

inline size_t StoredDataPointCount() {
    size_t count = 0;
    for (const Json::Value& batch : dbhelper::GetInstance().getDataPoints())
        count += batch.size();
    return count;
}

inline void ClearStore() {
    dbhelper& store = dbhelper::GetInstance();
    store.DeleteHttpProxy();
    store.deleteTraceTimeOuts(StoredTraces());
    for (const Json::Value& batch : store.getDataPoints())
        store.deleteDataPoints(batch);
}

}  // namespace nettest
