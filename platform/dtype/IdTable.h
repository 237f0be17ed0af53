#pragma once
// Entries under small positive ids: the lowest free id is given out first, so a long session
// that removes what it adds never runs out of ids.

#include <cstdint>
#include <map>
#include <set>
#include <utility>

namespace platform::dtype {

template <typename Entry>
class IdTable {
public:
    explicit IdTable(std::int32_t maxId) : maxId_(maxId) {}

    // The new entry's id, or -1 when every id up to the maximum is in use.
    std::int32_t Add(Entry entry) {
        std::int32_t id = next_;
        if (!freed_.empty()) {
            id = *freed_.begin();
            freed_.erase(freed_.begin());
        } else if (next_ > maxId_) {
            return -1;
        } else {
            ++next_;
        }
        entries_.emplace(id, std::move(entry));
        return id;
    }

    Entry* Find(std::int32_t id) {
        auto it = entries_.find(id);
        return it == entries_.end() ? nullptr : &it->second;
    }

    bool Remove(std::int32_t id) {
        if (entries_.erase(id) == 0) return false;
        freed_.insert(id);
        return true;
    }

    // Removes every entry the predicate picks.
    template <typename Predicate>
    void RemoveIf(Predicate pick) {
        for (auto it = entries_.begin(); it != entries_.end();) {
            if (pick(it->second)) {
                freed_.insert(it->first);
                it = entries_.erase(it);
            } else {
                ++it;
            }
        }
    }

    std::size_t Size() const { return entries_.size(); }

private:
    std::int32_t maxId_;
    std::int32_t next_ = 0;
    std::set<std::int32_t> freed_;
    std::map<std::int32_t, Entry> entries_;
};

}  // namespace platform::dtype
