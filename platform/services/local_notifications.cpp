/*
 * Keeps notification channels and scheduled notifications in memory and mirrors them to a JSON
 * file when a path was given. The constructor loads that file; after that memory leads, and each
 * change rewrites the whole file through Persist(). Loading has two levels of failure: a scheduled
 * entry with a number out of range is dropped alone, while other damage discards everything and
 * moves the file aside.
 */
#include "platform/services/local_notifications.h"

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <nlohmann/json.hpp>

#include "platform/core/json_read.h"
#include "platform/log/debug.h"
#include "platform/save/atomic_file.h"
#include "platform/services/service_files.h"

namespace Korvane::Platform {

using Json = nlohmann::ordered_json;
using std::chrono::milliseconds;
using std::chrono::system_clock;

namespace {
// Key names and null handling must match NotificationFromJson(). An absent id or repeat interval
// is written as null, since the reader requires both keys to exist.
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

// The clock's own range: a fire time or interval beyond it cannot become a time point without overflowing.
constexpr std::int64_t kLatestMs = std::chrono::duration_cast<milliseconds>(system_clock::duration::max()).count();
// With a clock counting nanoseconds in 64 bits this is 9223372036 seconds, and the millisecond
// limit is 9223372036854; one more would overflow on conversion.
constexpr std::int64_t kLongestSeconds =
    std::chrono::duration_cast<std::chrono::seconds>(system_clock::duration::max()).count();

// Throws on a malformed entry (the whole file is damaged); nullopt with `problem` set on a number out of
// range (that one notification is dropped).
std::optional<LocalNotification> NotificationFromJson(const Json& j, std::string& problem) {
    LocalNotification n;
    // An id that is not an integer, such as the null written for an absent one, leaves the
    // notification without an id.
    if (j.at("id").is_number_integer()) {
        int id = 0;
        if (!JsonRead::NumberFits(j.at("id"), id)) {
            problem = "id = " + j.at("id").dump();
            return std::nullopt;
        }
        n.id = id;
    }
    n.title = j.at("title").get<std::string>();
    n.text = j.at("text").get<std::string>();
    std::int64_t fireMs = 0;
    // Times before the epoch are allowed down to the mirrored limit, and a time already past loads
    // like any other. The check must come before the time_point is built, as that conversion is
    // what can overflow.
    if (!JsonRead::NumberFits(j.at("fireTimeMs"), fireMs) || fireMs > kLatestMs || fireMs < -kLatestMs) {
        problem = "fireTimeMs = " + j.at("fireTimeMs").dump();
        return std::nullopt;
    }
    n.fireTime = system_clock::time_point(milliseconds(fireMs));
    if (j.at("repeatSeconds").is_number()) {
        std::int64_t repeat = 0;
        if (!JsonRead::NumberFits(j.at("repeatSeconds"), repeat) || repeat > kLongestSeconds || repeat < 0) {
            problem = "repeatSeconds = " + j.at("repeatSeconds").dump();
            return std::nullopt;
        }
        n.repeatInterval = std::chrono::seconds(repeat);
    }
    // These four keys may be missing and then read as empty text, but a key that is present with a
    // non-string value still throws.
    n.smallIcon = j.value("smallIcon", "");
    n.largeIcon = j.value("largeIcon", "");
    n.customData = j.value("customData", "");
    n.channelId = j.value("channelId", "");
    return n;
}
}  // namespace

RecordingNotifications::RecordingNotifications(std::filesystem::path file) : _file(std::move(file)) {
    if (_file.empty()) return;
    ServiceFiles::SweepTempsOf(_file);
    const std::string text = ServiceFiles::ReadAll(_file);
    // An absent or empty file is an ordinary first start, so nothing is moved aside or logged.
    if (text.empty()) return;
    try {
        std::string error;
        const Json doc = JsonRead::Parse<Json>(text, &error);
        if (doc.is_discarded()) throw std::runtime_error(error);
        for (const auto& c : doc.at("channels")) {
            // Used when the key is missing. An importance that does not fit throws and so rejects
            // the whole file, unlike a bad number in a scheduled entry.
            int importance = 3;
            if (c.contains("importance") && !JsonRead::NumberFits(c.at("importance"), importance))
                throw std::runtime_error("importance = " + c.at("importance").dump() + " out of range");
            _channels.push_back({c.at("id").get<std::string>(), c.value("name", ""), c.value("description", ""),
                                 importance});
        }
        for (const auto& n : doc.at("scheduled")) {
            std::string problem;
            if (auto notification = NotificationFromJson(n, problem)) {
                _scheduled.push_back(std::move(*notification));
            } else {
                // The file is not rewritten here, so the dropped entry stays on disk until the
                // next change calls Persist().
                Debug::LogWarning("[Notifications]: Dropped a scheduled notification, a number is out of range | " +
                                  problem);
            }
        }
    } catch (const std::exception& e) {
        // A damaged file means nothing is known to be pending; it is kept aside for support, and the next
        // change writes a whole one.
        _channels.clear();
        // Entries read before the error are discarded too, so a half-loaded schedule is not kept.
        _scheduled.clear();
        std::error_code ec;
        const std::filesystem::path aside = AtomicFile::MoveAside(_file, ec);
        Debug::LogWarning("[Notifications]: Unreadable schedule file, starting empty | error = " +
                          std::string(e.what()) + ", moved to = " +
                          (ec ? "(not moved: " + ec.message() + ")" : aside.filename().string()));
    }
}

void RecordingNotifications::RegisterChannel(const NotificationChannel& channel) {
    // A known channel id is overwritten in place and keeps its position; a new one goes to the
    // end.
    auto it = std::find_if(_channels.begin(), _channels.end(),
                           [&](const NotificationChannel& c) { return c.id == channel.id; });
    if (it != _channels.end())
        *it = channel;
    else
        _channels.push_back(channel);
    Persist();
}

void RecordingNotifications::Schedule(const LocalNotification& notification) {
    // Scheduling an id again replaces the pending entry and moves it to the end. Notifications
    // without an id replace nothing, so identical ones pile up.
    if (notification.id)
        std::erase_if(_scheduled, [&](const LocalNotification& n) { return n.id == notification.id; });
    _scheduled.push_back(notification);
    Persist();
}

void RecordingNotifications::Cancel(int id) {
    // An entry without an id does not equal any number, so only CancelAll() can remove it. An
    // unknown id changes nothing and skips the file write.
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
    // Both arrays are created up front because the constructor reads them with at(), which would
    // throw on a missing key when there is nothing to list.
    doc["channels"] = Json::array();
    for (const auto& c : _channels)
        doc["channels"].push_back(Json{
            {"id", c.id}, {"name", c.name}, {"description", c.description}, {"importance", c.importance}});
    doc["scheduled"] = Json::array();
    for (const auto& n : _scheduled) doc["scheduled"].push_back(ToJson(n));
    std::string error;
    // A failed write leaves the lists in memory as they are, and the next change tries again with
    // the full content.
    if (!ServiceFiles::WriteAtomically(_file, doc.dump(2), error))
        Debug::LogWarning("[Notifications]: Schedule file not written | error = " + error);
}

}  // namespace Korvane::Platform
