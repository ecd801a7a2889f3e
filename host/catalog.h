// What the compiled design tells the kernel about each deliverable: its kind, ports,
// quantity bindings, generics, above signals and processes.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "frame/layout.h"

namespace host {

enum class UnitKind { analog, digital, structural, package };

std::string_view kind_name(UnitKind kind);

// Slots of elab_funcs, as bits.
namespace slot {
inline constexpr unsigned elab_desent = 1u << 0;
inline constexpr unsigned usr_eval = 1u << 1;
inline constexpr unsigned code_suprgs = 1u << 2;
inline constexpr unsigned ac_code_suprgs = 1u << 3;
inline constexpr unsigned ams_elab_tavo = 1u << 4;
inline constexpr unsigned ams_each_iter = 1u << 5;
}  // namespace slot

// Ports, quantity bindings and generics are the units' own layout sheets (units/layout/).
using PortMode = zeb::layout::PortMode;
using PortInfo = zeb::layout::PortInfo;
using QuantityKind = zeb::layout::QuantityKind;
using QuantityBinding = zeb::layout::QuantityBinding;
using GenericType = zeb::layout::GenericType;
using GenericInfo = zeb::layout::GenericInfo;

struct CatalogEntry {
  std::string_view name;  // the plug-in's file name without suffix
  UnitKind kind;
  unsigned slots;  // the elab_funcs slots the plug-in fills
  std::span<const PortInfo> ports;
  std::int32_t generic_count;
  std::span<const QuantityBinding> quantities;
  // Per above signal, the position of the quantity it watches.
  std::span<const std::int32_t> watched;
  std::int32_t process_count;
  std::string_view summary;
  std::span<const GenericInfo> generics;  // the generics a user can name

  std::int32_t pin_count() const;
  const GenericInfo* generic(std::string_view generic_name) const;
};

const std::vector<CatalogEntry>& catalog();
// The deliverable of that name, in any case; null when there is none.
const CatalogEntry* find_entry(std::string_view name);

}  // namespace host
