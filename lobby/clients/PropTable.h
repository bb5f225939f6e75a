// The process-wide item tables of the mall: the shop table and the player's bag.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <mutex>

#include "common/protocol/CoinLinkRecords.h"

// The 64-bit key of both tables: low zero-extended, high shifted up by 32, OR the sign
// extension of low (a negative low half fills the high half with ones).
uint64_t MakePropKey(int32_t low, int32_t high);

// Safe from any thread: m_lock guards the items. The coin client's dispatcher thread is the only
// writer; the mall reads on the UI thread.
template <typename Value> class CPropTable {
public:
    // The most entries a table holds: a shop list's most (CCoinServer::kMaxShopBatches batches of
    // ten items), and as many bag items.
    static constexpr size_t kMaxItems = 1000;

    // Stores the entry; false (nothing stored) for a new key when the table is full.
    bool Put(uint64_t key, const Value& value)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto entry = m_items.find(key);
        if (entry != m_items.end()) {
            entry->second = value;
            return true;
        }
        if (m_items.size() >= kMaxItems)
            return false;
        m_items.emplace(key, value);
        return true;
    }
    // Replaces an entry that exists; false (nothing stored) otherwise.
    bool Replace(uint64_t key, const Value& value)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto entry = m_items.find(key);
        if (entry == m_items.end())
            return false;
        entry->second = value;
        return true;
    }
    bool Get(uint64_t key, Value* value) const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        auto entry = m_items.find(key);
        if (entry == m_items.end())
            return false;
        *value = entry->second;
        return true;
    }
    // Replaces every entry at once: a reader sees the old items or the new ones, never a part.
    void Assign(std::map<uint64_t, Value> items)
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_items = std::move(items);
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        m_items.clear();
    }
    size_t Size() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_items.size();
    }
    std::map<uint64_t, Value> Copy() const
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_items;
    }

private:
    mutable std::mutex m_lock;
    std::map<uint64_t, Value> m_items;
};

// The shop table (_mallprop): itemid low, propareaid high.
extern CPropTable<PropInfo> g_mallprop;
// The bag table (_mybag): propid low; areaid high for bag lists, propareaid for single items.
extern CPropTable<BagProp> g_mybag;
