// The name table: symbols and macros in two hash tables of the same shape.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "input/lexemes.h"

namespace mxp {

constexpr int POOL_BLOCK = 512;

constexpr uint16_t SYM_EQU = 0x08;    // last defined by EQU or DEFINE
constexpr uint16_t SYM_UNDEF = 0x10;  // no valid value yet

struct sym_entry {
  const char* name;  // in the name pool
  sym_entry* next;   // next older entry of the bucket
  uint16_t flags;
  uint16_t value;
};

struct macro_entry {
  const char* name;
  macro_entry* next;
  const uint8_t* body;   // stored body, or nullptr while it is captured
  uint8_t formal_count;  // P
  uint8_t local_count;   // L
};

class NameTable {
 public:
  sym_entry* add_sym(const char* name);
  sym_entry* find_sym(const char* name) const { return find_sym(name, name_hash(name)); }
  macro_entry* add_macro(const char* name);
  macro_entry* find_macro(const char* name) const { return find_macro(name, name_hash(name)); }
  // The same, with the name's hash already known.
  sym_entry* find_sym(const char* name, int bucket) const;
  macro_entry* find_macro(const char* name, int bucket) const;

  // Keeps a stored macro body until the end of the run.
  const uint8_t* keep_body(std::vector<uint8_t>&& body);

 private:
  const char* save_name(const char* name);
  template <class T>
  T* new_entry();

  sym_entry* sym_buckets_[HASH_SIZE] = {};
  macro_entry* macro_buckets_[HASH_SIZE] = {};
  std::vector<std::unique_ptr<char[]>> pool_blocks_;
  char* pool_free_ = nullptr;
  int pool_left_ = 0;
  std::vector<std::unique_ptr<sym_entry[]>> sym_blocks_;
  std::vector<std::unique_ptr<macro_entry[]>> macro_blocks_;
  size_t sym_used_ = 0, macro_used_ = 0;
  std::vector<std::vector<uint8_t>> bodies_;
};

}  // namespace mxp
