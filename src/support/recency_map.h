#pragma once
// A bounded hash map that keeps its entries in recency order, for the search's failure table
// and cost cache. Entries live in one array linked into a recency list by index; an
// open-addressing index (linear probing, backward-shift deletion, so no tombstones) maps keys
// to entries. Storage grows by doubling as entries come in, never beyond what the entry limit
// needs, so a large budget costs nothing until the search fills it; once grown, no operation
// allocates.
//
// Order rules: an insert goes to the most recent end; `touch` moves an entry there; when an
// insert finds the map full it first evicts the least recent entry. With a limit of 0 or less
// the map keeps nothing.

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "support/huge_page_allocator.h"

namespace quenlor {

template <typename Key, typename Value, typename Hasher>
class RecencyMap {
 public:
  using Index = int32_t;
  static constexpr Index NONE = -1;

  // Entries are indexed by 32-bit numbers; no machine of ours holds 2^31 of them anyway.
  explicit RecencyMap(int64_t limit) : limit_(std::min<int64_t>(limit, INT32_MAX - 1)) {}

  int64_t size() const { return size_; }
  int64_t limit() const { return limit_; }

  // The entry of `key`, or NONE. Changes no order.
  Index find(const Key& key) const {
    if (slots_.empty()) return NONE;
    const uint32_t h = hash32(key);
    for (std::size_t s = home(h);; s = (s + 1) & slot_mask()) {
      const Slot slot = slots_[s];
      if (slot.entry == NONE) return NONE;
      if (slot.hash == h && entries_[std::size_t(slot.entry)].key == key) return slot.entry;
    }
  }

  // Starts loading the index slot where a lookup of `key` begins.
  void prefetch(const Key& key) const {
    if (!slots_.empty()) __builtin_prefetch(&slots_[home(hash32(key))]);
  }

  Value& value(Index e) { return entries_[std::size_t(e)].value; }
  const Value& value(Index e) const { return entries_[std::size_t(e)].value; }

  // Moves the entry to the most recent end.
  void touch(Index e) {
    if (e == newest_) return;
    unlink(e);
    link_newest(e);
  }

  // Inserts a key that is not present. Returns whether an entry was evicted to make room.
  bool insert(const Key& key, const Value& value) {
    if (limit_ <= 0) return true;  // inserted and evicted at once
    bool evicted = false;
    if (size_ >= limit_) {
      erase(oldest_);
      prefetch_next_victims();
      evicted = true;
    }
    const Index e = allocate();
    entries_[std::size_t(e)].key = key;
    entries_[std::size_t(e)].value = value;
    link_newest(e);
    place(e, hash32(key));
    ++size_;
    return evicted;
  }

  // Keys from least to most recent, for tests.
  std::vector<Key> keys_in_order() const {
    std::vector<Key> keys;
    for (Index e = oldest_; e != NONE; e = entries_[std::size_t(e)].newer) keys.push_back(entries_[std::size_t(e)].key);
    return keys;
  }

  // Bytes held by the entry array and the index.
  std::size_t memory_bytes() const {
    return entries_.capacity() * sizeof(Entry) + slots_.capacity() * sizeof(Slot);
  }
  static constexpr std::size_t entry_bytes() { return sizeof(Entry); }

 private:
  struct Entry {
    Key key;
    Value value;
    Index older = NONE;
    Index newer = NONE;
  };

  // An index slot keeps the top 32 bits of its key's hash: probes and deletions compare and
  // re-home slots without loading the entries they point to.
  struct Slot {
    Index entry = NONE;
    uint32_t hash = 0;
  };

  static uint32_t hash32(const Key& key) { return uint32_t(Hasher{}(key) >> 32); }
  std::size_t slot_mask() const { return slots_.size() - 1; }
  std::size_t home(uint32_t hash) const { return std::size_t(hash >> shift_); }

  Index allocate() {
    if (free_ != NONE) {
      const Index e = free_;
      free_ = entries_[std::size_t(e)].newer;
      return e;
    }
    if (entries_.size() == entries_.capacity()) {
      const int64_t wanted = std::max<int64_t>(16, int64_t(entries_.capacity()) * 2);
      entries_.reserve(std::size_t(std::min(wanted, limit_)));
    }
    entries_.emplace_back();
    return Index(entries_.size() - 1);
  }

  // A full map evicts its least recent entries in order, so the next victims are known: fetch
  // the entry after next, and the index slot of the next one (its entry arrived last time).
  void prefetch_next_victims() const {
    if (oldest_ == NONE) return;
    const Entry& next = entries_[std::size_t(oldest_)];
    if (next.newer != NONE) __builtin_prefetch(&entries_[std::size_t(next.newer)]);
    __builtin_prefetch(&slots_[home(hash32(next.key))]);
  }

  void link_newest(Index e) {
    Entry& entry = entries_[std::size_t(e)];
    entry.older = newest_;
    entry.newer = NONE;
    if (newest_ != NONE) entries_[std::size_t(newest_)].newer = e;
    newest_ = e;
    if (oldest_ == NONE) oldest_ = e;
  }

  void unlink(Index e) {
    Entry& entry = entries_[std::size_t(e)];
    (entry.older != NONE ? entries_[std::size_t(entry.older)].newer : oldest_) = entry.newer;
    (entry.newer != NONE ? entries_[std::size_t(entry.newer)].older : newest_) = entry.older;
  }

  // Index slots: at most half full, so probes stay short.
  void place(Index e, uint32_t hash) {
    if (std::size_t(size_ + 1) * 2 > slots_.size()) grow_slots();
    std::size_t s = home(hash);
    while (slots_[s].entry != NONE) s = (s + 1) & slot_mask();
    slots_[s] = {e, hash};
  }

  void grow_slots() {
    const std::size_t n = slots_.empty() ? 32 : slots_.size() * 2;
    std::vector<Slot, HugePageAllocator<Slot>> old(n);
    old.swap(slots_);
    shift_ = 32 - __builtin_ctzll(n);
    for (const Slot& slot : old) {
      if (slot.entry == NONE) continue;
      std::size_t s = home(slot.hash);
      while (slots_[s].entry != NONE) s = (s + 1) & slot_mask();
      slots_[s] = slot;
    }
  }

  void erase(Index e) {
    // Remove from the index by backward shift: later slots of the probe run move up into the
    // gap when their home lies at or before it.
    std::size_t gap = home(hash32(entries_[std::size_t(e)].key));
    while (slots_[gap].entry != e) gap = (gap + 1) & slot_mask();
    for (std::size_t s = (gap + 1) & slot_mask(); slots_[s].entry != NONE; s = (s + 1) & slot_mask()) {
      const std::size_t h = home(slots_[s].hash);
      if (((s - h) & slot_mask()) >= ((s - gap) & slot_mask())) {
        slots_[gap] = slots_[s];
        gap = s;
      }
    }
    slots_[gap] = Slot{};
    unlink(e);
    entries_[std::size_t(e)].newer = free_;
    free_ = e;
    --size_;
  }

  int64_t limit_;
  int64_t size_ = 0;
  std::vector<Entry, HugePageAllocator<Entry>> entries_;
  std::vector<Slot, HugePageAllocator<Slot>> slots_;
  int shift_ = 32;
  Index oldest_ = NONE, newest_ = NONE, free_ = NONE;
};

}  // namespace quenlor
