/*
 * Builds the fixed table of units the host knows, once, on the first call to catalog(), and looks
 * entries up by name without regard to ASCII case. Each entry takes its ports, generics,
 * quantities, watched signals and process count from a sheet type at compile time. The helpers
 * choose only the kind and the entry-point slots: analog units get the elaboration and
 * per-iteration slots, plus the subprogram slots where asked, while digital cells and structural
 * units get only the elaboration slot. A unit with a generic naming a request also gets usr_eval.
 * Lookups are linear and return the first match in table order.
 */
#include "host/catalog.h"

#include <algorithm>

#include "units/layout/capacitor.h"
#include "units/layout/corner_resistor.h"
#include "units/layout/current_source.h"
#include "units/layout/logic_cells.h"
#include "units/layout/mos20hs.h"
#include "units/layout/mos50v.h"
#include "units/layout/mos_base.h"
#include "units/layout/resistor.h"
#include "units/layout/structural.h"

namespace host {

namespace {

using namespace zeb::layout;

// The three slots every analog entry fills; more_slots adds to these.
constexpr unsigned analog_slots = slot::elab_desent | slot::ams_elab_tavo | slot::ams_each_iter;
constexpr unsigned subprograms = slot::code_suprgs | slot::ac_code_suprgs;

// A unit whose generics name a request fills usr_eval.
template <class Sheet>
constexpr unsigned request_slot() {
  // Evaluated at compile time over the sheet's generics: one generic with a positive request is
  // enough.
  for (const GenericInfo& generic : Sheet::generics) {
    if (generic.request > 0) return slot::usr_eval;
  }
  return 0;
}

// Everything but the name, the kind and the summary comes from the unit's sheet.
template <class Sheet>
CatalogEntry entry(UnitKind kind, std::string_view name, std::string_view summary, unsigned slots) {
  // Aggregate initialisation follows CatalogEntry's member order, so a change in that order must
  // be mirrored here.
  return {name,
          kind,
          slots | request_slot<Sheet>(),
          Sheet::ports,
          Sheet::generic_count,
          Sheet::quantities,
          Sheet::watched,
          static_cast<std::int32_t>(Sheet::processes.size()),
          summary,
          Sheet::generics};
}

template <class Sheet>
CatalogEntry analog(std::string_view name, std::string_view summary, unsigned more_slots = 0) {
  return entry<Sheet>(UnitKind::analog, name, summary, analog_slots | more_slots);
}

template <class Sheet>
CatalogEntry cell(std::string_view name, std::string_view summary) {
  return entry<Sheet>(UnitKind::digital, name, summary, slot::elab_desent);
}

template <class Sheet>
CatalogEntry structural(std::string_view name, std::string_view summary) {
  // A sheet marked as a package yields the package kind; every other one yields the structural
  // kind.
  const UnitKind kind = Sheet::is_package ? UnitKind::package : UnitKind::structural;
  return entry<Sheet>(kind, name, summary, slot::elab_desent);
}

template <std::int32_t inputs>
using gate = gate_sheet<inputs>;
// A delayed gate wraps the plain gate sheet with the same input count.
template <std::int32_t inputs>
using delayed_gate = delayed_sheet<gate_sheet<inputs>>;

// Several names share one sheet, and the table keeps this order, which find_entry searches front
// to back.
std::vector<CatalogEntry> make_catalog() {
  constexpr channel p = channel::p, n = channel::n;
  return {
      analog<current_source_sheet>("DEFAULT-ZEB_ISRC", "soft-limited current source"),
      analog<mos20hs_sheet<p>>("LEVEL_2-ZEB_PMOS20HS_W5UL1P8U",
                               "20HS P transistor, corner parameters", subprograms),
      analog<mos20hs_sheet<p>>("LEVEL_0-ZEB_PMOS20HS_W5UL1P8U", "20HS P transistor", subprograms),
      analog<mos20hs_sheet<n>>("LEVEL_2-ZEB_NMOS20HS_W5UL1P8U",
                               "20HS N transistor, corner parameters", subprograms),
      analog<mos20hs_sheet<n>>("LEVEL_0-ZEB_NMOS20HS_W5UL1P8U",
                               "20HS N transistor, first-corner parameters", subprograms),
      analog<mos50v_sheet<true>>("LEVEL_2-PMOS50Y_W100UL1U", "50 V P transistor, corner parameters",
                                 subprograms),
      analog<mos50v_sheet<false>>("LEVEL_0-PMOS50Y_W100UL1U", "50 V P transistor", subprograms),
      analog<mos50v_sheet<true>>("LEVEL_2-NMOSI50Y_W100UL0U5",
                                 "50 V N transistor, corner parameters", subprograms),
      analog<mos50v_sheet<false>>("LEVEL_0-NMOSI50Y_W100UL0U5", "50 V N transistor", subprograms),
      analog<mos_base_sheet<p>>("DEFAULT-ZEB_PMOS_MOD_BASE",
                                "P MOS base switched by above signals"),
      analog<mos_base_sheet<n>>("DEFAULT-ZEB_NMOS_MOD_BASE",
                                "N MOS base switched by above signals"),
      analog<corner_resistor_sheet>("LEVEL_2-ZEB_RES_2P",
                                    "resistor with per-corner pin capacitances"),
      analog<resistor_sheet>("LEVEL_0-ZEB_RES_2P", "linear resistor"),
      analog<pad_resistor_sheet>("LEVEL_0-ZEB_PAD_RES61", "pad resistor"),
      analog<capacitor_sheet>("LEVEL_0-ZEB_CAP_2P", "linear capacitor"),
      cell<delayed_gate<3>>("LEVEL_2-ZEB_DL_AOI21", "AND-OR-invert, corner delay"),
      cell<delayed_gate<2>>("LEVEL_2-ZEB_DL_XNOR2", "XNOR, corner delay"),
      cell<delayed_gate<1>>("LEVEL_2-ZEB_DL_BUFX2", "buffer, corner delay"),
      cell<delayed_gate<2>>("LEVEL_2-ZEB_DL_OR2", "OR, corner delay"),
      cell<gate<3>>("LEVEL_0-ZEB_DL_NAND3", "NAND"),
      cell<gate<1>>("LEVEL_0-ZEB_DL_INVX3", "inverter"),
      cell<gate<1>>("LEVEL_0-ZEB_DL_INVX2", "inverter"),
      cell<gate<2>>("LEVEL_0-ZEB_DL_NOR2I1", "NOR, first input inverted"),
      cell<flip_flop_sheet>("LEVEL_0-ZEB_DL_DFFR", "D flip-flop, reset on '0'"),
      cell<gate<3>>("LEVEL_0-ZEB_DL_AOI21", "AND-OR-invert"),
      cell<gate<2>>("LEVEL_0-ZEB_DL_XOR2", "XOR"),
      cell<gate<2>>("LEVEL_0-ZEB_DL_XNOR2", "XNOR"),
      cell<buffer_pair_sheet>("LEVEL_0-ZEB_DL_DBUFX1", "buffer with inverted output"),
      structural<pad_sheet>("LEVEL_0-ZEB_PAD_DIN", "digital input pad"),
      structural<pad_sheet>("LEVEL_2-ZEB_PAD_DIN", "digital input pad"),
      structural<pad_sheet>("LEVEL_0-ZEB_PAD_DOUT", "digital output pad"),
      structural<pad_sheet>("LEVEL_2-ZEB_PAD_DOUT", "digital output pad"),
      structural<pad_sheet>("LEVEL_0-ZEB_PAD_TRI", "tristate pad"),
      structural<pad_sheet>("LEVEL_2-ZEB_PAD_TRI", "tristate pad"),
      structural<pad_sheet>("LEVEL_0-ZEB_PAD_NFET", "pad N FET"),
      structural<pad_sheet>("LEVEL_2-ZEB_PAD_NFET", "pad N FET"),
      structural<pad_sheet>("LEVEL_0-ZEB_PAD_PFET", "pad P FET"),
      structural<pad_sheet>("LEVEL_2-ZEB_PAD_PFET", "pad P FET"),
      structural<analog_pad_sheet>("LEVEL_0-ZEB_PAD_ANA_BASIC", "analog pad"),
      structural<analog_pad_sheet>("LEVEL_2-ZEB_PAD_ANA_BASIC", "analog pad"),
      structural<fet_sheet>("IDEAL-ZEB_NMOS_MOD", "ideal N MOS wrapper"),
      structural<fet_sheet>("IDEAL-ZEB_PMOS_MOD", "ideal P MOS wrapper"),
      structural<fet_sheet>("DETAILED-ZEB_NFET_BASIC", "basic N FET"),
      structural<fet_sheet>("DETAILED-ZEB_PFET_BASIC", "basic P FET"),
      structural<monitor_sheet>("MONITOR-ZEB_MONITOR_SUPPLY_3V3", "3.3 V supply monitor"),
      structural<monitor_sheet>("MONITOR-ZEB_MONITOR_SUPPLY_5V", "5 V supply monitor"),
      structural<monitor_sheet>("MONITOR-ZEB_MONITOR_SUPPLY_20V", "20 V supply monitor"),
      structural<monitor_sheet>("MONITOR-ZEB_MONITOR_SUPPLY_50V", "50 V supply monitor"),
      structural<package_sheet>("ZEB_HVSW_PACKAGE", "package"),
  };
}

}  // namespace

std::string_view kind_name(UnitKind kind) {
  switch (kind) {
    case UnitKind::analog:
      return "analog";
    case UnitKind::digital:
      return "digital";
    case UnitKind::structural:
      return "structural";
    case UnitKind::package:
      return "package";
  }
  // Reached only for a value outside the four enumerators.
  return "?";
}

// Only terminal ports count as pins; ports of any other mode do not.
std::int32_t CatalogEntry::pin_count() const {
  return static_cast<std::int32_t>(std::count_if(
      ports.begin(), ports.end(), [](const PortInfo& p) { return p.mode == PortMode::terminal; }));
}

const std::vector<CatalogEntry>& catalog() {
  // A function-local static, initialised once even with concurrent first calls. Its elements live
  // for the rest of the program, which the pointers find_entry returns rely on.
  static const std::vector<CatalogEntry> entries = make_catalog();
  return entries;
}

namespace {

// Names compare without regard to case, in ASCII (as std::tolower in the C locale).
bool same_name(std::string_view a, std::string_view b) {
  const auto lower = [](char c) {
    // Maps only A to Z, so bytes outside ASCII compare as they are.
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  };
  // Names of different length never match, so the comparison stops at the size check.
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                            [&](char x, char y) { return lower(x) == lower(y); });
}

}  // namespace

// Returns the first generic whose name matches ignoring case, or nullptr if none does.
const GenericInfo* CatalogEntry::generic(std::string_view generic_name) const {
  for (const GenericInfo& info : generics) {
    if (same_name(info.name, generic_name)) return &info;
  }
  return nullptr;
}

// Returns the first entry whose name matches ignoring case, or nullptr for an unknown name.
const CatalogEntry* find_entry(std::string_view name) {
  for (const CatalogEntry& entry : catalog()) {
    if (same_name(entry.name, name)) return &entry;
  }
  return nullptr;
}

}  // namespace host
