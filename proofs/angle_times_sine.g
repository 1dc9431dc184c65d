# theta sin(theta) <= kAngleTimesSine hundredths on [0, pi_x] (the factor of
# the degrees' term: a change e of the angle changes its cosine by about
# e sin(theta), and e is rho theta). Its largest value is 1.8197, at
# theta = 2.0288; the constant leaves 3e-4.
#
# Hypotheses: 0 <= S = sin(theta) <= 1, and S <= the Taylor polynomial of
# degree 9 of sin at 0 (on [0, pi] its remainder, -sin(xi) theta^10 / 10!,
# is not positive). theta P9(theta) is written again, exactly, as a
# polynomial in theta - 2.03 (Horner), which interval arithmetic evaluates
# closely next to the top; Gappa checks that the two polynomials are equal.
#@-Eprecision=160
th2 = theta * theta;
P9 = theta * (1 - th2 / 6 * (1 - th2 / 20 * (1 - th2 / 42 * (1 - th2 / 72))));
dc = theta - 203/100;
centred =
    9433963275861485031615007/5184000000000000000000000
    + dc * (-13772542530068028931/5184000000000000000000
    + dc * (-1729524552337768353/1280000000000000000
    + dc * (-12750577201786459/43200000000000000
    + dc * (264531165452329/1728000000000000
    + dc * (51984729027/1600000000000
    + dc * (-817882319/172800000000
    + dc * (-196939/432000000
    + dc * (2801/8960000
    + dc * (29/518400
    + dc * (1/362880))))))))));
angleTimesSine = theta * S * 100;
{ theta in [0, @kUnitPi@]
  /\ S in [0, 1] /\ S - P9 <= 0
  ->
  angleTimesSine <= @kAngleTimesSine@ }

angleTimesSine -> 100 * (theta * (S - P9)) + 100 * centred;
angleTimesSine $ theta in 300;
