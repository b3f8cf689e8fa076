#include "platform/services/local_notifications.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "platform/log/debug.h"
#include "platform/services/service_files.h"

namespace Korvane::Platform {

using Json = nlohmann::ordered_json;
using std::chrono::milliseconds;
using std::chrono::system_clock;

namespace {
Json ToJson(const LocalNotification& n) {
    Json j;
    j["id"] = n.id ? Json(*n.id) : Json(nullptr);
    j["title"] = n.title;
    j["text"] = n.text;
    j["fireTimeMs"] = std::chrono::duration_cast<milliseconds>(n.fireTime.time_since_epoch()).count();
    j["repeatSeconds"] = n.repeatInterval ? Json(n.repeatInterval->count()) : Json(nullptr);
    j["smallIcon"] = n.smallIcon;
    j["largeIcon"] = n.largeIcon;
    j["customData"] = n.customData;
    j["channelId"] = n.channelId;
    return j;
}

LocalNotification NotificationFromJson(const Json& j) {
    LocalNotification n;
    if (j.at("id").is_number_integer()) n.id = j.at("id").get<int>();
    n.title = j.at("title").get<std::string>();
    n.text = j.at("text").get<std::string>();
    n.fireTime = system_clock::time_point(milliseconds(j.at("fireTimeMs").get<std::int64_t>()));
    if (j.at("repeatSeconds").is_number_integer())
        n.repeatInterval = std::chrono::seconds(j.at("repeatSeconds").get<std::int64_t>());
    n.smallIcon = j.value("smallIcon", "");
    n.largeIcon = j.value("largeIcon", "");
    n.customData = j.value("customData", "");
    n.channelId = j.value("channelId", "");
    return n;
}
}  // namespace

RecordingNotifications::RecordingNotifications(std::filesystem::path file) : _file(std::move(file)) {
    if (_file.empty()) return;
    const std::string text = ServiceFiles::ReadAll(_file);
    if (text.empty()) return;
    try {
        const Json doc = Json::parse(text);
        for (const auto& c : doc.at("channels"))
            _channels.push_back({c.at("id").get<std::string>(), c.value("name", ""),
                                 c.value("description", ""), c.value("importance", 3)});
        for (const auto& n : doc.at("scheduled")) _scheduled.push_back(NotificationFromJson(n));
    } catch (const std::exception& e) {
        // A damaged file means nothing is known to be pending; the next change writes a whole one.
        _channels.clear();
        _scheduled.clear();
        Debug::LogWarning("[Notifications]: Unreadable schedule file, starting empty | error = " +
                          std::string(e.what()));
    }
}

void RecordingNotifications::RegisterChannel(const NotificationChannel& channel) {
    auto it = std::find_if(_channels.begin(), _channels.end(),
                           [&](const NotificationChannel& c) { return c.id == channel.id; });
    if (it != _channels.end())
        *it = channel;
    else
        _channels.push_back(channel);
    Persist();
}

void RecordingNotifications::Schedule(const LocalNotification& notification) {
    if (notification.id)
        std::erase_if(_scheduled, [&](const LocalNotification& n) { return n.id == notification.id; });
    _scheduled.push_back(notification);
    Persist();
}

void RecordingNotifications::Cancel(int id) {
    const auto removed = std::erase_if(_scheduled, [id](const LocalNotification& n) { return n.id == id; });
    if (removed > 0) Persist();
}

void RecordingNotifications::CancelAll() {
    _scheduled.clear();
    Persist();
}

void RecordingNotifications::Persist() {
    if (_file.empty()) return;
    Json doc;
    doc["channels"] = Json::array();
    for (const auto& c : _channels)
        doc["channels"].push_back(Json{
            {"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}});
    doc["scheduled"] = Json::array();
    for (const auto& n : _scheduled) doc["scheduled"].push_back(ToJson(n));
    std::string error;
    if (!ServiceFiles::WriteAtomically(_file, doc.dump(2), error))
        Debug::LogWarning("[Notifications]: Schedule file not written | error = " + error);
}

}  // namespace Korvane::Platform
