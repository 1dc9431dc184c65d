# The slack of the engine's wide planes (whole_degree.h,
# wholeDegreeFromSquares): w = fl(fl(c^2) / fl(fl(s^2) + fl(c^2))) against
# q^2, q = c / distance, distance = floor(sqrt(x)), x = s^2 + c^2.
#
#   - w against r = c^2 / x: four roundings to nearest of doubles (the
#     engine's DoubleArithmeticScope), s and c integers below 2^41, exact as
#     doubles (s = 0 makes w = r = 1 exactly; here s >= 1);
#   - q^2 against r: q^2 - r = r (e / distance) / distance with e = x -
#     distance^2, which the root's floor puts in [0, 2 distance] (x <
#     (distance + 1)^2), and distance >= 2^31 (the larger of s and c is);
#   - together: |w - q^2| = |(w - r) - lift| with lift = q^2 - r, within
#     kRatioSlackUnits units of 2^-62.
@rnd = float<ieee_64, ne>;
cc = rnd(c * c);
ss = rnd(s * s);
sum = rnd(ss + cc);
w = rnd(cc / sum);
C = c * c;
S = s * s;
r = C / (S + C);
# The second part on its own names: rr = c^2 / (d^2 + e), qq = c^2 / d^2.
rr = C / (d * d + e);
qq = C / (d * d);
{ c in [1, 0x1p41] /\ s in [1, 0x1p41] /\ S + C in [0x1p62, 0x1p83] /\ r in [0, 1]
  /\ d in [0x1p31, 0x1p42] /\ e in [0, 0x1p43] /\ e / d in [0, 2] /\ rr in [0, 1]
  /\ lift in [0, 0x1p-30]
  ->
  (w - r) / r in ?
  /\ qq - rr in [0, 0x1p-30]
  /\ |(w - r) - lift| * 0x1p62 <= @kRatioSlackUnits@ }
w - r -> r * ((w - r) / r);
(ss + cc - (S + C)) / (S + C) -> ((ss - S) / S) * (S / (S + C)) + ((cc - C) / C) * (C / (S + C));
S / (S + C) -> 1 - r;
C / (S + C) -> r;
qq - rr -> rr * ((e / d) / d);
