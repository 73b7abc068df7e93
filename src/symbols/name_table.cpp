/*
 * Stores symbol and macro names, their entries and macro bodies for the run. Adding copies the
 * name into a character pool, takes an entry from a block and links it under its key; finding
 * walks that key's chain. Blocks stay where they are as the table grows, so returned pointers
 * remain usable while the table lives.
 */
#include "symbols/name_table.h"

#include <cstring>

namespace mxp {
namespace {

constexpr size_t ENTRY_BLOCK = 256;  // entries allocated at a time

static_assert(name_key("AB") == 0x452, "the name table's key");
static_assert(name_key("TO") == 0x58F, "the key operator words are found by");

}  // namespace

const char* NameTable::save_name(const char* name) {
  // Counts the terminating zero. A name longer than POOL_BLOCK gets a block of its own size; what
  // was left of the previous block is given up.
  int n = static_cast<int>(std::strlen(name)) + 1;
  if (pool_left_ < n) {
    int size = n > POOL_BLOCK ? n : POOL_BLOCK;
    pool_blocks_.push_back(std::make_unique<char[]>(static_cast<size_t>(size)));
    pool_free_ = pool_blocks_.back().get();
    pool_left_ = size;
  }
  char* copy = pool_free_;
  std::memcpy(copy, name, static_cast<size_t>(n));
  pool_free_ += n;
  pool_left_ -= n;
  return copy;
}

template <>
sym_entry* NameTable::new_entry<sym_entry>() {
  // Entry 256 opens the second block at slot 0; growing the vector moves only the block pointers.
  if (sym_used_ % ENTRY_BLOCK == 0) sym_blocks_.push_back(std::make_unique<sym_entry[]>(ENTRY_BLOCK));
  return &sym_blocks_.back()[sym_used_++ % ENTRY_BLOCK];
}

template <>
macro_entry* NameTable::new_entry<macro_entry>() {
  if (macro_used_ % ENTRY_BLOCK == 0) macro_blocks_.push_back(std::make_unique<macro_entry[]>(ENTRY_BLOCK));
  return &macro_blocks_.back()[macro_used_++ % ENTRY_BLOCK];
}

// Does not look for an existing entry of that name.
sym_entry* NameTable::add_sym(const char* name) {
  sym_entry* e = new_entry<sym_entry>();
  *e = {save_name(name), nullptr, SYM_UNDEF, 0, name_key(name)};
  syms_.push(e);
  return e;
}

sym_entry* NameTable::find_sym(const char* name, uint16_t key) const {
  for (sym_entry* e = syms_.first(key); e; e = e->next)
    if (e->key == key && std::strcmp(e->name, name) == 0) return e;
  return nullptr;
}

macro_entry* NameTable::add_macro(const char* name) {
  macro_entry* e = new_entry<macro_entry>();
  *e = {save_name(name), nullptr, nullptr, 0, 0, name_key(name)};
  macros_.push(e);
  size_t len = std::strlen(name);
  if (len > IDENT_MAX) len = IDENT_MAX;
  if (len > 0) {
    // "AB" sets bit 1 in the slot for 'A' and 'B'.
    macro_shapes_[shape_slot(static_cast<uint8_t>(name[0]), static_cast<uint8_t>(name[len - 1]))] |= 1u << (len - 1);
  }
  return e;
}

macro_entry* NameTable::find_macro(const char* name, uint16_t key) const {
  for (macro_entry* e = macros_.first(key); e; e = e->next)
    if (e->key == key && std::strcmp(e->name, name) == 0) return e;
  return nullptr;
}

const uint8_t* NameTable::keep_body(std::vector<uint8_t>&& body) {
  // Moving keeps the byte buffer, so earlier pointers survive growth.
  bodies_.push_back(std::move(body));
  return bodies_.back().data();
}

}  // namespace mxp
