// The name table: symbols and macros in two hash tables of the same shape.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "input/lexemes.h"
#include "input/scanner.h"

namespace mxp {

constexpr int POOL_BLOCK = 512;

constexpr uint16_t SYM_EQU = 0x08;    // last defined by EQU or DEFINE
constexpr uint16_t SYM_UNDEF = 0x10;  // no valid value yet

struct sym_entry {
  const char* name;  // in the name pool
  sym_entry* next;   // next older entry of the chain
  uint16_t flags;
  uint16_t value;
  uint16_t key;      // name_key of the name: most names of a bucket differ in it
};

struct macro_entry {
  const char* name;
  macro_entry* next;
  const uint8_t* body;   // stored body, or nullptr while it is captured
  uint8_t formal_count;  // P
  uint8_t local_count;   // L
  uint16_t key;          // name_key of the name
};

// Chains of entries by name_key, newest first. The key holds little more
// than a name's last four characters, so a fixed number of chains would grow
// long with the names of a big program: the table starts at 128 chains and
// doubles whenever it holds twice as many entries as chains, up to one chain
// per key, so that a lookup walks a few entries however many names there are.
template <class Entry>
class KeyChains {
 public:
  Entry* first(uint16_t key) const { return heads_.empty() ? nullptr : heads_[slot(key)]; }

  void push(Entry* e) {
    if (count_ >= 2 * heads_.size() && heads_.size() < CHAINS_MAX) grow();
    Entry*& head = heads_[slot(e->key)];
    e->next = head;
    head = e;
    ++count_;
  }

 private:
  static constexpr size_t CHAINS_FIRST = 128;
  static constexpr size_t CHAINS_MAX = size_t{1} << 16;

  // Fibonacci hashing: the top bits of the key times 2^32 / phi.
  size_t slot(uint16_t key) const { return (uint32_t{key} * 2654435761u) >> shift_; }

  void grow() {
    size_t size = heads_.empty() ? CHAINS_FIRST : 2 * heads_.size();
    std::vector<Entry*> old(size, nullptr);
    old.swap(heads_);
    shift_ = 32;
    for (size_t n = size; n > 1; n >>= 1) --shift_;
    // Entries of one name share a key and a chain: appending each chain's
    // entries in order keeps the newest of a name first.
    std::vector<Entry*> tails(size, nullptr);
    for (Entry* e : old) {
      while (e) {
        Entry* next = e->next;
        size_t s = slot(e->key);
        e->next = nullptr;
        if (tails[s]) tails[s]->next = e;
        else heads_[s] = e;
        tails[s] = e;
        e = next;
      }
    }
  }

  std::vector<Entry*> heads_;
  unsigned shift_ = 32;
  size_t count_ = 0;
};

class NameTable {
 public:
  sym_entry* add_sym(const char* name);
  sym_entry* find_sym(const char* name) const { return find_sym(name, name_key(name)); }
  macro_entry* add_macro(const char* name);
  macro_entry* find_macro(const char* name) const { return find_macro(name, name_key(name)); }
  // The same, with the name's name_key already known.
  sym_entry* find_sym(const char* name, uint16_t key) const;
  macro_entry* find_macro(const char* name, uint16_t key) const;

  // False when no macro can be named by the len characters at name (any
  // case, cut to 32 like a scanned name): the quick test that lets a line
  // whose operation is surely no macro pass without a lookup.
  bool may_name_macro(const uint8_t* name, size_t len) const {
    if (len > IDENT_MAX) len = IDENT_MAX;
    return (macro_shapes_[shape_slot(name[0], name[len - 1])] >> (len - 1)) & 1;
  }

  // Keeps a stored macro body until the end of the run.
  const uint8_t* keep_body(std::vector<uint8_t>&& body);

 private:
  // Names are told apart by their first and last characters, case folded,
  // and their length: one bit per length in the slot of the two characters.
  static size_t shape_slot(uint8_t first, uint8_t last) { return (first & 31u) << 5 | (last & 31u); }

  const char* save_name(const char* name);
  template <class T>
  T* new_entry();

  KeyChains<sym_entry> syms_;
  KeyChains<macro_entry> macros_;
  std::array<uint32_t, 1024> macro_shapes_ = {};  // may_name_macro's bits
  std::vector<std::unique_ptr<char[]>> pool_blocks_;
  char* pool_free_ = nullptr;
  int pool_left_ = 0;
  std::vector<std::unique_ptr<sym_entry[]>> sym_blocks_;
  std::vector<std::unique_ptr<macro_entry[]>> macro_blocks_;
  size_t sym_used_ = 0, macro_used_ = 0;
  std::vector<std::vector<uint8_t>> bodies_;
};

}  // namespace mxp
