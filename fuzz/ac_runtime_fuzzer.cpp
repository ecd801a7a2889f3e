// Every function of the complex runtime on awkward operands: no undefined behaviour, no crash,
// and exactly the reports, in order, that the function's conditions call for. Each row of the
// table calls one function and states the texts it must report for those operands.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "frame/host_services.h"
#include "fuzz/fuzz_input.h"
#include "runtime/ac_functions.h"

namespace {

// These are the exact texts the runtime passes to ac_gcc_error_message, and Texts compares them
// with strcmp, so the wording here must match the runtime's character for character.
constexpr const char* kDivideByZero = "Divide by 0 error";
constexpr const char* kModByZero = "MOD(X, 0.0) is undefined";
constexpr const char* kZeroToNonPositive = "X = 0.0 and Y <= 0.0 in function X**Y";
constexpr const char* kNegativeToNonInteger = "X < 0.0 and Y non integer in function X**Y";
constexpr const char* kNulPowParameters = "Nul parameters in function X**Y";
constexpr const char* kNonPositiveBase = "X <= 0.0 in function X**Y";
constexpr const char* kNulLogParameter = "Nul parameter in function LOG()";

// The texts a call reported, or must report; a call makes at most two.
struct Texts {
  // Only four pointers are stored, but count goes on rising past four, so an excess of reports
  // still makes two lists unequal.
  const char* text[4] = {};
  int count = 0;
  Texts() = default;
  Texts(std::initializer_list<const char*> texts) {
    for (const char* t : texts) add(t);
  }
  void add(const char* t) {
    // Past four the text is dropped and only counted; five reports against two wanted still fail
    // on count alone.
    if (count < 4) text[count] = t;
    ++count;
  }
  Texts& operator+=(const Texts& other) {
    // Appends in order, so in `want += log_reports(...)` the power's text comes before the
    // logarithm's.
    for (int i = 0; i < other.count && i < 4; ++i) add(other.text[i]);
    return *this;
  }
  bool operator==(const Texts& other) const {
    // Two lists are equal only with the same count and the same texts in the same positions, so
    // {A, B} differs from {B, A}.
    if (count != other.count) return false;
    for (int i = 0; i < count && i < 4; ++i) {
      if (std::strcmp(text[i], other.text[i]) != 0) return false;
    }
    return true;
  }
};

// Filled by ac_gcc_error_message while one row runs and cleared before the next. bad_level keeps
// the last nonzero level passed, and any nonzero level fails the input.
Texts reported;
int bad_level = 0;
// get_fnz_ac_deriv hands back these values only when deriv_writes is set.
double deriv_re = 0;
double deriv_im = 0;
bool deriv_writes = false;

// Every row draws all of these, whether it uses them or not.
struct Operands {
  double r[2];
  ac_value a;
  ac_value b;
  std::int64_t n;
};

// Comparison by value, so -0.0 counts as zero and a NaN part makes the value nonzero.
bool zero(ac_value x) {
  return x.re == 0 && x.im == 0;
}
bool non_integer(double y) {
  double whole;
  // modf of an infinity gives a zero fraction, so infinities count as integers. For example, y =
  // 2.5 gives 0.5, which is non-integer.
  return !(std::modf(y, &whole) == 0);  // a NaN fraction counts as non-integer
}

// The conditions of the real powers, with the integer base as a double where it is one.
Texts real_pow_reports(double x_is_zero, double x_negative, double y) {
  // The doubles act as flags, nonzero meaning true, and the zero base is tested first. x = 0, y =
  // -1 gives kZeroToNonPositive; x = -8, y = 1/3 gives kNegativeToNonInteger; x = -8, y = 3 gives
  // nothing.
  if (x_is_zero != 0 && y <= 0) return {kZeroToNonPositive};
  if (x_negative != 0 && non_integer(y)) return {kNegativeToNonInteger};
  return {};
}
Texts real_pow_reports(double x, double y) {
  // -0.0 == 0 holds, so -0.0 is a zero base. A NaN base is neither zero nor negative, so it
  // reports nothing.
  return real_pow_reports(x == 0, x < 0, y);
}
Texts int_real_pow_reports(std::int64_t n, double y) {
  return real_pow_reports(n == 0, n < 0, y);
}
// Real or integer base with a complex exponent.
Texts real_base_ac_pow_reports(bool x_zero, bool x_non_positive, const Texts& real_case,
                               ac_value y) {
  // Both zero wins. An exponent with im == 0 follows the real rules on y.re; otherwise any base <=
  // 0 is reported. x = -2, y = (0.5, 0) gives kNegativeToNonInteger, while y = (0.5, 1) gives
  // kNonPositiveBase.
  if (x_zero && zero(y)) return {kNulPowParameters};
  if (y.im == 0) return real_case;
  if (x_non_positive) return {kNonPositiveBase};
  return {};
}
Texts log_reports(ac_value operand) {
  return zero(operand) ? Texts{kNulLogParameter} : Texts{};
}
// The logarithm's operand inside the inverse hyperbolic functions.
ac_value ash_operand(ac_value x) {
  // Computes x + sqrt(x*x + 1). The row wants the log text exactly when this comes out as zero.
  ac_value t = ac_mul(x, x);
  t.re = t.re + 1;
  return ac_add(x, ac_sqrt(t));
}
// Computes x + sqrt(x*x - 1). For example, x = (1, 0) gives 1 + 0 = 1, so no report is wanted.
ac_value ach_operand(ac_value x) {
  ac_value t = ac_mul(x, x);
  t.re = t.re - 1;
  return ac_add(x, ac_sqrt(t));
}
ac_value ath_operand(ac_value x) {
  // Computes (1 + x) / (1 - x). x = (-1, 0) gives (0, 0) / (2, 0) = 0, so a log report is wanted.
  const double num = 1 + x.re;
  const double den = 1 - x.re;
  return ac_div({num, x.im}, {den, -x.im});
}
ac_value times_i(ac_value x) {
  // Forms i·x through ac_mul, so (2, 3) becomes (-3, 2).
  return ac_mul({0, 1}, x);
}

void check_boolean(int value) {
  // Each comparison must give exactly 0 or 1; anything else aborts with the value printed.
  if (value != 0 && value != 1) {
    std::fprintf(stderr, "comparison gave %d\n", value);
    std::abort();
  }
}

using Row = Texts (*)(const Operands&);
// name is printed on failure; run makes the call and returns the texts it must report.
struct Function {
  const char* name;
  Row run;
};

// Wraps a call that must report nothing: the result is discarded and the wanted list is empty.
#define SILENT(call)               \
  [](const Operands& o) -> Texts { \
    (void)o;                       \
    (void)(call);                  \
    return {};                     \
  }

// Each call picks a row by one input byte modulo the row count.
const Function functions[] = {
    {"ac_plus", SILENT(ac_plus(o.a))},
    {"ac_minus", SILENT(ac_minus(o.a))},
    {"ac_abs", SILENT(ac_abs(o.a))},
    {"real2complex", SILENT(real2complex(o.r[0]))},
    {"phys_ac_mul", SILENT(phys_ac_mul(o.n, o.r[0]))},
    {"phys_ac_div",
     [](const Operands& o) -> Texts {
       (void)phys_ac_div(o.n, o.r[0]);
       // A report is wanted exactly when the divisor compares equal to zero, of either sign; a NaN
       // divisor wants none.
       return o.r[0] == 0 ? Texts{kDivideByZero} : Texts{};
     }},
    {"ac_add", SILENT(ac_add(o.a, o.b))},
    {"real_ac_add", SILENT(real_ac_add(o.r[0], o.b))},
    {"ac_real_add", SILENT(ac_real_add(o.a, o.r[0]))},
    {"ac_sub", SILENT(ac_sub(o.a, o.b))},
    {"real_ac_sub", SILENT(real_ac_sub(o.r[0], o.b))},
    {"ac_real_sub", SILENT(ac_real_sub(o.a, o.r[0]))},
    {"ac_mul", SILENT(ac_mul(o.a, o.b))},
    {"real_ac_mul", SILENT(real_ac_mul(o.r[0], o.b))},
    {"ac_real_mul", SILENT(ac_real_mul(o.a, o.r[0]))},
    {"ac_div", SILENT(ac_div(o.a, o.b))},
    {"real_ac_div", SILENT(real_ac_div(o.r[0], o.b))},
    {"ac_real_div", SILENT(ac_real_div(o.a, o.r[0]))},
    {"ac_module",
     [](const Operands& o) -> Texts {
       // NaN fails `m < 0`, so only a truly negative modulus aborts.
       const double m = ac_module(o.a);
       if (m < 0) {
         std::fprintf(stderr, "negative modulus %a\n", m);
         std::abort();
       }
       return {};
     }},
    {"comparisons",
     [](const Operands& o) -> Texts {
       // Covers all twelve ordering results over the three operand pairings.
       for (int v : {ac_lt(o.a, o.b), ac_le(o.a, o.b), ac_gt(o.a, o.b), ac_ge(o.a, o.b),
                     real_ac_lt(o.r[0], o.b), real_ac_le(o.r[0], o.b), real_ac_gt(o.r[0], o.b),
                     real_ac_ge(o.r[0], o.b), ac_real_lt(o.a, o.r[0]), ac_real_le(o.a, o.r[0]),
                     ac_real_gt(o.a, o.r[0]), ac_real_ge(o.a, o.r[0])}) {
         check_boolean(v);
       }
       // Inequality is exactly the negation of equality, NaNs included.
       if (ac_eq(o.a, o.b) == ac_neq(o.a, o.b) ||
           real_ac_eq(o.r[0], o.b) == real_ac_neq(o.r[0], o.b) ||
           ac_real_eq(o.a, o.r[0]) == ac_real_neq(o.a, o.r[0])) {
         // Reached when eq and neq both give 0 or both give 1.
         std::fprintf(stderr, "eq and neq agree\n");
         std::abort();
       }
       return {};
     }},
    {"ac_sign", SILENT(ac_sign(o.a))},
    {"ac_ceil", SILENT(ac_ceil(o.a))},
    {"ac_floor", SILENT(ac_floor(o.a))},
    {"ac_round", SILENT(ac_round(o.a))},
    {"ac_trunc", SILENT(ac_trunc(o.a))},
    {"real_mod",
     [](const Operands& o) -> Texts {
       (void)real_mod(o.r[0], o.r[1]);
       // Only the divisor decides: real_mod(NaN, 0) still wants the report.
       return o.r[1] == 0 ? Texts{kModByZero} : Texts{};
     }},
    {"ac_mod",
     [](const Operands& o) -> Texts {
       (void)ac_mod(o.a, o.b);
       // Only the divisor's real part decides, so (1, 0) mod (0, 5) wants a report.
       return o.b.re == 0 ? Texts{kModByZero} : Texts{};
     }},
    {"ac_fmin", SILENT(ac_fmin(o.a, o.b))},
    {"real_ac_fmin", SILENT(real_ac_fmin(o.r[0], o.b))},
    {"ac_real_fmin", SILENT(ac_real_fmin(o.a, o.r[0]))},
    {"ac_fmax", SILENT(ac_fmax(o.a, o.b))},
    {"real_ac_fmax", SILENT(real_ac_fmax(o.r[0], o.b))},
    {"ac_real_fmax", SILENT(ac_real_fmax(o.a, o.r[0]))},
    {"real_pow",
     [](const Operands& o) -> Texts {
       (void)real_pow(o.r[0], o.r[1]);
       return real_pow_reports(o.r[0], o.r[1]);
     }},
    {"int_real_pow",
     [](const Operands& o) -> Texts {
       (void)int_real_pow(o.n, o.r[0]);
       return int_real_pow_reports(o.n, o.r[0]);
     }},
    {"ac_int_pow",
     [](const Operands& o) -> Texts {
       (void)ac_int_pow(o.a, o.n);
       // Zero base with n <= 0, so n = 0 included.
       return zero(o.a) && o.n <= 0 ? Texts{kZeroToNonPositive} : Texts{};
     }},
    {"int_ac_pow",
     [](const Operands& o) -> Texts {
       (void)int_ac_pow(o.n, o.b);
       // The integer base is zero when n == 0 and non-positive when n <= 0, and the real case uses
       // b.re. n = -2, b = (0.5, 0) gives kNegativeToNonInteger.
       return real_base_ac_pow_reports(o.n == 0, o.n <= 0, int_real_pow_reports(o.n, o.b.re), o.b);
     }},
    {"real_ac_pow",
     [](const Operands& o) -> Texts {
       (void)real_ac_pow(o.r[0], o.b);
       return real_base_ac_pow_reports(o.r[0] == 0, o.r[0] <= 0,
                                       real_pow_reports(o.r[0], o.b.re), o.b);
     }},
    {"ac_real_pow",
     [](const Operands& o) -> Texts {
       (void)ac_real_pow(o.a, o.r[0]);
       // Up to two texts, in this order. a = (0, 0), r = 0 wants nul parameters and then the log
       // text; a = (0, 0), r = 2 wants only the log text.
       Texts want = zero(o.a) && o.r[0] == 0 ? Texts{kNulPowParameters} : Texts{};
       return want += log_reports(o.a);
     }},
    {"ac_pow",
     [](const Operands& o) -> Texts {
       (void)ac_pow(o.a, o.b);
       return zero(o.a) && zero(o.b) ? Texts{kNulPowParameters} : Texts{};
     }},
    {"jac_ac_int_pow", SILENT(jac_ac_int_pow(o.a, o.n))},
    {"jac_int_ac_pow", SILENT(jac_int_ac_pow(o.n, o.b))},
    {"jac_real_ac_pow", SILENT(jac_real_ac_pow(o.r[0], o.b))},
    {"jac_ac_real_pow", SILENT(jac_ac_real_pow(o.a, o.r[0]))},
    {"jac_ac_pow", SILENT(jac_ac_pow(o.a, o.b))},
    {"ac_sqrt", SILENT(ac_sqrt(o.a))},
    {"ac_cbrt", SILENT(ac_cbrt(o.a))},
    {"math_real_exp", SILENT(math_real_exp(o.r[0]))},
    {"ac_exp", SILENT(ac_exp(o.a))},
    {"ac_log_n",
     [](const Operands& o) -> Texts {
       (void)ac_log_n(o.a);
       return log_reports(o.a);
     }},
    {"ac_log_base",
     [](const Operands& o) -> Texts {
       (void)ac_log_base(o.a, o.r[0]);
       // A zero operand or a zero base wants a single text, even when both are zero.
       return zero(o.a) || o.r[0] == 0 ? Texts{kNulLogParameter} : Texts{};
     }},
    {"sinh_limit", SILENT(sinh_limit(o.r[0]))},
    {"cosh_limit", SILENT(cosh_limit(o.r[0]))},
    {"ac_sin", SILENT(ac_sin(o.a))},
    {"ac_cos", SILENT(ac_cos(o.a))},
    {"ac_tan", SILENT(ac_tan(o.a))},
    {"ac_sh", SILENT(ac_sh(o.a))},
    {"ac_ch", SILENT(ac_ch(o.a))},
    {"ac_th", SILENT(ac_th(o.a))},
    {"ac_asin",
     [](const Operands& o) -> Texts {
       (void)ac_asin(o.a);
       // asin's log operand is ash_operand of i·a.
       return log_reports(ash_operand(times_i(o.a)));
     }},
    {"ac_acos",
     [](const Operands& o) -> Texts {
       (void)ac_acos(o.a);
       return log_reports(ach_operand(o.a));
     }},
    {"ac_atan",
     [](const Operands& o) -> Texts {
       (void)ac_atan(o.a);
       return log_reports(ath_operand(times_i(o.a)));
     }},
    {"ac_ash",
     [](const Operands& o) -> Texts {
       (void)ac_ash(o.a);
       return log_reports(ash_operand(o.a));
     }},
    {"ac_ach",
     [](const Operands& o) -> Texts {
       (void)ac_ach(o.a);
       return log_reports(ach_operand(o.a));
     }},
    {"ac_ath",
     [](const Operands& o) -> Texts {
       (void)ac_ath(o.a);
       return log_reports(ath_operand(o.a));
     }},
    {"ac_atan2",
     [](const Operands& o) -> Texts {
       (void)ac_atan2(o.a, o.b);
       // The prediction goes through b / a by the silent ac_div, so a zero a reports nothing here.
       return log_reports(ath_operand(times_i(ac_div(o.b, o.a))));
     }},
    {"real_ac_atan2",
     [](const Operands& o) -> Texts {
       (void)real_ac_atan2(o.r[0], o.b);
       return log_reports(ath_operand(times_i(ac_real_div(o.b, o.r[0]))));
     }},
    {"ac_real_atan2",
     [](const Operands& o) -> Texts {
       (void)ac_real_atan2(o.a, o.r[0]);
       return log_reports(ath_operand(times_i(real_ac_div(o.r[0], o.a))));
     }},
    {"sim_ztf_get_ac_tavo_numden",
     [](const Operands& o) -> Texts {
       // n is cut to 32 bits. memcmp makes signed zeros and NaN bits matter: the result must be
       // deriv_re and deriv_im when the service writes them, and a otherwise.
       const ac_value z = sim_ztf_get_ac_tavo_numden(static_cast<std::int32_t>(o.n), o.a);
       const ac_value want = deriv_writes ? ac_value{deriv_re, deriv_im} : o.a;
       if (std::memcmp(&z, &want, sizeof z) != 0) {
         std::fprintf(stderr, "the service's values were not returned\n");
         std::abort();
       }
       return {};
     }},
};

#undef SILENT

// Prints the stored texts, at most four.
void print(const char* what, const Texts& texts) {
  std::fprintf(stderr, "%s:", what);
  for (int i = 0; i < texts.count && i < 4; ++i) std::fprintf(stderr, " \"%s\"", texts.text[i]);
  std::fprintf(stderr, "\n");
}

}  // namespace

extern "C" {

// Records every reported text in call order.
void ac_gcc_error_message(std::int32_t level, const char* text) {
  if (level != 0) bad_level = level;
  reported.add(text);
}

// The index is ignored; with deriv_writes clear, *re and *im keep what the caller put there.
void get_fnz_ac_deriv(std::int32_t, double* re, double* im) {
  if (deriv_writes) {
    *re = deriv_re;
    *im = deriv_im;
  }
}

// Past the end, bytes read as zero, so the last call still gets full operands.
int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  fuzz::Input in(data, size);
  while (!in.empty()) {
    const Function& f = functions[in.pick(sizeof functions / sizeof functions[0])];
    Operands o{};
    o.r[0] = in.real();
    o.r[1] = in.real();
    o.a = {in.real(), in.real()};
    o.b = {in.real(), in.real()};
    o.n = in.integer();
    // Drawn for every row, though only the sim_ztf row reads them.
    deriv_writes = in.flag();
    deriv_re = in.real();
    deriv_im = in.real();

    // Reset before each row, so reports never carry over from the previous call.
    reported = {};
    bad_level = 0;
    const Texts want = f.run(o);
    // The reference predicates above call silent runtime functions only, so every text recorded
    // comes from the function under test.
    if (!(reported == want) || bad_level != 0) {
      // %a prints the exact bits, so a failing case can be rebuilt.
      std::fprintf(stderr, "%s: r = (%a, %a), a = (%a, %a), b = (%a, %a), n = %lld\n", f.name,
                   o.r[0], o.r[1], o.a.re, o.a.im, o.b.re, o.b.im, static_cast<long long>(o.n));
      print("reported", reported);
      print("wanted", want);
      if (bad_level != 0) std::fprintf(stderr, "level %d\n", bad_level);
      std::abort();
    }
  }
  return 0;
}

}  // extern "C"
