# The arc cosine's branch -1 <= x <= -1/2 (extended_math.cpp): as for
# 1/2 <= x <= 1 (positive_branch.g) up to m = h - a; then arcSine gives -m and
# arcCosine theta = h - (-m) = h + m, rounded once to nearest even.
#
# The header's decomposition: with x1 = (1 + U)^-1/2 as there, acos(-x1) =
# pi - atan(sqrt(U)) exactly, and
#   |x - cos(theta)| <= ||x| - x1| + |acos(-x1) - theta|.
# What is proved: that sum within kNegativeBranch hundredths of u = 2^-64, and
# each part within its constant. pi_x does not cancel here: theta carries
# pi_x - pi (twice h's offset).
#
# Hypotheses:
#   - x is the ratio rounded once: any extended value of the range;
#   - pi lies in the 40-digit enclosure, pi_x is the unit's pi;
#   - the arctangent: a within one unit in its last place of atan(s), as
#     |a - atan(s)| <= 2^-63 a (a unit in the last place is at most 2^-63 of
#     the value). For the x87, FPATAN's documented accuracy (below one ulp);
#     for the software unit, its correct rounding (soft_arctangent.cpp's
#     error analysis, soft_arctangent_test.cpp against MPFR);
#   - atan(s) in [0, 1.0472]: atan rises, s <= 1.73206 (proved below) and
#     tan(1.0472) = 1.7320606... (atan(sqrt 3) = pi/3 = 1.0471976);
#   - mean values: x1 - x = -(U - V) / 2 (1 + Vm)^-3/2, V = 1/x^2 - 1, for
#     some Vm between V and U (the derivative of (1 + V)^-1/2), and
#     atan(s) - atan(sqrt U) = (s - sqrt U) / (1 + w^2) for some w between.
#@-Eprecision=160
@rnd = float<x86_80, ne>;
PIX = @kUnitPi@;
h = PIX * 0.5;
x = rnd(q);
p = rnd(x * x);
r = rnd(1 / p);
U = rnd(r - 1);
s = rnd(sqrt(U));
V = 1 / (x * x) - 1;
Vm = V + mu * (U - V);
ratioMoved = (V - U) * 0.5 / ((1 + Vm) * sqrt(1 + Vm));
w = sqrt(U) + lambda * (s - sqrt(U));
atanMoved = (s - sqrt(U)) / (1 + w * w);
m = rnd(h - a);
theta = rnd(h + m);
acosMinusX1 = PI - (At - atanMoved);
# In hundredths of u.
branch = (|ratioMoved| + |theta - acosMinusX1|) * 0x1p64 * 100;
cancelledRatio = ratioMoved * 0x1p64 * 100;
rootRounding = atanMoved * 0x1p64 * 100;
arcTangent = (a - At) * 0x1p64 * 100;
complement = (m - (h - a)) * 0x1p64 * 100;
sum = (theta - (h + m)) * 0x1p64 * 100;
piOff = (PIX - PI) * 0x1p64 * 100;
{ q in [-1, -0.5]
  /\ PI in [@piLow@, @piHigh@]
  /\ At -/ a in [-1b-63, 1b-63]  #! arctangent
  /\ At in [0, 1.0472]
  /\ lambda in [0, 1]
  /\ mu in [0, 1]
  ->
  s <= 1.73206
  /\ |cancelledRatio| <= @kCancelledRatio+@
  /\ |rootRounding| <= @kRootRounding+@
  /\ |arcTangent| <= @kWideArcTangent+@
  /\ |complement| <= @kComplementRounding+@
  /\ |sum| <= @kNegativeSum+@
  /\ |piOff| <= @kPiOff+@
  /\ theta >= 1.5 /\ theta <= @kUnitPi@
  /\ branch <= @kNegativeBranch@
  /\ branch in ? /\ cancelledRatio in ? }

theta - acosMinusX1 -> (theta - (h + m)) + (PIX - PI) + (m - (h - a)) - (a - At) - atanMoved { 1 + w * w <> 0 };
cancelledRatio $ q in 64;
rootRounding $ U in (1);
branch $ U in 300;
