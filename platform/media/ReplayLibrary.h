#pragma once
// The replays the frontend keeps, as the menus see them: which maps have a best run to watch, and
// a request to watch one, which the frontend takes up between frames. Only a frontend that keeps
// replays adds this facility; without it the menus offer nothing to watch.
#include <optional>
#include <set>
#include <string>

#include "platform/core/Engine.h"

namespace dw {

class ReplayLibrary : public EngineSystem {
public:
    explicit ReplayLibrary(Engine&) {}

    bool HasBestRun(const std::string& map) const { return bestRuns_.count(map) > 0; }
    void SetBestRun(const std::string& map, bool kept) {
        if (kept) bestRuns_.insert(map);
        else bestRuns_.erase(map);
    }
    void RequestWatch(const std::string& map) { request_ = map; }
    // The map asked for since the last call, if any.
    std::optional<std::string> TakeRequest() {
        std::optional<std::string> r = std::move(request_);
        request_.reset();
        return r;
    }

private:
    std::set<std::string> bestRuns_;
    std::optional<std::string> request_;
};

}  // namespace dw
