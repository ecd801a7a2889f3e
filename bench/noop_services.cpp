// The iteration and process services of the host, doing nothing: pin voltages come from a
// table the benchmark fills, results are dropped. Linked ahead of the host library, these
// definitions are the ones the plug-ins bind to, so a benchmark against them measures the
// plug-in's own work. Elaboration services stay the host's.
#include "bench/noop_services.h"

#include "frame/host_services.h"

double zeb_noop_pin_voltage[zeb_noop_pin_limit + 1] = {};
std::int32_t zeb_noop_ac_mode = 0;

extern "C" {

std::int32_t IS_AC_MODE(void) {
  return zeb_noop_ac_mode;
}
double VPin(std::int32_t n) {
  return zeb_noop_pin_voltage[n];
}
ac_value VPin_Complex(std::int32_t n) {
  return {zeb_noop_pin_voltage[n], 0.0};
}
double dvpin_by_dt(std::int32_t) {
  return 0.0;
}
void ac_update_scalar_dot_qty(quantity_record*) {}
void Set_Ipin_Real(std::int32_t, double) {}
void Set_Ipin_Complex(std::int32_t, ac_value) {}
void Solve_State(std::int32_t, double) {}
void Solve_State_Complex(std::int32_t, ac_value) {}
void fas_add_mat_term_index(std::int32_t, double) {}
void fas_add_mat_term_index_cmplx(std::int32_t, ac_value) {}
double real_div_f(double numerator, double denominator) {
  return numerator / denominator;
}
// The same repeated squaring as the host, so that the plug-in computes the same values.
double real_int_pow(double base, std::int64_t exponent) {
  double result = 1.0;
  double factor = base;
  std::uint64_t n = exponent < 0 ? 0 - static_cast<std::uint64_t>(exponent)
                                 : static_cast<std::uint64_t>(exponent);
  while (n != 0) {
    if ((n & 1u) != 0) result *= factor;
    factor *= factor;
    n >>= 1;
  }
  return exponent < 0 ? 1.0 / result : result;
}
void get_fnz_ac_deriv(std::int32_t, double*, double*) {}
void ac_gcc_error_message(std::int32_t, const char*) {}
void update_blk_sig(above_record*) {}
std::int32_t read_blk_above_sig(above_record* above) {
  return above->state;
}

std::int32_t new_transaction(std::int64_t, std::int64_t) {
  return 1;
}
void sqs_activate_driver(driver_record*) {}
void assign0d_one_tr(driver_record*, std::int64_t) {}
void conc_inertial_assign_driver_one_tr(driver_record*, std::int64_t, std::int64_t) {}
std::int32_t sqs_desactivate_process(process_record*) {
  return 0;
}

}  // extern "C"
