/*
 * Checks how time server and probe settings come out of ProjectSettings: from an untouched object,
 * from a well-formed services section and from one with wrong types and ranges. A test that
 * supplies JSON puts it in raw and calls ReadSections first; the two FromSettings calls then build
 * the values that are compared.
 */
#include <gtest/gtest.h>

#include "platform/log/debug.h"
#include "platform/net/net_settings.h"

namespace Korvane::Testing {
namespace {

using namespace Platform;

TEST(NetSettings, DefaultsStayOnTheMachine) {
    const ProjectSettings settings;
    const TimeServerSettings time = TimeServerSettings::FromSettings(settings);
    EXPECT_FALSE(time.enabled);
    EXPECT_EQ(time.host, "127.0.0.1");
    EXPECT_EQ(time.port, 13);
    EXPECT_TRUE(ProbeSettings::FromSettings(settings).urls.empty());
}

TEST(NetSettings, ReadsTheServicesSection) {
    ProjectSettings settings;
    settings.raw = nlohmann::json::parse(R"({"services": {
        "timeServer": {"enabled": true, "host": "time.lan", "port": 1313},
        "probeUrls": ["http://127.0.0.1:8080/a", "https://127.0.0.1:8443/b"]}})");
    settings.ReadSections();
    const TimeServerSettings time = TimeServerSettings::FromSettings(settings);
    EXPECT_TRUE(time.enabled);
    EXPECT_EQ(time.host, "time.lan");
    EXPECT_EQ(time.port, 1313);
    EXPECT_EQ(ProbeSettings::FromSettings(settings).urls,
              (std::vector<std::string>{"http://127.0.0.1:8080/a", "https://127.0.0.1:8443/b"}));
}

TEST(NetSettings, BadFieldsKeepTheirDefaultsWithAnErrorEach) {
    // Declared before the settings are read, so the errors logged on the way are there for the
    // comparison at the end.
    TestLogSink log;
    ProjectSettings settings;
    settings.raw = nlohmann::json::parse(R"({"services": {
        "timeServer": {"enabled": "yes", "host": "", "port": 70000},
        "probeUrls": ["http://127.0.0.1:1/", 5]}})");
    settings.ReadSections();
    const TimeServerSettings time = TimeServerSettings::FromSettings(settings);
    EXPECT_FALSE(time.enabled);
    EXPECT_EQ(time.host, "127.0.0.1");
    EXPECT_EQ(time.port, 13);
    // A bad list entry costs only itself: the 5 at index 1 is dropped and the address before it
    // stays.
    EXPECT_EQ(ProbeSettings::FromSettings(settings).urls, (std::vector<std::string>{"http://127.0.0.1:1/"}));
    // The whole list is compared, so one extra, missing or reordered error fails too.
    EXPECT_EQ(log.Lines(LogType::Error),
              (std::vector<std::string>{
                  "project.json: /services/timeServer/enabled: expected true or false, got \"yes\"",
                  "project.json: /services/timeServer/host: expected a non-empty string, got \"\"",
                  "project.json: /services/timeServer/port: expected a port 1-65535, got 70000",
                  "project.json: /services/probeUrls/1: expected a non-empty string, got 5"}));
}

}  // namespace
}  // namespace Korvane::Testing
