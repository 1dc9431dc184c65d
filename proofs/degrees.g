# The conversion to degrees (extended_math.cpp, radiansToDegrees):
# G = theta K rounded once to nearest even, K the program's 180 / pi_x. With
# r~ = cos(G pi / 180), G = D(r~) exactly; what is proved: |cos(theta) - r~|
# within kDegrees hundredths of u = 2^-64 for every theta the arc cosine
# gives, and the relative error rho of G pi / 180 against theta split as the
# header splits it (pi_x against pi, K's rounding, the product's).
#
# theta is in [0, pi_x]: at least 1 on the branch |x| < 1/2, at least 1.5 and
# at most pi_x on -1 <= x <= -1/2 (both proved there), and in [0, 1.0472] on
# 1/2 <= x <= 1. theta = 0 gives G = 0 and r~ = 1 = cos(theta) exactly; every
# other theta is a positive extended value, far above 2^-16000.
#
# Hypotheses:
#   - pi lies in the 40-digit enclosure, pi_x is the unit's pi, K the bits of
#     kDegreesPerRadian (that K is 180 / pi_x rounded to nearest is proved);
#   - the mean value for the cosine: cos(theta) - cos(theta + e) =
#     e sin(xi) for some xi between, and |sin(xi) - sin(theta)| <= |e|, so
#     cos(theta) - r~ = e (S + mu e) with S = sin(theta), mu in [-1, 1];
#   - 0 <= S <= 1 and S <= the Taylor polynomial of degree 9 of sin at 0
#     (on [0, pi] its remainder, -sin(xi) theta^10 / 10!, is not positive).
#@-Eprecision=160
@rnd = float<x86_80, ne>;
PIX = @kUnitPi@;
K = @kDegreesPerRadian@;
G = rnd(theta * K);
e = G * PI / 180 - theta;
th2 = theta * theta;
P9 = theta * (1 - th2 / 6 * (1 - th2 / 20 * (1 - th2 / 42 * (1 - th2 / 72))));
cosineMoved = e * (S + mu * e);
# In hundredths of u.
degrees = cosineMoved * 0x1p64 * 100;
rho = e / theta * 0x1p64 * 100;
piOffPi = (PI / PIX - 1) * 0x1p64 * 100;
perRadian = (K * PIX / 180 - 1) * 0x1p64 * 100;
product = (G / (theta * K) - 1) * 0x1p64 * 100;
{ theta in [1b-16000, @kUnitPi@]
  /\ PI in [@piLow@, @piHigh@]
  /\ mu in [-1, 1]
  /\ S in [0, 1] /\ S - P9 <= 0
  ->
  rnd(PI) - PIX in [0, 0]
  /\ rnd(180 / PIX) - K in [0, 0]
  /\ |piOffPi| <= @kPiOffPi+@
  /\ |perRadian| <= @kDegreesPerRadianRounding+@
  /\ |product| <= @kDegreesProductRounding+@
  /\ |degrees| <= @kDegrees@
  /\ degrees in ? /\ rho in ? /\ perRadian in ? /\ piOffPi in ? }

e -> theta * (e / theta) { theta <> 0 };
G / (theta * K) - 1 -> (G - theta * K) / (theta * K) { theta <> 0 };
e / theta -> (K * PI / 180) * (G / (theta * K) - 1) + (K * PIX / 180 - 1) * (PI / PIX) + (PI / PIX - 1)
  { theta <> 0 };
cosineMoved -> (e / theta) * (theta * S) + mu * e * e { theta <> 0 };
degrees $ theta in 100;
