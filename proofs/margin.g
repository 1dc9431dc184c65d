# The terms put together, as whole_degree.h puts them: the ratio's rounding
# (proved here), the arc cosine's branch and the degrees' term (proved by the
# other scripts, taken here at the constants they prove), against m and the
# margin the fast path uses.
#
# q = z / distance, x = q rounded once; c = cos(theta) within the largest
# branch of x, r~ = cos(G pi / 180) within kDegrees of c. What is proved:
#   - |x - q| within kRatio hundredths of u = 2^-64;
#   - |r~ - q| <= m = kBoundUnits units of 2^-62;
#   - a quotient more than kMarginUnits units of 2^-62 above the table's t_j
#     (gap: by how much more, up to 8 units; farther is the next degree's case)
#     has r~ above cos(j deg), and one more than that below t_j has r~ below
#     it, with t_j within half a unit of cos(j deg) (degree_thresholds.h;
#     checked against MPFR by whole_degree_test).
#@-Eprecision=160
@rnd = float<x86_80, ne>;
x = rnd(q);
# c = cos(theta) = x - branch u, r~ = c - degrees u (branch and degrees in
# hundredths of u, as the other scripts prove them).
rt = x - (branch + degrees) * 1b-64 / 100;
cosine = tj + rounding * @kCosineRounding@ * 1b-64 / 100;
# Quotients more than the margin above and below t_j, and their r~.
qAbove = tj + (@kMarginUnits@ + gap) * 1b-62;
qBelow = tj - (@kMarginUnits@ + gap) * 1b-62;
rtAbove = rnd(qAbove) - (branch + degrees) * 1b-64 / 100;
rtBelow = rnd(qBelow) - (branch + degrees) * 1b-64 / 100;
ratio = (x - q) * 0x1p64 * 100;
backward = (rt - q) * 0x1p62;
{ q in [-1, 1]
  /\ |branch| <= @kArcCosine@
  /\ |degrees| <= @kDegrees@
  /\ tj in [-1, 1]
  /\ |rounding| <= 1
  /\ gap in [0, 8]
  ->
  |ratio| <= @kRatio@
  /\ |backward| <= @kBoundUnits@
  /\ rtAbove - cosine >= 0
  /\ cosine - rtBelow >= 0
  /\ (rt - q) * 0x1p64 in ? }

rt - q -> (x - q) - (branch + degrees) * 1b-64 / 100;
rtAbove - cosine -> (rnd(qAbove) - qAbove) + (@kMarginUnits@ + gap) * 1b-62
  - (branch + degrees) * 1b-64 / 100 - rounding * @kCosineRounding@ * 1b-64 / 100;
cosine - rtBelow -> (@kMarginUnits@ + gap) * 1b-62 - (rnd(qBelow) - qBelow)
  + (branch + degrees) * 1b-64 / 100 + rounding * @kCosineRounding@ * 1b-64 / 100;
