# The arc cosine's branch |x| < 1/2 (extended_math.cpp, arcSine's first branch,
# then arcCosine): p = x x, d = 1 - p, s = sqrt(d), t = x / s, a = atan(t) by
# the unit, theta = h - a, each rounded once to 64 bits, to nearest even (the
# program's control word), h = pi_x / 2 exact.
#
# What is proved: theta lies within kSmallBranch hundredths of u = 2^-64 of
# acos(x), so |x - cos(theta)| is as small (the slope of cos is at most 1),
# and each part of that budget within its own constant (whole_degree.h).
#
# Hypotheses, each a fact and nothing more:
#   - x is the ratio rounded once: any extended value of the range;
#   - pi lies in the 40-digit enclosure, and pi_x is the unit's pi (its
#     rounding to nearest is proved below, not assumed);
#   - the arctangent: a is within one unit in its last place of atan(t). For
#     the x87 that is FPATAN's documented accuracy (Intel's manuals: below
#     one ulp to nearest); the software unit rounds atan correctly (half an
#     ulp), by its own error analysis (soft_arctangent.cpp) and its tests
#     against MPFR (soft_arctangent_test.cpp). |atan(t)| < pi/6 + 2^-60 here
#     (|t| < 0.577351 is proved below), so |a| < 1, where a unit in the last
#     place is at most 2^-64;
#   - two mean values (the only calculus used): atan(T) - atan(t) =
#     (T - t) / (1 + w^2) for some w between t and T = x / sqrt(1 - x^2),
#     and, the alternating series of atan for |t| <= 1, atan(t) = t - t^3/3
#     + t^5/5 - t^7/7 + nu t^9/9 for some nu in [0, 1];
#   - acos(x) = pi/2 - atan(T) for |x| < 1.
#@-Eprecision=160
@rnd = float<x86_80, ne>;
PIX = @kUnitPi@;
h = PIX * 0.5;
x = rnd(q);
p = rnd(x * x);
d = rnd(1 - p);
s = rnd(sqrt(d));
t = rnd(x / s);
T = x / sqrt(1 - x * x);
w = t + lambda * (T - t);
atanMoved = (T - t) / (1 + w * w);
t2 = t * t;
At = t * (1 - t2 * (1/3 - t2 * (1/5 - t2 * (1/7 - nu * t2 / 9))));
theta = rnd(h - a);
acosX = PI * 0.5 - (At + atanMoved);
# In hundredths of u.
branch = (theta - acosX) * 0x1p64 * 100;
quotient = atanMoved * 0x1p64 * 100;
arcTangent = (a - At) * 0x1p64 * 100;
halfPiOff = (h - PI * 0.5) * 0x1p64 * 100;
difference = (theta - (h - a)) * 0x1p64 * 100;
{ q in [-0.5, 0.5]
  /\ PI in [@piLow@, @piHigh@]
  /\ |a - At| <= 1b-64  #! arctangent
  /\ lambda in [0, 1]
  /\ nu in [0, 1]
  ->
  rnd(PI) - PIX in [0, 0]
  /\ |t| <= 0.577351
  /\ theta >= 1
  /\ |quotient| <= @kSmallQuotient+@
  /\ |arcTangent| <= @kSmallArcTangent+@
  /\ |halfPiOff| <= @kHalfPiOff+@
  /\ |difference| <= @kSmallDifference+@
  /\ |branch| <= @kSmallBranch@
  /\ branch in ? /\ quotient in ? }

theta - acosX -> (theta - (h - a)) + (h - PI * 0.5) + (At - a) + atanMoved
  { sqrt(1 - x * x) <> 0, 1 + w * w <> 0 };
quotient $ q in 32;
branch $ q in 64;
