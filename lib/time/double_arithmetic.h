// halto - the command's sums and products of doubles, each rounded once to a double.
#ifndef HALTO_DOUBLE_ARITHMETIC_H
#define HALTO_DOUBLE_ARITHMETIC_H

#include <float.h>

// Every architecture but one computes a double sum or product as a double: the exact result
// rounded once. The x87 unit of 32-bit x86 computes with 64-bit significands, and its result
// may be kept so in a register, or rounded to 64 bits and then again to 53 when it is stored:
// about one sum in twenty million then comes out one step away. And whether a result is
// stored as a double before the next operation is the compiler's choice, which assignments do
// not bind (GCC's C++ modes keep excess precision across them). So there the unit's precision
// control is set to 53 bits for the one operation, and the operands and the result pass
// through memory, as doubles, in the two statements that set and restore it: that keeps the
// operation between them, reading doubles and giving one.
//
// With 53-bit precision only the exponent range is still the unit's own, wider one. That
// changes none of the command's results: a result beyond the largest double becomes infinity
// when it is stored, as with doubles; one below the smallest normal double is exact where it
// is a sum of two doubles of one sign or a product of a whole multiplier and a double of the
// same small range (a multiple of the smallest subnormal), and where it is a number of
// nanoseconds, its ceiling is 1 either way.
#if (defined(__i386__) || defined(__x86_64__)) && FLT_EVAL_METHOD == 2
#define HALTO_X87_DOUBLES 1
#else
#define HALTO_X87_DOUBLES 0
#endif

/// `operation(a, b)`, a double sum or product of `a` and `b`, rounded once to a double on
/// every architecture.
template <typename Operation>
inline double rounded_once(double a, double b, Operation operation) {
#if HALTO_X87_DOUBLES
  unsigned short control;
  __asm__ volatile("fnstcw %0" : "=m"(control));
  const unsigned short double_precision =
      static_cast<unsigned short>((control & ~0x300u) | 0x200u);  // precision control bits
  __asm__ volatile("fldcw %2" : "+m"(a), "+m"(b) : "m"(double_precision));
  double result = operation(a, b);
  __asm__ volatile("fldcw %1" : "+m"(result) : "m"(control));
  return result;
#else
  return operation(a, b);
#endif
}

/// a + b, rounded once to a double.
inline double double_sum(double a, double b) {
  return rounded_once(a, b, [](double x, double y) { return x + y; });
}

/// a * b, rounded once to a double.
inline double double_product(double a, double b) {
  return rounded_once(a, b, [](double x, double y) { return x * y; });
}

#endif  // HALTO_DOUBLE_ARITHMETIC_H
